/*
 * Checks a planned transfer on the receiving side against fixed and physical bounds: file sizes
 * are summed under MaximumTransferBytes, resume offsets come off that checked sum, and a byte
 * count is compared with the free space of the destination volume.
 */
#include "Vantorel/Core/Types/IO/TransferSize.h"

#include "Pal/IO/FileSystem.h"
#include "Pal/IO/Path.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/Utf8.h"

#include <algorithm>

namespace Vantorel::Core::Types::IO
{
    std::int64_t CheckTransferSize(const std::vector<RelativeFileInformation>& files)
    {
        std::int64_t total = 0;
        for (const RelativeFileInformation& file : files)
        {
            if (file.IsDirectory())
                continue;
            const std::int64_t size = file.GetSize();
            // Checked before adding, so one oversized file throws by itself; a file of 2^50 + 1
            // bytes throws even as the first entry.
            if (size < 0 || size > MaximumTransferBytes)
                Pal::Throw("Transfer too large: a file of ", size, " bytes exceeds the limit of ", MaximumTransferBytes,
                           ": ", Pal::ToUtf8(file.GetRelativePath()));
            // Both terms are at most the limit, so the sum cannot overflow.
            total += size;
            // Caught file by file, not at the end: two files of 2^49 + 1 bytes each pass alone,
            // but the second brings the total to 2^50 + 2 and throws.
            if (total > MaximumTransferBytes)
                Pal::Throw("Transfer too large: its files exceed the limit of ", MaximumTransferBytes, " bytes");
        }
        return total;
    }

    std::int64_t BytesToReceive(const std::vector<RelativeFileInformation>& files, const std::vector<ResumeData>& resumeList)
    {
        std::int64_t needed = CheckTransferSize(files);
        for (const ResumeData& resume : resumeList)
            needed -= std::max<std::int64_t>(0, resume.GetResumeOffset());
        // Offsets can exceed the sizes: 100 bytes of files with an offset of 150 gives -50,
        // returned as 0.
        return std::max<std::int64_t>(0, needed);
    }

    void CheckFreeSpace(const std::wstring& folder, std::int64_t neededBytes)
    {
        // The folder itself may not exist yet: its nearest existing parent is on the same volume.
        std::wstring probe = folder;
        std::optional<Pal::IO::BytesTotalAndFree> space;
        // Climbs one parent per step; the 4096 steps bound the climb even if GetParentDirectory
        // never reaches a path that is its own parent.
        for (int depth = 0; depth < 4096 && !probe.empty(); ++depth)
        {
            space = Pal::IO::GetDiskSpace(probe);
            if (space)
                break;
            const std::wstring parent = Pal::IO::GetParentDirectory(probe);
            // A path that is its own parent is the top; stop there.
            if (parent == probe)
                break;
            probe = parent;
        }
        if (space && space->GetBytesFree() < neededBytes)
            Pal::Throw("Not enough free space in ", Pal::ToUtf8(folder), ": ", neededBytes, " bytes to receive, ",
                       space->GetBytesFree(), " bytes free.");
    }
}
