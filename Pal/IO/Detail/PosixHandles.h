#pragma once

#include <string>
#include <string_view>
#include <utility>

#include <dirent.h>
#include <unistd.h>

// Owners of the raw handles that the file-system code opens for a moment.
namespace Pal::IO::Detail
{
    // A file descriptor closed when the owner goes away.
    class Descriptor
    {
    public:
        explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
        ~Descriptor()
        {
            if (descriptor_ >= 0)
                ::close(descriptor_);
        }
        Descriptor(const Descriptor&) = delete;
        Descriptor& operator=(const Descriptor&) = delete;

        int Get() const { return descriptor_; }
        bool IsOpen() const { return descriptor_ >= 0; }
        // Closes now and reports whether the close succeeded (a failed close can mean lost data).
        bool Close() { return ::close(std::exchange(descriptor_, -1)) == 0; }
        // Hands the descriptor to a new owner, which closes it from now on.
        int Release() { return std::exchange(descriptor_, -1); }
        // Closes what it holds and owns the new descriptor (none: -1) from now on.
        void Reset(int descriptor = -1)
        {
            if (descriptor_ >= 0)
                ::close(descriptor_);
            descriptor_ = descriptor;
        }

    private:
        int descriptor_;
    };

    // An open folder read entry by entry.
    class DirectoryStream
    {
    public:
        explicit DirectoryStream(const std::string& path) : stream_(::opendir(path.c_str())) {}
        ~DirectoryStream()
        {
            if (stream_ != nullptr)
                ::closedir(stream_);
        }
        DirectoryStream(const DirectoryStream&) = delete;
        DirectoryStream& operator=(const DirectoryStream&) = delete;

        bool IsOpen() const { return stream_ != nullptr; }
        int Descriptor() const { return ::dirfd(stream_); }

        // The next entry's name, "." and ".." left out; nullptr at the end.
        const char* NextName()
        {
            while (const dirent* entry = ::readdir(stream_))
            {
                const std::string_view name = entry->d_name;
                if (name != "." && name != "..")
                    return entry->d_name;
            }
            return nullptr;
        }

    private:
        DIR* stream_;
    };
}
