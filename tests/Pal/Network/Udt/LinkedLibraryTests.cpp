/*
 * Checks that the UDT function table the code under test resolves at run time holds the same
 * addresses as the program's linked UDT functions, entry by entry. It then checks that a socket
 * made through the wrapper is known to the linked library, and that the wrapper's failure and
 * invalid-socket constants equal the library's.
 */
#include "Pal/Network/Udt/UdtTestSupport.h"
#include "Pal/Network/UdtLibrary.h"
#include "Pal/Network/UdtSocket.h"

#include <gtest/gtest.h>
#include <udt/udt.h>

#include <string>
#include <vector>

// This program links the UDT library, so that its tests can call it directly; the system's own
// loading must then find that very instance, and each symbol it resolves must be the function the
// header declares.

using Pal::Network::UdtSocket;
using UdtTests::UdtTest;

namespace
{
    // Reduces a function pointer of any signature to a plain address, so entries of different
    // types can share one table and compare with a single equality.
    template <typename Function>
    const void* AddressOf(Function function)
    {
        return reinterpret_cast<const void*>(function);
    }
}

TEST_F(UdtTest, TheLoadedLibraryIsTheLinkedOneFunctionByFunction)
{
    const Pal::Network::UdtLibrary& loaded = Pal::Network::LoadedUdt();
    // One row per entry: the name only labels a failure; the two addresses must be equal.
    struct Function
    {
        std::string name;
        const void* resolved;
        const void* linked;
    };
    const std::vector<Function> functions = {
        {"startup", AddressOf(loaded.startup), AddressOf(&UDT::startup)},
        {"cleanup", AddressOf(loaded.cleanup), AddressOf(&UDT::cleanup)},
        {"socket", AddressOf(loaded.socket), AddressOf(&UDT::socket)},
        {"bind", AddressOf(loaded.bind), AddressOf(&UDT::bind)},
        {"bind2", AddressOf(loaded.bind2), AddressOf(&UDT::bind2)},
        {"listen", AddressOf(loaded.listen), AddressOf(&UDT::listen)},
        {"accept", AddressOf(loaded.accept), AddressOf(&UDT::accept)},
        {"connect", AddressOf(loaded.connect), AddressOf(&UDT::connect)},
        {"close", AddressOf(loaded.close), AddressOf(&UDT::close)},
        {"send", AddressOf(loaded.send), AddressOf(&UDT::send)},
        {"recv", AddressOf(loaded.recv), AddressOf(&UDT::recv)},
        {"getsockopt", AddressOf(loaded.getsockopt), AddressOf(&UDT::getsockopt)},
        {"setsockopt", AddressOf(loaded.setsockopt), AddressOf(&UDT::setsockopt)},
        {"getsockname", AddressOf(loaded.getsockname), AddressOf(&UDT::getsockname)},
        {"getpeername", AddressOf(loaded.getpeername), AddressOf(&UDT::getpeername)},
        {"getsockstate", AddressOf(loaded.getsockstate), AddressOf(&UDT::getsockstate)},
        {"epoll_create", AddressOf(loaded.epoll_create), AddressOf(&UDT::epoll_create)},
        {"epoll_add_usock", AddressOf(loaded.epoll_add_usock), AddressOf(&UDT::epoll_add_usock)},
        {"epoll_wait", AddressOf(loaded.epoll_wait), AddressOf(&UDT::epoll_wait)},
        {"epoll_release", AddressOf(loaded.epoll_release), AddressOf(&UDT::epoll_release)},
        {"getlasterror_code", AddressOf(loaded.getlasterror_code), AddressOf(&UDT::getlasterror_code)},
        {"getlasterror_desc", AddressOf(loaded.getlasterror_desc), AddressOf(&UDT::getlasterror_desc)},
    };
    // EXPECT rather than ASSERT, so every mismatching entry is reported by name, not just the
    // first.
    for (const Function& function : functions)
        EXPECT_EQ(function.linked, function.resolved) << function.name;

    // A socket made through the loaded library is one the linked library knows.
    UdtSocket socket;
    // A fresh socket is neither bound nor connected, so INIT shows that the linked instance holds
    // the handle the wrapper created.
    EXPECT_EQ(INIT, UDT::getsockstate(socket.GetHandle()));
    // The wrapper tests results against its own constants, so they must equal the library's error
    // return and invalid handle.
    EXPECT_EQ(Pal::Network::UdtFailure, UDT::ERROR);
    EXPECT_EQ(Pal::Network::UdtInvalidSocket, UDT::INVALID_SOCK);
}
