#pragma once

#include "Pal/IO/FileHandle.h"
#include "Pal/Text/Utf8.h"
#include "Vantorel/Core/Types/IO/PartialFileRecord.h"

#include <cstdint>
#include <string>

#include <sys/stat.h>

// For tests that list files by hand or leave partial files as an earlier attempt would have.
namespace TestSupport
{
    // The file's modification time in whole seconds, or the fallback when there is no such file.
    inline std::int64_t ModifiedSecondsOf(const std::string& path, std::int64_t fallback)
    {
        struct stat status{};
        if (::stat(path.c_str(), &status) != 0)
            return fallback;
        return static_cast<std::int64_t>(status.st_mtim.tv_sec);
    }

    inline std::int64_t ModifiedSecondsOf(const std::wstring& path, std::int64_t fallback)
    {
        return ModifiedSecondsOf(Pal::ToUtf8(path), fallback);
    }

    // Gives a partial file the record of the source it is part of, as the receiver does when it
    // creates one; false when it could not be written.
    inline bool MarkPartialOf(const std::string& partialPath, std::int64_t size, std::int64_t modifiedSeconds)
    {
        Pal::IO::FileHandle partial;
        if (!partial.TryOpen(Pal::ToUtf16(partialPath), Pal::IO::OpenFlag::ReadOnly))
            return false;
        return Vantorel::Core::Types::IO::WritePartialSource(
            partial, Vantorel::Core::Types::IO::PartialSource{size, modifiedSeconds});
    }

    inline bool MarkPartialOf(const std::wstring& partialPath, std::int64_t size, std::int64_t modifiedSeconds)
    {
        return MarkPartialOf(Pal::ToUtf8(partialPath), size, modifiedSeconds);
    }
}
