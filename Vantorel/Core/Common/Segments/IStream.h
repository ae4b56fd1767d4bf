#pragma once

#include "Pal/IO/ConfinedRoot.h"
#include "Pal/IO/FileHandle.h"
#include "Pal/IO/Path.h"

#include <cstdint>
#include <string>
#include <system_error>

namespace Vantorel::Core::Common::Segments
{
    // One open file of the disk side of a transfer. The disk segment processor decides the open flags,
    // the positioning and the finishing of each file; a stream only carries them out.
    // No lock: every call on the streams of one processor comes from that processor's worker.
    class IStream
    {
    public:
        // The mode OpenDefaultMode passes: 0644.
        static constexpr std::int32_t DefaultMode = 420;

        virtual ~IStream() = default;

        // Opens path with the open flags (the values Pal::IO::FileHandle understands); a stream that
        // was open is closed first.
        virtual void Open(const std::wstring& path, Pal::IO::OpenFlags flags, std::int32_t mode) = 0;
        // Open with DefaultMode.
        virtual void OpenDefaultMode(const std::wstring& path, Pal::IO::OpenFlags flags)
        {
            Open(path, flags, DefaultMode);
        }
        // Opens the file at the relative path by descriptor from the root, so that no link leads the
        // open out of it; GetPath then gives the root's path joined with the relative path. A stream
        // that touches no file just remembers that path.
        virtual void OpenBeneath(const Pal::IO::ConfinedRoot& root, const std::wstring& relativePath,
                                 Pal::IO::OpenFlags flags)
        {
            Open(Pal::IO::JoinPaths(root.GetPath(), relativePath), flags, DefaultMode);
        }
        // Creates a new file at the relative path beneath the root and opens it with the flags, in one
        // open: EEXIST when anything (a link included) has the name, and nothing that was there is
        // touched. A stream that touches no file just remembers the path.
        virtual std::error_code CreateBeneath(const Pal::IO::ConfinedRoot& root, const std::wstring& relativePath,
                                              Pal::IO::OpenFlags flags)
        {
            OpenBeneath(root, relativePath, flags);
            return {};
        }
        virtual void Close() = 0;
        virtual bool IsOpen() const = 0;
        // True when every read and write must cover whole pages.
        virtual bool IsUnbuffered() const = 0;
        // Moves to an absolute offset from the start of the file.
        virtual void Seek(std::int64_t offset) = 0;
        // Writes every byte or throws.
        virtual void Write(const void* data, std::int32_t count) = 0;
        // The number of bytes read: fewer than count only at the end of the file.
        virtual std::int32_t Read(void* data, std::int32_t count) = 0;
        // The size of the file in bytes.
        virtual std::int64_t GetSize() = 0;
        // The path given to Open; empty while closed.
        virtual const std::wstring& GetPath() const = 0;
        virtual bool IsSimulated() const = 0;
        // The open file's descriptor, for claiming the file and reading its facts and records;
        // nullptr for a stream that touches no file or is closed.
        virtual const Pal::IO::FileHandle* GetHandle() const { return nullptr; }

        // Finishing a received file through its open descriptor, before it takes its final name, so
        // that nothing swapped in at its path meanwhile is changed instead. Each is true when done;
        // a stream that touches no file does nothing and succeeds.
        virtual bool SetLength(std::int64_t /*length*/) { return true; }
        virtual bool SetPermissions(std::int32_t /*permissions*/) { return true; }
        virtual bool SetLastWriteTime(std::int64_t /*secondsSinceEpoch*/) { return true; }
        // Gives the open file the name "to", both relative to the root, while "from" still names
        // that very file (see Pal::IO::ConfinedRoot::RenameOpenFile); a rename within one folder
        // takes the folder from the cache.
        virtual std::error_code RenameBeneath(const Pal::IO::ConfinedRoot& /*root*/, const std::wstring& /*from*/,
                                              const std::wstring& /*to*/, Pal::IO::ConfinedFolderCache& /*folders*/)
        {
            return {};
        }
    };
}
