#include "Vantorel/Core/Common/Rpc/RpcRequestProcessor.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/Logging/Logging.h"
#include "Vantorel/Core/Common/Rpc/MessageBudget.h"

#include <chrono>
#include <future>
#include <utility>

namespace Vantorel::Core::Common::Rpc
{
    RpcRequestProcessor::RpcRequestProcessor(Writer writer, ControlChannelReader::ChunkReader chunkReader)
        : writer_(std::move(writer)), reader_(std::move(chunkReader), MessageLimit), service_(1, "RpcRequestProcessor")
    {
        Pal::CheckNotNull(writer_, "writer");
    }

    RpcRequestProcessor::~RpcRequestProcessor() = default;

    PackagedResult RpcRequestProcessor::Execute(const std::string& requestText, std::size_t responseLimit)
    {
        // The server would drop the connection on such a request; the caller learns why instead.
        CheckRequestFitsPeer(requestText);
        std::future<PackagedResult> result =
            service_.Enqueue([this, requestText, responseLimit]() { return RunExchange(requestText, responseLimit); });
        while (result.wait_for(std::chrono::seconds(1)) != std::future_status::ready)
            PAL_LOG(Pal::Logging::Debug, "Waiting for RPC to complete.");
        return result.get();
    }

    void RpcRequestProcessor::Stop()
    {
        service_.Stop();
    }

    PackagedResult RpcRequestProcessor::RunExchange(const std::string& requestText, std::size_t responseLimit)
    {
        try
        {
            reader_.SetMessageLimit(responseLimit);
            writer_(requestText);
            return PackagedResult(reader_.ReadMessage());
        }
        catch (...)
        {
            // Whatever the stream still holds no longer answers anything; after a reconnection the
            // next exchange must start clean.
            reader_.Reset();
            throw;
        }
    }
}
