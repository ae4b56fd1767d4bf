#include "Vantorel/Tools/Morvadel/CsvUserList.h"

#include "Pal/IO/File.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/Encoding.h"
#include "Pal/Text/Text.h"
#include "Pal/Time/DateTimeRange.h"
#include "Vantorel/Core/Common/Rpc/ReceivedAttributes.h"
#include "Vantorel/Core/Common/User/PasswordHash.h"
#include "Vantorel/Core/Types/LoginWhitespace.h"
#include "Vantorel/Core/Types/UserNameRule.h"
#include "Vantorel/Tools/Morvadel/MessageText.h"
#include "Vantorel/Tools/Morvadel/SourceFile.h"

#include <limits>
#include <stdexcept>
#include <unordered_map>

namespace Morvadel
{
    using Vantorel::Core::Types::Network::BandwidthBitsPerSecond;
    using Vantorel::Core::Types::Network::OptionalBandwidth;
    using Vantorel::Core::Types::Network::UploadDownloadLimits;

    namespace
    {
        const char* const NoLimitHint = "  (Use zero or leave the value blank if you want 'no limit')";
        const char* const ByteOrderMark = "\xEF\xBB\xBF";

        // An optional sign and the digits after it, whatever follows them; empty without digits or
        // when the value leaves the signed 64-bit range. The column is already trimmed.
        std::optional<std::int64_t> ReadLeadingInt64(const std::string& text)
        {
            std::size_t i = 0;
            bool negative = false;
            if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            {
                negative = text[i] == '-';
                ++i;
            }
            if (i >= text.size() || text[i] < '0' || text[i] > '9')
                return std::nullopt;

            constexpr std::uint64_t positiveLimit = std::numeric_limits<std::int64_t>::max();
            const std::uint64_t limit = negative ? positiveLimit + 1 : positiveLimit;
            std::uint64_t magnitude = 0;
            for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            {
                const auto digit = static_cast<std::uint64_t>(text[i] - '0');
                if (magnitude > (limit - digit) / 10)
                    return std::nullopt;
                magnitude = magnitude * 10 + digit;
            }
            if (negative)
                return magnitude == positiveLimit + 1 ? std::numeric_limits<std::int64_t>::min()
                                                      : -static_cast<std::int64_t>(magnitude);
            return static_cast<std::int64_t>(magnitude);
        }

        std::optional<std::int32_t> ReadLeadingInt32(const std::string& text)
        {
            try
            {
                return Pal::StringToInt32(text);
            }
            catch (const std::invalid_argument&)
            {
                return std::nullopt;
            }
            catch (const std::out_of_range&)
            {
                return std::nullopt;
            }
        }
    }

    void CheckUtf8(const std::string& line, std::int32_t lineNumber)
    {
        if (!IsUtf8(line))
            Pal::Throw("Line ", lineNumber, " is not UTF-8 text.");
    }

    std::vector<ExternalUserRecord> ReadUserLines(const std::wstring& sourceFile)
    {
        OpenSourceFile(sourceFile);
        // Throws when the file cannot be read, so a run never goes on with an empty list by mistake.
        return ParseUserText(Pal::IO::ReadAllText(sourceFile));
    }

    std::vector<ExternalUserRecord> ParseUserText(const std::string& content)
    {
        return ParseUserLines(Pal::IO::SplitLines(content, false));
    }

    std::vector<ExternalUserRecord> ParseUserLines(const std::vector<std::string>& lines)
    {
        std::vector<ExternalUserRecord> records;
        std::int32_t lineNumber = 0;
        for (const auto& line : lines)
        {
            // Editors that save "UTF-8 with signature" put a byte-order mark before the first line; it is
            // no part of the first user name or comment.
            if (lineNumber == 0 && Pal::StartsWith(line, ByteOrderMark))
                ParseUserLine(line.substr(3), ++lineNumber, records);
            else
                ParseUserLine(line, ++lineNumber, records);
        }
        CheckDistinctUserNames(records);
        return records;
    }

    void CheckDistinctUserNames(const std::vector<ExternalUserRecord>& records)
    {
        // The server finds an account by its name without regard to the letter case of a-z (names
        // hold no other letters): two such lines would be one account, the later one winning.
        std::unordered_map<std::string, const ExternalUserRecord*> seen;
        for (const ExternalUserRecord& record : records)
        {
            const auto [found, added] = seen.emplace(Pal::ToLower(record.userName), &record);
            if (!added)
                Pal::Throw("Lines ", found->second->lineNumber, " and ", record.lineNumber, " name the same user ('",
                           found->second->userName, "' and '", record.userName,
                           "'); the server does not tell user names apart by letter case.");
        }
    }

    bool IsSkippedLine(const std::string& line)
    {
        const std::string trimmed = Pal::Trim(line);
        return trimmed.empty() || trimmed.front() == '#';
    }

    void ThrowLineFormatError(const std::string& line, std::int32_t lineNumber)
    {
        Pal::Throw("Line ", lineNumber, " is incorectly formatted: '", Escaped(line), "'\n",
                   "Please check it contains 'User, ExpiryInSecondsSince1970, IsAdministrator, IsLockedToHome, "
                   "IsReadOnly, IsDisabled, UploadLimit, DownloadLimit, HomeDirectory, PlaintextPassword'");
    }

