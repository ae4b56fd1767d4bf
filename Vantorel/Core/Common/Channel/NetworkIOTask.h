#pragma once

// The network side of a data channel's pipeline and the body of the channel's thread. Not for use
// outside the data channel.

#include "Vantorel/Core/Common/Channel/DataChannel.h"

#include <memory>

namespace Vantorel::Core::Common::Channel
{
    // Installs the pipeline's functions on the channel's state: a sending channel reads from disk and
    // sends to the network, a receiving one receives from the network and writes to disk (chosen at each
    // call). Each function holds a weak reference to the state and fails with "Cannot lock weak pointer"
    // once it is gone.
    void BindSegmentIO(const std::shared_ptr<DataChannel::Impl>& impl);

    // The channel's thread: signals the channel's start, runs the pipeline over every segment, sets the
    // final phase and hands over the end-of-transfer record; clears the channel's running flag at the end.
    void RunNetworkIOTask(const std::weak_ptr<DataChannel::Impl>& weakImpl);
}
