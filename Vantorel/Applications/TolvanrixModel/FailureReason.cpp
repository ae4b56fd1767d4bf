#include "Vantorel/Applications/TolvanrixModel/FailureReason.h"

#include "Pal/Text/Text.h"
#include "Vantorel/Core/Types/LoginAnswers.h"
#include "Vantorel/Engine/LocalServerCertificate.h"
#include "Vantorel/Engine/ServerAnswer.h"
#include "Vantorel/Engine/ServerCertificateChanged.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <utility>

namespace Vantorel::Applications::TolvanrixModel
{
    namespace
    {
        bool IsCount(const std::string& text)
        {
            if (text.empty() || text.size() > 9)
                return false;
            for (const char c : text)
            {
                if (!std::isdigit(static_cast<unsigned char>(c)))
                    return false;
            }
            return true;
        }

        // Reads text as the pieces between the markers, in order: the pieces are the fields. The last
        // marker must end the text; a piece may not be empty.
        std::optional<std::vector<std::string>> Split(const std::string& text, const std::vector<std::string>& markers)
        {
            if (markers.empty() || !Pal::StartsWith(text, markers.front()))
                return std::nullopt;
            std::vector<std::string> fields;
            std::size_t position = markers.front().size();
            for (std::size_t i = 1; i < markers.size(); ++i)
            {
                const bool last = i + 1 == markers.size();
                const std::size_t found = last ? (Pal::EndsWith(text, markers[i]) ? text.size() - markers[i].size()
                                                                              : std::string::npos)
                                               : text.find(markers[i], position);
                if (found == std::string::npos || found <= position)
                    return std::nullopt;
                fields.push_back(text.substr(position, found - position));
                position = found + markers[i].size();
            }
            return fields;
        }

        // "3 sessions" or "1 session".
        std::optional<std::string> SessionCount(const std::string& text)
        {
            for (const char* unit : {" sessions", " session"})
            {
                if (Pal::EndsWith(text, unit))
                {
                    std::string count = text.substr(0, text.size() - std::char_traits<char>::length(unit));
                    if (IsCount(count))
                        return count;
                }
            }
            return std::nullopt;
        }

        FailureReason Make(FailureKind kind, std::vector<std::string> fields, const std::string& text)
        {
            return FailureReason{kind, std::move(fields), text};
        }

        // "ordinary accounts; 16 more are kept for administrators": whom the server allows no more
        // sessions, and for whom it keeps the rest.
        std::optional<FailureReason> LimitForLogin(const std::string& sessions, const std::string& rest,
                                                   const std::string& text)
        {
            static const char* const whoms[] = {"ordinary accounts", "ordinary accounts on its own machine",
                                                "from another machine"};
            static const char* const keptFors[] = {"administrators", "the server's own machine",
                                                   "administrators and for the server's own machine"};
            const std::size_t semicolon = rest.find("; ");
            const std::string whom = rest.substr(0, semicolon);
            std::string kept = "0";
            std::string keptFor;
            if (semicolon != std::string::npos)
            {
                const std::string keeping = rest.substr(semicolon + 2);
                std::optional<std::vector<std::string>> fields = Split(keeping + ".", {"", " more are kept for ", "."});
                if (!fields)
                    fields = Split(keeping + ".", {"", " more is kept for ", "."});
                if (!fields || !IsCount((*fields)[0]) || (*fields)[0] == "0")
                    return std::nullopt;
                kept = (*fields)[0];
                keptFor = (*fields)[1];
                if (std::find(std::begin(keptFors), std::end(keptFors), keptFor) == std::end(keptFors))
                    return std::nullopt;
            }
            if (std::find(std::begin(whoms), std::end(whoms), whom) == std::end(whoms))
                return std::nullopt;
            return Make(FailureKind::ServerSessionLimitForLogin, {sessions, whom, kept, keptFor}, text);
        }

        // The failures only a server reports: its answers to a login. The user a session limit names
        // is put into the program's own sentence only when it is the name this login sent.
        std::optional<FailureReason> DescribeServerWords(const std::string& words, const std::string& text,
                                                         const std::optional<std::string>& loginUserName)
        {
            // The server's answer to a user name or password it checked and does not accept.
            if (words == Core::Types::LoginAnswers::Refused)
                return Make(FailureKind::LoginRefused, {}, text);
            // Its answer to a login it turned away without checking it (busy or stopping).
            if (words == Core::Types::LoginAnswers::NotCheckedNow)
                return Make(FailureKind::LoginNotCheckedNow, {}, text);

            // The server's session limits.
            if (auto fields =
                    Split(words, {"User ", " already has ",
                                  ", the most the server allows for one user. Close one of them and try again."}))
            {
                auto count = SessionCount((*fields)[1]);
                if (count && loginUserName && (*fields)[0] == *loginUserName)
                    return Make(FailureKind::UserSessionLimit, {(*fields)[0], *count}, text);
            }
            if (auto fields = Split(words, {"The server already has ", ", the most it allows. Try again later."}))
            {
                if (auto count = SessionCount((*fields)[0]))
                    return Make(FailureKind::ServerSessionLimit, {*count}, text);
            }
            // The same for a login that may not take the slots kept for others, which says for whom.
            if (auto fields = Split(words, {"The server already has ", ", the most it allows ", ". Try again later."}))
            {
                if (auto count = SessionCount((*fields)[0]))
                    return LimitForLogin(*count, (*fields)[1], text);
            }
            return std::nullopt;
        }

