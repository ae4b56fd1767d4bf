/*
 * Checks that both receiving paths, request parsing through ParsePayloadElement and response
 * parsing through PackagedResult, refuse any attribute longer than the limit set for its name.
 * Names with no limit of their own get ShortAttributeLimit. A value exactly at the limit passes
 * and one byte more is refused with a message naming the attribute. Length is counted after
 * character references are resolved, and it is checked before any URL decoding.
 */
#include "Vantorel/Core/Common/Rpc/ReceivedAttributes.h"

#include "Vantorel/Core/Common/Rpc/Envelope.h"
#include "Vantorel/Core/Common/Rpc/FileSystemMessages.h"
#include "Vantorel/Core/Common/Rpc/PackagedResult.h"
#include "RpcTestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>

namespace Vantorel::Core::Common::Rpc
{
    using Testing::RuntimeMessage;

    namespace
    {
        // Wraps a single attribute into a listFileOrDirectory request, the shape that
        // ParsePayloadElement reads.
        std::string RequestWith(const std::string& name, const std::string& value)
        {
            return "<data version=\"1.0\"><request><listFileOrDirectory protocolVersion=\"1\" " + name + "=\"" +
                   value + "\"/></request></data>\n";
        }

        // Wraps a single attribute into a getCapacity response, the shape that PackagedResult
        // reads.
        std::string ResponseWith(const std::string& name, const std::string& value)
        {
            return "<data version=\"1.0\"><response><getCapacity " + name + "=\"" + value +
                   "\"/></response></data>\n";
        }
    }

    TEST(ReceivedAttributesTests, EachAttributeIsHeldToTheLimitOfItsUseOnBothEnds)
    {
        // relativePath allows 3 * (255 + 1 + 4096 + 3) = 13065 bytes and displayName 3 * 255 =
        // 765; an unknown name such as somethingNew falls under ShortAttributeLimit.
        const struct
        {
            const char* name;
            std::size_t limit;
        } cases[] = {
            {"relativePath", 3 * (255 + 1 + 4096 + 3)},
            {"sourceLabel", PathAttributeLimit},
            {"displayName", 3 * 255},
            {"userName", NameAttributeLimit},
            {"message", TextAttributeLimit},
            {"messageID", ShortAttributeLimit},
            {"somethingNew", ShortAttributeLimit},
        };
        for (const auto& test : cases)
        {
            SCOPED_TRACE(test.name);
            const std::string refusal = std::string("RPC data holds an attribute longer than its limit: ") + test.name;
            tinyxml2::XMLDocument document;
            // For every case the limit itself is accepted and limit + 1 is refused, on both the
            // request and the response path.
            EXPECT_NO_THROW(ParsePayloadElement(RequestWith(test.name, std::string(test.limit, 'a')), true, &document));
            EXPECT_EQ(refusal, RuntimeMessage([&] {
                          ParsePayloadElement(RequestWith(test.name, std::string(test.limit + 1, 'a')), true, &document);
                      }));
            EXPECT_NO_THROW(PackagedResult(ResponseWith(test.name, std::string(test.limit, 'a'))));
            EXPECT_EQ(refusal, RuntimeMessage([&] {
                          PackagedResult(ResponseWith(test.name, std::string(test.limit + 1, 'a')));
                      }));
        }
        // Character references count as what they stand for.
        tinyxml2::XMLDocument document;
        std::string references;
        // Each "&amp;" is five bytes of raw text but one character once resolved, so this raw text
        // is five times the limit and must still pass.
        for (std::size_t i = 0; i < ShortAttributeLimit; ++i)
            references += "&amp;";
        EXPECT_NO_THROW(ParsePayloadElement(RequestWith("messageID", references), true, &document));
    }

    TEST(ReceivedAttributesTests, AMegabytePathIsRefusedBeforeItIsDecoded)
    {
        // Malformed escapes: decoding would fail with its own text, and widening would take 4 MB.
        std::string path;
        // The value is built from repeated "%FF%" up to about a megabyte.
        while (path.size() < 1000000)
            path += "%FF%";
        tinyxml2::XMLDocument document;
        const std::string request = RequestWith("relativePath", path);
        // The length refusal comes first, so the URL decoder never sees the text.
        EXPECT_EQ("RPC data holds an attribute longer than its limit: relativePath",
                  RuntimeMessage([&] {
                      const tinyxml2::XMLElement* method = ParsePayloadElement(request, true, &document);
                      ListFileOrDirectoryRequest::FromXml(method);
                  }));
        // Nested deeper, in a list, the same.
        const std::string list = "<data version=\"1.0\"><request><removeFilesOrDirectories protocolVersion=\"1\">"
                                 "<relativePaths><relativePath value=\"a\"/><relativePath value=\"" +
                                 path + "\"/></relativePaths></removeFilesOrDirectories></request></data>\n";
        // The message names the attribute itself, "value", not the relativePath element that
        // carries it.
        EXPECT_EQ("RPC data holds an attribute longer than its limit: value",
                  RuntimeMessage([&] { ParsePayloadElement(list, true, &document); }));
    }
}
