/*
 * Packs a list of absolute file records into three parts: one path prefix shared by all, one
 * string holding the rest of every path end to end, and a vector of fixed-size entries recording
 * where each rest ends. Unpack rebuilds the records by slicing that string in order. HeldBytes and
 * UnpackedHeldBytes estimate the heap used by the packed and unpacked forms, so a caller can
 * compare them.
 */
#include "Vantorel/Core/Types/IO/PackedFileList.h"

#include "Pal/SystemUtilities.h"

#include <algorithm>

namespace Vantorel::Core::Types::IO
{
    namespace
    {
        // The longest start that every path shares: a transfer's files mostly lie in one folder tree.
        std::wstring CommonStart(const PackedFileList::Files& files)
        {
            // An empty list has an empty common start.
            if (files.empty())
                return std::wstring();
            const std::wstring& first = files.front().fileInformation.GetPath();
            std::size_t length = first.size();
            // The prefix is counted in characters, not folders: "C:\a\b.txt" and "C:\a\c.txt"
            // share 5 characters ("C:\a\"), while "C:\ab" and "C:\ac" share "C:\a".
            for (const AbsoluteFileInformationWithResumeOffset& file : files)
            {
                const std::wstring& path = file.fileInformation.GetPath();
                // Taking the shorter length first keeps mismatch from reading past the end of
                // path.
                length = std::min(length, path.size());
                length = static_cast<std::size_t>(
                    std::mismatch(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(length), path.begin()).first -
                    first.begin());
            }
            return first.substr(0, length);
        }
    }

    PackedFileList::PackedFileList(const Files& files) : commonStart_(CommonStart(files))
    {
        // A first pass sums the rest lengths so that rests_ is allocated once. Each path is at
        // least as long as the common start, so the subtraction cannot wrap.
        std::size_t restLength = 0;
        for (const AbsoluteFileInformationWithResumeOffset& file : files)
            restLength += file.fileInformation.GetPath().size() - commonStart_.size();
        rests_.reserve(restLength);
        entries_.reserve(files.size());
        for (const AbsoluteFileInformationWithResumeOffset& file : files)
        {
            const AbsoluteFileInformation& information = file.fileInformation;
            // Appends only the part of the path after the common start.
            rests_.append(information.GetPath(), commonStart_.size(), std::wstring::npos);
            // restEnd is a running end offset, not a length: rests "b.txt" and "c.txt" give
            // restEnd values of 5 and 10.
            entries_.push_back(Entry{rests_.size(), information.GetSize(), file.resumeOffset,
                                     information.GetLastModifiedTime(), information.GetPermissions(),
                                     information.IsDirectory()});
        }
    }

    PackedFileList::Files PackedFileList::Unpack() const
    {
        Files files;
        files.reserve(entries_.size());
        std::size_t restStart = 0;
        std::wstring path;
        for (const Entry& entry : entries_)
        {
            // Each rest runs from the previous entry's restEnd, starting at 0, to this entry's
            // restEnd.
            path.assign(commonStart_).append(rests_, restStart, entry.restEnd - restStart);
            files.emplace_back(AbsoluteFileInformation(path, entry.size, entry.permissions, entry.lastModifiedTime,
                                                       entry.isDirectory),
                               entry.resumeOffset);
            restStart = entry.restEnd;
        }
        return files;
    }

    std::size_t PackedFileList::UnpackedHeldBytes() const
    {
        // The unpacked vector is reserved to exactly the entry count, so its block is sized for
        // that many records.
        std::size_t bytes = entries_.empty() ? 0 : Pal::HeapBlockBytes(entries_.size() * sizeof(AbsoluteFileInformationWithResumeOffset));
        std::size_t restStart = 0;
        for (const Entry& entry : entries_)
        {
            // Each unpacked path is as long as the common start plus this entry's rest, for
            // example 5 + 5 = 10 for "C:\a\b.txt".
            bytes += AbsoluteFileInformation::HeldBytesFor(commonStart_.size() + entry.restEnd - restStart);
            restStart = entry.restEnd;
        }
        return bytes;
    }

    std::size_t PackedFileList::HeldBytes() const
    {
        // Capacity rather than size is counted, since capacity is what the vector has allocated.
        const std::size_t entries = entries_.capacity() == 0 ? 0 : Pal::HeapBlockBytes(entries_.capacity() * sizeof(Entry));
        return HeldBytesOf(commonStart_) + HeldBytesOf(rests_) + entries;
    }
}
