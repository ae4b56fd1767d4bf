#pragma once

#include "Pal/TaskService/TaskService.h"
#include "Vantorel/Core/Common/Rpc/ControlChannelReader.h"
#include "Vantorel/Core/Common/Rpc/PackagedResult.h"

#include <functional>
#include <string>

namespace Vantorel::Core::Common::Rpc
{
    // The client's request worker of one control channel: one exchange (write a request, read its
    // response) at a time, on a worker of its own, whatever the number of calling threads. The two
    // callables reach the channel's current stream at every call, so an exchange after a reconnection
    // uses the new stream. Neither copied nor moved.
    class RpcRequestProcessor
    {
    public:
        // Writes one whole message on the channel's stream.
        using Writer = std::function<void(const std::string& text)>;

        RpcRequestProcessor(Writer writer, ControlChannelReader::ChunkReader chunkReader);
        // Waits for the exchange in hand (the owner closes the stream first so that it fails at
        // once); exchanges not started yet are abandoned and their callers get a broken promise.
        ~RpcRequestProcessor();

        RpcRequestProcessor(const RpcRequestProcessor&) = delete;
        RpcRequestProcessor& operator=(const RpcRequestProcessor&) = delete;

        // Runs one exchange and waits for it, logging "Waiting for RPC to complete." at debug level
        // after every second of waiting. Rethrows the exchange's failure as raised: the stream's
        // texts, the reader's texts, or the response reading texts of PackagedResult. After Stop:
        // "Service stopped: RpcRequestProcessor". Callable from several threads at once.
        // The response may be at most responseLimit bytes long. A request that the server would refuse
        // on receipt (MessageBudget.h) throws the reason at once and nothing is sent.
        PackagedResult Execute(const std::string& requestText, std::size_t responseLimit = MessageLimit);

        // Final: every later Execute fails at once.
        void Stop();

    private:
        PackagedResult RunExchange(const std::string& requestText, std::size_t responseLimit);

        Writer writer_;
        ControlChannelReader reader_;
        // Last, so that it is stopped and its worker joined before the callables go.
        Pal::TaskService service_;
    };
}
