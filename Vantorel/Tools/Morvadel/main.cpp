#include "Pal/Debugging.h"
#include "Pal/Network/NetworkInitializer.h"
#include "Vantorel/Tools/Morvadel/CommandLine.h"
#include "Vantorel/Tools/Morvadel/LocalServerConnection.h"
#include "Vantorel/Tools/Morvadel/ToolRun.h"

#include <iostream>

namespace
{
    constexpr int DebuggerDelaySeconds = 5;
}

// Brings the user accounts and home shares of the server on this machine into line with a CSV list.
// Installs no logger: the shared code's log calls produce no output here.
int main(int argc, char* argv[])
{
    // One reference on the network layer for the whole run.
    const Pal::Network::NetworkInitializer network;
    Pal::DelayForDebugger(DebuggerDelaySeconds);
    Pal::MoveConsoleToOtherMonitorIfDebugging();

    return Morvadel::RunTool(Morvadel::ConvertArguments(argc, argv), std::cout, std::cerr,
                             Morvadel::ConnectToLocalServer);
}
