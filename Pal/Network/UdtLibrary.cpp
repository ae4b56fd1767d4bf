#include "Pal/Network/UdtLibrary.h"

#include "Pal/RuntimeException.h"

#include <dlfcn.h>

#include <memory>
#include <mutex>
#include <type_traits>

namespace Pal::Network
{
    namespace
    {
        struct LibraryCloser
        {
            void operator()(void* handle) const { dlclose(handle); }
        };
        using LibraryHandle = std::unique_ptr<void, LibraryCloser>;

        // dlerror() describes the last failure of the calling thread.
        const char* LoaderErrorText()
        {
            const char* text = dlerror();
            return text != nullptr ? text : "no detail";
        }

        template <typename Function>
        void Resolve(void* library, const char* fileName, const char* symbol, Function& function)
        {
            dlerror(); // Clears an earlier failure, so that the text below is this one's.
            void* address = dlsym(library, symbol);
            if (address == nullptr)
                Throw("The UDT library ", fileName, " has no function ", symbol, ": ", LoaderErrorText());
            function = reinterpret_cast<Function>(address);
        }

        // Nothing of the process-wide library may run at exit: see LoadedUdt.
        static_assert(std::is_trivially_destructible_v<UdtLibrary>);

        std::mutex udtStartMutex;
        bool udtStarted = false; // Guarded by udtStartMutex.
    }

    UdtLibrary::UdtLibrary(const char* fileName)
    {
        LibraryHandle library(dlopen(fileName, RTLD_NOW | RTLD_LOCAL));
        if (!library)
            Throw("Cannot load the UDT library ", fileName, ": ", LoaderErrorText());

        // The library's C++ symbols (Itanium mangling, as `nm -D` lists them) for the declarations in
        // <udt/udt.h> whose types the members take.
        void* handle = library.get();
        Resolve(handle, fileName, "_ZN3UDT7startupEv", startup);
        Resolve(handle, fileName, "_ZN3UDT7cleanupEv", cleanup);
        Resolve(handle, fileName, "_ZN3UDT6socketEiii", socket);
        Resolve(handle, fileName, "_ZN3UDT4bindEiPK8sockaddri", bind);
        Resolve(handle, fileName, "_ZN3UDT5bind2Eii", bind2);
        Resolve(handle, fileName, "_ZN3UDT6listenEii", listen);
        Resolve(handle, fileName, "_ZN3UDT6acceptEiP8sockaddrPi", accept);
        Resolve(handle, fileName, "_ZN3UDT7connectEiPK8sockaddri", connect);
        Resolve(handle, fileName, "_ZN3UDT5closeEi", close);
        Resolve(handle, fileName, "_ZN3UDT4sendEiPKcii", send);
        Resolve(handle, fileName, "_ZN3UDT4recvEiPcii", recv);
        Resolve(handle, fileName, "_ZN3UDT10getsockoptEii6UDTOptPvPi", getsockopt);
        Resolve(handle, fileName, "_ZN3UDT10setsockoptEii6UDTOptPKvi", setsockopt);
        Resolve(handle, fileName, "_ZN3UDT11getsocknameEiP8sockaddrPi", getsockname);
        Resolve(handle, fileName, "_ZN3UDT11getpeernameEiP8sockaddrPi", getpeername);
        Resolve(handle, fileName, "_ZN3UDT12getsockstateEi", getsockstate);
        Resolve(handle, fileName, "_ZN3UDT7perfmonEiP8CPerfMonb", perfmon);
        Resolve(handle, fileName, "_ZN3UDT12epoll_createEv", epoll_create);
        Resolve(handle, fileName, "_ZN3UDT15epoll_add_usockEiiPKi", epoll_add_usock);
        Resolve(handle, fileName, "_ZN3UDT18epoll_remove_usockEii", epoll_remove_usock);
        Resolve(handle, fileName, "_ZN3UDT10epoll_waitEiPSt3setIiSt4lessIiESaIiEES5_lS5_S5_", epoll_wait);
        Resolve(handle, fileName, "_ZN3UDT13epoll_releaseEi", epoll_release);
        Resolve(handle, fileName, "_ZN3UDT17getlasterror_codeEv", getlasterror_code);
        Resolve(handle, fileName, "_ZN3UDT17getlasterror_descEv", getlasterror_desc);

        // Kept open for good: see the class comment.
        library.release();
    }

    const UdtLibrary& LoadedUdt()
    {
        // Built once by the first caller while any other waits; a constructor that throws leaves the
        // next call to try again. Its destructor is trivial, so nothing runs at exit.
        static const UdtLibrary library(UdtLibrary::FileName);
        return library;
    }

    const UdtLibrary& StartedUdt()
    {
        const UdtLibrary& library = LoadedUdt();
        std::lock_guard<std::mutex> lock(udtStartMutex);
        if (!udtStarted)
        {
            if (library.startup() == UdtFailure)
                Throw("Cannot start the UDT library: ", library.getlasterror_desc());
            udtStarted = true;
        }
        return library;
    }

    void StopUdt()
    {
        std::lock_guard<std::mutex> lock(udtStartMutex);
        if (!udtStarted)
            return;
        udtStarted = false;
        LoadedUdt().cleanup();
    }
}
