#include "Vantorel/Core/Common/Rpc/ControlChannelReader.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/Network/SslStreamException.h"
#include "Pal/RuntimeException.h"

#include <algorithm>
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
    }

    ControlChannelReader::ControlChannelReader(ChunkReader chunkReader, std::size_t messageLimit)
        : chunkReader_(std::move(chunkReader)), messageLimit_(messageLimit)
    {
        Pal::CheckNotNull(chunkReader_, "chunkReader");
        Pal::CheckNonZeroSize(messageLimit_, "messageLimit");
    }

    std::string ControlChannelReader::ReadMessage()
    {
        try
        {
            return ReadMessageOrThrow();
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

    void ControlChannelReader::Reset()
    {
        std::string().swap(buffer_);
        dropped_ = 0;
        started_ = false;
        searchFrom_ = 0;
    }

    std::string ControlChannelReader::ReadMessageOrThrow()
    {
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
            }

            const std::string chunk = chunkReader_();
            if (chunk.empty())
                ThrowFraming("Could not read string from remote connection.");
            AppendChunk(chunk);
        }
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

    std::string ControlChannelReader::TakeMessage(std::size_t endTagPosition)
    {
        std::size_t end = endTagPosition + EndTag.size();
        if (end < buffer_.size() && buffer_[end] == '\n')
            end += 1;
        else if (end + 1 < buffer_.size() && buffer_[end] == '\r' && buffer_[end + 1] == '\n')
            end += 2;

        // Whatever follows belongs to the next message; it is short, the message may be large.
        std::string rest = buffer_.substr(end);
        buffer_.resize(end);
        std::string message = std::move(buffer_);
        buffer_ = std::move(rest);
        dropped_ = 0;
        started_ = false;
        searchFrom_ = 0;
        return message;
    }

    void ControlChannelReader::AppendChunk(const std::string& chunk)
    {
        const std::size_t needed = buffer_.size() + chunk.size();
        if (dropped_ + needed > messageLimit_)
        {
            std::ostringstream message = Pal::MakeMessageStream();
            message << "RPC data exceeds the size limit of " << messageLimit_ << " bytes";
            ThrowFraming(message.str());
        }
        if (needed > buffer_.capacity())
        {
            // Doubling as usual, but never beyond the limit; a fresh string takes exactly what it is
            // asked for, where growing one in place may double past it.
            std::string grown;
            grown.reserve(std::min(messageLimit_ - dropped_, std::max(needed, 2 * buffer_.capacity())));
            grown.append(buffer_);
            buffer_.swap(grown);
        }
        buffer_.append(chunk);
    }
}
