#include "Vantorel/Core/Common/Rpc/ControlChannelReader.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/Network/SslStreamException.h"
#include "Vantorel/Core/Common/Rpc/MessageBudget.h"
#include "Vantorel/Core/Common/Rpc/MessageMemoryCost.h"
#include "Vantorel/Core/Common/Rpc/MessageMethodName.h"
#include "Vantorel/Core/Common/Rpc/MessageSpool.h"
#include "Vantorel/Core/Common/Rpc/XmlShapeMeter.h"

#include <algorithm>
#include <string>
#include <utility>

namespace Vantorel::Core::Common::Rpc
{
    namespace
    {
        const std::string ByteOrderMark = "\xEF\xBB\xBF";
        const std::string StartTag = "<data ";
        const std::string EndTag = "</data>";
        bool IsBetweenMessages(char character)
        {
            return character == '\n' || character == '\r' || character == ' ' || character == '\t';
        }

        [[noreturn]] void ThrowFraming(const std::string& text)
        {
            throw Pal::Network::SslStreamException(text);
        }

        [[noreturn]] void ThrowTooLarge(std::size_t limit)
        {
            ThrowFraming("RPC data exceeds the size limit of " + std::to_string(limit) + " bytes");
        }

        std::size_t CostOf(std::size_t bytes, const XmlShapeMeter& meter)
        {
            return MessageMemoryCostOf(bytes, meter.Shape(), meter.Escapes());
        }
    }

    MessageRefusedException::MessageRefusedException(const std::string& reason) : Pal::RuntimeException(reason) {}

    MessageRefusedException::~MessageRefusedException() = default;

    ControlChannelReader::ControlChannelReader(ChunkReader chunkReader, std::size_t messageLimit)
        : chunkReader_(std::move(chunkReader)), messageLimit_(messageLimit)
    {
        Pal::CheckNotNull(chunkReader_, "chunkReader");
        Pal::CheckNonZeroSize(messageLimit_, "messageLimit");
    }

    ControlChannelReader::~ControlChannelReader() = default;

