#pragma once

#include "Pal/Guid.h"

#include <array>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

namespace tinyxml2
{
    class XMLDocument;
    class XMLElement;
}

namespace Vantorel::Core::Common::User
{
    class UserAccountData;
}

namespace Vantorel::Core::Common::Rpc
{
    class RequestSerializer;
}

// How a server finds and runs the code that answers a request.
namespace Vantorel::Core::Common::Rpc
{
    // What a handler receives. Everything it points to lives until the handler has returned.
    struct RequestContext
    {
        const Pal::Guid* sessionId = nullptr;
        const std::string* methodName = nullptr;
        // The method element of the parsed request.
        tinyxml2::XMLElement* methodElement = nullptr;
        // The parsed request that holds the method element; null when the caller keeps none. A handler
        // that has read its request may clear it, which invalidates methodElement: a transfer's request
        // of many files is then freed before the work it asks for.
        tinyxml2::XMLDocument* document = nullptr;
        // The account of the session's user, looked up for this request.
        std::shared_ptr<User::UserAccountData> account;
        // Address ":" port of the server's and of the client's end of the connection.
        const std::string* localEndpoint = nullptr;
        const std::string* remoteEndpoint = nullptr;
    };

    // Reads its request from the method element, does the work and returns the response document.
    using RpcHandler = std::function<std::string(const RequestContext& context)>;

    // The outcome of one request: the response to write and whether the session ends after it.
    struct RpcResult
    {
        bool closeController = false;
        std::string response;
    };

    struct RpcHandlerRegistration
    {
        const char* methodName;
        RpcHandler handler;
    };

    // The methods a server answers, in the order in which it registers them. "authentication" and
    // "verifySession" are not among them: they are the first request of a connection and never
    // reach the handlers.
    constexpr std::array<const char*, 26> ServerMethodNames = {
        "cancelTransfer",
        "closeController",
        "createDirectory",
        "downloadPart1",
        "downloadPart2",
        "downloadPart3",
        "getAdvancedInformation",
        "getCapacity",
        "getMountPointInformation",
        "getMountPoints",
        "getMountPointStatus",
        "overallStatus",
        "getOverallStatusOfAllSessions",
        "getServerLogInformation",
        "getUserAccountData",
        "getUserReportLogInformation",
        "listFileOrDirectory",
        "removeFilesOrDirectories",
        "renameFileOrDirectory",
        "ResolveFileDifference",
        "setAdvancedInformation",
        "setClientUploadTransferOverallStatus",
        "setDynamicBandwidth",
        "setMountPointInformation",
        "setUserAccountData",
        "upload",
    };

    // Method name (exact, case included) to handler. Filled before the first session starts and
    // only read afterwards, by every session thread without a lock.
    class RpcHandlerMap
    {
    public:
        // A second registration of a name replaces the first.
        void Register(const char* methodName, RpcHandler handler);
        void Register(std::initializer_list<RpcHandlerRegistration> registrations);

        // "Unknown RPC request: " followed by the name when it has no handler.
        const RpcHandler& Find(const std::string& methodName) const;
        bool Contains(const std::string& methodName) const;
        std::size_t Size() const { return handlers_.size(); }

        // Runs the handler of the context's method on the calling thread in the serializer's turn, so
        // that handlers of all sessions run one at a time, with its work outside the turn in the lane
        // of the context's account; the handler's failure is thrown here.
        RpcResult Dispatch(const RequestContext& context, RequestSerializer& serializer) const;

    private:
        std::map<std::string, RpcHandler> handlers_;
    };

    bool IsCloseControllerMethod(const std::string& methodName);
    bool IsAuthenticationMethod(const std::string& methodName);

    // The account of a user name; a server without user management has none.
    using AccountLookup = std::function<std::shared_ptr<User::UserAccountData>(const std::string& userName)>;

    // Everything a server does with one request text of a running session: parses it (the request
    // envelope), looks up the user's account ("The user management callback has not been set"
    // without a lookup), and dispatches it. Throws on every failure. The text is let go once it is
    // parsed: a large request's handler needs its document, not the text as well.
    RpcResult ProcessRequest(const RpcHandlerMap& handlers, RequestSerializer& serializer,
                             const AccountLookup& accountLookup, std::string requestText,
                             const Pal::Guid& sessionId, const std::string& userName,
                             const std::string& localEndpoint, const std::string& remoteEndpoint);
}
