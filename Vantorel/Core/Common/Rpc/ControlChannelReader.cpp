#include "Vantorel/Core/Common/Rpc/ControlChannelReader.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/Network/SslStreamException.h"
#include "Vantorel/Core/Common/Rpc/MessageBudget.h"
#include "Vantorel/Core/Common/Rpc/MessageMemoryBudget.h"
#include "Vantorel/Core/Common/Rpc/RequestSerializer.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace Vantorel::Core::Common::Rpc
{
    namespace
    {
        const std::string ByteOrderMark = "\xEF\xBB\xBF";
        const std::string StartTag = "<data ";
        const std::string EndTag = "</data>";
        // A growing message is charged ahead by this many bytes at a time, so that the budget is not
        // asked at every read; what it holds once it has arrived is what stays charged.
        constexpr std::size_t ChargeStep = 1024 * 1024;
        // While another reader waits, only this much ahead: a holder then meets the rules of the
        // budget (its share above all) again after a few seconds of the slowest link it keeps,
        // instead of minutes.
        constexpr std::size_t ChargeStepWhileOthersWait = SmallMessageLimit;
        constexpr const char* BusyReason =
            "The server is busy with other large requests and did not read this one. Try again later.";
        constexpr const char* TrickleReason =
            "The request arrived too slowly while other requests waited for the server's memory, and was "
            "not read. Try again later.";

        std::string AnswerNeverFitsReason(std::size_t capacity)
        {
            std::ostringstream reason = Pal::MakeMessageStream();
            reason << "Answering this request would take more than the " << capacity / (1024 * 1024)
                   << " MiB of memory that the server gives to requests. Transfer or list fewer items at a time.";
            return reason.str();
        }

        std::string NeverFitsReason(std::size_t capacity)
        {
            std::ostringstream reason = Pal::MakeMessageStream();
            reason << "The request is too large for this server: reading it would take more than the "
                   << capacity / (1024 * 1024) << " MiB of memory that the server gives to requests. Transfer, "
                   << "remove or list fewer items at a time.";
            return reason.str();
        }

        bool IsBetweenMessages(char character)
        {
            return character == '\n' || character == '\r' || character == ' ' || character == '\t';
        }

        bool IsNameCharacter(char character)
        {
            return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
                   (character >= '0' && character <= '9') || character == '_' || character == '-' ||
                   character == '.' || character == ':';
        }

        [[noreturn]] void ThrowFraming(const std::string& text)
        {
            throw Pal::Network::SslStreamException(text);
        }

        // Just past the ">" of the tag that begins at the "<" at; quoted values are skipped whole.
        // Nothing when the tag has not ended yet.
        std::optional<std::size_t> PastTag(const std::string& text, std::size_t at)
        {
            for (std::size_t index = at + 1; index < text.size(); ++index)
            {
                const char character = text[index];
                if (character == '"' || character == '\'')
                {
                    const std::size_t close = text.find(character, index + 1);
                    if (close == std::string::npos)
                        return std::nullopt;
                    index = close;
                }
                else if (character == '>')
                    return index + 1;
            }
            return std::nullopt;
        }

        std::size_t SkipBlanks(const std::string& text, std::size_t at)
        {
            while (at < text.size() && IsBetweenMessages(text[at]))
                ++at;
            return at;
        }

        // The method of a message as its sender prints it: "<data ...>", "<request ...>" or
        // "<response ...>", then the method's start tag, with nothing but blanks between them. Nothing
        // while the bytes do not tell yet; the empty name for any other shape.
        std::optional<std::string> FindMethodName(const std::string& text, std::size_t startTag)
        {
            const std::optional<std::size_t> pastData = PastTag(text, startTag);
            if (!pastData)
                return std::nullopt;
            std::size_t at = SkipBlanks(text, *pastData);
            if (at >= text.size())
                return std::nullopt;
            if (text[at] != '<')
                return std::string();
            const std::optional<std::size_t> pastKind = PastTag(text, at);
            if (!pastKind)
                return std::nullopt;
            const std::string kind = text.substr(at, *pastKind - at);
            const bool isKind = kind.rfind("<request", 0) == 0 || kind.rfind("<response", 0) == 0;
            if (!isKind || kind[kind.size() - 2] == '/')
                return std::string();
            at = SkipBlanks(text, *pastKind);
            if (at >= text.size())
                return std::nullopt;
            if (text[at] != '<')
                return std::string();
            std::size_t end = at + 1;
            while (end < text.size() && IsNameCharacter(text[end]))
                ++end;
            if (end == text.size())
                return std::nullopt;
            const char after = text[end];
            if (!IsBetweenMessages(after) && after != '/' && after != '>')
                return std::string();
            return text.substr(at + 1, end - at - 1);
        }
    }

    std::string MessageMethodName(const std::string& message)
    {
        const std::size_t startTag = message.find(StartTag);
        if (startTag == std::string::npos)
            return std::string();
        return FindMethodName(message, startTag).value_or(std::string());
    }

    MessageRefusedException::MessageRefusedException(const std::string& reason) : Pal::RuntimeException(reason) {}

    MessageRefusedException::~MessageRefusedException() = default;

    HandlerGaveWayException::HandlerGaveWayException()
        : std::runtime_error("The handler gave its memory up to other requests.")
    {
    }

    HandlerGaveWayException::~HandlerGaveWayException() = default;

    ControlChannelReader::ControlChannelReader(ChunkReader chunkReader, std::size_t messageLimit)
        : chunkReader_(std::move(chunkReader)), messageLimit_(messageLimit)
    {
        Pal::CheckNotNull(chunkReader_, "chunkReader");
        Pal::CheckNonZeroSize(messageLimit_, "messageLimit");
    }

    ControlChannelReader::~ControlChannelReader()
    {
        ReleaseCharge();
    }

    std::string ControlChannelReader::ReadMessage()
    {
        ReleaseCharge();
        try
        {
            return ReadMessageOrThrow();
        }
        catch (const MessageRefusedException&)
        {
            // The message was read to its end: the connection is in step, the next message follows.
            throw;
        }
        catch (...)
        {
            Reset();
            throw;
        }
    }

    void ControlChannelReader::ReleaseMessage()
    {
        ReleaseCharge();
    }

    std::optional<KeptMemory> ControlChannelReader::KeepMemory(std::size_t cost, std::string& reason,
                                                               std::size_t replaces)
    {
        if (!holder_)
            return KeptMemory();
        return holder_->Keep(cost, reason, SmallMessageLimit, replaces);
    }

    bool ControlChannelReader::ChargeHandlerMemory(std::size_t cost, std::string& reason, bool mayWait)
    {
        if (!holder_)
            return true;
        if (!chargedBeforeHandler_)
            chargedBeforeHandler_ = holder_->Held();
        const std::size_t before = *chargedBeforeHandler_;
        if (before == 0 && cost <= SmallMessageLimit)
            return true;
        if (cost > budget_->Capacity() - std::min(before, budget_->Capacity()))
        {
            reason = AnswerNeverFitsReason(budget_->Capacity());
            return false;
        }
        if (holder_->TryRaiseTo(before + cost))
            return true;
        if (!mayWait || budget_->Now() >= handlerWaitDeadline_)
        {
            reason = HandlerBusyReason;
            return false;
        }
        // In turn with the messages being read, so that several accounts' walks that grow past their
        // shares together are served one after another instead of all refused. Out of the account's
        // lane: another of its sessions may hold the room and wait for the lane to finish.
        const RequestSerializer::OutsideLane outsideLane;
        const auto outcome = holder_->RaiseTo(before + cost, handlerWaitDeadline_, cancelled_);
        if (outcome == MessageMemoryHolder::Outcome::Charged)
            return true;
        if (outcome == MessageMemoryHolder::Outcome::GaveWay)
        {
            handlerGaveWayAt_ = before + cost;
            throw HandlerGaveWayException();
        }
        reason = outcome == MessageMemoryHolder::Outcome::NeverFits ? AnswerNeverFitsReason(budget_->Capacity())
                                                                     : std::string(HandlerBusyReason);
        return false;
    }

    bool ControlChannelReader::WaitToHandleAgain(std::string& reason)
    {
        const std::size_t before = chargedBeforeHandler_.value_or(0);
        if (!holder_ || handlerGaveWayAt_ <= before)
            return true;
        holder_->LowerKeepingTurn(before);
        const RequestSerializer::OutsideLane outsideLane;
        const auto outcome = holder_->RaiseTo(std::exchange(handlerGaveWayAt_, 0), handlerWaitDeadline_, cancelled_);
        if (outcome == MessageMemoryHolder::Outcome::Charged)
            return true;
        reason = outcome == MessageMemoryHolder::Outcome::NeverFits ? AnswerNeverFitsReason(budget_->Capacity())
                                                                     : std::string(HandlerBusyReason);
        return false;
    }

    bool ControlChannelReader::ChargeAnswerMemory(std::size_t answerBytes, std::string& reason)
    {
        if (!holder_)
            return true;
        if (chargedBeforeHandler_ && holder_->Held() > *chargedBeforeHandler_)
        {
            const std::size_t before = *chargedBeforeHandler_;
            holder_->LowerTo(before + std::min(answerBytes, holder_->Held() - std::min(before, holder_->Held())));
            return true;
        }
        if (answerBytes <= SmallMessageLimit || answerBytes <= holder_->Held())
            return true;
        if (holder_->TryRaiseTo(answerBytes))
            return true;
        reason = HandlerBusyReason;
        return false;
    }

    void ControlChannelReader::SetMessageLimit(std::size_t limit)
    {
        Pal::CheckNonZeroSize(limit, "limit");
        messageLimit_ = limit;
    }

    void ControlChannelReader::SetMemoryBudget(MessageMemoryBudget* budget, const std::string& account)
    {
        holder_.reset();
        budget_ = budget;
        if (budget_ != nullptr)
            holder_ = std::make_unique<MessageMemoryHolder>(*budget_, account);
    }

    std::size_t ControlChannelReader::ChargedBytes() const
    {
        return holder_ ? holder_->Held() : 0;
    }

    std::size_t ControlChannelReader::PeakChargedBytes() const
    {
        return holder_ ? holder_->Peak() : 0;
    }

    std::size_t ControlChannelReader::HandlerChargedBytes() const
    {
        if (!holder_ || !chargedBeforeHandler_)
            return 0;
        return holder_->Held() - std::min(*chargedBeforeHandler_, holder_->Held());
    }

    void ControlChannelReader::Reset()
    {
        std::string().swap(buffer_);
        ReleaseCharge();
        ForgetMessageInProgress();
        discarding_ = false;
        discarded_ = 0;
        refusal_.clear();
    }

    void ControlChannelReader::ForgetMessageInProgress()
    {
        dropped_ = 0;
        started_ = false;
        searchFrom_ = 0;
        firstByteSeen_ = false;
        trickles_ = false;
        paceMarks_.clear();
        methodLimit_.reset();
        refusedMethod_.reset();
        waited_ = std::chrono::milliseconds(0);
        pausedForMemory_ = std::chrono::steady_clock::duration::zero();
    }

    void ControlChannelReader::ReleaseCharge()
    {
        chargedBeforeHandler_.reset();
        handlerGaveWayAt_ = 0;
        if (holder_)
            holder_->Release();
    }

    std::string ControlChannelReader::ReadMessageOrThrow()
    {
        lastChunkTime_ = ReadingNow();
        for (;;)
        {
            if (discarding_)
                DiscardOrFinish();
            else
            {
                if (!started_)
                {
                    DropBytesBetweenMessages();
                    started_ = CheckStart();
                }
                if (started_)
                {
                    const std::size_t endTag = buffer_.find(EndTag, searchFrom_);
                    if (endTag != std::string::npos)
                        return TakeMessage(endTag);
                    // An end tag cut by the next read begins within the last bytes searched.
                    if (buffer_.size() >= EndTag.size())
                        searchFrom_ = std::max(searchFrom_, buffer_.size() - (EndTag.size() - 1));
                }
            }

            const std::optional<std::string> read = chunkReader_();
            if (!read)
            {
                NoteSilence();
                continue;
            }
            const std::string& chunk = *read;
            if (chunk.empty())
                ThrowFraming("Could not read string from remote connection.");
            lastChunkTime_ = ReadingNow();
            // A stall is measured from the message's last byte: an idle session between messages
            // waits as long as it likes.
            if (firstByteSeen_ && ReadingNow() - lastByteTime_ > MessageStallLimit)
                ThrowFraming("RPC data did not arrive in time");
            AppendChunk(chunk);
            if (!started_ && !discarding_)
                DropBytesBetweenMessages();
            if (buffer_.empty() && !discarding_)
                continue;
            NoteArrival();
            if (!discarding_ && TricklesWhileOthersWait())
                StartDiscarding(TrickleReason);
            else if (!discarding_ && GivesWayToOthers())
                StartDiscarding(BusyReason);
        }
    }

    std::chrono::steady_clock::time_point ControlChannelReader::Now() const
    {
        return clock_ ? clock_() : std::chrono::steady_clock::now();
    }

    std::chrono::steady_clock::time_point ControlChannelReader::ReadingNow() const
    {
        return Now() - pausedForMemory_;
    }

    void ControlChannelReader::NoteArrival()
    {
        const auto now = ReadingNow();
        lastByteTime_ = now;
        firstByteSeen_ = true;
        JudgePace(now, dropped_ + discarded_ + buffer_.size());
    }

    void ControlChannelReader::JudgePace(std::chrono::steady_clock::time_point now, std::size_t received)
    {
        if (paceMarks_.empty() || now - paceMarks_.back().time >= PaceMarkInterval)
            paceMarks_.push_back(PaceMark{now, received});
        while (paceMarks_.size() >= 2 && now - paceMarks_[1].time >= TrickleWindow)
            paceMarks_.pop_front();
        const PaceMark& windowStart = paceMarks_.front();
        const auto elapsed = now - windowStart.time;
        if (elapsed < TrickleWindow)
        {
            trickles_ = false;
            return;
        }
        const double seconds = std::chrono::duration<double>(elapsed).count();
        const std::size_t arrived = received - std::min(received, windowStart.received);
        trickles_ = static_cast<double>(arrived) < seconds * TrickleBytesPerSecond;
    }

    void ControlChannelReader::NoteSilence()
    {
        const auto now = ReadingNow();
        const bool inMessage = firstByteSeen_ || discarding_;
        if (now - lastChunkTime_ >= MessageStallLimit)
        {
            if (inMessage)
                ThrowFraming("RPC data did not arrive in time");
            // The socket's own time-out would have ended this wait, had it not been cut in slices.
            ThrowFraming("SSL Read failure.");
        }
        if (!firstByteSeen_ || discarding_)
            return;
        JudgePace(now, dropped_ + discarded_ + buffer_.size());
        if (TricklesWhileOthersWait())
            StartDiscarding(TrickleReason);
        else if (GivesWayToOthers())
            StartDiscarding(BusyReason);
    }

    bool ControlChannelReader::TricklesWhileOthersWait() const
    {
        return trickles_ && holder_ && holder_->Held() > 0 && holder_->OthersWait();
    }

    bool ControlChannelReader::GivesWayToOthers() const
    {
        if (!holder_ || holder_->Held() == 0)
            return false;
        const double pace = CurrentPace();
        return holder_->GivesWayToOthers(TimeToTheMost(pace), pace >= SlowLinkBytesPerSecond);
    }

    double ControlChannelReader::CurrentPace() const
    {
        // Over at least the last PaceMarkInterval of reading; a message read for less has none yet and
        // is taken to keep up the pace it began with.
        const auto now = ReadingNow();
        const std::size_t received = dropped_ + discarded_ + buffer_.size();
        const auto mark = std::find_if(paceMarks_.rbegin(), paceMarks_.rend(),
                                       [now](const PaceMark& each) { return now - each.time >= PaceMarkInterval; });
        if (mark == paceMarks_.rend())
            return std::numeric_limits<double>::infinity();
        return static_cast<double>(received - std::min(received, mark->received)) /
               std::chrono::duration<double>(now - mark->time).count();
    }

    std::chrono::steady_clock::duration ControlChannelReader::TimeToTheMost(double bytesPerSecond) const
    {
        const std::size_t received = dropped_ + discarded_ + buffer_.size();
        const std::size_t most = std::min(messageLimit_, budget_->Capacity() / MessageMemoryPerByte);
        if (received >= most || bytesPerSecond == std::numeric_limits<double>::infinity())
            return std::chrono::steady_clock::duration::zero();
        const double seconds = static_cast<double>(most - received) / std::max(bytesPerSecond, 1e-9);
        // Days stand for never: no waiter waits that long.
        return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(std::min(seconds, 1e6)));
    }

    void ControlChannelReader::DropBytesBetweenMessages()
    {
        std::size_t count = 0;
        while (count < buffer_.size() && IsBetweenMessages(buffer_[count]))
            ++count;
        buffer_.erase(0, count);
        dropped_ += count;
    }

    bool ControlChannelReader::CheckStart()
    {
        std::size_t bodyStart = 0;
        if (buffer_.compare(0, ByteOrderMark.size(), ByteOrderMark) == 0)
            bodyStart = ByteOrderMark.size();
        else if (buffer_.size() < ByteOrderMark.size() && ByteOrderMark.compare(0, buffer_.size(), buffer_) == 0)
            return false;

        if (buffer_.size() - bodyStart < StartTag.size())
            return false;
        const std::size_t startTag = buffer_.find(StartTag, bodyStart);
        if (startTag == std::string::npos)
            ThrowFraming("Erroneous RPC data read");
        searchFrom_ = startTag + StartTag.size();
        return true;
    }

    std::size_t ControlChannelReader::EndOfMessage(std::size_t endTagPosition) const
    {
        std::size_t end = endTagPosition + EndTag.size();
        if (end < buffer_.size() && buffer_[end] == '\n')
            end += 1;
        else if (end + 1 < buffer_.size() && buffer_[end] == '\r' && buffer_[end + 1] == '\n')
            end += 2;
        return end;
    }

    std::string ControlChannelReader::TakeMessage(std::size_t endTagPosition)
    {
        const std::size_t end = EndOfMessage(endTagPosition);

        // Whatever follows belongs to the next message; it is short, the message may be large.
        std::string rest = buffer_.substr(end);
        buffer_.resize(end);
        std::string message = std::move(buffer_);
        buffer_ = std::move(rest);
        std::optional<std::string> refusal;
        if (holder_)
        {
            // Read no more, it no longer gives way at a read.
            holder_->Arrived();
            refusal = ChargeWhole(dropped_ + message.size(), MeasureXml(message), MessageMemoryBudget::EscapesIn(message));
            // Its handler may wait for room only for what the message has not waited, counted from
            // now: the client waits a minute for the answer, whatever keeps it waiting.
            handlerWaitDeadline_ =
                budget_->Now() + (MemoryWaitLimit - std::min<std::chrono::milliseconds>(waited_, MemoryWaitLimit));
        }
        ForgetMessageInProgress();
        if (refusal)
        {
            // Whole, but not kept: the connection is in step.
            std::string().swap(message);
            throw MessageRefusedException(*refusal);
        }
        return message;
    }

    std::optional<std::string> ControlChannelReader::ChargeWhole(std::size_t messageBytes, const XmlShape& shape,
                                                                  std::size_t escapes)
    {
        // What parsing and decoding it will hold, now that its nodes are counted and before the parser
        // sees it; what was charged ahead beyond that goes back at once. A message within what every
        // session may hold on its own costs the budget nothing.
        const std::size_t cost = MessageMemoryBudget::CostOf(messageBytes, shape, escapes);
        if (holder_->Held() == 0 && cost <= MessageMemoryBudget::CostOf(SmallMessageLimit))
            return std::nullopt;
        if (cost <= holder_->Held())
        {
            holder_->LowerTo(cost);
            return std::nullopt;
        }
        std::optional<std::string> refusal = RaiseOrRefuse(cost, cost);
        if (refusal)
            ReleaseCharge();
        return refusal;
    }

    std::size_t ControlChannelReader::LimitWith(const std::string& chunk)
    {
        if (!methodLimits_ && !methodRefusal_)
            return messageLimit_;
        if (!methodLimit_)
        {
            // Until the method is known the message holds less than SmallMessageLimit, and one read
            // is one TLS record: this copy is small.
            std::string start = buffer_;
            start.append(chunk, 0, std::min(chunk.size(), SmallMessageLimit));
            const std::size_t startTag = start.find(StartTag);
            if (startTag != std::string::npos)
            {
                const std::optional<std::string> method = FindMethodName(start, startTag);
                if (method && !method->empty() && methodRefusal_)
                    refusedMethod_ = methodRefusal_(*method);
                if (method && !method->empty() && !refusedMethod_ && methodNamed_)
                    methodNamed_(*method);
                if (method)
                    methodLimit_ = method->empty() || refusedMethod_ ? SmallMessageLimit
                                   : methodLimits_                     ? methodLimits_(*method)
                                                                       : messageLimit_;
            }
        }
        return std::min(messageLimit_, methodLimit_.value_or(SmallMessageLimit));
    }

    void ControlChannelReader::AppendChunk(const std::string& chunk)
    {
        if (discarding_)
        {
            // What the buffer holds is counted once, when it is dropped.
            if (dropped_ + discarded_ + buffer_.size() + chunk.size() > messageLimit_)
                ThrowFraming("RPC data exceeds the size limit of " + std::to_string(messageLimit_) + " bytes");
            buffer_.append(chunk);
            return;
        }
        const std::size_t needed = buffer_.size() + chunk.size();
        const std::size_t limit = LimitWith(chunk);
        if (dropped_ + needed > limit && refusedMethod_)
        {
            // The peer may not make this request: it is not kept, and costs the budget nothing.
            StartDiscarding(*refusedMethod_);
            AppendChunk(chunk);
            return;
        }
        if (dropped_ + needed > limit)
        {
            std::ostringstream message = Pal::MakeMessageStream();
            message << "RPC data exceeds the size limit of " << limit << " bytes";
            ThrowFraming(message.str());
        }
        if (std::optional<std::string> refusal = Charge(dropped_ + needed, limit))
        {
            StartDiscarding(std::move(*refusal));
            AppendChunk(chunk);
            return;
        }
        if (needed > buffer_.capacity())
            Grow(needed);
        buffer_.append(chunk);
    }

    std::optional<std::string> ControlChannelReader::Charge(std::size_t messageBytes, std::size_t limit)
    {
        if (!holder_ || messageBytes <= SmallMessageLimit)
            return std::nullopt;
        const std::size_t cost = MessageMemoryBudget::CostOf(messageBytes);
        const bool othersWait = holder_->OthersWait();
        const std::size_t step = othersWait ? ChargeStepWhileOthersWait : ChargeStep;
        if (othersWait)
        {
            // What was charged ahead before anyone waited goes to those who wait now.
            holder_->LowerTo(
                std::max(cost, MessageMemoryBudget::CostOf(std::min(limit, messageBytes + ChargeStepWhileOthersWait))));
        }
        if (cost <= holder_->Held())
            return std::nullopt;
        // Ahead by a step when there is room at once; just what has arrived when others must give
        // some back first.
        const std::size_t ahead = std::max(
            cost, std::min(budget_->Capacity(), MessageMemoryBudget::CostOf(std::min(limit, messageBytes + step))));
        return RaiseOrRefuse(ahead, cost);
    }

    std::optional<std::string> ControlChannelReader::RaiseOrRefuse(std::size_t ahead, std::size_t cost)
    {
        // Ahead only when there is room at once: a look that finds none neither gives way nor loses
        // the message's turn.
        if (holder_->TryRaiseTo(ahead))
            return std::nullopt;
        // One wait for the whole message, however many times it grows, on the budget's clock. The
        // wait is the server's, not the peer's: its pace is judged without it.
        const auto now = budget_->Now();
        const auto waitStart = Now();
        const auto outcome = holder_->RaiseTo(cost, now + (MemoryWaitLimit - waited_), cancelled_);
        pausedForMemory_ += std::max(Now() - waitStart, std::chrono::steady_clock::duration::zero());
        waited_ += std::chrono::duration_cast<std::chrono::milliseconds>(
            std::max(budget_->Now() - now, std::chrono::steady_clock::duration::zero()));
        waited_ = std::min<std::chrono::milliseconds>(waited_, MemoryWaitLimit);
        if (outcome == MessageMemoryHolder::Outcome::Charged)
        {
            // Room came free: the step ahead too, where the budget allows it now, so that the next
            // reads do not each wait again for one record's room.
            if (ahead > cost)
                static_cast<void>(holder_->TryRaiseTo(ahead));
            return std::nullopt;
        }
        if (outcome == MessageMemoryHolder::Outcome::NeverFits)
            return NeverFitsReason(budget_->Capacity());
        return std::string(BusyReason);
    }

    void ControlChannelReader::Grow(std::size_t needed)
    {
        const std::size_t ceiling = messageLimit_ - dropped_;
        // Doubling as usual, but never beyond the limit; a fresh string takes exactly what it is asked
        // for, where growing one in place may double past it. Pages reserved and not yet written cost
        // no memory; what is charged is what the message holds.
        const std::size_t capacity = std::min(ceiling, std::max(needed, 2 * buffer_.capacity()));
        std::string grown;
        grown.reserve(capacity);
        grown.append(buffer_);
        buffer_.swap(grown);
    }

    void ControlChannelReader::StartDiscarding(std::string reason)
    {
        discarding_ = true;
        refusal_ = std::move(reason);
        // The end tag may have begun in the last bytes kept; what came before counts as read.
        const std::size_t keep = std::min(buffer_.size(), EndTag.size() - 1);
        discarded_ = buffer_.size() - keep;
        std::string tail = buffer_.substr(buffer_.size() - keep);
        std::string().swap(buffer_);
        buffer_ = std::move(tail);
        ReleaseCharge();
    }

    void ControlChannelReader::DiscardOrFinish()
    {
        const std::size_t endTag = buffer_.find(EndTag);
        if (endTag == std::string::npos)
        {
            const std::size_t keep = std::min(buffer_.size(), EndTag.size() - 1);
            discarded_ += buffer_.size() - keep;
            buffer_.erase(0, buffer_.size() - keep);
            return;
        }
        buffer_.erase(0, EndOfMessage(endTag));
        discarding_ = false;
        discarded_ = 0;
        ForgetMessageInProgress();
        std::string reason;
        reason.swap(refusal_);
        throw MessageRefusedException(reason);
    }
}
