#pragma once

#include "Vantorel/Core/Common/Disk/DiskSegmentProcessor.h"
#include "Vantorel/Core/Server/Session/ClientSession.h"
#include "Vantorel/Core/Server/SessionTable.h"
#include "Vantorel/Core/Server/UdtConnectionBudget.h"
#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"
#include "Vantorel/Core/Types/Network/UploadDownloadLimits.h"
#include "Vantorel/Core/Types/Transfer/DataTransferDirection.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Vantorel::Core::Common::Channel
{
    class SegmentBufferRecycler;
}

namespace Vantorel::Core::Common::Rpc
{
    struct RequestContext;
}

namespace Vantorel::Core::Common::User
{
    class UserAccountData;
}

namespace Vantorel::Core::Server
{
    class HostCallbacks;

    // The smallest present limit among the server's, the account's (both for the direction) and the
    // proposed one; absent when all three are.
    Types::Network::OptionalBandwidth NegotiateBandwidth(Types::Transfer::DataTransferDirection direction,
                                                         const Types::Network::UploadDownloadLimits& serverLimits,
                                                         const Types::Network::UploadDownloadLimits& accountLimits,
                                                         const Types::Network::OptionalBandwidth& proposed);

    // The disk segment processors of the server's shares: one per share and kind (simulated or real),
    // made on first use and shared by every transfer of that share and kind, so that their disk work
    // runs one request at a time.
    class DiskSegmentProcessors
    {
    public:
        using Map = std::map<std::wstring, std::shared_ptr<Common::Disk::DiskSegmentProcessor>>;

        // The maps outlive this object; the callbacks too.
        DiskSegmentProcessors(const HostCallbacks& callbacks, Map& simulated, Map& real);

        // Files the processor finishes go to the transfer report.
        std::shared_ptr<Common::Disk::DiskSegmentProcessor> Get(const std::wstring& mountPoint, bool simulated);
        // The segment buffers of the server's transfers, kept from one transfer to the next (wiped
        // before they are kept): one recycler per server.
        const std::shared_ptr<Common::Channel::SegmentBufferRecycler>& BufferRecycler() const { return bufferRecycler_; }

    private:
        const HostCallbacks& callbacks_;
        Map& simulated_;
        Map& real_;
        std::mutex mutex_;
        const std::shared_ptr<Common::Channel::SegmentBufferRecycler> bufferRecycler_;
    };

    // The requests that set up and wind down the server's half of a transfer: "upload",
    // "downloadPart1", "downloadPart2", "downloadPart3", "cancelTransfer" and "setDynamicBandwidth".
    // Each reads its request from the context's method element, works on the requesting session
    // through the session table and returns the response document.
    class TransferRequests
    {
    public:
        using Sessions = SessionTable<Session::ClientSession>;

        // Everything given outlives this object. A UDT transfer takes its place in the budget when
        // it is prepared.
        TransferRequests(const HostCallbacks& callbacks, Sessions& sessions, DiskSegmentProcessors& processors,
                         UdtConnectionBudget& udtBudget);

        std::string HandleUpload(const Common::Rpc::RequestContext& context);
        std::string HandleDownloadPart1(const Common::Rpc::RequestContext& context);
        std::string HandleDownloadPart2(const Common::Rpc::RequestContext& context);
        std::string HandleDownloadPart3(const Common::Rpc::RequestContext& context);
        std::string HandleCancelTransfer(const Common::Rpc::RequestContext& context);
        std::string HandleSetDynamicBandwidth(const Common::Rpc::RequestContext& context);

    private:
        const HostCallbacks& callbacks_;
        Sessions& sessions_;
        DiskSegmentProcessors& processors_;
        UdtConnectionBudget& udtBudget_;
    };
}
