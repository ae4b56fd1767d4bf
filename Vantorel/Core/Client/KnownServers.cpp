/*
 * Checks a server's certificate fingerprint against a per-user pin file and pins it when its host
 * and port are new. Check normalises the host to lower case and the fingerprint to upper case,
 * then, under one process-wide mutex, reads every entry with ReadEntries and looks for the same
 * host and port. A matching fingerprint returns, a different one throws, and no match appends a
 * line and rewrites the whole file from the heading.
 */
#include "Vantorel/Core/Client/KnownServers.h"

#include "Pal/IO/File.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/IO/Path.h"
#include "Pal/Logging/Logging.h"
#include "Pal/Text/Text.h"
#include "Vantorel/Core/Client/ServerCertificateChangedException.h"
#include "Vantorel/Core/Paths.h"

#include <mutex>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

namespace Vantorel::Core::Client
{
    namespace
    {
        constexpr const wchar_t* FileName = L"vantorel.knownservers";
        constexpr const char* Heading =
            "# Server certificates pinned at the first connection: host, port, SHA-256 fingerprint.\n"
            "# When a server's certificate has rightly changed, remove its line to accept the new one.\n";

        // A function-local static, so every KnownServers object in the process shares this one
        // lock whatever file path it holds.
        std::mutex& FileMutex()
        {
            static std::mutex mutex;
            return mutex;
        }

        struct Entry
        {
            std::string host;
            std::string port;
            std::string fingerprint;
        };

        // A missing file gives no entries. A line with fewer than three blank-separated fields is
        // dropped, and fields after the third are ignored. Lines skipped here, including comments
        // other than the heading, are not written back when Check rewrites the file.
        std::vector<Entry> ReadEntries(const std::wstring& path)
        {
            std::vector<Entry> entries;
            if (!Pal::IO::Exists(path))
                return entries;
            for (const std::string& line : Pal::IO::ReadAllLines(path, true))
            {
                if (Pal::StartsWith(line, '#'))
                    continue;
                std::istringstream fields(line);
                Entry entry;
                if (fields >> entry.host >> entry.port >> entry.fingerprint)
                    entries.push_back(std::move(entry));
            }
            return entries;
        }

        std::string ServerName(const std::string& host, const std::string& port)
        {
            return host + ":" + port;
        }
    }

    KnownServers::KnownServers(std::wstring filePath) : filePath_(std::move(filePath))
    {
    }

    KnownServers KnownServers::ForCurrentUser()
    {
        return KnownServers(Pal::IO::Combine(Paths::GetUserDataFolder(), FileName));
    }

    void KnownServers::Check(const std::string& host, std::int32_t port, const std::string& certificateSha256) const
    {
        // Host names compare without case; the port is kept as the decimal text it is written as.
        const std::string hostKey = Pal::ToLower(host);
        const std::string portKey = std::to_string(port);
        const std::string fingerprint = Pal::ToUpper(certificateSha256);

        // The lock covers both the read and the rewrite, so two checks of new servers cannot both
        // read the old list and have the second write lose the first pin.
        std::lock_guard<std::mutex> lock(FileMutex());
        std::vector<Entry> entries = ReadEntries(filePath_);
        for (const Entry& entry : entries)
        {
            // The stored host is lowered here too, so hand-edited lines in any case still match.
            // The port compares as exact text: with port 443 the key is "443", and a stored "0443"
            // would not match.
            if (Pal::ToLower(entry.host) != hostKey || entry.port != portKey)
                continue;
            if (Pal::ToUpper(entry.fingerprint) == fingerprint)
                return;
            // The first entry with the same host and port decides the outcome. The stored
            // fingerprint is passed as written in the file, and the server is named both as the
            // caller gave it and in its lowered form.
            throw ServerCertificateChangedException({ServerName(host, portKey), fingerprint, entry.fingerprint,
                                                     ServerName(hostKey, portKey), Pal::ToUtf8(filePath_)});
        }

        // The new entry is only added when nothing matched. It is stored lowered and uppercased,
        // so the file keeps one canonical form for entries written by Check.
        entries.push_back({hostKey, portKey, fingerprint});
        std::string text = Heading;
        for (const Entry& entry : entries)
            text += entry.host + " " + entry.port + " " + entry.fingerprint + "\n";
        Pal::IO::WriteAllText(filePath_, text, Pal::IO::NewFileAccess::Private);
        PAL_LOG(Pal::Logging::Info, "Pinned the certificate of server " << ServerName(host, portKey) << " (SHA-256 "
                                                                       << fingerprint << ") in "
                                                                       << Pal::ToUtf8(filePath_));
    }
}
