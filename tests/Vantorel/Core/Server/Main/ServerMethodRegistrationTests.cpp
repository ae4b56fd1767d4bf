#include "Vantorel/Core/Server/ServerMain.h"

#include "Vantorel/Core/Common/Rpc/RpcHandlerMap.h"
#include "Vantorel/Core/Common/User/UserAccountData.h"

#include "Vantorel/Core/Server/ServerTestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <memory>
#include <string>

namespace
{
    using namespace Vantorel::Core;
    using Server::Testing::FailureText;
    using Server::Testing::MakeAccount;

    const std::string Unknown = "Unknown RPC request: ";

    // What the server's dispatch does with a bare request of the method (no fields, no host
    // callbacks): the handler's own failure or answer, or the refusal of an unknown method.
    std::string DispatchBare(Server::ServerMain& server, const std::string& methodName)
    {
        tinyxml2::XMLDocument document;
        tinyxml2::XMLElement* const element = document.NewElement(methodName.c_str());
        document.InsertEndChild(element);
        const Pal::Guid sessionId = Pal::Guid::Parse("11111111-0000-0000-0000-000000000001");
        const std::string endpoint = "127.0.0.1:50000";
        Common::Rpc::RequestContext context;
        context.sessionId = &sessionId;
        context.methodName = &methodName;
        context.methodElement = element;
        context.account = std::make_shared<Common::User::UserAccountData>(MakeAccount("anna", true));
        context.localEndpoint = &endpoint;
        context.remoteEndpoint = &endpoint;
        return FailureText([&]() { server.Dispatch(context); });
    }

    TEST(ServerMethodRegistrationTest, EveryServerMethodReachesAHandler)
    {
        Server::ServerMain server;
        for (const char* const methodName : Common::Rpc::ServerMethodNames)
        {
            SCOPED_TRACE(methodName);
            EXPECT_EQ(DispatchBare(server, methodName).rfind(Unknown, 0), std::string::npos);
        }
        // Names match exactly, so the check above would notice a misspelt registration.
        EXPECT_EQ(DispatchBare(server, "resolveFileDifference"), Unknown + "resolveFileDifference");
        EXPECT_EQ(DispatchBare(server, "noSuchMethod"), Unknown + "noSuchMethod");
    }
}
