#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace Vantorel::Core::Common::Rpc
{
    // Tells the method of a control-channel message from its first bytes, before anything parses it.

    // The method of a whole message as its sender prints it ("<data ...>", "<request ...>" or
    // "<response ...>", then the method's start tag); empty for any other shape.
    std::string MessageMethodName(const std::string& message);
    // The same for the start of a message whose "<data " start tag begins at startTag, with nothing but
    // blanks between the tags: nothing while the bytes do not tell yet.
    std::optional<std::string> MessageMethodNameSoFar(const std::string& text, std::size_t startTag);
}
