#include "Pal/IO/ScopedFile.h"

#include "Pal/IO/Path.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/Utf8.h"

#include <utility>

namespace Pal::IO
{
    ScopedFile::ScopedFile(const std::wstring& path, const std::wstring& mode)
    {
        // The C library here knows no coded character set suffix (",ccs=..."); the descriptor is
        // not handed to child processes ("e").
        std::string systemMode = ToUtf8(mode.substr(0, mode.find(L',')));
        systemMode += 'e';
        file_ = std::fopen(ToSystemPath(path).c_str(), systemMode.c_str());
        if (file_ == nullptr)
            Throw("Cannot open FILE*.");
    }

    ScopedFile::~ScopedFile()
    {
        if (file_ != nullptr)
            std::fclose(file_);
    }

    ScopedFile::ScopedFile(ScopedFile&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}

    ScopedFile& ScopedFile::operator=(ScopedFile&& other) noexcept
    {
        if (this != &other)
        {
            if (file_ != nullptr)
                std::fclose(file_);
            file_ = std::exchange(other.file_, nullptr);
        }
        return *this;
    }
}
