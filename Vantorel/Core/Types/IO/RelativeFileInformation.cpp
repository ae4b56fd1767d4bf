/*
 * Keeps a file record's fields in one immutable Impl behind a shared pointer, so copies share it
 * and every getter only reads through it. Both path-taking constructors end in the full one, which
 * works out the parent-directory flag once from the path and kind. Equality compares the fields
 * the getters expose, with times taken as whole seconds.
 */
#include "Vantorel/Core/Types/IO/RelativeFileInformation.h"

#include "Pal/Text/Text.h"

#include <utility>

namespace Vantorel::Core::Types::IO
{
    struct RelativeFileInformation::Impl
    {
        std::wstring relativePath;
        std::int64_t size = 0;
        std::uint32_t permissions = 0;
        Pal::UtcDateTime lastModifiedTime;
        bool isDirectory = false;
        bool isParentDirectory = false;
    };

    namespace
    {
        // Only folders count, so a file named "x.." is no parent entry. Any folder path ending in
        // "..", such as "a/.." or even "a..", qualifies.
        bool DenotesParent(const std::wstring& relativePath, bool isDirectory)
        {
            return isDirectory && Pal::EndsWith(relativePath, std::wstring(L".."));
        }
    }

    // The default record still gets an Impl, so the getters never dereference an empty pointer.
    RelativeFileInformation::RelativeFileInformation() : impl_(std::make_shared<const Impl>())
    {
    }

    RelativeFileInformation::RelativeFileInformation(const std::wstring& relativePath, bool isDirectory)
        : RelativeFileInformation(relativePath, 0, 0, Pal::UtcDateTime(), isDirectory)
    {
    }

    RelativeFileInformation::RelativeFileInformation(std::wstring relativePath, std::int64_t size,
                                                     std::uint32_t permissions,
                                                     const Pal::UtcDateTime& lastModifiedTime, bool isDirectory)
    {
        // Computed before the move below, since the moved-from relativePath could no longer be
        // read.
        const bool isParent = DenotesParent(relativePath, isDirectory);
        impl_ = std::make_shared<const Impl>(
            Impl{std::move(relativePath), size, permissions, lastModifiedTime, isDirectory, isParent});
    }

    const std::wstring& RelativeFileInformation::GetRelativePath() const
    {
        return impl_->relativePath;
    }

    std::int64_t RelativeFileInformation::GetSize() const
    {
        return impl_->size;
    }

    std::uint32_t RelativeFileInformation::GetPermissions() const
    {
        return impl_->permissions;
    }

    const Pal::UtcDateTime& RelativeFileInformation::GetLastModifiedTime() const
    {
        return impl_->lastModifiedTime;
    }

    std::int64_t RelativeFileInformation::GetLastModifiedSeconds() const
    {
        return impl_->lastModifiedTime.SecondsSinceEpoch();
    }

    bool RelativeFileInformation::IsDirectory() const
    {
        return impl_->isDirectory;
    }

    bool RelativeFileInformation::IsParentDirectory() const
    {
        return impl_->isParentDirectory;
    }

    bool operator==(const RelativeFileInformation& a, const RelativeFileInformation& b)
    {
        // isParentDirectory is left out because it follows from path and kind. Times are compared
        // through GetLastModifiedSeconds, so two times that give the same whole second are equal.
        return a.GetRelativePath() == b.GetRelativePath() && a.GetPermissions() == b.GetPermissions() &&
               a.GetSize() == b.GetSize() && a.IsDirectory() == b.IsDirectory() &&
               a.GetLastModifiedSeconds() == b.GetLastModifiedSeconds();
    }
}
