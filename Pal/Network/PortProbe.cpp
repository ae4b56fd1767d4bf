/*
 * Tests whether a port is free by binding a fresh IPv4 socket of the wanted type to the address
 * and port, then closing it at once; the answer is whether that bind succeeded. Both public checks
 * share CanBind, which answers false for a bad port, an unresolvable address or a socket that
 * cannot be opened.
 */
#include "Pal/Network/PortProbe.h"

#include "Pal/Network/SocketFunctions.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <exception>

namespace Pal::Network
{
    namespace
    {
        bool CanBind(int type, const std::string& address, int port)
        {
            // Only ports 1 to 65535 are tested; port 0 would let the system choose a port, so the
            // bind would succeed without saying anything about a real port.
            if (port <= 0 || port > 65535)
                return false;
            std::uint32_t host = 0;
            try
            {
                host = ResolveBindAddress(address);
            }
            catch (const std::exception&)
            {
                return false;
            }
            const int descriptor = OpenSocket(AF_INET, type, 0);
            if (descriptor < 0)
                return false;
            // Only TCP reuses: a UDP socket with reuse could share a port that another socket holds.
            if (type == SOCK_STREAM)
                SetSocketIntOption(descriptor, SO_REUSEADDR, 1);
            sockaddr_in bindAddress;
            std::memset(&bindAddress, 0, sizeof(bindAddress));
            bindAddress.sin_family = AF_INET;
            bindAddress.sin_port = htons(static_cast<std::uint16_t>(port));
            bindAddress.sin_addr.s_addr = host; // already in network order
            // The socket is closed whatever the result, so the probe holds the port only for the
            // moment of the test.
            const bool bound = ::bind(descriptor, reinterpret_cast<const sockaddr*>(&bindAddress), sizeof(bindAddress)) == 0;
            ::close(descriptor);
            return bound;
        }
    }

    bool IsTcpPortFree(const std::string& address, int port)
    {
        return CanBind(SOCK_STREAM, address, port);
    }

    bool IsUdpPortFree(const std::string& address, int port)
    {
        return CanBind(SOCK_DGRAM, address, port);
    }
}
