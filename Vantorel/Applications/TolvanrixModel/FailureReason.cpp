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

        // The failures only a server reports: its answers to a login.
        std::optional<FailureReason> DescribeServerWords(const std::string& words, const std::string& text)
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
                if (auto count = SessionCount((*fields)[1]))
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

    ReasonedFailure::ReasonedFailure(std::optional<int> code, FailureReason reason)
        : std::runtime_error(reason.text), code_(code), reason_(std::move(reason))
    {
    }

    FailureReason DescribeFailure(const std::exception& failure)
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
        // (nothing listening, a certificate to remove) are shown as what the server answered.
        if (const auto* answer = dynamic_cast<const Engine::ServerAnswerException*>(&failure))
        {
            const std::string& words = answer->GetServerText();
            if (std::optional<FailureReason> reason = DescribeServerWords(words, failure.what()))
                return *reason;
            return Make(FailureKind::ServerAnswered, {words}, failure.what());
        }
        return DescribeFailureText(failure.what());
    }

    FailureReason DescribeFailureText(const std::string& text)
    {
        if (std::optional<FailureReason> reason = DescribeServerWords(text, text))
            return *reason;
        if (std::optional<FailureReason> reason = DescribeClientWords(text))
            return *reason;
        return Make(FailureKind::Unrecognised, {text}, text);
    }
}
