// The control channel as either end reads it: the stream is cut into messages by the reader (the
// input's records arrive as the peer chose to split them), then each message's envelope and header
// are read as a request and as a response.

#include "FuzzSupport.h"

#include "Vantorel/Core/Common/Rpc/ControlChannelReader.h"
#include "Vantorel/Core/Common/Rpc/Envelope.h"
#include "Vantorel/Core/Common/Rpc/MessageCodec.h"

#include <tinyxml2.h>

#include <algorithm>

namespace
{
    using namespace Vantorel::Core::Common::Rpc;

    void ReadEnvelope(const std::string& message, bool isRequest)
    {
        Fuzz::Refusable([&] {
            tinyxml2::XMLDocument document;
            const tinyxml2::XMLElement* payload = ParsePayloadElement(message, isRequest, &document);
            HasSupportedDataVersion(document.FirstChildElement("data"));
            ThrowIfExceptionElement(payload);
            ReadMessageHeader(payload);
        });
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::Silence();
    // The first byte picks the record size (1 to 256 bytes); the rest is the stream.
    if (size == 0)
        return 0;
    const std::size_t recordSize = static_cast<std::size_t>(data[0]) + 1;
    const std::string stream = Fuzz::Text(data + 1, size - 1);
    std::size_t position = 0;
    ControlChannelReader reader(
        [&]() {
            const std::size_t count = std::min(recordSize, stream.size() - position);
            std::string record = stream.substr(position, count);
            position += count;
            return record;
        },
        UnauthenticatedMessageLimit);
    for (int messages = 0; messages < 16; ++messages)
    {
        std::string message;
        try
        {
            message = reader.ReadMessage();
        }
        catch (const std::exception&)
        {
            break;
        }
        ReadEnvelope(message, true);
        ReadEnvelope(message, false);
    }
    return 0;
}
