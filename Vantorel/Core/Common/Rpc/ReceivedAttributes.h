#pragma once

#include "Vantorel/Core/Types/IO/RelativePathValidation.h"

#include <cstddef>
#include <optional>
#include <string>

namespace tinyxml2
{
    class XMLDocument;
}

// How long each attribute of a received message may be, checked on the whole document as soon as it
// is parsed: before any value is URL-decoded, widened or copied, so that a peer cannot make its reader
// pay for one text more than its use needs.
namespace Vantorel::Core::Common::Rpc
{
    using Types::IO::MaximumNameBytes;
    using Types::IO::MaximumPathBytes;

    // Values are URL-encoded UTF-8: three characters for a byte at most.
    // A path, or a label made of a share name, "/", a path and "...".
    constexpr std::size_t PathAttributeLimit = 3 * (MaximumNameBytes + 1 + MaximumPathBytes + 3);
    // A share, user or host name.
    constexpr std::size_t NameAttributeLimit = 3 * MaximumNameBytes;
    // A message for the user, an error or a log line: words around a few paths.
    constexpr std::size_t TextAttributeLimit = 32 * 1024;
    // Every other attribute: numbers, identifiers, times, versions, addresses, passwords.
    constexpr std::size_t ShortAttributeLimit = 1024;

    // The limit of the attribute of that name, wherever it is.
    std::size_t AttributeLimitFor(const char* name);

    // The name of the first attribute of a printed message that is longer than its limit once its
    // character references are resolved; nothing when every one fits. For a message about to be
    // sent: it looks at the text as the peer's parser will, in one pass, without parsing it.
    std::optional<std::string> FindAttributeOverItsLimit(const std::string& text);

    // Throws "RPC data holds an attribute longer than its limit: " and the attribute's name when any
    // attribute of the document is longer than its limit.
    void CheckReceivedAttributes(const tinyxml2::XMLDocument& document);
}