        // The failures of the client and the system.
        std::optional<FailureReason> DescribeClientWords(const std::string& text)
        {
            // The system's refusal of a connection where nothing listens.
            if (auto fields = Split(text, {"Connect to '", " :", " ' failed: Connection refused"}))
            {
                if (IsCount((*fields)[1]))
                    return Make(FailureKind::ServerNotListening, std::move(*fields), text);
            }

            // The client's check of an upload's arrival paths.
            if (auto fields = Split(text, {"Two of the items to upload arrive at the same path: ",
                                           "; send them separately or rename one."}))
                return Make(FailureKind::UploadPathsCollide, std::move(*fields), text);
            return std::nullopt;
        }
    }

    namespace
    {
        // One code point of the text from position on, which moves past it; a byte that begins no
        // well-formed sequence reads as U+FFFD on its own.
        char32_t NextCodePoint(const std::string& text, std::size_t& position)
        {
            const auto lead = static_cast<unsigned char>(text[position++]);
            if (lead < 0x80)
                return lead;
            const int length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
            if (length == 0 || position + length - 1 > text.size())
                return 0xFFFD;
            char32_t value = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
            for (int i = 1; i < length; ++i)
            {
                const auto next = static_cast<unsigned char>(text[position + i - 1]);
                if ((next & 0xC0) != 0x80)
                    return 0xFFFD;
                value = (value << 6) | (next & 0x3F);
            }
            const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
            if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
                return 0xFFFD;
            position += length - 1;
            return value;
        }

        void AppendUtf8(char32_t c, std::string& out)
        {
            if (c < 0x80)
                out += static_cast<char>(c);
            else if (c < 0x800)
            {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
            else if (c < 0x10000)
            {
                out += static_cast<char>(0xE0 | (c >> 12));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
            else
            {
                out += static_cast<char>(0xF0 | (c >> 18));
                out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }

        // What could break the line or turn the text's direction: C0 and C1 controls, DEL, the line and
        // paragraph separators and the bidirectional marks, embeddings, overrides and isolates.
        bool BreaksOrTurnsTheLine(char32_t c)
        {
            return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0x061C ||
                   c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
        }
    }

    std::string ServerWordsOnOneLine(const std::string& words)
    {
        std::string line;
        std::size_t shown = 0;
        for (std::size_t position = 0; position < words.size();)
        {
            if (shown == ShownServerWordsLimit)
            {
                line += "\xE2\x80\xA6"; // an ellipsis
                break;
            }
            const char32_t c = NextCodePoint(words, position);
            AppendUtf8(BreaksOrTurnsTheLine(c) ? U' ' : c, line);
            ++shown;
        }
        return line;
    }

    ReasonedFailure::ReasonedFailure(std::optional<int> code, FailureReason reason)
        : std::runtime_error(reason.text), code_(code), reason_(std::move(reason))
    {
    }

    FailureReason DescribeFailure(const std::exception& failure, const std::optional<std::string>& loginUserName)
    {
        if (const auto* reasoned = dynamic_cast<const ReasonedFailure*>(&failure))
            return reasoned->GetReason();
        // Only the client's own check of known servers: a server's answer can never pose as it, and
        // so never name another server's line to remove.
        if (const auto* changed = dynamic_cast<const Engine::ServerCertificateChangedException*>(&failure))
        {
            const auto& details = changed->GetDetails();
            return Make(FailureKind::ServerCertificateChanged,
                        {details.server, details.fingerprint, details.pinnedFingerprint, details.pinnedServer,
                         details.file},
                        failure.what());
        }
        if (const auto* notLocal = dynamic_cast<const Engine::LocalServerCertificateException*>(&failure))
        {
            const auto& details = notLocal->GetDetails();
            return Make(FailureKind::LocalServerNotConfirmed,
                        {details.server, details.file, details.fingerprint, details.expected, details.why},
                        failure.what());
        }
        // A server's answer is the server's, whatever it says: words that read like the client's own
        // (nothing listening, a certificate to remove) are shown as what the server answered, on one
        // line of their own.
        if (const auto* answer = dynamic_cast<const Engine::ServerAnswerException*>(&failure))
        {
            const std::string& words = answer->GetServerText();
            if (std::optional<FailureReason> reason = DescribeServerWords(words, failure.what(), loginUserName))
                return *reason;
            return Make(FailureKind::ServerAnswered, {ServerWordsOnOneLine(words)}, failure.what());
        }
        return DescribeFailureText(failure.what());
    }

    FailureReason DescribeFailureText(const std::string& text)
    {
        // Never the server's kinds: a text that is no typed answer of the server's may hold words a
        // server chose, and they must not read as the program's own sentence.
        if (std::optional<FailureReason> reason = DescribeClientWords(text))
            return *reason;
        return Make(FailureKind::Unrecognised, {text}, text);
    }
}
