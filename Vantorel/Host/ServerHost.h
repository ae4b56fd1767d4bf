#pragma once

#include "Vantorel/Host/HostAccounts.h"
#include "Vantorel/Host/HostConfiguration.h"
#include "Vantorel/Host/HostReports.h"
#include "Vantorel/Host/HostShares.h"

#include <memory>
#include <string>

namespace Vantorel::Engine
{
    class IServerConfiguration;
}

namespace Vantorel::Host
{
    // The files a server host keeps in its machine-wide data folder.
    struct HostFiles
    {
        explicit HostFiles(const std::wstring& folder);

        std::wstring folder;
        std::wstring configuration;  // "vantorel.config"
        std::wstring accounts;       // "vantorel.passwd"
        std::wstring sessions;       // "vantorel.sessions"
        std::wstring key;            // "vantorel.key"
        std::wstring certificate;    // "vantorel.crt"
        std::wstring userReport;     // "vantorel.userreport"
        std::wstring transferReport; // "vantorel.transferreport"
        std::wstring serverLog;      // "Logs/vantoreld.log" (the logging adds ".txt")
    };

    // Everything a server needs from its host, over the files of one machine-wide data folder. The
    // first start (no "vantorel.config") makes the folder (owner only), writes the default settings
    // without a share, the administrator "admin" with the default password, and the server's TLS key
    // and certificate. A later start only reads: a file it cannot use fails the start with the file,
    // the line and the reason, and is never overwritten.
    class ServerHost
    {
    public:
        // Prepares the folder as described; throws one line when it cannot.
        static std::unique_ptr<ServerHost> Load(const std::wstring& folder);
        // Reads the files without creating or changing anything; throws what Load would.
        static void Check(const std::wstring& folder);

        // Use Load.
        ServerHost(HostFiles files, ServerSettings settings);

        // Hands the five callbacks to the server; this object must outlive it.
        void Attach(Engine::IServerConfiguration& server);

        const HostFiles& Files() const { return files_; }
        HostConfiguration& Configuration() { return *configuration_; }
        HostAccounts& Accounts() { return *accounts_; }
        HostShares& Shares() { return *shares_; }
        UserReport& Report() { return *userReport_; }
        TransferReport& TransferLog() { return *transferReport_; }

    private:
        HostFiles files_;
        std::unique_ptr<HostConfiguration> configuration_;
        std::unique_ptr<HostAccounts> accounts_;
        std::unique_ptr<HostShares> shares_;
        std::unique_ptr<UserReport> userReport_;
        std::unique_ptr<TransferReport> transferReport_;
    };
}
