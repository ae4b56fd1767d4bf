#pragma once

#include "Pal/Time/DateTimeBase.h"
#include "Vantorel/Core/Types/IO/AbsoluteFileInformation.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Vantorel::Core::Types::IO
{
    // A list of files with their resume offsets held in a few allocations instead of two per file, and
    // the start that all their paths share held once. For a long list kept between the steps that use
    // it: the records of a list are made one by one among everything else the step that found them
    // allocates, and would keep all those pages resident long after the rest is freed; packed, they
    // hold only the pages they fill. Unpack gives back the same list, entry for entry.
    class PackedFileList
    {
    public:
        using Files = std::vector<AbsoluteFileInformationWithResumeOffset>;

        PackedFileList() = default;
        explicit PackedFileList(const Files& files);

        Files Unpack() const;
        bool IsEmpty() const { return entries_.empty(); }
        std::size_t GetCount() const { return entries_.size(); }
        // The heap the list holds (Pal::HeapBlockBytes).
        std::size_t HeldBytes() const;
        // The heap the list that Unpack gives back holds (HeldBytesOf), known before it is made.
        std::size_t UnpackedHeldBytes() const;

    private:
        struct Entry
        {
            // The path is commonStart_ followed by rests_[previous entry's restEnd, restEnd).
            std::size_t restEnd = 0;
            std::int64_t size = 0;
            std::int64_t resumeOffset = 0;
            Pal::UtcDateTime lastModifiedTime;
            std::uint32_t permissions = 0;
            bool isDirectory = false;
        };

        std::wstring commonStart_;
        std::wstring rests_;
        std::vector<Entry> entries_;
    };
}
