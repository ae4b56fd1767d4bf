// A small benchmark client over RemoteClient: sets up a share as administrator, or runs one upload or
// download and prints how long it took and how much memory the client needed. The scripts beside it
// run it side by side with rsync, scp and dd.

#include "Pal/Network/NetworkInitializer.h"
#include "Vantorel/Core/Client/RemoteClient.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Common/Channel/OverallStatus.h"
#include "Vantorel/Core/Common/User/UserAccountData.h"
#include "Vantorel/Core/Types/IO/MountPointInformation.h"
#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"
#include "Vantorel/Core/Types/Network/ClientType.h"
#include "Vantorel/Core/Types/Transfer/TransferPhase.h"
#include "Vantorel/Core/Types/Transfer/TransferStatus.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using Vantorel::Core::Common::Channel::ChannelType;
    using Vantorel::Core::Types::Transfer::TransferPhase;

    // Printed, with exit code 2, when there are no arguments or when neither the command nor its
    // argument count matches a case in Run; the defaults it lists are the initializers in Options.
    const char* const Usage =
        "Usage: VantorelBench [options] COMMAND ARGUMENTS\n"
        "  share NAME FOLDER                 add (or replace) a share on the server (administrator)\n"
        "  user NAME PASSWORD                add (or replace) an administrator (from the server's machine:\n"
        "                                    the default administrator may only log in from there)\n"
        "  upload LOCAL_ITEM SHARE [FOLDER]  send a file or folder into the share's folder\n"
        "  download SHARE ITEM LOCAL_FOLDER  fetch a file or folder of the share\n"
        "  updown LOCAL_FOLDER SHARE LOCAL_FOLDER2\n"
        "                                    upload the folder into the share, then download it into\n"
        "                                    LOCAL_FOLDER2, in the same session\n"
        "Options: --host H (127.0.0.1), --port P (30303), --tcp-data-port P (30304), --user U (admin),\n"
        "         --password W (vantorel), --channel tcp|udt (tcp), --limit BITS_PER_SECOND (none)\n"
        "Prints one line for each transfer: seconds=S setup_seconds=S (until the data channel ran) bytes=B max_rss_kib=K.\n";

    // Every option field starts at the default that Usage names, and arguments holds the
    // non-option words in order, with the command first.
    struct Options
    {
        std::string host = "127.0.0.1";
        int port = 30303;
        int tcpDataPort = 30304;
        std::string user = "admin";
        std::string password = "vantorel";
        ChannelType channel = ChannelType::Tcp;
        // Stays empty unless --limit is given, and is passed unchanged to every Upload and
        // Download.
        Vantorel::Core::Types::Network::OptionalBandwidth limit;
        std::vector<std::string> arguments;
    };

    // Widens each char to one wchar_t with no decoding, so ASCII text keeps its characters while a
    // multi-byte UTF-8 name becomes one wide character per byte.
    std::wstring Wide(const std::string& text)
    {
        return std::wstring(text.begin(), text.end());
    }

    // Any word starting with -- takes the next word as its value, even if that word also starts
    // with --. Other words become positional arguments, so options and arguments may interleave:
    // --port 1 upload a b gives port 1 and the arguments upload, a, b.
    Options Parse(int argc, char* argv[])
    {
        Options options;
        std::map<std::string, std::string> values;
        for (int index = 1; index < argc; ++index)
        {
            const std::string argument = argv[index];
            if (argument.rfind("--", 0) == 0)
            {
                // An option that comes last, with no value after it, is refused rather than
                // ignored.
                if (index + 1 >= argc)
                    throw std::runtime_error("Missing value for " + argument);
                // Kept in a map, so a repeated option keeps its last value, and names are checked
                // only below, after every word is read.
                values[argument] = argv[++index];
            }
            else
            {
                options.arguments.push_back(argument);
            }
        }
        // Goes in name order, not command-line order. An unknown name throws, std::stoi or
        // std::stoll throws on a non-numeric port or limit, and main reports both with exit code
        // 1; any --channel value other than udt selects TCP.
        for (const auto& [name, value] : values)
        {
            if (name == "--host")
                options.host = value;
            else if (name == "--port")
                options.port = std::stoi(value);
            else if (name == "--tcp-data-port")
                options.tcpDataPort = std::stoi(value);
            else if (name == "--user")
                options.user = value;
            else if (name == "--password")
                options.password = value;
            else if (name == "--channel")
                options.channel = value == "udt" ? ChannelType::Udt : ChannelType::Tcp;
            else if (name == "--limit")
                options.limit = Vantorel::Core::Types::Network::BandwidthBitsPerSecond(std::stoll(value));
            else
                throw std::runtime_error("Unknown option: " + name);
        }
        return options;
    }

    // Peak resident set size of the whole process so far, which Linux reports in kilobytes; if
    // getrusage fails, the zeroed struct gives 0.
    long MaxRssKib()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    }

    // Polls the transfer's status until it ends; the final status. Often enough that the polling adds
    // little to a run of half a second.
    Vantorel::Core::Types::Transfer::TransferStatus WaitForEnd(Vantorel::Core::Client::RemoteClient& client,
                                                              const Pal::Guid& transfer)
    {
        // No timeout: returns only once the overall status names this very transfer and reports it
        // finished, so a status for another transfer, or none at all, keeps it polling.
        for (;;)
        {
            const auto overall = client.GetOverallStatus();
            if (overall && overall->TransferStatus() != nullptr &&
                overall->TransferStatus()->guidId.GetGuid() == transfer && overall->TransferStatus()->IsFinished())
                return *overall->TransferStatus();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Returns 2 for a usage error, 1 for a transfer that did not complete and 0 otherwise;
    // exceptions from connecting or from the client go up to main.
    int Run(const Options& options)
    {
        if (options.arguments.empty())
        {
            std::cout << Usage;
            return 2;
        }
        // Declared before the client, so it is destroyed after the client when Run returns.
        Pal::Network::NetworkInitializer network;
        Vantorel::Core::Client::RemoteClient client(Pal::Guid::NewGuid(), false, options.channel, std::nullopt,
                                                    std::nullopt, std::nullopt, options.port, options.tcpDataPort);
        // Connects before the command is checked, so even a malformed command reaches the server
        // before the usage is printed.
        client.Connect(options.host, options.user, options.password, options.channel,
                       Vantorel::Core::Types::Network::ClientType::Administrative);

        const std::string& command = options.arguments[0];
        // Replaces by display name: the current list, minus any share called NAME, plus the new
        // one, is sent back whole. With shares A and B, share B /x leaves A and a B that points to
        // /x.
        if (command == "share" && options.arguments.size() == 3)
        {
            std::vector<Vantorel::Core::Types::IO::MountPointInformation> shares;
            for (const auto& share : client.GetMountPointInformation())
                if (share.displayName != Wide(options.arguments[1]))
                    shares.push_back(share);
            shares.emplace_back(Wide(options.arguments[1]), Wide(options.arguments[2]), false);
            client.SetMountPointInformation(shares);
            client.Disconnect();
            return 0;
        }
        if (command == "user" && options.arguments.size() == 3)
        {
            // Sends a list holding one account built from NAME and PASSWORD.
            client.SetUserAccountData({Vantorel::Core::Common::User::UserAccountData::Create(
                                          options.arguments[1], options.arguments[2], true, L"")},
                                      false);
            client.Disconnect();
            return 0;
        }

        // One transfer, started by the call, to its end; whether it completed.
        const auto transfer = [&](const std::function<Vantorel::Core::Types::Job::TransferAndSessionIDs()>& begin) {
            // The clock starts before begin, so setup_seconds is the time until the start call
            // returns and seconds covers setup plus transfer. A call that returns after 0.2 s,
            // with the end seen at 1.5 s, prints setup_seconds=0.200 seconds=1.500; polling every
            // 5 ms can add a few milliseconds.
            const auto start = std::chrono::steady_clock::now();
            const auto ids = begin();
            const double setupSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const auto status = WaitForEnd(client, ids.first);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // Any phase other than Completed writes nothing to stdout, only the message on stderr.
            if (status.transferState != TransferPhase::Completed)
            {
                std::cerr << "Transfer did not complete\n";
                return false;
            }
            // max_rss_kib is the peak over the process so far, so in updown the second line covers
            // both transfers.
            std::printf("seconds=%.3f setup_seconds=%.3f bytes=%lld max_rss_kib=%ld\n", seconds, setupSeconds,
                        static_cast<long long>(status.totalBytes), MaxRssKib());
            // Flushed so each line reaches a pipe at once instead of waiting in the buffer.
            std::fflush(stdout);
            return true;
        };
        const auto upload = [&](const std::string& item, const std::string& share, const std::wstring& folder) {
            // The inner lambda captures by reference, which holds because transfer calls it before
            // returning.
            return transfer([&] {
                return client.Upload("bench", L"bench", L"bench", {Wide(item)}, Wide(share), folder, options.limit, true);
            });
        };
        const auto download = [&](const std::string& share, const std::string& item, const std::string& localFolder) {
            return transfer([&] {
                return client.Download("bench", L"bench", L"bench", Wide(share), {Wide(item)}, Wide(localFolder),
                                       options.limit, true);
            });
        };
        bool completed = false;
        // For updown, && makes the download run only after the upload completed. The item
        // downloaded is the last path component of LOCAL_FOLDER, so /data/set gives set while
        // /data/set/ gives an empty name; an upload with no FOLDER sends an empty wide string.
        if (command == "upload" && (options.arguments.size() == 3 || options.arguments.size() == 4))
            completed = upload(options.arguments[1], options.arguments[2],
                               options.arguments.size() == 4 ? Wide(options.arguments[3]) : L"");
        else if (command == "download" && options.arguments.size() == 4)
            completed = download(options.arguments[1], options.arguments[2], options.arguments[3]);
        else if (command == "updown" && options.arguments.size() == 4)
            completed = upload(options.arguments[1], options.arguments[2], L"") &&
                        download(options.arguments[2], std::filesystem::path(options.arguments[1]).filename().string(),
                                 options.arguments[3]);
        else
        {
            // Reached for an unknown command or a known one with the wrong argument count, such as
            // download with two arguments.
            std::cout << Usage;
            return 2;
        }
        client.Disconnect();
        return completed ? 0 : 1;
    }
}

int main(int argc, char* argv[])
{
    try
    {
        // Parse runs inside the try, so a bad option is reported like a failed connection; only
        // exceptions derived from std::exception are caught.
        return Run(Parse(argc, argv));
    }
    catch (const std::exception& exception)
    {
        std::cerr << "VantorelBench: " << exception.what() << "\n";
        return 1;
    }
}
