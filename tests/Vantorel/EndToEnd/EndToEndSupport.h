#pragma once

#include "Pal/Logging/Logging.h"
#include "Pal/IO/BytesTotalAndFree.h"
#include "Pal/Network/NetworkInitializer.h"
#include "Vantorel/Core/Types/IO/AbsoluteFileInformation.h"
#include "Vantorel/Core/Types/IO/FileFolderTypes.h"
#include "Vantorel/Core/Types/IO/RelativeFileInformation.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Types/Job/ITransfer.h"
#include "Vantorel/Core/Types/Network/ClientType.h"
#include "Vantorel/Core/Types/Transfer/TransferPhase.h"

#include "Vantorel/Core/Common/User/UserAccountData.h"
#include "Vantorel/Core/Common/User/UserAccountFile.h"
#include "Vantorel/Core/Paths.h"
#include "Vantorel/Core/Server/SessionLimits.h"
#include "Vantorel/Core/Types/IO/MountPointInformation.h"
#include "Vantorel/Host/ServerHost.h"

#include "Vantorel/Core/Server/Main/MainTestSupport.h"
#include "support/EnvironmentOverride.h"
#include "support/TemporaryFolder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

// What the end-to-end tests share: file contents and checks, the log switch, the real host with one
// share on a temporary folder, and the set-up every fixture starts with.
namespace EndToEndTests
{
    // Empty when the file cannot be read. Read in one piece: a character at a time, tens of MiB
    // take seconds under the sanitizers.
    inline std::string ReadWhole(const std::filesystem::path& path)
    {
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error))
            return std::string();
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        std::ifstream stream(path, std::ios::binary);
        if (error || !stream)
            return std::string();
        std::string bytes(static_cast<std::size_t>(size), '\0');
        stream.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<std::size_t>(stream.gcount()));
        return bytes;
    }

    // Bytes that differ from their neighbours and do not repeat with any small period.
    inline std::string Pattern(std::size_t size)
    {
        std::string bytes(size, '\0');
        for (std::size_t index = 0; index < size; ++index)
            bytes[index] = static_cast<char>((index * 131 + index / 7) & 0xFF);
        return bytes;
    }

    // The file arrived under its final name with the expected content.
    inline bool Arrived(const std::filesystem::path& path, const std::string& content)
    {
        return std::filesystem::exists(path) && ReadWhole(path) == content;
    }

    // Connects the client as "anna" over the channel type, retrying while the server gets ready;
    // whether it connected in time.
    template <typename Client>
    bool ConnectWhenReady(Client& client, Vantorel::Core::Common::Channel::ChannelType channelType)
    {
        return ServerMainTests::WaitUntil([&]() {
            try
            {
                client.Connect("127.0.0.1", "anna", "secret", channelType,
                               Vantorel::Core::Types::Network::ClientType::Desktop);
                return true;
            }
            catch (const std::exception&)
            {
                return false;
            }
        });
    }

    // The phase the client's transfer ended in as its status polls show it, or Preparing when it did
    // not end in time.
    template <typename Client>
    Vantorel::Core::Types::Transfer::TransferPhase WaitForTransferEnd(
        Client& client, const Vantorel::Core::Types::Job::TransferAndSessionIDs& transfer)
    {
        auto phase = Vantorel::Core::Types::Transfer::TransferPhase::Preparing;
        ServerMainTests::WaitUntil([&]() {
            const auto status = client.GetOverallStatus();
            if (!status || status->TransferStatus() == nullptr ||
                status->TransferStatus()->guidId.GetGuid() != transfer.first || !status->TransferStatus()->IsFinished())
                return false;
            phase = status->TransferStatus()->transferState;
            return true;
        });
        return phase;
    }

    // The files below the folder whose names end with the partial-file suffix.
    inline std::vector<std::filesystem::path> PartialFilesBelow(const std::filesystem::path& folder)
    {
        std::vector<std::filesystem::path> partial;
        const std::string suffix = ".vantorel_part";
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        {
            const std::string name = entry.path().filename().string();
            if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                partial.push_back(entry.path());
        }
        return partial;
    }

    // With VANTOREL_TEST_LOG set, every log line goes to standard error, to see what both sides say.
    class LogToStandardError
    {
    public:
        LogToStandardError() : enabled_(std::getenv("VANTOREL_TEST_LOG") != nullptr)
        {
            if (!enabled_)
                return;
            Pal::Logging::SetGlobalLevel(Pal::Logging::Debug);
            Pal::Logging::SetLogCallback(
                [](std::int32_t level, void*, const char* text) { std::fprintf(stderr, "[log %d] %s\n", level, text); },
                nullptr);
        }
        ~LogToStandardError()
        {
            if (enabled_)
                Pal::Logging::SetLogCallback(nullptr, nullptr);
        }
        LogToStandardError(const LogToStandardError&) = delete;
        LogToStandardError& operator=(const LogToStandardError&) = delete;

    private:
        bool enabled_;
    };

    // The real host of a server on loopback, over its files in the machine-wide data folder (which
    // the test has pointed into a temporary folder): user "anna" with password "secret", one share
    // "Share" on a temporary folder, free ports, the transfer report on, the session limits given, and
    // the memory for requests in flight when given.
    class HostOfOneShare
    {
    public:
        explicit HostOfOneShare(const Vantorel::Core::Server::SessionLimits& sessionLimits = {},
                                std::optional<std::uint64_t> requestMemoryBudget = std::nullopt)
        {
            const std::wstring folder = Vantorel::Core::Paths::GetCommonDataFolder(false);
            const Vantorel::Host::HostFiles files(folder);
            std::filesystem::create_directories(std::filesystem::path(folder));
            Vantorel::Host::ServerSettings settings;
            settings.interfaces = {"127.0.0.1"};
            settings.controlPort = controlPort;
            settings.tcpDataPort = tcpDataPort;
            settings.udpDataPort = udpDataPort;
            settings.transferReportEnabled = true;
            settings.sessionLimits = sessionLimits;
            settings.requestMemoryBudget = requestMemoryBudget;
            settings.shares = {Vantorel::Core::Types::IO::MountPointInformation(L"Share", share.WidePath(), false)};
            Vantorel::Host::SaveServerSettings(settings, files.configuration);
            Vantorel::Core::Common::User::UserAccountFile::Save(
                {Vantorel::Core::Common::User::UserAccountData::Create("anna", "secret", false, L"")}, files.accounts);
            host = Vantorel::Host::ServerHost::Load(folder);
        }

        // Hands the callbacks to a server or to an engine that hosts one, the configuration last as
        // the host's own Attach does.
        template <typename Target>
        void SetCallbacks(Target& target)
        {
            target.SetUserManagementCallback(&host->Accounts());
            target.SetDiskOperationsCallback(&host->Shares());
            target.SetUserReportCallback(&host->Report());
            target.SetTransferReportCallback(&host->TransferLog());
            target.SetConfigurationCallback(&host->Configuration());
        }

        // Moves the share "Share" to another folder, as an administrator would.
        void SetShareRoot(const std::filesystem::path& root)
        {
            host->Shares().SetMountPointInformation(
                {Vantorel::Core::Types::IO::MountPointInformation(L"Share", root.wstring(), false)});
        }

        // The resume offsets with which the server started the file of that name, transfer after
        // transfer, as its transfer report shows them.
        std::vector<std::int64_t> StartsOf(const std::string& fileName) const
        {
            std::vector<std::int64_t> starts;
            std::ifstream report(std::filesystem::path(host->Files().transferReport));
            const std::string marker = "/" + fileName + " from byte ";
            for (std::string line; std::getline(report, line);)
            {
                const std::size_t at = line.find(marker);
                if (at != std::string::npos)
                    starts.push_back(std::stoll(line.substr(at + marker.size())));
            }
            return starts;
        }

        TestSupport::TemporaryFolder share;
        const int controlPort = ServerMainTests::FreeTcpPort();
        const int tcpDataPort = ServerMainTests::FreeTcpPort();
        const int udpDataPort = ServerMainTests::FreeUdpPort();
        std::unique_ptr<Vantorel::Host::ServerHost> host;
    };

    // What every end-to-end fixture starts with, made in this order: the log switch, the network, the
    // data folders pointed into a temporary folder, a local folder for the client's side, and the host
    // of one share with the session limits given. A fixture derives from it beside its test base, so
    // that its own members (the server or engine, the clients) are made after these and go first.
    class EndToEndSetUp
    {
    protected:
        explicit EndToEndSetUp(const Vantorel::Core::Server::SessionLimits& sessionLimits = {},
                               std::optional<std::uint64_t> requestMemoryBudget = std::nullopt)
            : folders_(dataRoot_), host_(sessionLimits, requestMemoryBudget)
        {
        }
        ~EndToEndSetUp() = default;

        LogToStandardError log_;
        Pal::Network::NetworkInitializer network_;
        TestSupport::TemporaryFolder dataRoot_;
        TestSupport::DataFolderOverride folders_;
        TestSupport::TemporaryFolder local_;
        HostOfOneShare host_;
    };
}
