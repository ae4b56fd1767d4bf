#pragma once

#include "Pal/Guid.h"
#include "Vantorel/Core/Common/Rpc/ControlChannelReader.h"
#include "Vantorel/Core/Common/Rpc/MessageMemoryBudget.h"
#include "Vantorel/Core/Common/Rpc/RequestSerializer.h"
#include "Vantorel/Core/Common/Rpc/RpcHandlerMap.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Vantorel::Core::Common::Rpc
{
    // How a session reaches its server: the request text, the session's identifier, its user name
    // and the two endpoint texts, answered with the server's result (see ProcessRequest).
    using ForwardToProcessRequest =
        std::function<RpcResult(std::string requestText, const Pal::Guid& sessionId,
                                const std::string& userName, const std::string& localEndpoint,
                                const std::string& remoteEndpoint)>;

    // The server's end of one control connection: the reader that cuts its requests out of the
    // stream, the writer of its responses, and the loop that answers one request after another once
    // the session has authenticated. The owner runs the loop on the session's own thread.
    class RpcSession
    {
    public:
        // Answers one request text of a running session; throws on any failure.
        using RequestProcessor = std::function<RpcResult(std::string requestText)>;
        // Writes one whole message on the stream (in TLS writes of at most 16,384 bytes).
        using Writer = std::function<void(const std::string& text)>;

        // Requests are read with the login limit until MarkAuthenticated. A budget given grants every
        // large request once authenticated, and a spool given receives those past SmallMessageLimit
        // (ControlChannelReader::SetAdmission); both outlive the session.
        RpcSession(ControlChannelReader::ChunkReader chunkReader, Writer writer,
                   std::size_t authenticatedMessageLimit = MessageLimit, MessageMemoryBudget* budget = nullptr,
                   MessageSpool* spool = nullptr);

        RpcSession(const RpcSession&) = delete;
        RpcSession& operator=(const RpcSession&) = delete;

        // One message, for the requests the owner answers itself (the first of a connection). An
        // answer the client would refuse (WhyClientWouldRefuseAnswer) is replaced by the reason.
        std::string ReadRequest();
        void WriteResponse(const std::string& text);

        // Raises the reader's limit from the login size to the authenticated one, for the requests
        // whose method may carry lists; every other one keeps its small limit. Large requests are
        // charged to the budget for the account (the user name). The rules, told each request's method
        // as soon as its start arrives, give its limit and may refuse it: it is then held to the small
        // limit, never charged, and answered with the reason when it is larger
        // (ControlChannelReader::SetMethodRules). Without rules, each method's limit is RequestLimitFor.
        void MarkAuthenticated(const std::string& account = std::string(),
                               ControlChannelReader::MethodRules rules = {});

        // One turn of the loop: reads a request, answers it (a failing processor is answered with
        // "Internal Server Error.", one the client would refuse on receipt with the reason why) and
        // writes the answer. Returns true after "closeController", and when the client has gone
        // (WatchForClientGone) without an answer written. A request the reader refused whole
        // (too large for the budget or the spool, or not granted in time) is answered with the
        // reason, and so is an answer the client would refuse (WhyClientWouldRefuseAnswer). An answer
        // its handler returned is never replaced for want of memory (MessageMemoryHolder::
        // ChargeAnswer). The request's grant, its answer's included, is given back once the
        // answer is written.
        // Failures of the stream and of the framing pass through. After a handler that charged
        // LargeHandlerBytes or more beyond its request, the freed heap goes back to the system before
        // the answer is written, and after a request and answer of LargeMessageBytes or more together
        // once it is.
        bool ReadAndProcessRequest(const RequestProcessor& processor);
        static constexpr std::size_t LargeMessageBytes = 1048576;
        // A walk of a few thousand files leaves little on the heap, and a pass over every thread's heap
        // after each would cost more than the walk.
        static constexpr std::size_t LargeHandlerBytes = 8 * LargeMessageBytes;

        // Turns the loop while reading until "closeController" has been answered or the stream
        // fails; a failure ends the loop and is logged as an error, unless StopReading came first.
        // Reading is cleared on return.
        void Run(const RequestProcessor& processor);

        // Makes the loop end before its next request; the owner also closes the stream to wake a
        // blocked read.
        void StopReading()
        {
            reading_ = false;
            cancelled_ = true;
        }
        bool IsReading() const { return reading_; }

        const ControlChannelReader& GetReader() const { return reader_; }
        // On the thread that handles the request being answered, while the loop waits for it: raises
        // the request's grant for what the handler builds, up to cost in all
        // (MessageMemoryHolder::ChargeHandler); of it, what the answer holds stays charged until the
        // answer is written. True without a budget.
        bool ChargeRequestMemory(std::size_t cost, std::string& reason)
        {
            return !grant_ || grant_->ChargeHandler(cost, reason);
        }
        // The same for an answer, before the handler commits what it reports (an upload's prepared
        // transfer; MessageMemoryHolder::ReserveAnswer): false, with the reason, when there is no
        // room, and the handler refuses the request with nothing done.
        bool ReserveAnswerMemory(std::size_t answerBytes, std::string& reason)
        {
            return !grant_ || grant_->ReserveAnswer(answerBytes, reason);
        }
        // Whether any of its requests held LargeHandlerBytes or more of the budget at once: what it
        // leaves on the heap when it ends is then worth a pass that gives it back.
        bool HeldLargeMemory() const { return grant_ && grant_->Peak() >= LargeHandlerBytes; }

        // How the loop tells that the client has broken the connection off: a request read whole
        // before that is then given up before it is handled, or where its handler next gets or gives
        // back the serializer's turn (RequestSerializer::ClientGoneWatch), unanswered, and the loop
        // ends. Set before Run; a check on the stream that needs no wait.
        void WatchForClientGone(std::function<bool()> clientGone) { clientGone_ = std::move(clientGone); }

    private:
        // The processor's result (ProcessOrAnswerInternalError), or none when the client has gone.
        std::optional<RpcResult> ProcessUnlessClientGone(const RequestProcessor& processor, std::string request);
        // Writes the answer (charged to the budget as it waits to be written); returns the size written.
        std::size_t WriteAnswer(std::string answer);

        // Gives back what the request read last holds in the budget.
        void ReleaseGrant();
        // The answer, or the reason why the client would refuse it.
        static std::string AnswerTheClientReads(const std::string& text);

        ControlChannelReader reader_;
        Writer writer_;
        std::size_t authenticatedMessageLimit_;
        MessageMemoryBudget* budget_;
        MessageSpool* spool_;
        // The grant of the request being read and answered, once authenticated with a budget; a wait
        // for it gives up once cancelled_ is set.
        std::atomic<bool> cancelled_{false};
        std::unique_ptr<MessageMemoryHolder> grant_;
        std::atomic<bool> reading_{true};
        std::function<bool()> clientGone_;
    };

    // The processor's result, or, when it throws, the exception response "Internal Server Error."
    // (the failure's own text goes to the log as a warning, never to the client).
    RpcResult ProcessOrAnswerInternalError(const RpcSession::RequestProcessor& processor, std::string requestText);
}
