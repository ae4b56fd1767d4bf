#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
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
    // An address is entered for good before the library may connect with it (UdtSocket::Connect), and
    // once the library has begun a connection from it (UdtRequestSources). An address whose requests
    // may reach the library is held meanwhile: a hold takes room like an entry, and is given back
    // when the library never began a connection from the address, so that a request prepared and
    // never sent costs nothing lasting. One that finds no room is refused. The log tells when the
    // entries and holds first reach half the room, four fifths of it and all of it. mutex guards
    // entered, held and loggedFill.
    class UdtPeerLedger
    {
    public:
        static constexpr std::size_t LibraryCacheSize = 1024;
        // The most addresses the library may remember without dropping one.
        static constexpr std::size_t SafeCount = LibraryCacheSize - 1;
        // Room kept for addresses the library meets after their hold was given back (its receiving
        // thread stalled past the port's quiet wait on an overloaded machine): Met cannot refuse them,
        // so holds and entries stop this far short of SafeCount.
        static constexpr std::size_t LateMeetingRoom = 64;
        static constexpr std::size_t DefaultCapacity = SafeCount - LateMeetingRoom;

        explicit UdtPeerLedger(std::size_t capacity = DefaultCapacity) : capacity(capacity) {}

        UdtPeerLedger(const UdtPeerLedger&) = delete;
        UdtPeerLedger& operator=(const UdtPeerLedger&) = delete;

        // The address in host order. True when the library may meet it: it is entered already, the
        // library does not remember it, or there was room (it is entered now).
        bool Enter(std::uint32_t address);
        // Room for an address the library may meet: true when it is entered already, the library does
        // not remember it, or there was room (it is held now, once more). Each true hold of an
        // address that is not entered is given back by Release, unless Met entered it meanwhile.
        bool Hold(std::uint32_t address);
        void Release(std::uint32_t address);
        // The library began a connection from the address: it stays entered whatever the room, since
        // the library remembers it already (a hold of it becomes the entry).
        void Met(std::uint32_t address);
        // Whether the address costs no more room: entered, or not remembered by the library.
        bool IsEntered(std::uint32_t address) const;
        // Entered and held addresses.
        std::size_t Count() const;
        std::size_t Capacity() const { return capacity; }
        // Half the room or more is taken: new addresses are shared out between accounts from now on.
        bool IsScarce() const;

        // Whether the library keeps the address in its cache.
        static bool LibraryRemembers(std::uint32_t address);

    private:
        // The fill step the count reached first since the last one logged (0: none), under the lock.
        int NewFillStepLocked();
        static void LogFillStep(int step, std::size_t count, std::size_t capacity);

        const std::size_t capacity;
        mutable std::mutex mutex;
        std::set<std::uint32_t> entered;
        // Addresses held and not entered, with their count of holds.
        std::map<std::uint32_t, std::size_t> held;
        // The highest fill step logged: 1 half, 2 four fifths, 3 full.
        int loggedFill = 0;
    };

    // The process's ledger, shared by every UDT socket.
    UdtPeerLedger& ProcessUdtPeerLedger();
}
