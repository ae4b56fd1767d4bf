#include "Pal/IO/File.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/IO/Path.h"
#include "Pal/IO/SpecialFolders.h"
#include "Pal/Logging/FileLogging.h"
#include "Pal/Logging/Logging.h"
#include "Pal/Network/NetworkInitializer.h"
#include "Pal/SystemUtilities.h"
#include "Pal/Text/Utf8.h"
#include "Vantorel/Core/Paths.h"
#include "Vantorel/Engine/VantorelEngine.h"
#include "Vantorel/Host/ListeningPorts.h"
#include "Vantorel/Host/ServerHost.h"

#include <chrono>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <cstring>
#include <future>
#include <iostream>
#include <string>

#include <pthread.h>

// The Vantorel server as a program: hosts the server in the foreground over the files of the
// machine-wide data folder until SIGTERM or SIGINT.
namespace
{
    constexpr auto ListenTimeout = std::chrono::seconds(15);
    constexpr auto CloseTimeout = std::chrono::seconds(10);
    constexpr auto DefaultPasswordReminderInterval = std::chrono::hours(1);

    constexpr int ExitOk = 0;
    constexpr int ExitFailure = 1;
    constexpr int ExitUsage = 2;

    const char* const UsageText =
        "Usage: Vantoreld [--check | --help]\n"
        "Runs the Vantorel server in the foreground until it gets SIGTERM or SIGINT.\n"
        "Its files are in the machine-wide data folder: the first folder of XDG_CONFIG_DIRS (else /etc/xdg)\n"
        "followed by Pemvara/Vantorel. The first start writes \"vantorel.config\" there, the account \"admin\"\n"
        "(password \"vantorel\", usable from this machine only until it is changed) and the TLS key.\n"
        "  --check   read the configuration and the accounts, say whether they are usable, and exit\n"
        "  --help    show this text\n";

    int Fail(const std::string& line)
    {
        std::cerr << "Vantoreld: " << line << std::endl;
        return ExitFailure;
    }

    std::string Joined(const std::vector<Vantorel::Host::ListeningPort>& ports)
    {
        std::string text;
        for (const Vantorel::Host::ListeningPort& port : ports)
            text += (text.empty() ? "" : ", ") + port.Describe();
        return text;
    }

