#pragma once

#include "Pal/ArgumentChecks.h"
#include "Pal/Guid.h"

#include <cstddef>
#include <functional>
#include <string>

namespace Vantorel::Core::Types::Identifiers
{
    // A GUID that names one kind of thing. The tag only makes the kinds distinct types, so a session
    // id cannot be passed where a transfer id is expected; the value is the GUID and nothing else.
    template <typename Tag>
    class IDType
    {
    public:
        IDType() = default;
        explicit IDType(const Pal::Guid& guid) : guid_(guid) {}

        const Pal::Guid& GetGuid() const noexcept { return guid_; }
        std::string ToString() const { return guid_.ToString(); }
        bool IsEmpty() const noexcept { return guid_.IsEmpty(); }

        friend bool operator==(const IDType& left, const IDType& right) noexcept { return left.guid_ == right.guid_; }
        friend bool operator!=(const IDType& left, const IDType& right) noexcept { return left.guid_ != right.guid_; }
        // The key order of maps keyed by an identifier (that of the GUID).
        friend bool operator<(const IDType& left, const IDType& right) noexcept { return left.guid_ < right.guid_; }

    private:
        Pal::Guid guid_;
    };

    // The session a server grants to one authenticated control channel.
    struct SessionIDTag
    {
    };
    // One upload or download on a server.
    struct TransferIDTag
    {
    };
    // A server installation: the server's application identity.
    struct ServerApplicationIDTag
    {
    };
    // A client's login, offered again to reconnect without a password.
    struct ConnectionIDTag
    {
    };

    using SessionID = IDType<SessionIDTag>;
    using TransferID = IDType<TransferIDTag>;
    using ServerApplicationID = IDType<ServerApplicationIDTag>;
    using ConnectionID = IDType<ConnectionIDTag>;

    static_assert(sizeof(SessionID) == sizeof(Pal::Guid), "an identifier holds its GUID and nothing else");

    // Throws Pal::RuntimeException "Value is not expected to be empty: " followed by the name when the
    // identifier (an IDType or a plain Pal::Guid) is the all-zero GUID.
    template <typename Identifier>
    void ThrowIfEmpty(const Identifier& identifier, const char* name)
    {
        Pal::CheckNotEmptyValue(identifier, name);
    }
}

namespace std
{
    template <typename Tag>
    struct hash<Vantorel::Core::Types::Identifiers::IDType<Tag>>
    {
        std::size_t operator()(const Vantorel::Core::Types::Identifiers::IDType<Tag>& id) const noexcept
        {
            return std::hash<Pal::Guid>()(id.GetGuid());
        }
    };
}
