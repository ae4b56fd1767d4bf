#include "Vantorel/Core/Types/IO/ResumeData.h"

#include "Pal/IO/FileSystem.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Types/IO/FileInformationConversions.h"
#include "Vantorel/Core/Types/IO/PartialFiles.h"

#include <limits>

namespace Vantorel::Core::Types::IO
{
    namespace
    {
        void CheckResumeOffset(std::int64_t offset, std::int64_t fileSize)
        {
            // The sender seeks to the offset and the receiver appends there, so an offset the receiver
            // cannot hold would corrupt the file rather than resume it.
            if (offset < 0 || offset > fileSize || offset % ResumePageSize != 0)
                Pal::Throw("Invalid resume offset, value is outside the file or not a multiple of the page size.");
        }

        template <typename WithOffset, typename File>
        std::vector<WithOffset> Attach(const std::vector<File>& files, const std::vector<ResumeData>& resumeList)
        {
            std::vector<WithOffset> result;
            result.reserve(files.size());
            for (const auto& file : files)
                result.emplace_back(file, 0);
            for (const auto& resume : resumeList)
            {
                resume.CheckIndex(result.size());
                auto& entry = result[static_cast<std::size_t>(resume.GetIndex())];
                CheckResumeOffset(resume.GetResumeOffset(), entry.fileInformation.GetSize());
                entry.resumeOffset = resume.GetResumeOffset();
            }
            return result;
        }
    }

    void ResumeData::CheckIndex(std::size_t count) const
    {
        if (index_ < 0 || static_cast<std::size_t>(index_) >= count)
            Pal::Throw("Invalid index for resume offset, value is outside the size of the collection it is "
                       "intended for.");
    }

    std::vector<ResumeData> ComputeResumeData(const std::wstring& destinationDirectory,
                                              const std::vector<RelativeFileInformation>& files)
    {
        if (files.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            Pal::Throw("Too many files for resume data.");

        std::vector<ResumeData> result;
        for (std::size_t i = 0; i < files.size(); ++i)
        {
            const auto& file = files[i];
            const std::wstring partial =
                JoinRootAndRelativePath(destinationDirectory, ToPartialFilePath(file.GetRelativePath()));
            if (!Pal::IO::IsFile(partial))
                continue;
            const std::uint64_t partialSize = Pal::IO::GetFileSize(partial);
            const std::uint64_t offset = partialSize - partialSize % ResumePageSize;
            // More whole pages than the file has bytes: the partial file belongs to another version.
            if (file.GetSize() >= 0 && offset <= static_cast<std::uint64_t>(file.GetSize()))
                result.emplace_back(static_cast<std::int32_t>(i), static_cast<std::int64_t>(offset));
        }
        return result;
    }

    std::vector<AbsoluteFileInformationWithResumeOffset> AttachResumeOffsets(
        const std::vector<AbsoluteFileInformation>& files, const std::vector<ResumeData>& resumeList)
    {
        return Attach<AbsoluteFileInformationWithResumeOffset>(files, resumeList);
    }

    std::vector<RelativeFileInformationWithResumeOffset> AttachResumeOffsetsToRelative(
        const std::vector<RelativeFileInformation>& files, const std::vector<ResumeData>& resumeList)
    {
        return Attach<RelativeFileInformationWithResumeOffset>(files, resumeList);
    }
}
