#pragma once

#include <udt/udt.h>

namespace Pal::Network
{
    // The results by which the library reports a failure (its UDT::ERROR and UDT::INVALID_SOCK). The
    // library exports those as data, so naming them would link it.
    constexpr int UdtFailure = -1;
    constexpr UDTSOCKET UdtInvalidSocket = -1;

    // The UDT functions the system calls, resolved from the shared library at run time. Nothing links
    // the library: it times the processor clock for 100 ms in a static initializer, which a process
    // that never uses UDT should not wait for. The header <udt/udt.h> still gives every type and
    // constant, and each function's type, so that the compiler checks every call.
    //
    // A library once loaded stays loaded for the life of the process: UDT's own threads and the
    // sockets it holds may outlive any user of this object.
    class UdtLibrary
    {
    public:
        // The shared library the system uses.
        static constexpr const char* FileName = "libudt.so.0";

        // Loads the shared library (RTLD_NOW | RTLD_LOCAL; one that the process has already loaded
        // is the same instance) and resolves every function by its symbol. Throws a RuntimeException
        // that names the library or the missing symbol, with the loader's own text.
        explicit UdtLibrary(const char* fileName);

        decltype(&UDT::startup) startup = nullptr;
        decltype(&UDT::cleanup) cleanup = nullptr;
        decltype(&UDT::socket) socket = nullptr;
        decltype(&UDT::bind) bind = nullptr;
        decltype(&UDT::bind2) bind2 = nullptr;
        decltype(&UDT::listen) listen = nullptr;
        decltype(&UDT::accept) accept = nullptr;
        decltype(&UDT::connect) connect = nullptr;
        decltype(&UDT::close) close = nullptr;
        decltype(&UDT::send) send = nullptr;
        decltype(&UDT::recv) recv = nullptr;
        decltype(&UDT::getsockopt) getsockopt = nullptr;
        decltype(&UDT::setsockopt) setsockopt = nullptr;
        decltype(&UDT::getsockname) getsockname = nullptr;
        decltype(&UDT::getpeername) getpeername = nullptr;
        decltype(&UDT::getsockstate) getsockstate = nullptr;
        decltype(&UDT::perfmon) perfmon = nullptr;
        decltype(&UDT::epoll_create) epoll_create = nullptr;
        decltype(&UDT::epoll_add_usock) epoll_add_usock = nullptr;
        decltype(&UDT::epoll_remove_usock) epoll_remove_usock = nullptr;
        decltype(&UDT::epoll_wait) epoll_wait = nullptr;
        decltype(&UDT::epoll_release) epoll_release = nullptr;
        decltype(&UDT::getlasterror_code) getlasterror_code = nullptr;
        decltype(&UDT::getlasterror_desc) getlasterror_desc = nullptr;
    };

    // The process-wide library, loaded by the first call from any thread; UDT is not started by it.
    // For calls on sockets and epoll sets that exist already. A load that failed throws here and is
    // tried again by the next call.
    const UdtLibrary& LoadedUdt();

    // The same with UDT started: the first call after the load, and the first after StopUdt, runs
    // UDT::startup (a failure throws). For the calls that make new sockets and epoll sets.
    const UdtLibrary& StartedUdt();

    // Runs UDT::cleanup when UDT has been started, and nothing else: a process that never used UDT
    // does not load the library here. The network layer calls this when its last user releases it.
    // One mutex in UdtLibrary.cpp guards whether UDT is started, so starts and stops never overlap.
    void StopUdt();
}
