#pragma once

#include "Pal/RuntimeException.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace Vantorel::Core::Common::Rpc
{
    // The receive time-out of every control-channel socket, client and server: a response, or a
    // session's next request, that does not arrive within it fails the read with "SSL Read failure.".
    // The server reads in slices of ControlChannelReadSliceMilliseconds and its reader keeps the
    // minute itself.
    constexpr int ControlChannelReceiveTimeoutMilliseconds = 60000;
    // How often a server's reader looks about while no byte arrives: a message that has stopped or
    // crawls for TrickleWindow gives its memory up within a slice of another starting to wait for it.
    constexpr int ControlChannelReadSliceMilliseconds = 1000;

    // The largest message that carries no list (a login, a session check, most administration and
    // their answers): a few hundred bytes, or a few paths and texts of their own limits
    // (ReceivedAttributes.h). Every session may hold one such message of its own; beyond it a message
    // is charged to its server's MessageMemoryBudget.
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

    // A message that keeps arriving is read whole, however long it takes: a link of 256 kbit/s brings
    // the largest job in minutes. It ends when no byte of it arrives for a minute (the socket's own
    // time-out, ControlChannelReceiveTimeoutMilliseconds), or, while other readers wait for the memory
    // it holds, when it arrives far slower than such a link: under TrickleBytesPerSecond over the
    // last TrickleWindow. A reader in slices judges this between them too, so a message that has
    // stopped gives its memory up without a byte more.
    constexpr std::chrono::seconds MessageStallLimit{60};
    constexpr std::size_t SlowLinkBytesPerSecond = 256000 / 8;
    constexpr std::size_t TrickleBytesPerSecond = SlowLinkBytesPerSecond / 8;
    constexpr std::chrono::seconds TrickleWindow{10};
    // How long a message waits, in all, for room in the server's MessageMemoryBudget before it is
    // refused: below the minute after which a client that has sent its whole request gives up on
    // the answer.
    constexpr std::chrono::seconds MemoryWaitLimit{45};

    class MessageMemoryBudget;
    class MessageMemoryHolder;
    class KeptMemory;
    struct XmlShape;

    // A whole message that the reader read and dropped, with the reason why: the connection is still in
    // step, and the owner answers the reason instead of the request.
    class MessageRefusedException : public Pal::RuntimeException
    {
    public:
        explicit MessageRefusedException(const std::string& reason);
        ~MessageRefusedException() override;
    };

    // Why a request's handler found no room in the memory budget for what it builds or answers.
    constexpr const char* HandlerBusyReason =
        "The server is busy with other large requests and could not answer this one. Try again later.";

    // Thrown by ControlChannelReader::ChargeHandlerMemory when the handler's charge gave way to others
    // (MessageMemoryHolder::Outcome::GaveWay): what the handler built is to be freed, and the request
    // handled again from its start once there is room (ControlChannelReader::WaitToHandleAgain). So a
    // handler charges what it builds before it changes anything.
    class HandlerGaveWayException : public std::runtime_error
    {
    public:
        HandlerGaveWayException();
        ~HandlerGaveWayException() override;
    };

    // The method of a whole message as its sender prints it ("<data ...>", "<request ...>" or
    // "<response ...>", then the method's start tag); empty for any other shape.
    std::string MessageMethodName(const std::string& message);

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
        // One read from the stream: at most one TLS record; the empty text when the peer has closed;
        // nothing when a slice of time passed without a byte (the reader then judges the pace of the
        // message being read, and ends the wait for one after ControlChannelReceiveTimeoutMilliseconds).
        using ChunkReader = std::function<std::optional<std::string>()>;

        // Names the method of the message being read (the first element below "request" or
        // "response") and answers the most bytes that such a message may hold.
        using MethodLimits = std::function<std::size_t(const std::string& methodName)>;
        // Why the peer may not make a request of the method; nothing when it may.
        using MethodRefusal = std::function<std::optional<std::string>(const std::string& methodName)>;
        // Told the method of a message the peer may call, once its start names it.
        using MethodNamed = std::function<void(const std::string& methodName)>;
        using Clock = std::function<std::chrono::steady_clock::time_point()>;

        explicit ControlChannelReader(ChunkReader chunkReader, std::size_t messageLimit = MessageLimit);
        // Gives back what the last message held in the memory budget.
        ~ControlChannelReader();

        ControlChannelReader(const ControlChannelReader&) = delete;
        ControlChannelReader& operator=(const ControlChannelReader&) = delete;

        // Reads until one whole message has arrived and returns it, from its start tag (preceded by
        // a byte-order mark when the peer sent one) to its end tag and the line end that follows it
        // when that has arrived already. Line ends between messages are dropped. Throws
        // Pal::Network::SslStreamException with "Could not read string from remote connection."
        // when the peer closes first, "Erroneous RPC data read" when the bytes do not begin a
        // message, and a size-limit text when the message grows beyond the limit before it ends;
        // failures of the chunk reader pass through unchanged. A message of which no byte arrived
        // for MessageStallLimit throws "RPC data did not arrive in time"; when the chunk reader
        // reads in slices, a wait of as long for a message's first byte throws "SSL Read failure.",
        // as the socket's time-out would. A message that the memory
        // budget could never hold, that found no room in it (as it arrived, or once whole by its
        // nodes), that trickled in while others waited for the memory it held, that held more than its
        // account's share, or what the first waiter needs, while another account's reader neared the
        // end of its wait and it would not end before that wait did, or whose method the
        // peer may not call (SetMethodRefusal) is read to its end without being kept and throws
        // MessageRefusedException with the reason. The charge of the message read before is given
        // back first.
        std::string ReadMessage();

        // Gives back what the last message held in the memory budget, once its request is answered.
        void ReleaseMessage();
        // While the last message's request is handled: charges what it leaves kept for the session
        // as kept memory of the account (MessageMemoryHolder::Keep), up to SmallMessageLimit of it
        // beyond the message's charge even without room (a session keeps few lists at a time); an
        // empty charge without a budget.
        // What the session keeps already for a list this one replaces (replaces) is left out of the
        // kept parts.
        std::optional<KeptMemory> KeepMemory(std::size_t cost, std::string& reason, std::size_t replaces = 0);
        // While the last message's request is handled: raises its charge to what the message held
        // when first called plus cost, for what its handler builds beyond what the message's own cost
        // covers (the listing of a share a few bytes name); called again as that grows. Without room
        // now, a handler that may wait (one that holds no turn others wait for) waits for it in turn
        // with the messages being read, until MemoryWaitLimit after the message was whole, less what
        // the message itself waited; one that may not is refused at once. Up to SmallMessageLimit,
        // for a message that held nothing, it is not charged, as neither such a message nor its
        // answer is: a few files' listing is answered however busy the budget is. It waits out of the
        // account's lane (RequestSerializer::OutsideLane), where another of the account's sessions may
        // wait with the room it needs. False, with the reason, when the budget has no room in time;
        // true without a budget. Throws HandlerGaveWayException when, waiting, it gave way to others.
        bool ChargeHandlerMemory(std::size_t cost, std::string& reason, bool mayWait = false);
        // Once a handler gave way and what it built is freed: gives its charge back to what the
        // message held, keeping the message's place in line, and waits as long as the handler could
        // have for room for what it had reached, so that the request is handled again in its turn;
        // out of the account's lane, too. False, with the reason, when there is none in time.
        bool WaitToHandleAgain(std::string& reason);
        // Once the handler has returned, for the answer until it is written and the message released:
        // of what ChargeHandlerMemory added, only answerBytes stay charged; without such a charge, an
        // answer larger than SmallMessageLimit that the message's own charge does not cover is
        // charged when there is room now. False, with the reason, when there is none: a client that
        // does not read its answers holds no more than the budget allows.
        bool ChargeAnswerMemory(std::size_t answerBytes, std::string& reason);

        // From now on every message larger than SmallMessageLimit is charged to the budget (which
        // outlives the reader) for the account while it is read and until it is released, and once
        // whole, before it is handed out, with what its bytes and nodes will cost
        // (MessageMemoryBudget::CostOf), however small, when that is more than a small message may
        // cost; none by default. The charge of a message held now is given back.
        void SetMemoryBudget(MessageMemoryBudget* budget, const std::string& account = std::string());
        // From now on a message may hold at most what its method's limit says (and never more than
        // the reader's limit); one whose method the first SmallMessageLimit bytes do not name plainly
        // ("<data ...><request ...><method") is held to SmallMessageLimit. None by default.
        void SetMethodLimits(MethodLimits limits) { methodLimits_ = std::move(limits); }
        // From now on a message whose method the peer may not call is held to SmallMessageLimit
        // whatever its method's limit, so that it is never charged to the budget: one that grows
        // beyond it is read to its end without being kept and throws MessageRefusedException with the
        // reason. None by default.
        void SetMethodRefusal(MethodRefusal refusal) { methodRefusal_ = std::move(refusal); }
        // From now on the function is told, on the reading thread, the method of each message that
        // the peer may call as soon as its start names it, before the message is charged to the
        // budget or waits for it (with SetMethodLimits or SetMethodRefusal only); what it throws
        // ends the read. None by default.
        void SetMethodNamed(MethodNamed named) { methodNamed_ = std::move(named); }
        // The time that stalls and the pace of arrival are measured with; the steady clock by default.
        void SetClock(Clock clock) { clock_ = std::move(clock); }
        // Makes a wait for the memory budget give up at once (any thread); for a stopping owner.
        void Cancel() { cancelled_ = true; }

        // Applies to the next message and to the one being read.
        void SetMessageLimit(std::size_t limit);
        std::size_t GetMessageLimit() const { return messageLimit_; }

        // Forgets every byte held, for a connection that starts anew.
        void Reset();

        // What the reader holds now: bytes received but not yet handed out, and the memory they take.
        std::size_t BufferedSize() const { return buffer_.size(); }
        std::size_t BufferCapacity() const { return buffer_.capacity(); }
        // What the reader holds charged to the memory budget now.
        std::size_t ChargedBytes() const;
        // Of that, what the handler of the last message added (ChargeHandlerMemory).
        std::size_t HandlerChargedBytes() const;
        // The most it has held charged at once, over all its messages.
        std::size_t PeakChargedBytes() const;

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
        // The time of the message's own arrival: Now() without what it waited for the memory budget,
        // which is the server's wait, not the peer's. Stalls and pace are measured on it.
        std::chrono::steady_clock::time_point ReadingNow() const;
        // Notes when the message's last bytes arrived and how fast it arrives.
        void NoteArrival();
        // After a slice of time without a byte: ends a stalled wait, and gives up the memory of a
        // message that has stopped or crawls while others wait for it.
        void NoteSilence();
        // Judges the pace over the last TrickleWindow, once the message is that old.
        void JudgePace(std::chrono::steady_clock::time_point now, std::size_t received);
        // Charges the budget for a message of messageBytes; the refusal's reason when it cannot.
        std::optional<std::string> Charge(std::size_t messageBytes, std::size_t limit);
        // Charges the budget for the whole message of that shape before it is parsed, and gives back
        // what was charged ahead beyond it; the refusal's reason (and nothing charged) when it cannot.
        std::optional<std::string> ChargeWhole(std::size_t messageBytes, const XmlShape& shape, std::size_t escapes);
        // Raises the charge to ahead when there is room at once, else to cost, waiting for what is
        // left of the message's MemoryWaitLimit, then to ahead when the budget allows it at once; the
        // refusal's reason when neither is charged.
        std::optional<std::string> RaiseOrRefuse(std::size_t ahead, std::size_t cost);
        void Grow(std::size_t needed);
        // Whether the message arrives far slower than a slow link while others wait for its memory.
        bool TricklesWhileOthersWait() const;
        // Whether, while another account's reader nears the end of its wait and the message will not
        // have ended before that wait does, its account holds more than its share, or that reader is
        // the first and needs what this message holds (MessageMemoryHolder::GivesWayToOthers).
        bool GivesWayToOthers() const;
        // Bytes a second over at least the last PaceMarkInterval of reading; infinite while it has
        // been read for less.
        double CurrentPace() const;
        // How long the most that the message may still bring (up to the reader's limit, or what the
        // budget could ever hold) takes at that pace.
        std::chrono::steady_clock::duration TimeToTheMost(double bytesPerSecond) const;
        void StartDiscarding(std::string reason);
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
        bool firstByteSeen_ = false;
        std::chrono::steady_clock::time_point lastByteTime_{};
        // When the last read brought bytes, or the wait for this message began.
        std::chrono::steady_clock::time_point lastChunkTime_{};
        // What had arrived of the message when, at least PaceMarkInterval apart: the first is the
        // latest at least TrickleWindow old, so the pace is measured over the last TrickleWindow (a
        // dozen marks at most).
        struct PaceMark
        {
            std::chrono::steady_clock::time_point time;
            std::size_t received;
        };
        static constexpr std::chrono::seconds PaceMarkInterval{1};
        std::deque<PaceMark> paceMarks_;
        bool trickles_ = false;
        // The message's method limit, once known, and why the peer may not call it.
        std::optional<std::size_t> methodLimit_;
        std::optional<std::string> refusedMethod_;
        // While the message is read to its end and dropped: the bytes dropped so far (those still in
        // buffer_ not among them).
        bool discarding_ = false;
        std::size_t discarded_ = 0;
        std::string refusal_;
        MessageMemoryBudget* budget_ = nullptr;
        std::unique_ptr<MessageMemoryHolder> holder_;
        // What the message held before its handler charged more (ChargeHandlerMemory), once it has.
        std::optional<std::size_t> chargedBeforeHandler_;
        // What the handler had reached when it last gave way.
        std::size_t handlerGaveWayAt_ = 0;
        // How long the message has waited for room in the budget.
        std::chrono::milliseconds waited_{0};
        // Until when the handler of the message read last may wait for room (ChargeHandlerMemory).
        std::chrono::steady_clock::time_point handlerWaitDeadline_{};
        // The same wait on the reader's clock (SetClock).
        std::chrono::steady_clock::duration pausedForMemory_{};
        MethodLimits methodLimits_;
        MethodRefusal methodRefusal_;
        MethodNamed methodNamed_;
        Clock clock_;
        std::atomic<bool> cancelled_{false};
    };
}
