#pragma once

#include "Pal/RuntimeException.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace Vantorel::Core::Common::Rpc
{
    // The receive time-out of every control-channel socket, client and server: a response, or a
    // session's next request, that does not arrive within it fails the read with "SSL Read failure.".
    constexpr int ControlChannelReceiveTimeoutMilliseconds = 60000;

    // The largest message that carries no list (a login, a session check, most administration and
    // their answers): a few hundred bytes, or a few paths and texts of their own limits
    // (ReceivedAttributes.h). Every session may hold one such message of its own; beyond it a message
    // is charged to its server's InFlightMessageBytes.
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

    // A message must arrive whole within a minute of its first byte, and a second more for every
    // MessageArrivalBytesPerSecond of it: a peer that sends its last bytes one by one does not keep its
    // message held for longer than a slow link would take.
    constexpr std::chrono::seconds MessageArrivalAllowance{60};
    constexpr std::size_t MessageArrivalBytesPerSecond = 512 * 1024;
    // How long a message waits, in all, for room in the server's InFlightMessageBytes before it is
    // refused.
    constexpr std::chrono::seconds InFlightWaitLimit{20};

    class InFlightMessageBytes;

    // A whole message that the reader read and dropped, with the reason why: the connection is still in
    // step, and the owner answers the reason instead of the request.
    class MessageRefusedException : public Pal::RuntimeException
    {
    public:
        explicit MessageRefusedException(const std::string& reason);
        ~MessageRefusedException() override;
    };

    // Cuts one message after another out of a control channel's TLS stream. A message is one printed
    // document: it starts with the "<data " start tag and ends with "</data>" and a line end, with
    // nothing in between messages. One reader belongs to one connection and keeps the bytes that
    // followed a message for the next one, so a line end or the start of the next document that
    // arrived in the same read is never lost. One thread at a time, but for Cancel.
    //
    // Every failure leaves the reader empty and the connection out of step: its owner closes it.
    class ControlChannelReader
    {
    public:
        // One read from the stream: at most one TLS record; the empty text when the peer has closed.
        using ChunkReader = std::function<std::string()>;

        // Names the method of the message being read (the first element below "request" or
        // "response") and answers the most bytes that such a message may hold.
        using MethodLimits = std::function<std::size_t(const std::string& methodName)>;
        using Clock = std::function<std::chrono::steady_clock::time_point()>;

        explicit ControlChannelReader(ChunkReader chunkReader, std::size_t messageLimit = MessageLimit);
        // Gives back what the last message held in the in-flight budget.
        ~ControlChannelReader();

        ControlChannelReader(const ControlChannelReader&) = delete;
        ControlChannelReader& operator=(const ControlChannelReader&) = delete;

        // Reads until one whole message has arrived and returns it, from its start tag (preceded by
        // a byte-order mark when the peer sent one) to its end tag and the line end that follows it
        // when that has arrived already. Line ends between messages are dropped. Throws
        // Pal::Network::SslStreamException with "Could not read string from remote connection."
        // when the peer closes first, "Erroneous RPC data read" when the bytes do not begin a
        // message, and a size-limit text when the message grows beyond the limit before it ends;
        // failures of the chunk reader pass through unchanged. A message still incomplete once its
        // arrival time (MessageArrivalAllowance) has passed throws "RPC data did not arrive in time".
        // A message for which the in-flight budget had no room is read to its end without being kept
        // and throws MessageRefusedException. The charge of the message read before is given back first.
        std::string ReadMessage();

        // Gives back what the last message held in the in-flight budget, once its request is answered.
        void ReleaseMessage();

        // From now on every message larger than SmallMessageLimit is charged to the budget (which
        // outlives the reader) while it is read and until it is released; none by default.
        void SetInFlightBudget(InFlightMessageBytes* budget) { budget_ = budget; }
        // From now on a message may hold at most what its method's limit says (and never more than
        // the reader's limit); one whose method the first SmallMessageLimit bytes do not name plainly
        // ("<data ...><request ...><method") is held to SmallMessageLimit. None by default.
        void SetMethodLimits(MethodLimits limits) { methodLimits_ = std::move(limits); }
        // The time that arrival deadlines are measured with; the steady clock by default.
        void SetClock(Clock clock) { clock_ = std::move(clock); }
        // Makes a wait for the in-flight budget give up at once (any thread); for a stopping owner.
        void Cancel() { cancelled_ = true; }

        // Applies to the next message and to the one being read.
        void SetMessageLimit(std::size_t limit);
        std::size_t GetMessageLimit() const { return messageLimit_; }

        // Forgets every byte held, for a connection that starts anew.
        void Reset();

        // What the reader holds now: bytes received but not yet handed out, and the memory they take.
        std::size_t BufferedSize() const { return buffer_.size(); }
        std::size_t BufferCapacity() const { return buffer_.capacity(); }
        // What the reader holds charged to the in-flight budget now.
        std::size_t ChargedBytes() const { return charged_; }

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
        std::chrono::steady_clock::time_point Now() const;
        void CheckArrivalTime();
        // Makes room for needed bytes, charging the budget; false when it has none.
        bool Grow(std::size_t needed);
        // Raises the charge to the capacity; false when the budget had no room before the deadline.
        bool Charge(std::size_t capacity, std::chrono::steady_clock::time_point deadline);
        void StartDiscarding();
        // While discarding: drops what came, or, once the end tag has arrived, throws the refusal
        // (the bytes after the message stay for the next).
        void DiscardOrFinish();
        void ReleaseCharge();
        // The state of the message being read, cleared between messages.
        void ForgetMessageInProgress();

        ChunkReader chunkReader_;
        std::size_t messageLimit_;
        std::string buffer_;
        // Line ends dropped before the current message; they count towards its limit.
        std::size_t dropped_ = 0;
        bool started_ = false;
        // Where the search for the end tag goes on: everything before it has been searched.
        std::size_t searchFrom_ = 0;
        std::chrono::steady_clock::time_point firstByteTime_{};
        bool firstByteSeen_ = false;
        // The message's method limit, once known.
        std::optional<std::size_t> methodLimit_;
        // While the message is read to its end and dropped: the bytes dropped so far.
        bool discarding_ = false;
        std::size_t discarded_ = 0;
        InFlightMessageBytes* budget_ = nullptr;
        // How long the message has waited for room in the budget.
        std::chrono::milliseconds waited_{0};
        std::size_t charged_ = 0;
        MethodLimits methodLimits_;
        Clock clock_;
        std::atomic<bool> cancelled_{false};
    };
}
