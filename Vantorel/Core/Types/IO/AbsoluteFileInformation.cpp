/*
 * Builds immutable file records behind a shared_ptr to a const Impl, either from one status query
 * of the disk or from given values, and estimates the heap they occupy. The estimates count the
 * make_shared block holding the record plus any heap buffer of its path string. A path is taken to
 * have no heap buffer when its characters lie inside the string object itself. The vector form
 * adds the list's slot block and each entry's record.
 */
#include "Vantorel/Core/Types/IO/AbsoluteFileInformation.h"

#include "Pal/IO/FileSystem.h"
#include "Pal/SystemUtilities.h"

#include <algorithm>
#include <limits>

namespace Vantorel::Core::Types::IO
{
    struct AbsoluteFileInformation::Impl
    {
        std::wstring path;
        std::int64_t size = 0;
        std::uint32_t permissions = 0;
        Pal::UtcDateTime lastModifiedTime;
        bool isDirectory = false;
    };

    namespace
    {
        // Sizes beyond int64's range are clamped rather than wrapped: 2^64 − 1 becomes 2^63 − 1.
        std::int64_t SignedSize(std::uint64_t size)
        {
            constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
            return static_cast<std::int64_t>(size > largest ? largest : size);
        }
    }

    // Each default-constructed object gets its own record of value-initialised fields rather than
    // a shared one.
    AbsoluteFileInformation::AbsoluteFileInformation() : impl_(std::make_shared<const Impl>())
    {
    }

    AbsoluteFileInformation::AbsoluteFileInformation(const std::wstring& path)
    {
        // One look at the file for all four values.
        const Pal::IO::FileStatus status = Pal::IO::GetFileStatus(path);
        // Copies the status's size, permissions (cast to 32 bits), last write time and folder flag
        // into one new record.
        impl_ = std::make_shared<const Impl>(Impl{path, SignedSize(status.size),
                                                  static_cast<std::uint32_t>(status.permissions),
                                                  status.lastWriteTime, status.isDirectory});
    }

    AbsoluteFileInformation::AbsoluteFileInformation(const std::wstring& path, std::int64_t size,
                                                     std::uint32_t permissions,
                                                     const Pal::UtcDateTime& lastModifiedTime, bool isDirectory)
        : impl_(std::make_shared<const Impl>(Impl{path, size, permissions, lastModifiedTime, isDirectory}))
    {
    }

    const std::wstring& AbsoluteFileInformation::GetPath() const
    {
        return impl_->path;
    }

    std::int64_t AbsoluteFileInformation::GetSize() const
    {
        return impl_->size;
    }

    std::uint32_t AbsoluteFileInformation::GetPermissions() const
    {
        return impl_->permissions;
    }

    const Pal::UtcDateTime& AbsoluteFileInformation::GetLastModifiedTime() const
    {
        return impl_->lastModifiedTime;
    }

    bool AbsoluteFileInformation::IsDirectory() const
    {
        return impl_->isDirectory;
    }

    std::size_t AbsoluteFileInformation::HeldBytes() const
    {
        // make_shared puts the counts (and the virtual table of their block) before the record.
        return Pal::HeapBlockBytes(2 * sizeof(void*) + sizeof(Impl)) + HeldBytesOf(impl_->path);
    }

    std::size_t AbsoluteFileInformation::HeldBytesFor(std::size_t pathLength)
    {
        // A record copies its path: the copy holds exactly its characters, or none while they fit
        // inside the string itself.
        const std::size_t path = pathLength <= std::wstring().capacity() ? 0 : Pal::HeapBlockBytes((pathLength + 1) * sizeof(wchar_t));
        // Example: a 200-character path too long for the string's own storage adds a block of 201
        // wide characters, the extra one for the terminator.
        return Pal::HeapBlockBytes(2 * sizeof(void*) + sizeof(Impl)) + path;
    }

    std::size_t HeldBytesOf(const std::wstring& text)
    {
        const char* const characters = reinterpret_cast<const char*>(text.data());
        const char* const inside = reinterpret_cast<const char*>(&text);
        // Characters stored inside the string object itself, as short strings may be, cost nothing
        // beyond it.
        if (characters >= inside && characters < inside + sizeof(text))
            return 0;
        // Capacity plus one for the terminator, so a reserved but unused tail counts too.
        return Pal::HeapBlockBytes((text.capacity() + 1) * sizeof(wchar_t));
    }

    std::size_t HeldBytesOf(const std::vector<AbsoluteFileInformationWithResumeOffset>& files)
    {
        // Slots are counted by capacity, not size, and a vector with no capacity adds nothing.
        std::size_t bytes = files.capacity() == 0 ? 0 : Pal::HeapBlockBytes(files.capacity() * sizeof(AbsoluteFileInformationWithResumeOffset));
        for (const AbsoluteFileInformationWithResumeOffset& file : files)
            bytes += file.fileInformation.HeldBytes();
        return bytes;
    }
}
