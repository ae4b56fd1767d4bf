#include "Vantorel/Host/ServerHost.h"

#include "Pal/IO/File.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/IO/Path.h"
#include "Pal/IO/SpecialFolders.h"
#include "Pal/Logging/Logging.h"
#include "Pal/Network/SelfSignedCertificate.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/Utf8.h"
#include "Vantorel/Core/Common/User/UserAccountFile.h"
#include "Vantorel/Engine/IServerConfiguration.h"

namespace Vantorel::Host
{
    namespace
    {
        constexpr const char* CertificateCommonName = "Vantorel Server";
        constexpr int CertificateValidDays = 3650;
        constexpr std::int32_t PrivateMode = 0600;
        constexpr std::int32_t PrivateFolderMode = 0700;
        constexpr std::int32_t SharedFolderMode = 0755;

        std::wstring In(const std::wstring& folder, const wchar_t* name)
        {
            return Pal::IO::Combine(folder, name);
        }

        // The key and certificate are made once, so that clients see the same certificate after a restart.
        void EnsureTlsIdentity(const HostFiles& files)
        {
            const bool hasKey = Pal::IO::IsFile(files.key);
            const bool hasCertificate = Pal::IO::IsFile(files.certificate);
            if (hasKey && hasCertificate)
                return;
            if (hasKey || hasCertificate)
                Pal::Throw(Pal::ToUtf8(hasKey ? files.certificate : files.key),
                           ": missing, while its partner is there; restore it, or remove both to make a new pair");
            const Pal::Network::PemCertificateAndKey pair =
                Pal::Network::GenerateSelfSignedCertificate(CertificateCommonName, CertificateValidDays);
            Pal::IO::WriteAllText(files.key, pair.keyText, Pal::IO::NewFileAccess::Private);
            Pal::IO::WriteAllText(files.certificate, pair.certificateText, Pal::IO::NewFileAccess::Shared);
            PAL_LOG(Pal::Logging::Info, "Made the server's TLS key and certificate in " << Pal::ToUtf8(files.folder));
        }

        void FirstStart(const HostFiles& files)
        {
            // Readable by everybody: the desktop program of every user looks for "vantorel.config" here.
            Pal::IO::CreateSharedDirectories(files.folder);
            if (!Pal::IO::Exists(files.accounts))
                Core::Common::User::UserAccountFile::Save(HostAccounts::InitialAccounts(), files.accounts);
            // Written last: its presence marks a finished first start.
            SaveServerSettings(ServerSettings(), files.configuration);
            PAL_LOG(Pal::Logging::Info, "First start: wrote " << Pal::ToUtf8(files.configuration)
                                                              << " and the administrator account 'admin'");
        }

        // A first start that stopped between the accounts and the settings left nothing to lose.
        bool IsUnfinishedFirstStart(const HostFiles& files)
        {
            try
            {
                const std::vector<Core::Common::User::UserAccountData> accounts = HostAccounts::LoadAccounts(files.accounts);
                return accounts.size() == 1 && HostAccounts::IsInitialAdministrator(accounts.front());
            }
            catch (const std::exception&)
            {
                return false;
            }
        }

        // Without it beside existing accounts, a start would take itself for the first one: the shares
        // would be gone without a word.
        void CheckConfigurationPresent(const HostFiles& files)
        {
            if (Pal::IO::IsFile(files.configuration))
                return;
            if (!Pal::IO::Exists(files.accounts))
                Pal::Throw(Pal::ToUtf8(files.configuration), ": missing");
            Pal::Throw(Pal::ToUtf8(files.configuration),
                       ": missing, while the accounts in vantorel.passwd are there; restore it, or write one that "
                       "holds <vantorelConfiguration version=\"1\"/> to start with the default settings and no share");
        }

