#pragma once

#include "Pal/Network/UdtRateLogic.h"

#include <udt/ccc.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace Pal::Network
{
    class UdtAcceptsInFlight;
    class UdtAdmission;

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
    // The library may call close from the closing thread; the admission has its own lock.
    //
    // On a port with an admission (UdtAdmission), init limits the new connection there, and close and
    // the destructor drop the limit. On a listening socket init also tells its UdtAcceptsInFlight of
    // the connection being accepted, and close and the destructor of its end.
    class UdtRateControl : public CCC
    {
    public:
        explicit UdtRateControl(std::shared_ptr<UdtAdmission> admission = nullptr,
                                std::shared_ptr<UdtAcceptsInFlight> acceptsInFlight = nullptr);
        ~UdtRateControl() override;

        UdtRateControl(const UdtRateControl&) = delete;
        UdtRateControl& operator=(const UdtRateControl&) = delete;

        void init() override;
        void close() override;
        void onACK(std::int32_t acknowledged) override;
        void onLoss(const std::int32_t* lossList, int size) override;
        void onTimeout() override;
        void onPktSent(const CPacket* packet) override;

        // Empty before the library has started the control on a connection.
        const std::optional<UdtRateLogic>& Logic() const { return logic; }

    private:
        void Apply();
        void ForgetConnection();

        std::atomic<std::int64_t> packetsSent{0};
        std::optional<UdtRateLogic> logic;
        std::int32_t lastAcknowledged = 0;
        std::optional<std::int32_t> highestReportedLost;
        std::optional<std::int32_t> lastSentAtDecrease;
        const std::shared_ptr<UdtAdmission> admission;
        const std::shared_ptr<UdtAcceptsInFlight> acceptsInFlight;
        // Set by init; read by close and the destructor, which the library calls after init has returned.
        std::optional<std::int32_t> socketId;
    };

    // Makes a UdtRateControl for each connection of a socket, bound to the port's admission when it
    // has one and to the socket's accepts in flight. The library keeps its own copies (clone) and
    // deletes them and the controls it made, which is why they are made with new.
    class UdtRateControlFactory : public CCCVirtualFactory
    {
    public:
        UdtRateControlFactory(std::shared_ptr<UdtAdmission> admission, std::shared_ptr<UdtAcceptsInFlight> acceptsInFlight)
            : admission(std::move(admission)), acceptsInFlight(std::move(acceptsInFlight))
        {
        }

        CCC* create() override { return new UdtRateControl(admission, acceptsInFlight); }
        CCCVirtualFactory* clone() override { return new UdtRateControlFactory(admission, acceptsInFlight); }

    private:
        std::shared_ptr<UdtAdmission> admission;
        std::shared_ptr<UdtAcceptsInFlight> acceptsInFlight;
    };
}
