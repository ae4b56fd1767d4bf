/*
 * A fixed array of eight buffer entries, where count marks how many leading slots are in use.
 */
#include "Pal/Network/IOVector.h"

#include "Pal/RuntimeException.h"

namespace Pal::Network
{
    std::int32_t IOVector::Push(void* buffer, std::uint32_t length)
    {
        if (count >= MaximumEntries)
            Throw("I/O vector overflow, not enough buffer space.");
        // The old count is the free slot, so the first Push fills slot 0 and returns 1.
        entries[static_cast<std::size_t>(count)] = Entry{length, buffer};
        return ++count;
    }

    void IOVector::Pop()
    {
        if (count <= 0)
            Throw("Cannot pop an empty IOVector buffer.");
        // The vacated slot is reset to an empty entry.
        entries[static_cast<std::size_t>(--count)] = Entry{};
    }

    const IOVector::Entry& IOVector::GetEntry(std::int32_t index) const
    {
        if (index < 0 || index >= count)
            Throw("IOVector entry ", index, " out of range, count: ", count);
        return entries[static_cast<std::size_t>(index)];
    }
}
