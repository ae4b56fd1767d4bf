#pragma once

#include <cstdint>
#include <optional>

struct ssl_st;
typedef struct ssl_st SSL;

namespace Pal::Network
{
    class SslContext;

    // An owned OpenSSL connection made from a context, whose mode it takes. Failures throw
    // SslStreamException. Destroying it frees the connection without writing to its socket.
    class SslConnection
    {
    public:
        // The largest payload of one TLS record, and so of one read or write.
        static constexpr int MaximumRecordPayload = 16384;

        SslConnection() = default;
        ~SslConnection();
        SslConnection(SslConnection&& other) noexcept;
        SslConnection& operator=(SslConnection&& other) noexcept;
        SslConnection(const SslConnection&) = delete;
        SslConnection& operator=(const SslConnection&) = delete;

        static SslConnection Create(const SslContext& context);

        void CheckValid() const;
        void CheckServer() const;
        void CheckClient() const;

        void SetSocket(int descriptor);
        // The handshakes; they block until done or failed (the socket's receive time-out applies).
        void Accept();
        void Connect();

        // One TLS read: 1 to size bytes, or 0 when the peer has ended the connection. A failure,
        // the socket's receive time-out included, throws "SSL Read failure.".
        int Read(void* buffer, int size);
        // The same, but nothing when the socket's receive time-out runs out first; the read may then
        // be made again and goes on where this one stopped.
        std::optional<int> ReadUnlessTimedOut(void* buffer, int size);
        // One TLS write of at most 16,384 bytes, all of it or a failure ("SSL write error.").
        int Write(const void* data, int length);

        // Sends a close-notify alert (and waits for the peer's when the first call asks for it).
        void Shutdown();
        // Shutdown, then frees the connection.
        void Destroy();

        SSL* GetHandle() const { return handle; }
        std::int32_t GetMode() const { return mode; }

    private:
        void CheckReadArguments(const void* buffer, int size) const;

        void Free() noexcept;

        SSL* handle = nullptr;
        std::int32_t mode = 0;
    };
}