    // Signals are taken by sigwait on the main thread only; every thread made later inherits the mask.
    sigset_t BlockStopSignals()
    {
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGTERM);
        sigaddset(&signals, SIGINT);
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);
        return signals;
    }

    // Every connection that has not logged in yet holds a descriptor or two (up to a few hundred in
    // all under a flood), besides the sessions, their transfers and the shares' files: the soft limit
    // a service gets by default (1,024 under systemd) is raised to the hard one.
    void RaiseDescriptorLimit()
    {
        try
        {
            Pal::RaiseOpenDescriptorLimit();
        }
        catch (const std::exception& exception)
        {
            std::cerr << "Vantoreld: cannot raise the limit of open descriptors: " << exception.what() << std::endl;
        }
    }

    // While "admin" keeps the password everybody knows, any local account can log in as "admin" from
    // this machine and share the whole disk with itself: said at the start and every hour after.
    void WarnOfTheDefaultPassword(const Vantorel::Host::HostAccounts& accounts)
    {
        if (!accounts.HasDefaultAdministratorPassword())
            return;
        PAL_LOG(Pal::Logging::Warning,
                "The administrator 'admin' still has the default password: anybody with an account on this "
                "machine can log in as 'admin' and read every file this server can. Set a new one in the desktop "
                "program's server settings, or with a file holding the line \"admin,0,1,0,0,0,,,,NEW PASSWORD\" "
                "and: Morvadel --username admin --password vantorel FILE");
    }

    // Waits for a stop signal, with the reminder every interval; the signal that came.
    int WaitForStop(const sigset_t& stopSignals, const Vantorel::Host::HostAccounts& accounts)
    {
        while (true)
        {
            WarnOfTheDefaultPassword(accounts);
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(DefaultPasswordReminderInterval);
            timespec interval{static_cast<time_t>(seconds.count()), 0};
            const int signal = sigtimedwait(&stopSignals, nullptr, &interval);
            if (signal > 0)
                return signal;
            if (errno != EAGAIN && errno != EINTR)
            {
                int waited = 0;
                sigwait(&stopSignals, &waited);
                return waited;
            }
        }
    }

    // The data folder exists and this process can create files in it. Other users may read the
    // folder (their desktop programs look for "vantorel.config"), not its logs.
    void CheckWritable(const std::wstring& folder, const std::wstring& logs)
    {
        Pal::IO::CreateSharedDirectories(folder);
        Pal::IO::CreatePrivateDirectories(logs);
        const std::wstring probe = Pal::IO::Combine(folder, L".vantoreld-write-test");
        Pal::IO::WriteAllText(probe, std::string("probe"), Pal::IO::NewFileAccess::Private);
        Pal::IO::DeleteFile(probe);
    }

    int Check(const std::wstring& folder)
    {
        try
        {
            Vantorel::Host::ServerHost::Check(folder);
        }
        catch (const std::exception& exception)
        {
            return Fail(exception.what());
        }
        std::cout << "Vantoreld: the configuration in " << Pal::ToUtf8(folder) << " is usable" << std::endl;
        return ExitOk;
    }

    int Run(const std::wstring& folder, const sigset_t& stopSignals)
    {
        const Vantorel::Host::HostFiles files(folder);
        try
        {
            CheckWritable(folder, Pal::IO::GetParentDirectory(files.serverLog));
        }
        catch (const std::exception& exception)
        {
            return Fail("cannot write to the data folder " + Pal::ToUtf8(folder) + ": " + exception.what());
        }

        std::unique_ptr<Pal::Logging::LoggerPair> logging;
        try
        {
            logging = Pal::Logging::InitializeFileLogging(files.serverLog);
            Pal::Logging::SetGlobalLevel(Pal::Logging::Info);
        }
        catch (const std::exception& exception)
        {
            return Fail("cannot open the log file in " + Pal::ToUtf8(folder) + ": " + exception.what());
        }
        const auto stopLogging = [&logging]() { Pal::Logging::ShutdownFileLogging(std::move(logging)); };

        int result = ExitOk;
        {
            const Pal::Network::NetworkInitializer network;
            std::unique_ptr<Vantorel::Host::ServerHost> host;
            std::vector<Vantorel::Host::ListeningPort> ports;
            Pal::Guid serverId;
            try
            {
                host = Vantorel::Host::ServerHost::Load(folder);
                ports = Vantorel::Host::PlanListeningPorts(host->Configuration());
                // The server's identity stays the same across restarts.
                serverId = Vantorel::Core::Paths::GetProductApplicationID();
            }
            catch (const std::exception& exception)
            {
                PAL_LOG(Pal::Logging::Error, "Cannot start: " << exception.what());
                stopLogging();
                return Fail(exception.what());
            }
            const std::vector<Vantorel::Host::ListeningPort> taken = Vantorel::Host::FindTakenPorts(ports);
            if (!taken.empty())
            {
                PAL_LOG(Pal::Logging::Error, "Cannot start, already in use: " << Joined(taken));
                stopLogging();
                return Fail("already in use: " + Joined(taken));
            }

            Vantorel::Engine::VantorelEngine engine(serverId);
            host->Attach(engine);
            std::future<void> run;
            try
            {
                run = engine.Open(serverId);
            }
            catch (const std::exception& exception)
            {
                PAL_LOG(Pal::Logging::Error, "Cannot open the server: " << exception.what());
                stopLogging();
                return Fail(std::string("cannot open the server: ") + exception.what());
            }

            const std::vector<Vantorel::Host::ListeningPort> notListening =
                Vantorel::Host::WaitUntilHeld(ports, ListenTimeout);
            if (!notListening.empty())
            {
                PAL_LOG(Pal::Logging::Error, "Cannot listen on " << Joined(notListening));
                std::cerr << "Vantoreld: cannot listen on " << Joined(notListening) << std::endl;
                result = ExitFailure;
            }
            else
            {
                PAL_LOG(Pal::Logging::Info, "Vantoreld is listening on " << Joined(ports) << "; data folder "
                                                                         << Pal::ToUtf8(folder));
                const int signal = WaitForStop(stopSignals, host->Accounts());
                PAL_LOG(Pal::Logging::Info, "Vantoreld stops (" << strsignal(signal) << ")");
            }

            auto closing = std::async(std::launch::async, [&engine]() { engine.Close(); });
            if (closing.wait_for(CloseTimeout) != std::future_status::ready)
            {
                PAL_LOG(Pal::Logging::Error, "The server did not close within 10 seconds");
                std::cerr << "Vantoreld: the server did not close within 10 seconds" << std::endl;
                std::_Exit(ExitFailure);
            }
            try
            {
                closing.get();
            }
            catch (const std::exception& exception)
            {
                PAL_LOG(Pal::Logging::Error, "Closing the server failed: " << exception.what());
            }
        }
        stopLogging();
        return result;
    }
}

int main(int argc, char* argv[])
{
    // A server runs for months with a thread per session and per disk worker: large transient
    // blocks (a transfer's file list and its documents) must not stay resident in those threads' heaps.
    Pal::MapLargeHeapBlocksAlways();
    RaiseDescriptorLimit();
    const sigset_t stopSignals = BlockStopSignals();
    bool check = false;
    for (int index = 1; index < argc; ++index)
    {
        const std::string argument = argv[index];
        if (argument == "--help" || argument == "-h")
        {
            std::cout << UsageText;
            return ExitOk;
        }
        if (argument == "--check")
            check = true;
        else
        {
            std::cerr << "Vantoreld: unknown argument \"" << argument << "\"\n" << UsageText;
            return ExitUsage;
        }
    }

    const std::wstring folder = Vantorel::Core::Paths::GetCommonDataFolder(false);
    return check ? Check(folder) : Run(folder, stopSignals);
}