    void ParseUserLine(const std::string& line, std::int32_t lineNumber, std::vector<ExternalUserRecord>& records)
    {
        if (IsSkippedLine(line))
            return;

        CheckUtf8(line, lineNumber);
        const std::vector<std::string> columns = Pal::Split(line, ",");
        if (columns.size() < UserLineColumnCount)
            ThrowLineFormatError(line, lineNumber);

        ExternalUserRecord record;
        record.lineNumber = lineNumber;
        record.userName = ParseUserName(columns[0], lineNumber);
        record.accountExpiry = ParseExpiry(columns[1], lineNumber);
        record.isAdministrator = ParseBoolean(columns[2], lineNumber, "IsAdministrator");
        // columns[3], IsLockedToHome, is not read: every user who is not an administrator gets a home share.
        if (!record.isAdministrator)
            record.isReadOnly = ParseBoolean(columns[4], lineNumber, "IsReadOnly");
        record.isDisabled = ParseBoolean(columns[5], lineNumber, "IsDisabled");
        record.limits = ParseLimits(columns[6], columns[7], lineNumber);
        record.homeDirectory = Pal::FromUtf8(columns[8]);
        const std::string password = ParsePassword(line, lineNumber);
        record.passwordHash = Vantorel::Core::Common::User::PasswordHash::Compute(
            record.userName, password, Vantorel::Core::Common::User::PasswordHash::Sha2Algorithm);
        records.push_back(std::move(record));
    }

    std::string ParseUserName(const std::string& column, std::int32_t lineNumber)
    {
        if (column.empty())
            Pal::Throw("Line ", lineNumber, " contains an empty username.");
        // The name becomes part of a share name and of the server's files: nothing that could be read as
        // a separator, markup or a control character.
        if (!Vantorel::Core::Types::IsValidUserName(column))
            Pal::Throw("Line ", lineNumber, " contains an invalid username: ", Vantorel::Core::Types::UserNameRuleText,
                       ".");
        // The server reads no longer name from any message (a login or the account list).
        if (Pal::UrlEncodeString(column).size() > Vantorel::Core::Common::Rpc::NameAttributeLimit)
            Pal::Throw("Line ", lineNumber, " contains a username of ", column.size(),
                       " characters; the server accepts at most ", Vantorel::Core::Common::Rpc::NameAttributeLimit,
                       ".");
        return column;
    }

    Pal::DateTime ParseExpiry(const std::string& column, std::int32_t lineNumber)
    {
        if (column.empty())
            Pal::Throw("Line ", lineNumber, " contains an empty expiry value.");
        const auto seconds = ReadLeadingInt64(column);
        if (!seconds)
            Pal::Throw("Line ", lineNumber, " contains invalid expiry value.");
        if (*seconds < 0)
            Pal::Throw("Line ", lineNumber, " contains a negative expiry value.");
        if (*seconds > Pal::Detail::MaximumSecondsSinceEpoch)
            Pal::Throw("Invalid state.");
        return Pal::DateTime::AddSeconds(Pal::DateTime(), *seconds);
    }

    bool ParseBoolean(const std::string& column, std::int32_t lineNumber, const std::string& columnName)
    {
        if (column.empty())
            return false;
        if (Pal::EqualsNoCase(column, "true"))
            return true;
        if (Pal::EqualsNoCase(column, "false"))
            return false;
        const auto value = ReadLeadingInt32(column);
        if (value && (*value == 0 || *value == 1))
            return *value == 1;
        Pal::Throw("Line ", lineNumber, " must specify 'true', 'false', '0', or '1' for ", columnName);
    }

    UploadDownloadLimits ParseLimits(const std::string& uploadColumn, const std::string& downloadColumn,
                                     std::int32_t lineNumber)
    {
        const OptionalBandwidth upload = ParseLimit("upload", uploadColumn, lineNumber);
        const OptionalBandwidth download = ParseLimit("download", downloadColumn, lineNumber);
        return UploadDownloadLimits(upload, download);
    }

    OptionalBandwidth ParseLimit(const std::string& kind, const std::string& column, std::int32_t lineNumber)
    {
        if (column.empty())
            return std::nullopt;
        const auto value = ReadLeadingInt64(column);
        if (!value)
            Pal::Throw("Line ", lineNumber, " contains an invalid ", kind, " limit value.", NoLimitHint);
        if (*value == 0)
            return std::nullopt;
        if (*value < 0)
            Pal::Throw("Line ", lineNumber, " contains a negative ", kind, " limit value.", NoLimitHint);
        // The server keeps no limit below this; a smaller one would come back raised and make every run
        // look like a change.
        if (*value < MinimumLimitBitsPerSecond)
            Pal::Throw("Line ", lineNumber, " contains ", kind == "upload" ? "an " : "a ", kind,
                       " limit value below ", MinimumLimitBitsPerSecond, " bits per second.", NoLimitHint);
        return BandwidthBitsPerSecond(*value);
    }

    std::string ParsePassword(const std::string& line, std::int32_t lineNumber)
    {
        // The raw text after the ninth comma: a password may hold commas and inner blanks, which must
        // reach the hash as typed. Only blanks at its two ends (and a carriage return) are dropped.
        std::size_t start = 0;
        for (std::size_t comma = 0; comma < UserLineColumnCount - 1; ++comma)
        {
            const std::size_t found = line.find(',', start);
            if (found == std::string::npos)
                ThrowLineFormatError(line, lineNumber);
            start = found + 1;
        }
        const std::string password = Pal::Trim(line.substr(start));
        if (password.empty())
            Pal::Throw("Line ", lineNumber, " contains an empty password in the last field.");
        // Stored, it would lock its user out: the login refuses such a password.
        if (Vantorel::Core::Types::ContainsLoginWhitespace(password))
            Pal::Throw("Line ", lineNumber,
                       " contains a password with a blank, a tab or another whitespace character, which the login "
                       "refuses.");
        return password;
    }
}
