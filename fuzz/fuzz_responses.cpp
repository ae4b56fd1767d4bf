// Every response the client reads from a server: the message is parsed as the client parses it, then
// its method element is read by every response class (each one refuses what is not its own).

#include "FuzzSupport.h"
#include "MessageList.h"

#include "Vantorel/Core/Common/Rpc/Envelope.h"

#include <tinyxml2.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Vantorel::Core::Common::Rpc;
    Fuzz::Silence();
    const std::string text = Fuzz::Text(data, size);
    tinyxml2::XMLDocument document;
    const tinyxml2::XMLElement* payload = nullptr;
    Fuzz::Refusable([&] { payload = ParsePayloadElement(text, false, &document); });
    if (payload == nullptr)
        return 0;
#define VANTOREL_FUZZ_READ(Message) Fuzz::Refusable([&] { Message::FromXml(payload); });
    VANTOREL_FUZZ_RESPONSES(VANTOREL_FUZZ_READ)
#undef VANTOREL_FUZZ_READ
    return 0;
}
