/*
 * Turns a message's byte count, its parsed shape and its "%XX" escapes into the memory it is
 * charged, saturating at the largest size_t rather than wrapping.
 */
#include "Vantorel/Core/Common/Rpc/MessageMemoryCost.h"

#include "Vantorel/Core/Common/Rpc/MessageBudget.h"

#include <algorithm>
#include <limits>

namespace Vantorel::Core::Common::Rpc
{
    std::size_t MessageMemoryCostOf(std::size_t messageBytes)
    {
        if (messageBytes > std::numeric_limits<std::size_t>::max() / MessageMemoryPerByte)
            return std::numeric_limits<std::size_t>::max();
        return messageBytes * MessageMemoryPerByte;
    }

    std::size_t MessageMemoryCostOf(std::size_t messageBytes, const XmlShape& shape, std::size_t escapes)
    {
        // These are the nodes that are not elements; min guards against a shape whose element
        // count exceeds its node count.
        const std::size_t others = shape.nodes - std::min(shape.nodes, shape.elements);
        const std::size_t limit = std::numeric_limits<std::size_t>::max();
        // Every figure is bounded by the message's size or the node limit; saturate all the same.
        if (shape.elements > limit / 4 / MessageMemoryPerElement || others > limit / 4 / MessageMemoryPerOtherNode)
            return limit;
        const std::size_t nodes = shape.elements * MessageMemoryPerElement + others * MessageMemoryPerOtherNode;
        // Each escape spans three bytes, capped at the message size so the subtraction cannot
        // wrap: 100 bytes with 10 escapes cost 70 × 6 + 30 × 4 = 540 before nodes.
        const std::size_t escapedBytes = std::min(messageBytes, 3 * escapes);
        const std::size_t bytes =
            MessageMemoryCostOf(messageBytes - escapedBytes) + escapedBytes * MessageMemoryPerEscapedByte;
        return bytes > limit - nodes ? limit : bytes + nodes;
    }
}
