// An account's requests one at a time against a running server, for trying it as a hostile account
// would: deep trees built through the protocol (chains of folders and renames), wide folders, and the
// walks over them (listing, removal, download, capacity, the physical view). Each command prints what
// the server answered and how long it took; a transfer prints the phase it ended in and what it moved.

#include "Pal/Network/NetworkInitializer.h"
#include "Pal/Text/Utf8.h"
#include "Vantorel/Core/Client/RemoteClient.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Common/Channel/OverallStatus.h"
#include "Vantorel/Core/Common/User/UserAccountData.h"
#include "Vantorel/Core/Types/IO/MountPointInformation.h"
#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"
#include "Vantorel/Core/Types/Network/ClientType.h"
#include "Vantorel/Core/Types/Transfer/TransferPhase.h"
#include "Vantorel/Core/Types/Transfer/TransferStatus.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using Vantorel::Core::Common::Channel::ChannelType;
    using Vantorel::Core::Types::Transfer::TransferPhase;

    // Positional words follow the options in any order. The first word picks the command, and each
    // command checks its own argument count in Run.
    const char* const Usage =
        "Usage: AttackClient [--port P] [--tcp-data-port P] [--user U] [--password W] COMMAND ARGUMENTS\n"
        "  deep SHARE TOP LEVELS CHAINS [FILE]  a chain of LEVELS folders per request, the tree so far renamed\n"
        "                                       into the bottom of the next chain, CHAINS times; FILE (a local\n"
        "                                       file) is uploaded and moved to the bottom of the first chain\n"
        "  wide SHARE FOLDER COUNT              COUNT folders made one request each in FOLDER\n"
        "  mkdir SHARE PATH | rename SHARE FROM TO | remove SHARE PATH...\n"
        "  list SHARE PATH | plist SHARE PATH (physical, administrators)\n"
        "  capacity SHARE | pcapacity PATH\n"
        "  share NAME FOLDER | user NAME PASSWORD admin|plain [HOME_SHARE] (administrators)\n"
        "  download SHARE ITEM LOCAL_FOLDER | upload LOCAL_ITEM SHARE FOLDER\n"
        "  cancelrepeat LOCAL_ITEM SHARE FOLDER ROUNDS  in one session, ROUNDS uploads at 8 Mbit/s each\n"
        "                                       cancelled once running, then one upload without a limit\n";

    // The defaults point at a server on the standard ports, logged in as the default
    // administrator.
    struct Options
    {
        int port = 30303;
        int tcpDataPort = 30304;
        std::string user = "admin";
        std::string password = "vantorel";
        std::vector<std::string> arguments;
    };

    // Every word starting with "--" takes the next word as its value, even when that value itself
    // starts with "--". Any other word is positional, so options and command arguments may be
    // mixed.
    Options Parse(int argc, char* argv[])
    {
        Options options;
        for (int index = 1; index < argc; ++index)
        {
            const std::string argument = argv[index];
            if (argument.rfind("--", 0) != 0)
            {
                options.arguments.push_back(argument);
                continue;
            }
            // A missing or unknown option throws. So does std::stoi on a non-number; main catches
            // it, prints "refused:" and exits with 1.
            if (index + 1 >= argc)
                throw std::runtime_error("Missing value for " + argument);
            const std::string value = argv[++index];
            if (argument == "--port")
                options.port = std::stoi(value);
            else if (argument == "--tcp-data-port")
                options.tcpDataPort = std::stoi(value);
            else if (argument == "--user")
                options.user = value;
            else if (argument == "--password")
                options.password = value;
            else
                throw std::runtime_error("Unknown option: " + argument);
        }
        return options;
    }

    std::wstring Wide(const std::string& text)
    {
        return Pal::FromUtf8(text);
    }

    // Builds LEVELS relative folder names joined by '/', so 3 gives "a/a/a". Zero or a negative
    // count gives an empty string.
    std::wstring ChainOf(int levels)
    {
        std::wstring chain;
        for (int level = 0; level < levels; ++level)
            chain += level == 0 ? L"a" : L"/a";
        return chain;
    }

    double SecondsSince(std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // The transfer's last status, polled until it ends or the bound passes (then Preparing is kept).
    Vantorel::Core::Types::Transfer::TransferStatus WaitForEnd(Vantorel::Core::Client::RemoteClient& client,
                                                              const Pal::Guid& transfer)
    {
        Vantorel::Core::Types::Transfer::TransferStatus last;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (std::chrono::steady_clock::now() < deadline)
        {
            const auto overall = client.GetOverallStatus();
            // Only the single transfer status carried by the overall status is looked at; a status
            // for another transfer is skipped, and polling continues.
            if (overall && overall->TransferStatus() != nullptr && overall->TransferStatus()->guidId.GetGuid() == transfer)
            {
                last = *overall->TransferStatus();
                if (last.IsFinished())
                    return last;
            }
            // At 20 ms a poll, the five-minute bound allows roughly 15,000 polls.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::cout << "timeout waiting for the transfer's end\n";
        return last;
    }

    void Report(const char* what, const Vantorel::Core::Types::Transfer::TransferStatus& status, double seconds)
    {
        std::printf("%s phase=%s bytes=%lld total=%lld seconds=%.3f\n", what,
                    Vantorel::Core::Types::Transfer::GetTransferPhaseText(status.transferState).c_str(),
                    static_cast<long long>(status.bytesTransferred), static_cast<long long>(status.totalBytes), seconds);
    }

    int Run(const Options& options)
    {
        const std::vector<std::string>& a = options.arguments;
        // With no command, usage is printed before any connection is made.
        if (a.empty())
        {
            std::cout << Usage;
            return 2;
        }
        Pal::Network::NetworkInitializer network;
        Vantorel::Core::Client::RemoteClient client(Pal::Guid::NewGuid(), false, ChannelType::Tcp, std::nullopt,
                                                    std::nullopt, std::nullopt, options.port, options.tcpDataPort);
        // The client type is Administrative only when the user name is exactly "admin"; any other
        // name connects as a desktop client.
        client.Connect("127.0.0.1", options.user, options.password, ChannelType::Tcp,
                       options.user == "admin" ? Vantorel::Core::Types::Network::ClientType::Administrative
                                               : Vantorel::Core::Types::Network::ClientType::Desktop);
        // Timing starts after the login, so printed seconds leave out connecting.
        const auto start = std::chrono::steady_clock::now();
        const std::string& command = a[0];
        if (command == "deep" && (a.size() == 5 || a.size() == 6))
        {
            const int levels = std::stoi(a[3]);
            const int chains = std::stoi(a[4]);
            // below holds LEVELS - 1 folders, so the top name plus below is LEVELS deep. For
            // example, TOP "t" with LEVELS 3 gives "t0/a/a", made in one CreateDirectory request.
            const std::wstring below = ChainOf(levels - 1);
            const auto top = [&](int chain) { return Wide(a[2]) + std::to_wstring(chain); };
            if (!client.CreateDirectory(Wide(a[1]), top(0) + L"/" + below))
                throw std::runtime_error("the first chain was not made");
            if (a.size() == 6)
            {
                // The file is uploaded into the share's root and then moved down in a separate
                // rename.
                const auto upload = client.Upload("deep", L"a", L"b", {Wide(a[5])}, Wide(a[1]), L"", {}, false);
                Report("upload", WaitForEnd(client, upload.first), SecondsSince(start));
                // When there is no '/', rfind gives npos and npos + 1 wraps to 0, so the whole
                // argument is the name.
                const std::string name = a[5].substr(a[5].rfind('/') + 1);
                client.RenameFileOrDirectory(Wide(a[1]), Wide(name), top(0) + L"/" + below + L"/" + Wide(name));
            }
            for (int chain = 1; chain < chains; ++chain)
            {
                if (!client.CreateDirectory(Wide(a[1]), top(chain) + L"/" + below))
                    throw std::runtime_error("chain " + std::to_string(chain) + " was not made");
                // Each pass moves the tree built so far under the bottom of the new chain. With
                // LEVELS 3, after chain 1 the deepest path is "t1/a/a/t0/a/a".
                client.RenameFileOrDirectory(Wide(a[1]), top(chain - 1), top(chain) + L"/" + below + L"/" + top(chain - 1));
            }
            // Each chain adds LEVELS folders, so LEVELS 3 with CHAINS 4 reports levels=12 and top
            // t3.
            std::printf("deep levels=%d top=%s seconds=%.3f\n", levels * chains, Pal::ToUtf8(top(chains - 1)).c_str(),
                        SecondsSince(start));
        }
        else if (command == "share" && a.size() == 3)
        {
            // Any existing share with the same display name is dropped, and the new one is
            // appended at the end, so the command replaces a share rather than duplicating it.
            std::vector<Vantorel::Core::Types::IO::MountPointInformation> shares;
            for (const auto& share : client.GetMountPointInformation())
                if (share.displayName != Wide(a[1]))
                    shares.push_back(share);
            shares.emplace_back(Wide(a[1]), Wide(a[2]), false);
            client.SetMountPointInformation(shares);
            std::printf("share set\n");
        }
        else if (command == "user" && (a.size() == 4 || a.size() == 5))
        {
            // Only the one account built from the arguments is passed; the fourth word must be
            // exactly "admin" for an administrator.
            client.SetUserAccountData({Vantorel::Core::Common::User::UserAccountData::Create(
                                          a[1], a[2], a[3] == "admin", a.size() == 5 ? Wide(a[4]) : L"")},
                                      false);
            std::printf("user set\n");
        }
        else if (command == "wide" && a.size() == 4)
        {
            const int count = std::stoi(a[3]);
            // Each result is ignored, so one refused folder does not stop the rest. The names run
            // from 0 to COUNT - 1 inside FOLDER.
            for (int index = 0; index < count; ++index)
                client.CreateDirectory(Wide(a[1]), Wide(a[2]) + L"/" + std::to_wstring(index));
            std::printf("wide count=%d seconds=%.3f\n", count, SecondsSince(start));
        }
        else if (command == "mkdir" && a.size() == 3)
        {
            std::printf("mkdir made=%d\n", client.CreateDirectory(Wide(a[1]), Wide(a[2])) ? 1 : 0);
        }
        else if (command == "rename" && a.size() == 4)
        {
            client.RenameFileOrDirectory(Wide(a[1]), Wide(a[2]), Wide(a[3]));
            std::printf("rename done\n");
        }
        else if (command == "remove" && a.size() >= 3)
        {
            std::vector<std::wstring> paths;
            for (std::size_t index = 2; index < a.size(); ++index)
                paths.push_back(Wide(a[index]));
            // All paths go to the server in one request, and the single flag covers them all.
            const bool removed = client.RemoveFilesOrDirectories(Wide(a[1]), paths);
            std::printf("remove removed=%d seconds=%.3f\n", removed ? 1 : 0, SecondsSince(start));
        }
        else if ((command == "list" || command == "plist") && a.size() == 3)
        {
            const auto entries = command == "list" ? client.ListFileOrDirectory(Wide(a[1]), Wide(a[2]), 3)
                                                   : client.ListActualFileOrDirectory(Wide(a[1]), Wide(a[2]), 3);
            std::printf("%s entries=%zu seconds=%.3f\n", command.c_str(), entries.size(), SecondsSince(start));
            // The count covers every entry, but only the first five are printed.
            std::size_t shown = 0;
            for (const auto& entry : entries)
                if (shown++ < 5)
                    std::printf("  %s dir=%d size=%lld\n", Pal::ToUtf8(entry.GetRelativePath()).c_str(),
                                entry.IsDirectory() ? 1 : 0, static_cast<long long>(entry.GetSize()));
        }
        else if ((command == "capacity" || command == "pcapacity") && a.size() == 2)
        {
            // capacity takes a share name; pcapacity takes a path on the server.
            const auto capacity =
                command == "capacity" ? client.GetCapacity(Wide(a[1])) : client.GetActualCapacity(Wide(a[1]));
            std::printf("%s total=%lld free=%lld seconds=%.3f\n", command.c_str(),
                        static_cast<long long>(capacity.GetBytesTotal()), static_cast<long long>(capacity.GetBytesFree()),
                        SecondsSince(start));
        }
        else if (command == "download" && a.size() == 4)
        {
            const auto ids = client.Download("attack", L"a", L"b", Wide(a[1]), {Wide(a[2])}, Wide(a[3]), {}, true);
            Report("download", WaitForEnd(client, ids.first), SecondsSince(start));
        }
        else if (command == "upload" && a.size() == 4)
        {
            const auto ids = client.Upload("attack", L"a", L"b", {Wide(a[1])}, Wide(a[2]), Wide(a[3]), {}, true);
            Report("upload", WaitForEnd(client, ids.first), SecondsSince(start));
        }
        else if (command == "cancelrepeat" && a.size() == 5)
        {
            const int rounds = std::stoi(a[4]);
            for (int round = 0; round < rounds; ++round)
            {
                const auto roundStart = std::chrono::steady_clock::now();
                try
                {
                    const auto ids = client.Upload("attack", L"a", L"b", {Wide(a[1])}, Wide(a[2]), Wide(a[3]),
                                                   Vantorel::Core::Types::Network::BandwidthBitsPerSecond(8000000), true);
                    // Cancelled once it has moved a byte (or ended by itself within 30 s).
                    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                    // The wait ends at the first moved byte, at the transfer's end, or after 30
                    // seconds, whichever comes first.
                    while (std::chrono::steady_clock::now() < deadline)
                    {
                        const auto overall = client.GetOverallStatus();
                        const auto* status = overall ? overall->TransferStatus() : nullptr;
                        if (status != nullptr && status->guidId.GetGuid() == ids.first &&
                            (status->bytesTransferred > 0 || status->IsFinished()))
                            break;
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    }
                    // The cancel is sent in every case, even when the transfer has already
                    // finished or the deadline passed.
                    client.CancelTransfer(ids.first);
                    Report(("round " + std::to_string(round) + " cancelled").c_str(), WaitForEnd(client, ids.first),
                           SecondsSince(roundStart));
                }
                catch (const std::exception& exception)
                {
                    // A refused round is printed and the loop goes on, so all ROUNDS are attempted
                    // in the same session.
                    std::printf("round %d refused: %s\n", round, exception.what());
                }
            }
            // An empty bandwidth argument means no limit. This upload is timed from the command's
            // start, so its seconds include every round.
            const auto ids = client.Upload("attack", L"a", L"b", {Wide(a[1])}, Wide(a[2]), Wide(a[3]), {}, true);
            Report("final upload", WaitForEnd(client, ids.first), SecondsSince(start));
        }
        else
        {
            std::cout << Usage;
            return 2;
        }
        // Disconnect is reached only on the success paths; a thrown exception skips it.
        client.Disconnect();
        return 0;
    }
}

int main(int argc, char* argv[])
{
    try
    {
        // Exceptions from both Parse and Run end up here and are printed to standard output.
        return Run(Parse(argc, argv));
    }
    catch (const std::exception& exception)
    {
        std::cout << "refused: " << exception.what() << "\n";
        return 1;
    }
}
