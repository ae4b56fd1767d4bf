#pragma once

#include <cstddef>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Vantorel::Applications::TolvanrixModel
{
    // The failures whose reason the program words in the user's language. The fields each kind carries,
    // in order, are listed with it.
    enum class FailureKind
    {
        Unrecognised,             // the failure's own words
        LoginRefused,             // none
        LoginNotCheckedNow,       // none
        ServerCertificateChanged, // server, SHA-256 now, SHA-256 pinned, the line's server, the file
        UserSessionLimit,         // user, sessions
        ServerSessionLimit,       // sessions
        ServerNotListening,       // host, port
        UploadPathsCollide,       // the path both items would arrive at
        WelcomeMarkerNotWritten,  // the failure's own words
        WatchFoldersStopped,      // the failure's own words
        ServerAnswered,           // the server's words, which the program shows as the server's
        // A login that may not take the sessions kept for others: sessions it may have, the server's
        // words for whom ("ordinary accounts", "ordinary accounts on its own machine" or "from another
        // machine"), sessions kept for others ("0" for none), the server's words for whom they are kept
        // ("administrators", "the server's own machine" or "administrators and for the server's own
        // machine"; empty for none)
        ServerSessionLimitForLogin,
        WelcomeMarkerNotWrittenNoPassword, // the failure's own words; no new password was set
        WelcomeShareNotAdded,     // the share's name, why (the number of its Core::Types::IO::ShareProblem)
        // The listener on this machine's control port is not this machine's server (the client's own
        // check): server, the machine-wide certificate file, SHA-256 of the listener's certificate,
        // SHA-256 of the file's (empty when unread), why the file could not be read (empty when read)
        LocalServerNotConfirmed,
    };

    // Why something failed: its kind and the fields the window puts into its sentence. The failure's
    // own words go with it for the log.
    struct FailureReason
    {
        FailureKind kind = FailureKind::Unrecognised;
        std::vector<std::string> fields;
        std::string text;

        bool operator==(const FailureReason& other) const
        {
            return kind == other.kind && fields == other.fields && text == other.text;
        }
    };

    // A failure of the model's own whose reason it already knows; reported with its code when it has
    // one (else the action's) and the reason under the code's sentence.
    class ReasonedFailure : public std::runtime_error
    {
    public:
        ReasonedFailure(std::optional<int> code, FailureReason reason);
        const std::optional<int>& GetCode() const { return code_; }
        const FailureReason& GetReason() const { return reason_; }

    private:
        std::optional<int> code_;
        FailureReason reason_;
    };

    // The one place that tells a failure's kind from what the server, the client and the system throw:
    // the words below are theirs, and the tests of this function run the code that makes them, so that a
    // rewording fails a test instead of turning a translation off. A changed server certificate is told
    // only by its exception's type (the client's own check), never by words a server could send.
    // A server's "exception" answer is told only as one of the server's own failures (a refused login,
    // a session limit) or as the server's words, never as a failure of the client's own.
    // loginUserName is the name the failed login sent, when the failure is a login's: a session limit
    // that names another user is shown as the server's words.
    FailureReason DescribeFailure(const std::exception& failure,
                                  const std::optional<std::string>& loginUserName = std::nullopt);
    // A text that is no typed answer of a server's: only the client's and the system's kinds.
    FailureReason DescribeFailureText(const std::string& text);

    // How many characters of a server's words are shown.
    constexpr std::size_t ShownServerWordsLimit = 400;
    // A server's words as one line the program can quote: every control character, line or paragraph
    // separator and bidirectional control becomes a space, a malformed UTF-8 byte U+FFFD, and the
    // text is cut after ShownServerWordsLimit characters with an ellipsis.
    std::string ServerWordsOnOneLine(const std::string& words);
}
