#pragma once

#include "Pal/Time/DateTimeBase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace Vantorel::Core::Types::IO
{
    // A file or folder named by its path relative to a share or to the root of a transfer, with "/"
    // between components: the record the control channel carries. Immutable; copies share one record.
    class RelativeFileInformation
    {
    public:
        // An empty path, size 0, no permissions, 1970-01-01 00:00:00, not a folder.
        RelativeFileInformation();
        // Size 0, no permissions, 1970-01-01 00:00:00.
        RelativeFileInformation(const std::wstring& relativePath, bool isDirectory);
        // The path is taken over: a listing moves each name in rather than copying it.
        RelativeFileInformation(std::wstring relativePath, std::int64_t size, std::uint32_t permissions,
                                const Pal::UtcDateTime& lastModifiedTime, bool isDirectory);

        const std::wstring& GetRelativePath() const;
        std::int64_t GetSize() const;
        std::uint32_t GetPermissions() const;
        const Pal::UtcDateTime& GetLastModifiedTime() const;
        // Whole seconds since 1970-01-01 00:00:00 UTC: the time as it is compared and sent.
        std::int64_t GetLastModifiedSeconds() const;
        bool IsDirectory() const;
        // A folder whose path ends with "..": the parent entry of a listing.
        bool IsParentDirectory() const;

        // The same path (case counts), size, permissions and kind, and times within the same second.
        friend bool operator==(const RelativeFileInformation& a, const RelativeFileInformation& b);
        friend bool operator!=(const RelativeFileInformation& a, const RelativeFileInformation& b) { return !(a == b); }

    private:
        struct Impl;
        std::shared_ptr<const Impl> impl_;
    };

    // A file of a transfer list and the number of its bytes the receiver already holds.
    struct RelativeFileInformationWithResumeOffset
    {
        RelativeFileInformationWithResumeOffset() = default;
        RelativeFileInformationWithResumeOffset(RelativeFileInformation information, std::int64_t offset)
            : fileInformation(std::move(information)), resumeOffset(offset)
        {
        }

        RelativeFileInformation fileInformation;
        std::int64_t resumeOffset = 0;
    };
}
