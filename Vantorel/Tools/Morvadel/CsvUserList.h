#pragma once

#include "Pal/Time/DateTime.h"
#include "Vantorel/Core/Types/Network/UploadDownloadLimits.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The CSV user list: one user a line, columns
// "User, ExpiryInSecondsSince1970, IsAdministrator, IsLockedToHome, IsReadOnly, IsDisabled,
//  UploadLimit, DownloadLimit, HomeDirectory, PlaintextPassword".
// Blank lines and lines beginning with "#" are skipped; there is no quoting, every comma separates.
// Every failure names its line and throws Pal::RuntimeException.
namespace Morvadel
{
    // One user line of the file. The plain password is never kept, only its hash.
    struct ExternalUserRecord
    {
        std::int32_t lineNumber = 0; // counting every line of the file from 1
        std::string userName;
        std::optional<Pal::DateTime> accountExpiry; // UTC, to the second; always present for a parsed line
        bool isAdministrator = false;
        bool isReadOnly = false; // false for an administrator
        bool isDisabled = false;
        Vantorel::Core::Types::Network::UploadDownloadLimits limits;
        std::wstring homeDirectory; // as written; the merge validates it
        std::string passwordHash;
    };

    // The number of columns a user line must have; the password may hold further commas.
    constexpr std::size_t UserLineColumnCount = 10;
    // The smallest bandwidth limit the server keeps as it is.
    constexpr std::int64_t MinimumLimitBitsPerSecond = 1000000;

    // Tests the file like OpenSourceFile, reads every line (blank ones kept so that the numbering
    // matches the file) and parses them all; the first bad line fails the whole read. One byte-order
    // mark at the start of the first line is dropped.
    std::vector<ExternalUserRecord> ReadUserLines(const std::wstring& sourceFile);
    // The same over the file's content already read, so that a run parses exactly the bytes it keeps
    // as its change-check copy.
    std::vector<ExternalUserRecord> ParseUserText(const std::string& content);
    std::vector<ExternalUserRecord> ParseUserLines(const std::vector<std::string>& lines);
    // Two records whose names the server takes for one account (the same but for the letter case)
    // fail, naming both lines.
    void CheckDistinctUserNames(const std::vector<ExternalUserRecord>& records);
    // Appends at most one record: none for a skipped line.
    void ParseUserLine(const std::string& line, std::int32_t lineNumber, std::vector<ExternalUserRecord>& records);

    // Blank after trimming, or a comment ("#" first after trimming).
    bool IsSkippedLine(const std::string& line);
    // A user line must be strict UTF-8 (IsUtf8; a file saved in another encoding, or in CESU-8, fails
    // here): "Line " N " is not UTF-8 text.".
    void CheckUtf8(const std::string& line, std::int32_t lineNumber);
    [[noreturn]] void ThrowLineFormatError(const std::string& line, std::int32_t lineNumber);

    // Not empty, within the shared user-name rule (IsValidUserName) and no longer than the server reads
    // a user name (NameAttributeLimit).
    std::string ParseUserName(const std::string& column, std::int32_t lineNumber);
    // Seconds since 1970-01-01T00:00:00 UTC; the result has offset 0.
    Pal::DateTime ParseExpiry(const std::string& column, std::int32_t lineNumber);
    // Blank is false; "true"/"false" in any letter case; else a decimal number that must be 0 or 1.
    bool ParseBoolean(const std::string& column, std::int32_t lineNumber, const std::string& columnName);
    Vantorel::Core::Types::Network::UploadDownloadLimits ParseLimits(const std::string& uploadColumn,
                                                                     const std::string& downloadColumn,
                                                                     std::int32_t lineNumber);
    // Blank or 0 is no limit; otherwise at least MinimumLimitBitsPerSecond. kind is "upload" or
    // "download", for the messages.
    Vantorel::Core::Types::Network::OptionalBandwidth ParseLimit(const std::string& kind,
                                                                 const std::string& column,
                                                                 std::int32_t lineNumber);
    // Everything after the ninth comma of the raw line, commas included, trimmed only at its ends; an
    // empty password fails, and so does one with whitespace inside (ContainsLoginWhitespace).
    std::string ParsePassword(const std::string& line, std::int32_t lineNumber);
}