    std::string ControlChannelReader::ReadMessage()
    {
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

    void ControlChannelReader::SetMessageLimit(std::size_t limit)
    {
        Pal::CheckNonZeroSize(limit, "limit");
        messageLimit_ = limit;
    }

    void ControlChannelReader::SetAdmission(Admission admission, MessageSpool* spool, const std::string& account)
    {
        current_.spooled.reset();
        admission_ = std::move(admission);
        spool_ = spool;
        account_ = account;
    }

    void ControlChannelReader::Reset()
    {
        std::string().swap(buffer_);
        current_ = InProgress();
    }

    std::string ControlChannelReader::ReadMessageOrThrow()
    {
        lastChunkTime_ = Now();
        for (;;)
        {
            if (!current_.started)
            {
                DropBytesBetweenMessages();
                current_.started = CheckStart();
            }
            if (current_.started)
            {
                const std::size_t endTag = buffer_.find(EndTag, current_.searchFrom);
                if (endTag != std::string::npos)
                    return TakeMessage(endTag);
                // An end tag cut by the next read begins within the last bytes searched.
                if (buffer_.size() >= EndTag.size())
                    current_.searchFrom = std::max(current_.searchFrom, buffer_.size() - (EndTag.size() - 1));
                if (!current_.spooled && !current_.refusal && spool_ &&
                    current_.movedOn + buffer_.size() > SmallMessageLimit)
                    current_.spooled = std::make_unique<SpooledMessage>(*spool_, account_);
                MoveOnBufferedBytes();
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
            // A stall is measured from the message's last byte: an idle session between messages
            // waits as long as it likes.
            const auto now = Now();
            if (MessageBegun() && now - lastChunkTime_ > MessageStallLimit)
                ThrowFraming("RPC data did not arrive in time");
            lastChunkTime_ = now;
            AppendChunk(chunk);
        }
    }

    std::chrono::steady_clock::time_point ControlChannelReader::Now() const
    {
        return clock_ ? clock_() : std::chrono::steady_clock::now();
    }

    void ControlChannelReader::NoteSilence()
    {
        if (Now() - lastChunkTime_ < MessageStallLimit)
            return;
        if (MessageBegun())
            ThrowFraming("RPC data did not arrive in time");
        // The socket's own time-out would have ended this wait, had it not been cut in slices.
        ThrowFraming("SSL Read failure.");
    }

    void ControlChannelReader::DropBytesBetweenMessages()
    {
        std::size_t count = 0;
        while (count < buffer_.size() && IsBetweenMessages(buffer_[count]))
            ++count;
        buffer_.erase(0, count);
        current_.movedOn += count;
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
        current_.searchFrom = startTag + StartTag.size();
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
        InProgress taken = std::exchange(current_, InProgress());
        std::optional<std::string> refusal = std::move(taken.refusal);
        const std::size_t bytes = taken.movedOn + message.size();
        if (!refusal && taken.spooled)
        {
            refusal = taken.spooled->Append(message.data(), message.size());
            if (!refusal)
                refusal = taken.spooled->Finish();
        }
        if (!refusal && admission_)
            refusal = admission_(
                CostOf(bytes, taken.spooled ? taken.spooled->Meter() : XmlShapeMeter::Measure(message)), true);
        if (!refusal && taken.spooled)
            refusal = taken.spooled->Load(message);
        // Whole, but not kept: the connection is in step.
        if (refusal)
            throw MessageRefusedException(*refusal);
        return message;
    }

    std::size_t ControlChannelReader::LimitWith(const std::string& chunk)
    {
        if (!methodRules_)
            return messageLimit_;
        if (!current_.methodLimit)
        {
            // Until the method is known the message holds less than SmallMessageLimit, and one read
            // is one TLS record: this copy is small.
            std::string start = buffer_;
            start.append(chunk, 0, std::min(chunk.size(), SmallMessageLimit));
            const std::size_t startTag = start.find(StartTag);
            const std::optional<std::string> method =
                startTag == std::string::npos ? std::nullopt : MessageMethodNameSoFar(start, startTag);
            if (method && !method->empty())
            {
                MethodRule rule = methodRules_(*method);
                current_.refusedMethod = std::move(rule.refusal);
                current_.methodLimit = current_.refusedMethod ? SmallMessageLimit : rule.limit;
            }
            else if (method)
                current_.methodLimit = SmallMessageLimit;
        }
        return std::min(messageLimit_, current_.methodLimit.value_or(SmallMessageLimit));
    }

    void ControlChannelReader::AppendChunk(const std::string& chunk)
    {
        const std::size_t needed = current_.movedOn + buffer_.size() + chunk.size();
        if (!current_.refusal)
        {
            const std::size_t limit = LimitWith(chunk);
            if (needed > limit && current_.refusedMethod)
                // The peer may not make this request: it is not kept, and costs nothing.
                StartDiscarding(*current_.refusedMethod);
            else if (needed > limit)
                ThrowTooLarge(limit);
        }
        if (current_.refusal && needed > messageLimit_)
            ThrowTooLarge(messageLimit_);
        if (buffer_.size() + chunk.size() > buffer_.capacity())
        {
            // Doubling as usual, but never beyond the limit; a fresh string takes exactly what it is
            // asked for, where growing one in place may double past it.
            const std::size_t ceiling =
                std::max(messageLimit_ - std::min(current_.movedOn, messageLimit_), buffer_.size() + chunk.size());
            std::string grown;
            grown.reserve(std::min(ceiling, std::max(buffer_.size() + chunk.size(), 2 * buffer_.capacity())));
            grown.append(buffer_);
            buffer_.swap(grown);
        }
        buffer_.append(chunk);
    }

    void ControlChannelReader::MoveOnBufferedBytes()
    {
        if (!current_.spooled && !current_.refusal)
            return;
        // Everything before searchFrom has been searched for the end tag and goes on.
        const std::size_t searched = std::min(current_.searchFrom, buffer_.size());
        if (current_.spooled && !current_.refusal)
        {
            if (std::optional<std::string> refusal = current_.spooled->Append(buffer_.data(), searched))
                StartDiscarding(std::move(*refusal));
            // What has arrived already costs at least what it would cost whole, as neither bytes nor
            // nodes ever cost less for what follows: one that could never fit goes no further to disk.
            else if (admission_)
            {
                if (auto never = admission_(CostOf(current_.movedOn + searched, current_.spooled->Meter()), false))
                    StartDiscarding(std::move(*never));
            }
        }
        buffer_.erase(0, searched);
        current_.movedOn += searched;
        current_.searchFrom -= searched;
        // What grew while the message was small goes: from here on the buffer holds a read at a time.
        if (buffer_.capacity() > SmallMessageLimit)
            std::string(buffer_).swap(buffer_);
    }

    void ControlChannelReader::StartDiscarding(std::string reason)
    {
        current_.refusal = std::move(reason);
        current_.spooled.reset();
    }
}
