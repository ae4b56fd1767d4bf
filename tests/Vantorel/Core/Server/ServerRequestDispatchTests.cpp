#include "Vantorel/Core/Server/ServerRequestDispatch.h"

#include "RequestContextSupport.h"
#include "ServerTestSupport.h"

#include "Vantorel/Core/Common/Rpc/SessionMessages.h"
#include "Vantorel/Core/Types/SoftwareVersion.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

namespace Vantorel::Core::Server
{
    // The document a request was read from is freed at once, and nothing can read the freed element.
    TEST(ServerRequestDispatchTest, ARequestIsReadOnceAndItsDocumentFreed)
    {
        const Pal::Guid messageId = Pal::Guid::Parse("22222222-0000-0000-0000-000000000002");
        const Testing::RequestFor request(
            Common::Rpc::CloseControllerRequest::ToXml(Common::Rpc::CloseControllerRequest(messageId, Types::SenderSoftwareVersion)),
            Testing::MakeAccount("anna"));
        const Common::Rpc::RequestContext& context = request.Context();
        ASSERT_NE(context.document, nullptr);

        EXPECT_EQ(ReadServerRequest<Common::Rpc::CloseControllerRequest>(context)->messageID, messageId);
        EXPECT_TRUE(context.document->NoChildren());
        EXPECT_EQ(Testing::FailureText([&]() { ReadServerRequest<Common::Rpc::CloseControllerRequest>(context); }),
                  "The request was read already");

        // A context without a document (the caller keeps the element) is read as often as asked.
        tinyxml2::XMLDocument kept;
        const std::string text =
            Common::Rpc::CloseControllerRequest::ToXml(Common::Rpc::CloseControllerRequest(messageId, Types::SenderSoftwareVersion));
        Common::Rpc::RequestContext bare = context;
        bare.document = nullptr;
        bare.methodElement = Common::Rpc::ParsePayloadElement(text, true, &kept);
        for (int read = 0; read < 2; ++read)
            EXPECT_EQ(ReadServerRequest<Common::Rpc::CloseControllerRequest>(bare)->messageID, messageId);
    }
}