        // Earlier versions made the folder (and its missing parent) readable by their owner only,
        // which hid "vantorel.config" from every other user's desktop program.
        void OpenFolderToOtherUsers(const HostFiles& files)
        {
            for (const std::wstring& folder : {Pal::IO::GetParentDirectory(files.folder), files.folder})
            {
                if (Pal::IO::IsDirectory(folder) && Pal::IO::GetPermissions(folder) == PrivateFolderMode &&
                    !Pal::IO::SetPermissions(folder, SharedFolderMode))
                    PAL_LOG(Pal::Logging::Warning, "Cannot let other users read " << Pal::ToUtf8(folder));
            }
        }

        // Only a first start makes the accounts: a later one never replaces lost accounts by the
        // well-known administrator.
        void CheckAccountsPresent(const HostFiles& files)
        {
            if (!Pal::IO::IsFile(files.accounts))
                Pal::Throw(Pal::ToUtf8(files.accounts), ": missing; restore it (a new one is only made at the first "
                                                        "start, when there is no vantorel.config)");
        }
    }

    HostFiles::HostFiles(const std::wstring& dataFolder)
        : folder(dataFolder)
        , configuration(In(dataFolder, L"vantorel.config"))
        , accounts(In(dataFolder, L"vantorel.passwd"))
        , sessions(In(dataFolder, L"vantorel.sessions"))
        , key(In(dataFolder, L"vantorel.key"))
        , certificate(In(dataFolder, L"vantorel.crt"))
        , userReport(In(dataFolder, L"vantorel.userreport"))
        , transferReport(In(dataFolder, L"vantorel.transferreport"))
        , serverLog(Pal::IO::Combine(In(dataFolder, L"Logs"), L"vantoreld.log"))
    {
    }

    ServerHost::ServerHost(HostFiles files, ServerSettings settings) : files_(std::move(files))
    {
        configuration_ = std::make_unique<HostConfiguration>(std::move(settings), files_.configuration);
        accounts_ = std::make_unique<HostAccounts>(files_.accounts, files_.sessions);
        shares_ = std::make_unique<HostShares>(*configuration_);
        userReport_ = std::make_unique<UserReport>(files_.userReport, files_.serverLog + L".txt");
        transferReport_ = std::make_unique<TransferReport>(files_.transferReport);
    }

    std::unique_ptr<ServerHost> ServerHost::Load(const std::wstring& folder)
    {
        HostFiles files(folder);
        if (!Pal::IO::Exists(files.configuration) && (!Pal::IO::Exists(files.accounts) || IsUnfinishedFirstStart(files)))
            FirstStart(files);
        CheckConfigurationPresent(files);
        CheckAccountsPresent(files);
        ServerSettings settings = LoadServerSettings(files.configuration);
        OpenFolderToOtherUsers(files);
        // Files with secrets, and the records of who did what, stay the owner's alone, whoever made them.
        for (const std::wstring* secret :
             {&files.accounts, &files.sessions, &files.key, &files.userReport, &files.transferReport})
        {
            if (Pal::IO::IsFile(*secret))
                Pal::IO::SetPermissions(*secret, PrivateMode);
        }
        const std::wstring logs = Pal::IO::GetParentDirectory(files.serverLog);
        if (Pal::IO::IsDirectory(logs))
            Pal::IO::SetPermissions(logs, PrivateFolderMode);
        auto host = std::make_unique<ServerHost>(files, std::move(settings));
        EnsureTlsIdentity(host->files_);
        // The shares' folders were judged, and missing or refused ones logged, as the host was made.
        return host;
    }

    void ServerHost::Check(const std::wstring& folder)
    {
        const HostFiles files(folder);
        CheckConfigurationPresent(files);
        CheckAccountsPresent(files);
        LoadServerSettings(files.configuration);
        HostAccounts::LoadAccounts(files.accounts);
    }

    void ServerHost::Attach(Engine::IServerConfiguration& server)
    {
        server.SetUserManagementCallback(accounts_.get());
        server.SetDiskOperationsCallback(shares_.get());
        server.SetUserReportCallback(userReport_.get());
        server.SetTransferReportCallback(transferReport_.get());
        // Last: setting it reads the limits and the transfer-report switch.
        server.SetConfigurationCallback(configuration_.get());
    }
}
