#pragma once

#include <cstdint>

namespace Pal::IO::Detail
{
    // As many links as the kernel follows in one lookup; the walks that stand in for openat2 where
    // the kernel lacks it follow no more.
    constexpr int MaxLinksInOneLookup = 40;

    // openat2(2) with O_CLOEXEC added to flags, called again when interrupted or when the kernel asks
    // to retry a lookup that raced with a rename (a few times at most, then EAGAIN). A new descriptor,
    // or -1 with errno set.
    int OpenAt2(int folder, const char* path, std::uint64_t flags, std::uint64_t mode, std::uint64_t resolve);
}
