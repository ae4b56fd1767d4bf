#include "Vantorel/Core/Common/Rpc/RpcSession.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/Logging/Logging.h"
#include "Pal/SystemUtilities.h"
#include "Vantorel/Core/Common/Rpc/ExceptionResponse.h"
#include "Vantorel/Core/Common/Rpc/MessageBudget.h"
#include "Vantorel/Core/Common/Rpc/MessageSizeLimits.h"

#include <exception>
#include <utility>

namespace Vantorel::Core::Common::Rpc
{
    RpcSession::RpcSession(ControlChannelReader::ChunkReader chunkReader, Writer writer,
                           std::size_t authenticatedMessageLimit, MessageMemoryBudget* budget,
                           MessageSpool* spool)
        : reader_(std::move(chunkReader), UnauthenticatedMessageLimit)
        , writer_(std::move(writer))
        , authenticatedMessageLimit_(authenticatedMessageLimit)
        , budget_(budget)
        , spool_(spool)
    {
        Pal::CheckNotNull(writer_, "writer");
        Pal::CheckNonZeroSize(authenticatedMessageLimit_, "authenticatedMessageLimit");
    }

    std::string RpcSession::ReadRequest()
    {
        return reader_.ReadMessage();
    }

    void RpcSession::WriteResponse(const std::string& text)
    {
        writer_(AnswerTheClientReads(text));
    }

    std::string RpcSession::AnswerTheClientReads(const std::string& text)
    {
        // The client would drop the connection on such an answer; it learns why instead.
        const std::optional<std::string> reason = WhyClientWouldRefuseAnswer(text);
        if (!reason)
            return text;
        PAL_LOG(Pal::Logging::Warning, "RPC answer not sent: " << *reason);
        return MakeExceptionResponse(*reason);
    }

    void RpcSession::MarkAuthenticated(const std::string& account, ControlChannelReader::MethodRules rules)
    {
        grant_.reset();
        ControlChannelReader::Admission admission;
        if (budget_ != nullptr)
        {
            grant_ = std::make_unique<MessageMemoryHolder>(*budget_, account, &cancelled_);
            admission = [grant = grant_.get()](std::size_t cost, bool whole) { return grant->Admit(cost, whole); };
        }
        if (!rules)
            rules = [](const std::string& methodName) {
                return ControlChannelReader::MethodRule{RequestLimitFor(methodName), std::nullopt};
            };
        reader_.SetAdmission(std::move(admission), spool_, account);
        reader_.SetMessageLimit(authenticatedMessageLimit_);
        reader_.SetMethodRules(std::move(rules));
    }

    bool RpcSession::ReadAndProcessRequest(const RequestProcessor& processor)
    {
        bool closeController = false;
        std::size_t messageBytes = 0;
        {
            std::string request;
            ReleaseGrant();
            try
            {
                request = reader_.ReadMessage();
            }
            catch (const MessageRefusedException& refusal)
            {
                // A request granted and then refused by the spool gives its grant back before the
                // session waits for its next request.
                ReleaseGrant();
                PAL_LOG(Pal::Logging::Warning, "RPC request not read: " << refusal.what());
                writer_(MakeExceptionResponse(refusal.what()));
                return false;
            }
            catch (...)
            {
                ReleaseGrant();
                throw;
            }
            messageBytes = request.size();
            std::optional<RpcResult> result = ProcessUnlessClientGone(processor, std::move(request));
            // What a handler built beyond its request (a share's walk, refused part way or not) is freed
            // on the heap of this session's thread, where other sessions' threads would not take it
            // again: it goes back before the answer waits for a slow reader.
            if (grant_ && grant_->HandlerHeld() >= LargeHandlerBytes)
                Pal::ReleaseFreedHeapMemory();
            // Nobody reads an answer any more: the session ends as its connection has.
            if (!result)
                closeController = true;
            else
            {
                messageBytes += WriteAnswer(std::move(result->response));
                closeController = result->closeController;
            }
        }
        ReleaseGrant();
        // A large message (a transfer's file list) leaves megabytes of parsed and printed documents
        // freed on the heap; the transfer that follows runs long and needs none of them.
        if (messageBytes >= LargeMessageBytes)
            Pal::ReleaseFreedHeapMemory();
        return closeController;
    }

    std::optional<RpcResult> RpcSession::ProcessUnlessClientGone(const RequestProcessor& processor,
                                                                 std::string request)
    {
        try
        {
            const RequestSerializer::ClientGoneWatch watch(clientGone_);
            // A request sent whole just before a reset is not even parsed.
            if (clientGone_ && clientGone_())
                throw ClientGoneException();
            return ProcessOrAnswerInternalError(processor, std::move(request));
        }
        catch (const ClientGoneException& gone)
        {
            PAL_LOG(Pal::Logging::Info, "RPC request not answered: " << gone.what());
            return std::nullopt;
        }
    }

    std::size_t RpcSession::WriteAnswer(std::string answer)
    {
        answer = AnswerTheClientReads(answer);
        // What the handler built is gone but its answer, which stays charged until it is written. The
        // handler has committed to it: it goes as it is.
        if (grant_)
            grant_->ChargeAnswer(answer.size());
        writer_(answer);
        return answer.size();
    }

    void RpcSession::ReleaseGrant()
    {
        if (grant_)
            grant_->EndRequest();
    }

    void RpcSession::Run(const RequestProcessor& processor)
    {
        try
        {
            while (reading_)
            {
                if (ReadAndProcessRequest(processor))
                    break;
            }
        }
        catch (const std::exception& exception)
        {
            // A read that the owner's StopReading (and close of the stream) woke is no failure of the
            // connection.
            if (reading_)
                PAL_LOG(Pal::Logging::Error, "Controller operator operation failed: " << exception.what());
        }
        reading_ = false;
    }

    RpcResult ProcessOrAnswerInternalError(const RpcSession::RequestProcessor& processor, std::string requestText)
    {
        try
        {
            return processor(std::move(requestText));
        }
        catch (const ClientGoneException&)
        {
            // Nobody to answer.
            throw;
        }
        catch (const std::exception& exception)
        {
            PAL_LOG(Pal::Logging::Warning, "RPC server action exception: " << exception.what());
        }
        catch (...)
        {
            // Handlers throw std::exception; anything else must not end the server.
            PAL_LOG(Pal::Logging::Warning, "RPC server action exception: unknown exception");
        }
        RpcResult result;
        result.response = MakeExceptionResponse(InternalServerErrorMessage);
        return result;
    }
}
