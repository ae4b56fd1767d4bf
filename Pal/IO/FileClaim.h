#pragma once

#include "Pal/IO/FileHandle.h"

#include <cstdint>
#include <string>
#include <system_error>

namespace Pal::IO
{
    // Facts of an open file as the system keeps them, read through its descriptor.
    struct FileIdentity
    {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modifiedSeconds = 0;
        std::int64_t modifiedNanoseconds = 0;
        std::uint64_t links = 0;
        bool regular = false;
        // The file belongs to this process's effective user.
        bool ownedByProcess = false;

        // The same file with the same length and modification time (to the nanosecond).
        bool SameFileAndStamp(const FileIdentity& other) const
        {
            return device == other.device && inode == other.inode && size == other.size &&
                   modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds;
        }
    };

    std::error_code ReadFileIdentity(const FileHandle& file, FileIdentity& identity);

    // Claims the open file for this descriptor alone, across processes too (an exclusive advisory lock
    // on its open file description, held until the descriptor closes). Without waiting: a file another
    // descriptor has claimed gives std::errc::resource_unavailable_try_again.
    std::error_code ClaimFile(const FileHandle& file);

    // The extended attribute name of the open file, in the user namespace, as text of at most maximum
    // bytes. A file system that keeps none gives std::errc::not_supported; a file without it gives
    // std::errc::no_message_available (ENODATA).
    std::error_code ReadExtendedAttribute(const FileHandle& file, const std::string& name, std::string& value,
                                          std::size_t maximum);
    std::error_code WriteExtendedAttribute(const FileHandle& file, const std::string& name, const std::string& value);
}
