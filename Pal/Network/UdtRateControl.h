#pragma once

#include "Pal/Network/UdtRateLogic.h"

#include <udt/ccc.h>

#include <atomic>
#include <cstdint>
#include <optional>

namespace Pal::Network
{
    // The congestion control of the system's UDT connections, in place of the library's own: see
    // UdtRateLogic for why and for what it does on loss. This class only carries the library's events
    // there and its rate and window back. Both ends of a data connection use it (the client's socket
    // and the server's listening socket, whose connections take it over); the sending end decides.
    //
    // Processes load the UDT library on first use (UdtLibrary), so nothing here may need it at link
    // time. The library's base class CCC has two functions that its header does not define inline,
    // its constructor and destructor; UdtRateControl.cpp defines them as the library does, which
    // also gives this program CCC's virtual table.
    //
    // The library calls onPktSent from its sending thread and every other function from its receiving
    // thread (after init, which runs before anything is sent): the count of packets sent is atomic and
    // handed to the logic on each acknowledgement; the logic and the rest belong to the receiving thread.
    class UdtRateControl : public CCC
    {
    public:
        UdtRateControl() = default;

        void init() override;
        void onACK(std::int32_t acknowledged) override;
        void onLoss(const std::int32_t* lossList, int size) override;
        void onTimeout() override;
        void onPktSent(const CPacket* packet) override;

        // Empty before the library has started the control on a connection.
        const std::optional<UdtRateLogic>& Logic() const { return logic; }

    private:
        void Apply();

        std::atomic<std::int64_t> packetsSent{0};
        std::optional<UdtRateLogic> logic;
        std::int32_t lastAcknowledged = 0;
        std::optional<std::int32_t> highestReportedLost;
        std::optional<std::int32_t> lastSentAtDecrease;
    };
}
