/*
 * Reads and writes files through POSIX calls. File keeps a FileHandle in an Impl together with the
 * path and the flags that ParseFileMode derives from fopen-like mode text. Read and Write check
 * those flags for page alignment before handing the buffer to the handle. Whole-file writes go
 * through WriteWholeFile, which fills a hidden temporary file beside the resolved target, syncs
 * it, renames it over the target and then syncs the folder. RemoveInterruptedWrites deletes such
 * temporaries that an earlier write left behind. Records are appended with O_APPEND and get any
 * missing line ends; RecordFile keeps its descriptor open between calls and reopens it when the
 * name leads to a different file.
 */
#include "Pal/IO/Detail/PosixHandles.h"
#include "Pal/IO/File.h"

#include "Pal/IO/Path.h"
#include "Pal/PageSize.h"
#include "Pal/RuntimeException.h"
#include "Pal/SystemUtilities.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include <dirent.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace Pal::IO
{
    namespace
    {
        using Detail::Descriptor;

        // Permissions for a file that does not exist yet: 0644 lets others read, and 0600 keeps it
        // to the owner. fchmod in WriteWholeFile sets these bits exactly, while open in
        // OpenForRecords lets the umask narrow them.
        constexpr mode_t NewFileMode = 0644;
        constexpr mode_t PrivateFileMode = 0600;

        // Loops because write may accept only part of the buffer, and retries a call that a signal
        // interrupted. An error or a zero-byte write returns false, so the caller can discard its
        // temporary file.
        bool WriteAll(int descriptor, const char* data, std::size_t length)
        {
            while (length > 0)
            {
                const ssize_t n = ::write(descriptor, data, length);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    return false;
                data += n;
                length -= static_cast<std::size_t>(n);
            }
            return true;
        }

        // Reads until read returns 0 rather than trusting fstat's size, which only presizes the
        // buffer. A file that grows, shrinks or reports size 0 is therefore still read whole. Open
        // and read failures throw the same "Cannot open file" text.
        std::string ReadAll(const std::wstring& path)
        {
            const std::string systemPath = ToSystemPath(path);
            Descriptor file(::open(systemPath.c_str(), O_RDONLY | O_CLOEXEC));
            if (!file.IsOpen())
                Throw("Cannot open file ", QuotePath(path));

            std::string bytes;
            struct stat status{};
            if (::fstat(file.Get(), &status) == 0 && status.st_size > 0)
                bytes.reserve(static_cast<std::size_t>(status.st_size));

            char chunk[65536];
            for (;;)
            {
                const ssize_t n = ::read(file.Get(), chunk, sizeof chunk);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    Throw("Cannot open file ", QuotePath(path));
                if (n == 0)
                    break;
                bytes.append(chunk, static_cast<std::size_t>(n));
            }
            return bytes;
        }

        // The file a write lands in: the target of a symbolic link, so that replacing the file keeps
        // the link.
        std::string ResolveTarget(const std::string& systemPath)
        {
            struct stat status{};
            // A path that is not a link, including one that does not exist yet, is written as
            // given.
            if (::lstat(systemPath.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
                return systemPath;
            char resolved[PATH_MAX];
            // realpath follows the whole chain of links. When the link dangles it fails here, and
            // the later rename then replaces the link itself with a regular file.
            if (::realpath(systemPath.c_str(), resolved) == nullptr)
                return systemPath;
            return resolved;
        }

        // A whole-file write's temporary file: "." + the name + "." + six letters or digits that
        // mkostemp puts in place of the X's.
        constexpr const char* TemporaryNameEnd = ".XXXXXX";
        // Six: the length of ".XXXXXX" without its dot, which is the number of characters
        // IsTemporaryNameOf expects after the second dot.
        constexpr std::size_t TemporaryUniquePartLength = std::char_traits<char>::length(TemporaryNameEnd) - 1;

        std::string FolderPartOf(const std::string& systemPath)
        {
            const auto slash = systemPath.rfind('/');
            // A name without a slash lies in the current folder, and "/a" gives "/" rather than an
            // empty string. For example, "/tmp/x" gives "/tmp".
            return slash == std::string::npos ? "." : (slash == 0 ? "/" : systemPath.substr(0, slash));
        }

        std::string NamePartOf(const std::string& systemPath)
        {
            const auto slash = systemPath.rfind('/');
            // A path that ends in a slash gives an empty name, which RemoveInterruptedWrites
            // treats as nothing to clean.
            return slash == std::string::npos ? systemPath : systemPath.substr(slash + 1);
        }

        bool IsTemporaryNameOf(const std::string& entry, const std::string& name)
        {
            // For the name "log" a match is ".log.ab12Cd": a dot at 0, the name at 1 to 3, a dot
            // at 4, and six characters from uniqueStart 5, for a length of 11. The size is checked
            // first, which keeps the later index reads in bounds.
            const std::size_t uniqueStart = name.size() + 2;
            if (entry.size() != uniqueStart + TemporaryUniquePartLength || entry[0] != '.' ||
                entry.compare(1, name.size(), name) != 0 || entry[uniqueStart - 1] != '.')
                return false;
            for (std::size_t i = uniqueStart; i < entry.size(); ++i)
            {
                const char c = entry[i];
                // An entry with any character other than an ASCII letter or digit in the unique
                // part is not matched.
                if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
                    return false;
            }
            return true;
        }

        void SyncFolder(const std::string& folder)
        {
            // Syncing the folder makes the rename itself durable. A folder that cannot be opened
            // is skipped, and the result of fsync is ignored.
            Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (directory.IsOpen())
                ::fsync(directory.Get());
        }
    }

    // Each letter adds flags, and a '+' right after r, w or a makes that access read-write and is
    // consumed with it. For example, "w+d" gives ReadWrite, Create and Truncate, then Direct. Any
    // character outside r, w, a, d, s and '+' throws.
    OpenFlags ParseFileMode(const std::string& mode, const std::wstring& path)
    {
        OpenFlags flags = 0;
        for (std::size_t i = 0; i < mode.size(); ++i)
        {
            const bool plus = i + 1 < mode.size() && mode[i + 1] == '+';
            switch (mode[i])
            {
            case 'r':
                flags |= plus ? OpenFlag::ReadWrite : OpenFlag::ReadOnly;
                break;
            case 'w':
                flags |= (plus ? OpenFlag::ReadWrite : OpenFlag::WriteOnly) | OpenFlag::Create | OpenFlag::Truncate;
                break;
            case 'a':
                flags |= (plus ? OpenFlag::ReadWrite : OpenFlag::WriteOnly) | OpenFlag::Create | OpenFlag::Append;
                break;
            case 'd':
                flags |= OpenFlag::Direct;
                // continue skips the '+' step below, so a '+' after d or s reaches its own case
                // and is ignored there.
                continue;
            case 's':
                flags |= OpenFlag::Sync;
                continue;
            case '+':
                continue;
            default:
                Throw("Unexpected file mode for file ", QuotePath(path));
            }
            if (plus)
                ++i;
        }
        return flags;
    }

    // Both the buffer's address and the byte count must be multiples of the page size. With
    // 4096-byte pages, a count of 6000 leaves a remainder of 1904 and throws.
    void CheckIoAlignment(const void* buffer, std::int32_t size)
    {
        const std::int32_t pageSize = GetPageSize();
        const auto address = reinterpret_cast<std::uintptr_t>(buffer);
        const auto addressRemainder = address % static_cast<std::uintptr_t>(pageSize);
        if (addressRemainder != 0)
            Throw("Buffer address not I/O aligned; alignment =", pageSize, " modulo =", addressRemainder);
        const std::int32_t sizeRemainder = size % pageSize;
        if (sizeRemainder != 0)
            Throw("Buffer size ", size, " not I/O aligned; alignment =", pageSize, " modulo =", sizeRemainder);
    }

    // Held through a unique_ptr, so a moved-from File has none; every accessor checks impl_ first,
    // and Open creates a new one.
    struct File::Impl
    {
        FileHandle handle;
        std::wstring name;
        OpenFlags flags = 0;
    };

    File::File() : impl_(std::make_unique<Impl>()) {}

    File::File(const std::wstring& path, const std::string& mode) : File()
    {
        Open(path, mode);
    }

    File::~File()
    {
        // Close does nothing when no file is open, and that includes a File that was moved from.
        Close();
    }

    // Moving transfers impl_ and leaves the source null, so the source's destructor has nothing to
    // close.
    File::File(File&& other) noexcept = default;
    File& File::operator=(File&& other) noexcept = default;

    void File::Open(const std::wstring& path, const std::string& mode)
    {
        if (path.empty())
            Throw("Filename not specified");
        if (mode.empty())
            Throw("Mode not specified");
        // Any open file is closed first, so one File can be reopened on another path. Name and
        // flags are stored only after handle.Open returns, so if it throws they stay cleared.
        Close();
        if (!impl_)
            impl_ = std::make_unique<Impl>();

        // An invalid mode throws here, before anything is opened.
        const OpenFlags flags = ParseFileMode(mode, path);
        impl_->handle.Open(path, flags);
        impl_->name = path;
        impl_->flags = flags;
    }

    bool File::IsOpen() const
    {
        return impl_ && impl_->handle.IsOpen();
    }

    std::int32_t File::Read(void* buffer, std::int32_t count)
    {
        if (!IsOpen())
            Throw("File '", QuotePath(GetName()), "' is not open for reading");
        if (buffer == nullptr)
            Throw("Invalid read buffer");
        // With the Direct flag, the buffer and the count must both be page-aligned; the check
        // throws before the handle sees them.
        if ((impl_->flags & OpenFlag::Direct) != 0)
            CheckIoAlignment(buffer, count);
        return impl_->handle.Read(buffer, count);
    }

    void File::Write(const void* buffer, std::int32_t count)
    {
        if (!IsOpen())
            Throw("File '", QuotePath(GetName()), "' is not open for writing");
        if (buffer == nullptr)
            Throw("Invalid write buffer");
        // The count is checked here because Write takes it as a signed int32_t.
        if (count < 0)
            Throw("Cannot write a negative number of bytes.");
        if ((impl_->flags & OpenFlag::Direct) != 0)
            CheckIoAlignment(buffer, count);
        impl_->handle.Write(buffer, count);
    }

    void File::Write(const std::string& bytes)
    {
        // The size is cast to int32_t, so only lengths up to INT32_MAX pass through unchanged.
        Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    }

    void File::Write(const std::vector<std::uint8_t>& bytes)
    {
        // data() of an empty vector may be null, and Write rejects a null buffer; a static byte
        // supplies a valid address for a zero-length write.
        static const std::uint8_t nothing = 0;
        Write(bytes.empty() ? &nothing : bytes.data(), static_cast<std::int32_t>(bytes.size()));
    }

    bool File::Seek(std::int64_t offset)
    {
        // Returns false without throwing when no file is open.
        return IsOpen() && impl_->handle.Seek(offset);
    }

    bool File::Truncate()
    {
        return IsOpen() && impl_->handle.Truncate();
    }

    void File::Close()
    {
        if (!IsOpen())
            return;
        impl_->handle.Close();
        impl_->name.clear();
        impl_->flags = 0;
    }

    const std::wstring& File::GetName() const
    {
        // A static empty name lets a moved-from File still return a reference.
        static const std::wstring none;
        return impl_ ? impl_->name : none;
    }

    OpenFlags File::GetFlags() const
    {
        return impl_ ? impl_->flags : 0;
    }

    bool File::IsDirect() const
    {
        return impl_ && impl_->handle.IsDirect();
    }

    std::vector<std::uint8_t> ReadAllBytes(const std::wstring& path)
    {
        const std::string bytes = ReadAll(path);
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }

    std::string ReadAllText(const std::wstring& path)
    {
        return ReadAll(path);
    }

    // Unlike ReadAllLines, this returns an empty list when ReadAll throws a RuntimeException, and
    // it always drops empty lines.
    std::vector<std::string> ReadLines(const std::wstring& path)
    {
        try
        {
            return SplitLines(ReadAll(path), true);
        }
        catch (const RuntimeException&)
        {
            return {};
        }
    }

    // Splits at each '\n' and removes one '\r' before it, so CRLF and LF text give the same lines.
    // A final line end adds no empty line, and empty text gives no lines. For example,
    // "a\r\n\nb\n" gives "a", "", "b", or "a", "b" when skipping empty lines.
    std::vector<std::string> SplitLines(const std::string& text, bool skipEmptyLines)
    {
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < text.size())
        {
            const std::size_t end = text.find('\n', start);
            std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!(skipEmptyLines && line.empty()))
                lines.push_back(std::move(line));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return lines;
    }

    std::vector<std::string> ReadAllLines(const std::wstring& path, bool skipEmptyLines)
    {
        return SplitLines(ReadAll(path), skipEmptyLines);
    }

    namespace
    {
        // Replaces the file as a whole: a temporary file in the same folder, flushed and renamed over it.
        void WriteWholeFile(const std::wstring& path, const char* data, std::size_t length, mode_t newFileMode)
        {
            if (path.empty())
                Throw("Filename not specified");
            // Null data is allowed only for an empty write, which creates or empties the file.
            if (data == nullptr && length > 0)
                Throw("Invalid write buffer");

            // Resolving first puts the temporary in the target's folder, so the rename stays
            // within one file system; rename fails across file systems.
            const std::string target = ResolveTarget(ToSystemPath(path));
            const std::string folder = FolderPartOf(target);

            // The temporary name begins with a dot, so listings and folder scans pass over it.
            std::string temporary = folder + "/." + NamePartOf(target) + TemporaryNameEnd;
            // mkostemp replaces the X's in the string itself, which is why temporary is mutable.
            // It creates the file exclusively, so an existing file is never reused.
            Descriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
            if (!file.IsOpen())
                throw FileCreationError("Cannot open file " + QuotePath(path));

            // The replacement keeps the permissions and, where allowed, the owner of the file it replaces.
            struct stat existing{};
            if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
            {
                ::fchmod(file.Get(), existing.st_mode & 07777);
                // fchown is attempted only when the owner or group differs from this process's.
                if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())
                {
                    // Without the right to give it away, the file simply becomes ours.
                    if (::fchown(file.Get(), existing.st_uid, existing.st_gid) != 0)
                        errno = 0;
                }
            }
            else
            {
                ::fchmod(file.Get(), newFileMode);
            }

            // fsync runs before the rename, so the new name never refers to data still held only
            // in memory. The result of close counts too, since a write error can surface there.
            const bool written = WriteAll(file.Get(), data, length) && ::fsync(file.Get()) == 0;
            const bool closed = file.Close();
            if (!written || !closed)
            {
                ::unlink(temporary.c_str());
                Throw("Cannot write to handle.");
            }
            // rename replaces the target in one step: a reader of the path sees either the old
            // contents or the new, never a partial file.
            if (::rename(temporary.c_str(), target.c_str()) != 0)
            {
                // Saved before unlink, which can change errno.
                const int error = errno;
                ::unlink(temporary.c_str());
                throw FileCreationError("Cannot replace file " + QuotePath(path) + ": " + GetSystemErrorMessage(error));
            }
            SyncFolder(folder);
        }
    }

    void WriteAllText(const std::wstring& path, const char* data, std::size_t length)
    {
        WriteWholeFile(path, data, length, NewFileMode);
    }

    void WriteAllText(const std::wstring& path, const std::string& bytes, NewFileAccess access)
    {
        // The access choice matters only when no regular file exists at the target; an existing
        // file's permissions are copied instead.
        WriteWholeFile(path, bytes.data(), bytes.size(), access == NewFileAccess::Private ? PrivateFileMode : NewFileMode);
    }

    // Scans the folder for entries shaped like this name's whole-file temporaries and returns how
    // many it deleted. A name that is empty, or a folder that cannot be opened, gives 0.
    std::size_t RemoveInterruptedWrites(const std::wstring& path)
    {
        const std::string systemPath = ToSystemPath(path);
        const std::string name = NamePartOf(systemPath);
        if (name.empty())
            return 0;
        std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(FolderPartOf(systemPath).c_str()), ::closedir);
        if (folder == nullptr)
            return 0;
        // Looked at and removed by name within the open folder: a link is never followed, and an
        // entry that is not a regular file (a link or a folder with such a name) stays.
        std::size_t removed = 0;
        while (const dirent* entry = ::readdir(folder.get()))
        {
            if (!IsTemporaryNameOf(entry->d_name, name))
                continue;
            struct stat status{};
            // AT_SYMLINK_NOFOLLOW makes fstatat describe the entry itself, so a link whose name
            // looks like a temporary is not removed.
            if (::fstatat(::dirfd(folder.get()), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(status.st_mode) && ::unlinkat(::dirfd(folder.get()), entry->d_name, 0) == 0)
                ++removed;
        }
        return removed;
    }

    void WriteAllText(const std::wstring& path, const std::string& bytes)
    {
        WriteAllText(path, bytes.data(), bytes.size());
    }

    void WriteAllText(const std::wstring& path, const std::vector<std::uint8_t>& bytes)
    {
        WriteAllText(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

    void AppendAllText(const std::wstring& path, const std::string& bytes)
    {
        // An empty append does not even create the file.
        if (bytes.empty())
            return;
        File file(path, "a");
        file.Write(bytes);
    }

    namespace
    {
        // O_NOFOLLOW makes open fail when the last path component is a symbolic link, and that
        // failure throws here.
        int OpenForRecords(const std::wstring& path, const std::string& systemPath, NewFileAccess access)
        {
            const mode_t mode = access == NewFileAccess::Private ? PrivateFileMode : NewFileMode;
            // Read access as well, to see how the file ends; O_APPEND makes every write land at the end.
            const int descriptor = ::open(systemPath.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, mode);
            if (descriptor < 0)
                Throw("Cannot open file ", QuotePath(path));
            return descriptor;
        }

        // Whether the file's last byte ends a line (an empty file does too).
        bool EndsWithLineEnd(int descriptor)
        {
            struct stat status{};
            // last starts as '\n', so when fstat or pread fails the file counts as ending a line
            // and no extra line end is written.
            char last = '\n';
            return !(::fstat(descriptor, &status) == 0 && status.st_size > 0 &&
                     ::pread(descriptor, &last, 1, status.st_size - 1) == 1 && last != '\n');
        }

        // The record in one write (more only when the system takes part of it), a line end before it
        // when the file's last line lacks one and after it when the record lacks one; the record's
        // bytes are not copied, as a transfer's record may be large.
        void WriteRecord(int descriptor, const std::wstring& path, std::string_view record, bool endsWithLineEnd)
        {
            char lineEnd = '\n';
            iovec parts[3];
            int count = 0;
            if (!endsWithLineEnd)
                parts[count++] = iovec{&lineEnd, 1};
            parts[count++] = iovec{const_cast<char*>(record.data()), record.size()};
            // back() is safe here because both callers return early on an empty record.
            if (record.back() != '\n')
                parts[count++] = iovec{&lineEnd, 1};
            iovec* next = parts;
            // Fully written parts are skipped and the partly written one is trimmed, so a short
            // writev resumes exactly where it stopped. For example, parts of 1, 10 and 1 bytes
            // with n = 5 drop the first part and leave 6 bytes of the record, starting at its
            // fifth byte.
            while (count > 0)
            {
                const ssize_t n = ::writev(descriptor, next, count);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                {
                    // A writev that returns 0 sets no errno, so it is reported as no space.
                    const int error = n < 0 ? errno : ENOSPC;
                    Throw("Cannot write to file ", QuotePath(path), ": ", GetSystemErrorMessage(error));
                }
                std::size_t written = static_cast<std::size_t>(n);
                while (count > 0 && written >= next->iov_len)
                {
                    written -= next->iov_len;
                    ++next;
                    --count;
                }
                if (count > 0)
                {
                    next->iov_base = static_cast<char*>(next->iov_base) + written;
                    next->iov_len -= written;
                }
            }
        }
    }

    void AppendRecord(const std::wstring& path, std::string_view record, NewFileAccess access)
    {
        // An empty record writes nothing and does not create the file.
        if (record.empty())
            return;
        Descriptor file(OpenForRecords(path, ToSystemPath(path), access));
        // The file is opened, checked and closed on every call, so its ending is read afresh each
        // time.
        WriteRecord(file.Get(), path, record, EndsWithLineEnd(file.Get()));
    }

    // Nothing is opened here; the first Append opens the file.
    RecordFile::RecordFile(std::wstring path, NewFileAccess access)
        : path_(std::move(path)), systemPath_(ToSystemPath(path_)), access_(access)
    {
    }

    RecordFile::~RecordFile()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }

    void RecordFile::Append(std::string_view record)
    {
        if (record.empty())
            return;
        // The open file is the one the name leads to, unless it was removed or replaced (a log
        // rotated by hand): the record goes where a reader of that name looks.
        struct stat named{};
        struct stat open{};
        // lstat checks the name without following a link. A differing device or inode, or a
        // failure of either call, closes the descriptor so the name is opened again.
        if (descriptor_ >= 0 &&
            (::lstat(systemPath_.c_str(), &named) != 0 || ::fstat(descriptor_, &open) != 0 ||
             named.st_dev != open.st_dev || named.st_ino != open.st_ino))
        {
            ::close(descriptor_);
            descriptor_ = -1;
        }
        // A descriptor that stayed open last wrote through WriteRecord, whose records always end
        // with a line end, so the file's ending need not be read again.
        bool endsWithLineEnd = true;
        if (descriptor_ < 0)
        {
            descriptor_ = OpenForRecords(path_, systemPath_, access_);
            endsWithLineEnd = EndsWithLineEnd(descriptor_);
        }
        try
        {
            WriteRecord(descriptor_, path_, record, endsWithLineEnd);
        }
        catch (...)
        {
            // Part of the record may be in the file: the next one looks at how the file ends.
            ::close(descriptor_);
            descriptor_ = -1;
            throw;
        }
    }
}
