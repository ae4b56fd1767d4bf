#pragma once

#include <cstddef>

namespace Vantorel::Core::Common::Rpc
{
    struct XmlShape;

    // What a received message costs the server's memory from the moment it is loaded until its answer
    // is written: its text, the parsed document, the decoded values, the wide strings of its paths
    // (four bytes a character), what the handler makes of each entry and the answer. It grows with
    // the bytes and with the nodes (MeasureXml): an element and what a handler makes of it as a list
    // entry cost most, an attribute or a text run less. Measured on every shape, dense markup and
    // every list-carrying request with short and long paths, the charge is at least what the server
    // held: bench/README.md, "Memory under the largest messages".
    constexpr std::size_t MessageMemoryPerByte = 6;
    // A "%XX" escape (a URL-encoded name's byte) decodes to one byte, four at most as part of a wide
    // character: its three bytes are held twice as they came and a fifth of that decoded.
    constexpr std::size_t MessageMemoryPerEscapedByte = 4;
    constexpr std::size_t MessageMemoryPerElement = 1152;
    constexpr std::size_t MessageMemoryPerOtherNode = 64;

    // What the text of that many bytes costs, loaded.
    std::size_t MessageMemoryCostOf(std::size_t messageBytes);
    // What a whole message of that many bytes, that shape and that many "%XX" escapes (XmlShapeMeter)
    // costs until its answer is written: at least MessageMemoryCostOf(messageBytes) but for its escapes.
    std::size_t MessageMemoryCostOf(std::size_t messageBytes, const XmlShape& shape, std::size_t escapes = 0);
}
