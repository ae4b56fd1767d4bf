#include "Vantorel/Applications/TolvanrixModel/FailureReason.h"

#include "Pal/Text/Text.h"
#include "Vantorel/Core/Types/LoginAnswers.h"
#include "Vantorel/Engine/ServerCertificateChanged.h"

#include <cctype>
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
        return DescribeFailureText(failure.what());
    }

    FailureReason DescribeFailureText(const std::string& text)
    {
        // The server's answer to a user name or password it checked and does not accept.
        if (text == Core::Types::LoginAnswers::Refused)
            return Make(FailureKind::LoginRefused, {}, text);
        // Its answer to a login it turned away without checking it (busy or stopping).
        if (text == Core::Types::LoginAnswers::NotCheckedNow)
            return Make(FailureKind::LoginNotCheckedNow, {}, text);

        // The server's session limits.
        if (auto fields = Split(text, {"User ", " already has ",
                                       ", the most the server allows for one user. Close one of them and try again."}))
        {
            if (auto count = SessionCount((*fields)[1]))
                return Make(FailureKind::UserSessionLimit, {(*fields)[0], *count}, text);
        }
        if (auto fields = Split(text, {"The server already has ", ", the most it allows. Try again later."}))
        {
            if (auto count = SessionCount((*fields)[0]))
                return Make(FailureKind::ServerSessionLimit, {*count}, text);
        }
        // The same for a login that may not take the slots kept for others, which says for whom.
        if (auto fields = Split(text, {"The server already has ", ", the most it allows ", ". Try again later."}))
        {
            if (auto count = SessionCount((*fields)[0]))
                return Make(FailureKind::ServerSessionLimit, {*count}, text);
        }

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

        return Make(FailureKind::Unrecognised, {text}, text);
    }
}
