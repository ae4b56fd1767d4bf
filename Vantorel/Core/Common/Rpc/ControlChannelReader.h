#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace Vantorel::Core::Common::Rpc
{
    // The receive time-out of every control-channel socket, client and server: a response, or a
    // session's next request, that does not arrive within it fails the read with "SSL Read failure.".
    constexpr int ControlChannelReceiveTimeoutMilliseconds = 60000;

    // The largest message a server reads before the session has authenticated: a login request is
    // a few hundred bytes.
    constexpr std::size_t UnauthenticatedMessageLimit = 64 * 1024;
    // The largest message read otherwise. It only ends a stream that never ends: the XML budget
    // (MessageBudget.h) is what bounds the parser. The largest legitimate message is a file list (an
    // upload, a download's first answer, a listing): about 140 bytes of markup and numbers an entry
    // plus its URL-encoded path, three bytes for every UTF-8 byte of a non-ASCII name. 200,000
    // entries whose paths hold two names of the longest length a Linux file system allows (255 bytes,
    // 765 encoded) take about 1,700 bytes an entry, 340 MB in all; the limit is half as much again.
    constexpr std::size_t MessageLimit = 512 * 1024 * 1024;

    // Cuts one message after another out of a control channel's TLS stream. A message is one printed
    // document: it starts with the "<data " start tag and ends with "</data>" and a line end, with
    // nothing in between messages. One reader belongs to one connection and keeps the bytes that
    // followed a message for the next one, so a line end or the start of the next document that
    // arrived in the same read is never lost. One thread at a time.
    //
    // Every failure leaves the reader empty and the connection out of step: its owner closes it.
    class ControlChannelReader
    {
    public:
        // One read from the stream: at most one TLS record; the empty text when the peer has closed.
        using ChunkReader = std::function<std::string()>;

        explicit ControlChannelReader(ChunkReader chunkReader, std::size_t messageLimit = MessageLimit);

        ControlChannelReader(const ControlChannelReader&) = delete;
        ControlChannelReader& operator=(const ControlChannelReader&) = delete;

        // Reads until one whole message has arrived and returns it, from its start tag (preceded by
        // a byte-order mark when the peer sent one) to its end tag and the line end that follows it
        // when that has arrived already. Line ends between messages are dropped. Throws
        // Pal::Network::SslStreamException with "Could not read string from remote connection."
        // when the peer closes first, "Erroneous RPC data read" when the bytes do not begin a
        // message, and a size-limit text when the message grows beyond the limit before it ends;
        // failures of the chunk reader pass through unchanged.
        std::string ReadMessage();

        // Applies to the next message and to the one being read.
        void SetMessageLimit(std::size_t limit);
        std::size_t GetMessageLimit() const { return messageLimit_; }

        // Forgets every byte held, for a connection that starts anew.
        void Reset();

        // What the reader holds now: bytes received but not yet handed out, and the memory they take.
        std::size_t BufferedSize() const { return buffer_.size(); }
        std::size_t BufferCapacity() const { return buffer_.capacity(); }

    private:
        std::string ReadMessageOrThrow();
        // Drops the line ends that may precede a message.
        void DropBytesBetweenMessages();
        // Whether the buffered bytes are enough to tell; throws when they do not begin a message.
        bool CheckStart();
        std::string TakeMessage(std::size_t endTagPosition);
        void AppendChunk(const std::string& chunk);

        ChunkReader chunkReader_;
        std::size_t messageLimit_;
        std::string buffer_;
        // Line ends dropped before the current message; they count towards its limit.
        std::size_t dropped_ = 0;
        bool started_ = false;
        // Where the search for the end tag goes on: everything before it has been searched.
        std::size_t searchFrom_ = 0;
    };
}
