/*
 * Derives the byte limits of each method from the SizeCap that its request and response classes
 * declare, and checks an answer against what the client would read. AllDeclaredMethodCaps lists
 * every method once. Caps turns that list into two maps of bytes on first use. RequestLimitFor and
 * AnswerLimitFor look a method up there and fall back to SmallMessageLimit for unknown or empty
 * names. WhyClientWouldRefuseAnswer combines the answer map with MessageMethodName and the limits
 * shared by every message.
 */
#include "Vantorel/Core/Common/Rpc/MessageSizeLimits.h"

#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Common/Rpc/AdministrationMessages.h"
#include "Vantorel/Core/Common/Rpc/FileSystemMessages.h"
#include "Vantorel/Core/Common/Rpc/MessageBudget.h"
#include "Vantorel/Core/Common/Rpc/MessageMethodName.h"
#include "Vantorel/Core/Common/Rpc/ReceivedAttributes.h"
#include "Vantorel/Core/Common/Rpc/ServerLogMessages.h"
#include "Vantorel/Core/Common/Rpc/SessionMessages.h"
#include "Vantorel/Core/Common/Rpc/StatusMessages.h"
#include "Vantorel/Core/Common/Rpc/TransferMessages.h"

#include <map>
#include <sstream>
#include <type_traits>

namespace Vantorel::Core::Common::Rpc
{
    namespace
    {
        template <typename Request, typename Response>
        DeclaredMethodCaps Declared()
        {
            // A class whose SizeCap is not a const MessageSizeCap (an int or a non-const member,
            // say) fails to compile here rather than being converted.
            static_assert(std::is_same_v<decltype(Request::SizeCap), const MessageSizeCap>);
            static_assert(std::is_same_v<decltype(Response::SizeCap), const MessageSizeCap>);
            // The method is named by the request class; the response class's MethodName is not
            // read.
            return DeclaredMethodCaps{Request::MethodName, Request::SizeCap, Response::SizeCap};
        }

        struct CapsByMethod
        {
            std::map<std::string, std::size_t> requests;
            std::map<std::string, std::size_t> answers;
        };

        const CapsByMethod& Caps()
        {
            // Built once, on the first call, under C++'s thread-safe static initialization.
            // emplace keeps the first entry if a method name were listed twice.
            static const CapsByMethod caps = [] {
                CapsByMethod built;
                for (const DeclaredMethodCaps& method : AllDeclaredMethodCaps())
                {
                    built.requests.emplace(method.method, BytesOf(method.request));
                    built.answers.emplace(method.method, BytesOf(method.answer));
                }
                return built;
            }();
            return caps;
        }

        std::size_t LimitIn(const std::map<std::string, std::size_t>& limits, const std::string& methodName)
        {
            const auto found = limits.find(methodName);
            // A method absent from the list, including the empty name that MessageMethodName gives
            // for an unknown shape, gets the smallest cap.
            return found == limits.end() ? SmallMessageLimit : found->second;
        }
    }

    const std::vector<DeclaredMethodCaps>& AllDeclaredMethodCaps()
    {
        // A method left out of this list is limited to SmallMessageLimit both as a request and as
        // an answer, whatever its classes declare.
        static const std::vector<DeclaredMethodCaps> methods{
            Declared<AuthenticationRequest, AuthenticationResponse>(),
            Declared<VerifySessionRequest, VerifySessionResponse>(),
            Declared<CloseControllerRequest, CloseControllerResponse>(),
            Declared<GetCapacityRequest, GetCapacityResponse>(),
            Declared<GetMountPointsRequest, GetMountPointsResponse>(),
            Declared<GetMountPointStatusRequest, GetMountPointStatusResponse>(),
            Declared<ListFileOrDirectoryRequest, ListFileOrDirectoryResponse>(),
            Declared<CreateDirectoryRequest, CreateDirectoryResponse>(),
            Declared<RemoveFilesOrDirectoriesRequest, RemoveFilesOrDirectoriesResponse>(),
            Declared<RenameFileOrDirectoryRequest, RenameFileOrDirectoryResponse>(),
            Declared<ResolveFileDifferenceRequest, ResolveFileDifferenceResponse>(),
            Declared<UploadRequest, UploadResponse>(),
            Declared<DownloadPart1Request, DownloadPart1Response>(),
            Declared<DownloadPart2Request, DownloadPart2Response>(),
            Declared<DownloadPart3Request, DownloadPart3Response>(),
            Declared<CancelTransferRequest, CancelTransferResponse>(),
            Declared<SetDynamicBandwidthRequest, SetDynamicBandwidthResponse>(),
            Declared<OverallStatusRequest, OverallStatusResponse>(),
            Declared<SetClientUploadTransferOverallStatusRequest, SetClientUploadTransferOverallStatusResponse>(),
            Declared<GetOverallStatusOfAllSessionsRequest, GetOverallStatusOfAllSessionsResponse>(),
            Declared<GetMountPointInformationRequest, GetMountPointInformationResponse>(),
            Declared<SetMountPointInformationRequest, SetMountPointInformationResponse>(),
            Declared<GetAdvancedInformationRequest, GetAdvancedInformationResponse>(),
            Declared<SetAdvancedInformationRequest, SetAdvancedInformationResponse>(),
            Declared<GetUserAccountDataRequest, GetUserAccountDataResponse>(),
            Declared<SetUserAccountDataRequest, SetUserAccountDataResponse>(),
            Declared<GetUserReportLogInformationRequest, GetUserReportLogInformationResponse>(),
            Declared<GetServerLogInformationRequest, GetServerLogInformationResponse>(),
        };
        return methods;
    }

    std::size_t RequestLimitFor(const std::string& methodName)
    {
        return LimitIn(Caps().requests, methodName);
    }

    std::size_t AnswerLimitFor(const std::string& methodName)
    {
        return LimitIn(Caps().answers, methodName);
    }

    std::optional<std::string> WhyClientWouldRefuseAnswer(const std::string& answer)
    {
        // The limits shared by every message are checked first, so their reason takes precedence
        // over the method's cap.
        if (std::optional<std::string> reason = WhyPeerWouldRefuse(answer, "answer", MaximumAnswerXmlNodes))
            return reason;
        std::ostringstream reason = Pal::MakeMessageStream();
        // An answer of a method the client does not know, an exception above all, is read with the
        // smallest cap of all.
        const std::string method = MessageMethodName(answer);
        const std::size_t limit = AnswerLimitFor(method);
        // The comparison is in bytes against the method's cap: for ShortList, an answer of exactly
        // 4 MiB passes and one byte more is refused.
        if (answer.size() > limit)
        {
            reason << "The answer is too large to send: " << answer.size() << " bytes, more than the " << limit
                   << " bytes that the client reads for \"" << method << "\". Ask for fewer items at a time.";
            return reason.str();
        }
        // Attributes are checked against their own limits only once the size passes; the text
        // returned for the first one over is quoted in the reason.
        if (const std::optional<std::string> attribute = FindAttributeOverItsLimit(answer))
        {
            reason << "The answer holds a value longer than the client reads (\"" << *attribute << "\").";
            return reason.str();
        }
        return std::nullopt;
    }
}
