#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace TestSupport
{
    // The table slot of a virtual member function. Linux compilers follow the Itanium C++ ABI: a
    // pointer to a virtual member holds 1 + the slot's byte offset in the table, then an adjustment.
    // A class's table starts with the destructor's two slots, so its first declared member has slot 2.
    template <typename Member>
    std::ptrdiff_t VirtualSlotOf(Member member)
    {
        static_assert(sizeof(Member) == 2 * sizeof(std::ptrdiff_t));
        std::ptrdiff_t words[2] = {};
        std::memcpy(words, &member, sizeof(words));
        EXPECT_EQ(words[0] % static_cast<std::ptrdiff_t>(sizeof(void*)), 1) << "not a virtual member";
        return (words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
    }
}
