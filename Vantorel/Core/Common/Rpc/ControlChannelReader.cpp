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
        spooled_.reset();
        admission_ = std::move(admission);
        spool_ = spool;
        account_ = account;
    }

    void ControlChannelReader::Reset()
    {
        std::string().swap(buffer_);
        ForgetMessageInProgress();
    }

    void ControlChannelReader::ForgetMessageInProgress()
    {
        movedOn_ = 0;
        started_ = false;
        searchFrom_ = 0;
        methodLimit_.reset();
        refusedMethod_.reset();
        spooled_.reset();
        refusal_.reset();
    }

    std::string ControlChannelReader::ReadMessageOrThrow()
    {
        lastChunkTime_ = Now();
        for (;;)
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
                if (!spooled_ && !refusal_ && spool_ && movedOn_ + buffer_.size() > SmallMessageLimit)
                    spooled_ = std::make_unique<SpooledMessage>(*spool_, account_);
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
        movedOn_ += count;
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
        std::optional<std::string> refusal = std::move(refusal_);
        const std::size_t bytes = movedOn_ + message.size();
        if (!refusal && spooled_)
        {
            refusal = spooled_->Append(message.data(), message.size());
            if (!refusal)
                refusal = spooled_->Finish();
        }
        if (!refusal && admission_)
            refusal = admission_(CostOf(bytes, spooled_ ? spooled_->Meter() : XmlShapeMeter::Measure(message)), true);
        if (!refusal && spooled_)
            message = spooled_->Load();
        ForgetMessageInProgress();
        if (refusal)
        {
            // Whole, but not kept: the connection is in step.
            throw MessageRefusedException(*refusal);
        }
        return message;
    }

    std::size_t ControlChannelReader::LimitWith(const std::string& chunk)
    {
        if (!methodRules_)
            return messageLimit_;
        if (!methodLimit_)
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
                refusedMethod_ = std::move(rule.refusal);
                methodLimit_ = refusedMethod_ ? SmallMessageLimit : rule.limit;
            }
            else if (method)
                methodLimit_ = SmallMessageLimit;
        }
        return std::min(messageLimit_, methodLimit_.value_or(SmallMessageLimit));
    }

    void ControlChannelReader::AppendChunk(const std::string& chunk)
    {
        const std::size_t needed = movedOn_ + buffer_.size() + chunk.size();
        if (!refusal_)
        {
            const std::size_t limit = LimitWith(chunk);
            if (needed > limit && refusedMethod_)
                // The peer may not make this request: it is not kept, and costs nothing.
                StartDiscarding(*refusedMethod_);
            else if (needed > limit)
                ThrowTooLarge(limit);
        }
        if (refusal_ && needed > messageLimit_)
            ThrowTooLarge(messageLimit_);
        if (buffer_.size() + chunk.size() > buffer_.capacity())
        {
            // Doubling as usual, but never beyond the limit; a fresh string takes exactly what it is
            // asked for, where growing one in place may double past it.
            const std::size_t ceiling = std::max(messageLimit_ - std::min(movedOn_, messageLimit_), buffer_.size() + chunk.size());
            std::string grown;
            grown.reserve(std::min(ceiling, std::max(buffer_.size() + chunk.size(), 2 * buffer_.capacity())));
            grown.append(buffer_);
            buffer_.swap(grown);
        }
        buffer_.append(chunk);
    }

    void ControlChannelReader::MoveOnBufferedBytes()
    {
        if (!spooled_ && !refusal_)
            return;
        // Everything before searchFrom_ has been searched for the end tag and goes on.
        const std::size_t searched = std::min(searchFrom_, buffer_.size());
        if (spooled_ && !refusal_)
        {
            if (std::optional<std::string> refusal = spooled_->Append(buffer_.data(), searched))
                StartDiscarding(std::move(*refusal));
            // What has arrived already costs at least what it would cost whole, as neither bytes nor
            // nodes ever cost less for what follows: one that could never fit goes no further to disk.
            else if (admission_)
            {
                if (auto never = admission_(CostOf(movedOn_ + searched, spooled_->Meter()), false))
                    StartDiscarding(std::move(*never));
            }
        }
        buffer_.erase(0, searched);
        movedOn_ += searched;
        searchFrom_ -= searched;
        // What grew while the message was small goes: from here on the buffer holds a read at a time.
        if (buffer_.capacity() > SmallMessageLimit)
            std::string(buffer_).swap(buffer_);
    }

    void ControlChannelReader::StartDiscarding(std::string reason)
    {
        refusal_ = std::move(reason);
        spooled_.reset();
    }
}
