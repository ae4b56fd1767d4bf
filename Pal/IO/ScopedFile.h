#pragma once

#include <cstdio>
#include <string>

namespace Pal::IO
{
    // A C FILE* opened from a wide path and a wide fopen mode, closed on destruction. Move-only.
    class ScopedFile
    {
    public:
        // Throws "Cannot open FILE*." when the file cannot be opened.
        ScopedFile(const std::wstring& path, const std::wstring& mode);
        ~ScopedFile();
        ScopedFile(ScopedFile&& other) noexcept;
        ScopedFile& operator=(ScopedFile&& other) noexcept;
        ScopedFile(const ScopedFile&) = delete;
        ScopedFile& operator=(const ScopedFile&) = delete;

        FILE* Get() const { return file_; }

    private:
        FILE* file_ = nullptr;
    };
}
