#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>

namespace Pal::Network
{
    // The IPv4 peer addresses the UDT library may remember in this process, so that it never meets
    // more than it can remember safely.
    //
    // The library keeps a process-wide cache of every peer address a connected socket closed from
    // (and reads it at each new connection): 1,024 entries, whatever their age, never emptied. When it
    // is full it drops its oldest entry wrongly (UDT 4.11's CCache::update assigns the entry's bucket
    // over the new one's instead of referring to it): the bucket keeps a pointer to the freed entry,
    // which the library reads and unlinks later on its receiving, collecting and closing threads, and
    // the process crashes. Connections from 1,024 addresses in a process's life are enough; the
    // library drops nothing before its cache is full. It keys an IPv4 address by its word in network
    // order read as a signed number and keeps none whose key is negative (those whose last byte is
    // 128 or more), so only the others count.
    //
    // An address is entered before the library may connect with it (UdtSocket::Connect) or take a
    // connection request from it (UdtRequestSources); one that finds no room is refused for the rest
    // of the process's life. mutex guards entered.
    class UdtPeerLedger
    {
    public:
        static constexpr std::size_t LibraryCacheSize = 1024;
        // The most addresses the library may remember without dropping one.
        static constexpr std::size_t SafeCount = LibraryCacheSize - 1;

        explicit UdtPeerLedger(std::size_t capacity = SafeCount) : capacity(capacity) {}

        UdtPeerLedger(const UdtPeerLedger&) = delete;
        UdtPeerLedger& operator=(const UdtPeerLedger&) = delete;

        // The address in host order. True when the library may meet it: it is entered already, the
        // library does not remember it, or there was room (it is entered now).
        bool Enter(std::uint32_t address);
        std::size_t Count() const;

        // Whether the library keeps the address in its cache.
        static bool LibraryRemembers(std::uint32_t address);

    private:
        const std::size_t capacity;
        mutable std::mutex mutex;
        std::set<std::uint32_t> entered;
    };

    // The process's ledger, shared by every UDT socket.
    UdtPeerLedger& ProcessUdtPeerLedger();
}
