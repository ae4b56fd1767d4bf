#pragma once

#include <cstddef>
#include <optional>

namespace Pal::Network
{
    // What UdtRequestSources asks of a port whose filter lists its addresses (UdtAdmission).
    class UdtRequestSourcesPort
    {
    public:
        virtual ~UdtRequestSourcesPort() = default;

        // Installs the filter with the request sources' current addresses; false when the kernel or
        // the port's room refuses it (the filter stays as it was). Without installing anything when
        // the filter lists those addresses already.
        virtual bool RefreshRequestSources() = 0;
        // How many request sources the filter has room for beside what else it lists; none for a
        // port that installs nothing.
        virtual std::optional<std::size_t> RoomForRequestSources() const = 0;

    protected:
        UdtRequestSourcesPort() = default;
        UdtRequestSourcesPort(const UdtRequestSourcesPort&) = default;
        UdtRequestSourcesPort& operator=(const UdtRequestSourcesPort&) = default;
    };
}
