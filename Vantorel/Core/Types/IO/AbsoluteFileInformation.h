#pragma once

#include "Pal/Time/DateTimeBase.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Vantorel::Core::Types::IO
{
    // A file or folder on the local disk, named by its absolute path. Immutable; copies share one record.
    class AbsoluteFileInformation
    {
    public:
        // An empty path, size 0, no permissions, 1970-01-01 00:00:00, not a folder.
        AbsoluteFileInformation();
        // Reads the entry from the disk; what cannot be read falls back to size 0, no permissions,
        // 1970-01-01 00:00:00 and not a folder. The path is kept as given.
        explicit AbsoluteFileInformation(const std::wstring& path);
        // Exactly these values; the disk is not consulted.
        AbsoluteFileInformation(const std::wstring& path, std::int64_t size, std::uint32_t permissions,
                                const Pal::UtcDateTime& lastModifiedTime, bool isDirectory);

        const std::wstring& GetPath() const;
        std::int64_t GetSize() const;
        std::uint32_t GetPermissions() const;
        const Pal::UtcDateTime& GetLastModifiedTime() const;
        bool IsDirectory() const;
        // The heap its record holds (Pal::HeapBlockBytes): the record with its path; shared by copies.
        std::size_t HeldBytes() const;
        // What HeldBytes is for a record whose path has that many characters, known before it is made.
        static std::size_t HeldBytesFor(std::size_t pathLength);

    private:
        struct Impl;
        std::shared_ptr<const Impl> impl_;
    };

    // A file to send or receive and the number of its bytes the receiver already holds.
    struct AbsoluteFileInformationWithResumeOffset
    {
        AbsoluteFileInformationWithResumeOffset() = default;
        AbsoluteFileInformationWithResumeOffset(AbsoluteFileInformation information, std::int64_t offset)
            : fileInformation(std::move(information)), resumeOffset(offset)
        {
        }

        AbsoluteFileInformation fileInformation;
        std::int64_t resumeOffset = 0;
    };

    // The heap a wide string holds beyond itself: none while its characters fit inside it.
    std::size_t HeldBytesOf(const std::wstring& text);
    // The heap a list of files holds: its slots and every entry's record with its path.
    std::size_t HeldBytesOf(const std::vector<AbsoluteFileInformationWithResumeOffset>& files);
}
