/*
 * Checks the handler registry and the request processing built on it. The registry maps exact,
 * case-sensitive method names to handlers. A later registration of a name replaces the earlier
 * one, and looking up an unregistered name throws "Unknown RPC request: " followed by that name. A
 * fixture drives ProcessRequest with the shared handlers, a serializer, a fixed session id, user
 * name and endpoints, and an account lookup that records the name it was asked for. The tests
 * check that the handler runs in the serializer's turn and sees the request's context, and that
 * every failure reaches the caller as an exception.
 */
#include "Vantorel/Core/Common/Rpc/RpcHandlerMap.h"

#include "Pal/Guid.h"
#include "Pal/RuntimeException.h"

#include "ChannelTestSupport.h"
#include "Vantorel/Core/Common/Rpc/RequestSerializer.h"
#include "Vantorel/Core/Common/Rpc/RpcTestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>

namespace
{
    using namespace ChannelTests;
    using namespace Vantorel::Core::Common::Rpc;
    using Vantorel::Core::Common::Rpc::Testing::RuntimeMessage;

    // Builds a handler that ignores its context and returns the given text, so a test can tell
    // which registration a lookup found by the string it gets back.
    RpcHandler Answer(const std::string& text)
    {
        return [text](const RequestContext&) { return text; };
    }

    TEST(RpcHandlerMapTest, NamesAreExactAndALaterRegistrationReplacesAnEarlierOne)
    {
        RpcHandlerMap handlers;
        handlers.Register("closeController", Answer("first"));
        // The list's "closeController" replaces the single registration above, so the map holds
        // two names, not three.
        handlers.Register({{"closeController", Answer("second")}, {"ResolveFileDifference", Answer("resolve")}});

        EXPECT_EQ(2u, handlers.Size());
        RequestContext context;
        EXPECT_EQ("second", handlers.Find("closeController")(context));
        EXPECT_EQ("resolve", handlers.Find("ResolveFileDifference")(context));
        // Each name differs from a registered one only in case, is a protocol word without a
        // handler, or is empty; all fail the same way, so lookup neither folds case nor trims.
        for (const char* unknown : {"CloseController", "resolveFileDifference", "authentication", "exception", ""})
            EXPECT_EQ(std::string("Unknown RPC request: ") + unknown, RuntimeMessage([&] { handlers.Find(unknown); }));
    }

    TEST(RpcHandlerMapTest, MethodNameTests)
    {
        EXPECT_TRUE(IsCloseControllerMethod("closeController"));
        EXPECT_FALSE(IsCloseControllerMethod("CloseController"));
        // A trailing space is enough to fail: the name is not trimmed.
        EXPECT_FALSE(IsCloseControllerMethod("closeController "));
        EXPECT_TRUE(IsAuthenticationMethod("authentication"));
        EXPECT_FALSE(IsAuthenticationMethod("Authentication"));
    }

    class ProcessRequestTest : public ::testing::Test
    {
    protected:
        RpcResult Process(const std::string& text, const AccountLookup& lookup)
        {
            return ProcessRequest(handlers, serializer, lookup, text, sessionId, "alice", "10.1.2.3:30303",
                                  "127.0.0.1:4242");
        }

        RpcHandlerMap handlers;
        RequestSerializer serializer{"ServerMain serializer"};
        Pal::Guid sessionId = Pal::Guid::Parse("0f8fad5b-d9cb-469f-a165-70867728950e");
        std::string lookedUp;
        // Records the user name it is asked for and returns an empty account, so a test can check
        // that processing looked up the session's user.
        AccountLookup lookup = [this](const std::string& userName) {
            lookedUp = userName;
            return std::shared_ptr<Vantorel::Core::Common::User::UserAccountData>();
        };
    };

    TEST_F(ProcessRequestTest, HandlerRunsInTheSerializersTurnWithTheRequestsContext)
    {
        bool inTurn = false;
        std::string seen;
        handlers.Register("getCapacity", [&](const RequestContext& context) {
            // Taken inside the handler to prove it ran in the serializer's turn; the check after
            // the call proves the turn was given back.
            inTurn = RequestSerializer::ThisThreadHoldsATurn();
            seen = context.sessionId->ToString() + " " + *context.methodName + " " + context.methodElement->Name() +
                   " " + context.methodElement->Attribute("path") + " " + *context.localEndpoint + " " +
                   *context.remoteEndpoint;
            return std::string("capacity");
        });
        handlers.Register("closeController", Answer("bye"));

        const RpcResult result = Process(Request("getCapacity", " path=\"/a\""), lookup);
        EXPECT_EQ("capacity", result.response);
        EXPECT_FALSE(result.closeController);
        // The session id, the method name from the context and from the element, the path
        // attribute, then the two endpoints in the order Process passes them.
        EXPECT_EQ("0f8fad5b-d9cb-469f-a165-70867728950e getCapacity getCapacity /a 10.1.2.3:30303 127.0.0.1:4242", seen);
        EXPECT_EQ("alice", lookedUp);
        EXPECT_TRUE(inTurn);
        EXPECT_FALSE(RequestSerializer::ThisThreadHoldsATurn());

        const RpcResult closing = Process(Request("closeController"), lookup);
        EXPECT_EQ("bye", closing.response);
        EXPECT_TRUE(closing.closeController);
    }

    TEST_F(ProcessRequestTest, EveryFailureIsThrown)
    {
        handlers.Register("getCapacity", [](const RequestContext&) -> std::string {
            throw Pal::RuntimeException("disk gone");
        });
        EXPECT_EQ("disk gone", RuntimeMessage([&] { Process(Request("getCapacity"), lookup); }));
        // No handler is registered for this name, so the lookup failure is thrown rather than
        // answered.
        EXPECT_EQ("Unknown RPC request: getMountPoints", RuntimeMessage([&] { Process(Request("getMountPoints"), lookup); }));
        // An exception response sent as a request finds no handler either.
        EXPECT_EQ("Unknown RPC request: exception", RuntimeMessage([&] {
                      Process("<data version=\"1.0\"><request><exception message=\"m\"/></request></data>\n", lookup);
                  }));
        // A document whose root is not a data element fails before any handler is looked up.
        EXPECT_EQ("No data Element.", RuntimeMessage([&] { Process("<other/>\n", lookup); }));
        // An empty lookup is refused even though a handler for the method exists.
        EXPECT_EQ("The user management callback has not been set",
                  RuntimeMessage([&] { Process(Request("getCapacity"), AccountLookup()); }));
    }
}
