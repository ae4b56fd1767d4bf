#pragma once

#include <array>
#include <cstdint>

namespace Pal::Network
{
    // Up to eight buffers moved by one scatter/gather send or receive.
    class IOVector
    {
    public:
        static constexpr std::int32_t MaximumEntries = 8;

        struct Entry
        {
            std::uint32_t length = 0;
            void* buffer = nullptr;
        };

        // Appends an entry and returns the new count; throws when eight are in use.
        std::int32_t Push(void* buffer, std::uint32_t length);
        // Drops the last entry; throws when none is in use.
        void Pop();

        std::int32_t GetCount() const { return count; }
        // Entries 0 to GetCount() - 1; an index outside them throws.
        const Entry& GetEntry(std::int32_t index) const;
        std::uint32_t GetLength(std::int32_t index) const { return GetEntry(index).length; }
        void* GetBuffer(std::int32_t index) const { return GetEntry(index).buffer; }

    private:
        std::array<Entry, MaximumEntries> entries{};
        std::int32_t count = 0;
    };
}
