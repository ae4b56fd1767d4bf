#pragma once

#include <cstddef>

namespace Pal::Network
{
    // Holds one reference to the process-wide network layer (UDT, OpenSSL, SIGPIPE handling).
    // The first reference starts it, the release of the last one tears it down again; a later
    // reference starts it afresh. UDT is the exception: its first use loads and starts it
    // (UdtLibrary.h), and the tear-down stops it only when it was started.
    class NetworkInitializer
    {
    public:
        NetworkInitializer();
        ~NetworkInitializer();

        NetworkInitializer(const NetworkInitializer&) = delete;
        NetworkInitializer& operator=(const NetworkInitializer&) = delete;
        NetworkInitializer(NetworkInitializer&&) = delete;
        NetworkInitializer& operator=(NetworkInitializer&&) = delete;
    };

    // Drops one reference; the last one runs the tear-down, which never throws. A release without
    // a matching start is logged and ignored.
    void ReleaseNetworking();
    bool IsNetworkingStarted();

    // The start sequence, run by the first reference only (under the start mutex).
    void StartNetworkLibraries();
    // The library half of the tear-down: OpenSSL's locking, and UDT when it was started.
    void StopNetworkLibraries();

    void InitializeOpenSsl();
    void InstallOpenSslLocking();
    void RemoveOpenSslLocking();
    void DestroyOpenSslLocks();
    // The number of mutexes in the OpenSSL lock table (0 while the layer is stopped).
    std::size_t GetOpenSslLockCount();

    unsigned long OpenSslThreadIdCallback();
    void OpenSslLockingCallback(int mode, int lockNumber, const char* file, int line);
}
