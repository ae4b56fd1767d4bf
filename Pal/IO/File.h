#pragma once

#include "Pal/IO/FileHandle.h"
#include "Pal/RuntimeException.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Pal::IO
{
    // The open flags of a C-style mode: "r", "r+", "w", "w+", "a", "a+", "d" (direct), "s" (sync),
    // letters combined left to right ("wd" gives 0x4241). Throws "Unexpected file mode for file "
    // followed by the quoted path for any other character.
    OpenFlags ParseFileMode(const std::string& mode, const std::wstring& path);

    // Throws unless the buffer's address and the size are both multiples of the page size, the
    // rule of transfers that bypass the system cache.
    void CheckIoAlignment(const void* buffer, std::int32_t size);

    // A file opened by a C-style mode that keeps its name and flags and checks the alignment rule
    // before every transfer of a file opened for direct I/O.
    class File
    {
    public:
        File();
        File(const std::wstring& path, const std::string& mode);
        ~File();
        File(File&& other) noexcept;
        File& operator=(File&& other) noexcept;
        File(const File&) = delete;
        File& operator=(const File&) = delete;

        // Closes first; throws "Filename not specified", "Mode not specified", the mode's failure or
        // "Cannot open file " followed by the quoted path, leaving the file closed.
        void Open(const std::wstring& path, const std::string& mode);
        bool IsOpen() const;

        std::int32_t Read(void* buffer, std::int32_t count);
        void Write(const void* buffer, std::int32_t count);
        void Write(const std::string& bytes);
        void Write(const std::vector<std::uint8_t>& bytes);
        // False when closed.
        bool Seek(std::int64_t offset);
        bool Truncate();
        void Close();

        // The path of the last successful open and its flags; empty and 0 when closed.
        const std::wstring& GetName() const;
        OpenFlags GetFlags() const;
        // Whether transfers currently bypass the system cache.
        bool IsDirect() const;

    private:
        struct Impl;
        std::unique_ptr<Impl> impl_;
    };

    // The whole file as bytes; throws "Cannot open file " followed by the quoted path when it
    // cannot be opened or read.
    std::vector<std::uint8_t> ReadAllBytes(const std::wstring& path);
    // The same bytes as a string, without any decoding or line-end translation.
    std::string ReadAllText(const std::wstring& path);
    // The non-empty lines in file order, without their line ends ("\n" or "\r\n"); empty when the
    // file cannot be opened.
    std::vector<std::string> ReadLines(const std::wstring& path);
    // The lines in order, split at line feeds, a carriage return before the line feed dropped; a last
    // line without a line feed counts, nothing after a final line feed does. With skipEmptyLines set,
    // empty lines are left out. Throws "Cannot open file " followed by the quoted path.
    std::vector<std::string> ReadAllLines(const std::wstring& path, bool skipEmptyLines);
    // The lines of text already read, split as ReadAllLines splits a file.
    std::vector<std::string> SplitLines(const std::string& text, bool skipEmptyLines);

    // A whole-file write could not create the file under its name: "Cannot open file " or "Cannot
    // replace file " followed by the quoted path. A failure while writing its bytes is a plain
    // Pal::RuntimeException.
    class FileCreationError : public RuntimeException
    {
    public:
        using RuntimeException::RuntimeException;
    };

    // The file then holds exactly these bytes. It is replaced as a whole (a temporary file in the same
    // folder, flushed and renamed over it), so a reader or a crash never sees it half written.
    void WriteAllText(const std::wstring& path, const char* data, std::size_t length);
    void WriteAllText(const std::wstring& path, const std::string& bytes);
    void WriteAllText(const std::wstring& path, const std::vector<std::uint8_t>& bytes);
    // Who may read a file that a whole-file write creates; a replaced file keeps its own permissions.
    enum class NewFileAccess
    {
        Shared,  // 0644
        Private  // 0600: for files holding secrets, such as password hashes
    };
    void WriteAllText(const std::wstring& path, const std::string& bytes, NewFileAccess access);
    // Removes what whole-file writes of this path left when they were killed before their rename: the
    // regular files in the path's folder named "." + its name + "." + six letters or digits. Nothing
    // else is touched and no link is followed (a link with such a name stays). Returns how many went.
    // For the start of the file's only writer: a write of it running meanwhile would fail.
    std::size_t RemoveInterruptedWrites(const std::wstring& path);
    // Adds the bytes at the end, creating the file when missing; an empty text does nothing.
    void AppendAllText(const std::wstring& path, const std::string& bytes);
    // Adds one record (a line with its end) to a log-like file in a single write on an append-only
    // descriptor, so that records of several writers never interleave and a crash cuts at most the
    // record being written. A last line that such a crash left without its end is ended first, in
    // the same write, so that it never swallows the new record. A new file gets the access given.
    // Writers of one file take turns (a lock of the caller's): a record half written by another would
    // look like such a cut line.
    void AppendRecord(const std::wstring& path, std::string_view record, NewFileAccess access);

    // A log-like file that gets many records (one per file of a transfer): AppendRecord's rules,
    // with the file kept open between records rather than opened for each. A record goes to the file
    // the path names at the time: one removed or replaced since the last record is opened anew.
    //
    // No lock: its owner lets one writer at a time append. Destruction closes the file.
    class RecordFile
    {
    public:
        RecordFile(std::wstring path, NewFileAccess access);
        ~RecordFile();
        RecordFile(const RecordFile&) = delete;
        RecordFile& operator=(const RecordFile&) = delete;

        void Append(std::string_view record);

    private:
        const std::wstring path_;
        const std::string systemPath_;
        const NewFileAccess access_;
        int descriptor_ = -1;
    };
}
