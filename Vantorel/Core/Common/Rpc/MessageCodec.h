#pragma once

#include "Vantorel/Core/Common/Rpc/MessageHeader.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace tinyxml2
{
    class XMLElement;
}

// The steps that every message class's ToXml, FromXml and Destroy share.
namespace Vantorel::Core::Common::Rpc
{
    // Messages handed out by FromXml are released through their class's Destroy.
    template <typename Message>
    struct MessageDeleter
    {
        void operator()(Message* message) const noexcept { Message::Destroy(message); }
    };

    template <typename Message>
    using OwnedMessage = std::unique_ptr<Message, MessageDeleter<Message>>;

    template <typename Message, typename... Arguments>
    OwnedMessage<Message> MakeOwnedMessage(Arguments&&... arguments)
    {
        return OwnedMessage<Message>(std::make_unique<Message>(std::forward<Arguments>(arguments)...).release());
    }

    // What Destroy does for every class.
    template <typename Message>
    void DestroyMessage(Message* message) noexcept
    {
        std::default_delete<Message>()(message);
    }

    using PayloadWriter = std::function<void(tinyxml2::XMLElement* methodElement)>;

    // The whole document of one message: the envelope of kind ("request" or "response") around the
    // method element, the header ("messageID" when set, "protocolVersion", "softwareVersion" when
    // set), then the payload. A failing step throws, so no partial text is ever returned.
    std::string WriteMessage(const char* kind, const char* methodName, const MessageHeader& header,
                             const PayloadWriter& writePayload = PayloadWriter());

    // The header values a received message keeps; the class sets its own protocolVersion.
    struct ReceivedHeader
    {
        std::optional<Pal::Guid> messageID;
        std::optional<Types::SoftwareVersion> softwareVersion;
    };

    // The first steps of every FromXml: an "exception" element throws the peer's message, then the
    // software version and the messageID are read.
    ReceivedHeader ReadMessageHeader(const tinyxml2::XMLElement* element);

    // The whole FromXml of a message that carries nothing but its header.
    template <typename Message>
    OwnedMessage<Message> ReadHeaderOnly(const tinyxml2::XMLElement* element)
    {
        const ReceivedHeader header = ReadMessageHeader(element);
        return MakeOwnedMessage<Message>(header.messageID, header.softwareVersion);
    }
}
