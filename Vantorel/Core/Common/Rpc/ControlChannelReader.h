#pragma once

#include "Pal/RuntimeException.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Vantorel::Core::Common::Rpc
{
    // The receive time-out of every control-channel socket, client and server: a response, or a
    // session's next request, that does not arrive within it fails the read with "SSL Read failure.".
    // The server reads in slices of ControlChannelReadSliceMilliseconds and its reader keeps the
    // minute itself.
    constexpr int ControlChannelReceiveTimeoutMilliseconds = 60000;
    constexpr int ControlChannelReadSliceMilliseconds = 1000;

    // The largest message that carries no list (a login, a session check, most administration and
    // their answers): a few hundred bytes, or a few paths and texts of their own limits
    // (ReceivedAttributes.h). Every session may hold one such message in memory as it arrives; a
    // larger one waits on disk (MessageSpool) until it is whole.
    constexpr std::size_t SmallMessageLimit = 64 * 1024;
    // The largest message a server reads before the session has authenticated.
    constexpr std::size_t UnauthenticatedMessageLimit = SmallMessageLimit;
    // The largest message read otherwise. It only ends a stream that never ends: the XML budget
    // (MessageBudget.h) is what bounds the parser. The largest legitimate message is a file list (an
    // upload, a download's first answer, a listing): about 140 bytes of markup and numbers an entry
    // plus its URL-encoded path, three bytes for every UTF-8 byte of a non-ASCII name. 200,000
    // entries whose paths hold two names of the longest length a Linux file system allows (255 bytes,
    // 765 encoded) take about 1,700 bytes an entry, 340 MB in all; the limit is half as much again.
    constexpr std::size_t MessageLimit = 512 * 1024 * 1024;

    // A message that keeps arriving is read whole, however long it takes: it ends only when no byte
    // of it arrives for MessageStallLimit.
    constexpr std::chrono::seconds MessageStallLimit{60};

    class MessageSpool;
    class SpooledMessage;

    // A whole message that the reader read and dropped, with the reason why: the connection is still in
    // step, and the owner answers the reason instead of the request.
    class MessageRefusedException : public Pal::RuntimeException
    {
    public:
        explicit MessageRefusedException(const std::string& reason);
        ~MessageRefusedException() override;
    };

    // Cuts one message after another out of a control channel's TLS stream; no lock: one thread at a
    // time uses it.
    //
    // A message is one printed document: it starts with the "<data " start tag and ends with "</data>"
    // and a line end, with nothing in between messages. One reader belongs to one connection and keeps
    // the bytes that followed a message for the next one. A message past SmallMessageLimit goes to the
    // spool as it arrives, when the reader has one; once whole, its measured cost is admitted by the
    // owner before it is loaded.
    //
    // Every failure but MessageRefusedException leaves the reader empty and the connection out of
    // step: its owner closes it.
    class ControlChannelReader
    {
    public:
        // One read from the stream: at most one TLS record; the empty text when the peer has closed;
        // nothing when a slice of time passed without a byte.
        using ChunkReader = std::function<std::optional<std::string>()>;
        // What the peer may send as a request of a method: the most bytes such a message may hold, and
        // why the peer may not make it, if it may not.
        struct MethodRule
        {
            std::size_t limit = 0;
            std::optional<std::string> refusal;
        };
        // Told the method of the message being read (the first element below "request" or "response")
        // once its start names it, on the reading thread; what it throws ends the read.
        using MethodRules = std::function<MethodRule(const std::string& methodName)>;
        using Clock = std::function<std::chrono::steady_clock::time_point()>;
        // Told a whole message's measured cost (MessageMemoryCostOf) before it is loaded or, whole
        // false, what a spooling message's bytes so far cost; the reason when it may not be kept,
        // nothing when it may.
        using Admission = std::function<std::optional<std::string>(std::size_t cost, bool whole)>;

        explicit ControlChannelReader(ChunkReader chunkReader, std::size_t messageLimit = MessageLimit);
        ~ControlChannelReader();
        ControlChannelReader(const ControlChannelReader&) = delete;
        ControlChannelReader& operator=(const ControlChannelReader&) = delete;

        // Reads until one whole message has arrived and returns it, from its start tag (preceded by a
        // byte-order mark when the peer sent one) to its end tag and the line end that follows it when
        // that has arrived already. Line ends between messages are dropped. Throws
        // Pal::Network::SslStreamException with "Could not read string from remote connection." when
        // the peer closes first, "Erroneous RPC data read" when the bytes do not begin a message, a
        // size-limit text when the message grows beyond its limit, "RPC data did not arrive in time"
        // when no byte of a begun message arrives for MessageStallLimit and, when the chunk reader reads
        // in slices, "SSL Read failure." after as long a wait for a message's first byte. A message
        // whose method the peer may not call and that grows past SmallMessageLimit, one the spool
        // refuses and one the admission refuses is read to its end without being kept and throws
        // MessageRefusedException with the reason.
        std::string ReadMessage();

        // From now on every message is admitted once whole, and one past SmallMessageLimit goes to the
        // spool (which outlives the reader) for the account as it arrives. None by default: messages
        // are read in memory and kept.
        void SetAdmission(Admission admission, MessageSpool* spool = nullptr,
                          const std::string& account = std::string());
        // From now on a message may hold at most what its method's rule says (and never more than the
        // reader's limit); one whose method the first SmallMessageLimit bytes do not name plainly
        // ("<data ...><request ...><method") is held to SmallMessageLimit, and so is one the rule
        // refuses: one that grows beyond that is read to its end without being kept and throws
        // MessageRefusedException with the reason. None by default.
        void SetMethodRules(MethodRules rules) { methodRules_ = std::move(rules); }
        // The time that stalls are measured with; the steady clock by default.
        void SetClock(Clock clock) { clock_ = std::move(clock); }

        // Applies to the next message and to the one being read.
        void SetMessageLimit(std::size_t limit);
        // Forgets every byte held, for a connection that starts anew.
        void Reset();

        // What the reader holds in memory now: bytes received but not yet handed out or spooled.
        std::size_t BufferedSize() const { return buffer_.size(); }
        std::size_t BufferCapacity() const { return buffer_.capacity(); }

    private:
        std::string ReadMessageOrThrow();
        // Drops the line ends that may precede a message.
        void DropBytesBetweenMessages();
        // Whether the buffered bytes are enough to tell; throws when they do not begin a message.
        bool CheckStart();
        // Where the message whose end tag begins there ends, with the line end that follows it.
        std::size_t EndOfMessage(std::size_t endTagPosition) const;
        std::string TakeMessage(std::size_t endTagPosition);
        void AppendChunk(const std::string& chunk);
        // The limit of the message being read with the chunk, by its method once that has arrived.
        std::size_t LimitWith(const std::string& chunk);
        // Moves what the buffer holds of the message, but the bytes an end tag may have begun in, to the
        // spool (or drops it while discarding).
        void MoveOnBufferedBytes();
        // After a slice of time without a byte: ends a stalled wait.
        void NoteSilence();
        // Whether a byte of the message has arrived: a stall is measured from then.
        bool MessageBegun() const { return current_.started || !buffer_.empty(); }
        std::chrono::steady_clock::time_point Now() const;
        void StartDiscarding(std::string reason);

        ChunkReader chunkReader_;
        std::size_t messageLimit_;
        // The message's bytes not yet spooled, then the bytes after it.
        std::string buffer_;
        // When the last read brought bytes, or the wait for this message began.
        std::chrono::steady_clock::time_point lastChunkTime_{};
        // The message being read; forgotten, all of it, between messages.
        struct InProgress
        {
            // Bytes gone from buffer_: line ends dropped before it, bytes spooled or discarded. They
            // count towards its limit.
            std::size_t movedOn = 0;
            bool started = false;
            // Where the search for the end tag goes on: everything before it has been searched.
            std::size_t searchFrom = 0;
            // Its limit by its method, once known, and why the peer may not call it.
            std::optional<std::size_t> methodLimit;
            std::optional<std::string> refusedMethod;
            std::unique_ptr<SpooledMessage> spooled;
            // While it is read to its end and dropped, why.
            std::optional<std::string> refusal;
        };
        InProgress current_;
        MessageSpool* spool_ = nullptr;
        std::string account_;
        Admission admission_;
        MethodRules methodRules_;
        Clock clock_;
    };
}
