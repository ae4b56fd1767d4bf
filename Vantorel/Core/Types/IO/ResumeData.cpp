#include "Vantorel/Core/Types/IO/ResumeData.h"

#include "Pal/IO/FileClaim.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/IO/Path.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Types/IO/FileInformationConversions.h"
#include "Vantorel/Core/Types/IO/PartialFileRecord.h"
#include "Vantorel/Core/Types/IO/PartialFiles.h"
#include "Vantorel/Core/Types/IO/RelativePathValidation.h"

#include <exception>
#include <limits>
#include <memory>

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

        // Whether the partial file found at the name holds bytes of this very source: its record names
        // the source's size and time, and it is no other file's second name. A partial file another
        // transfer is writing is refused with the reason, as it cannot be shared.
        bool PartialFileIsOfSource(const Pal::IO::ConfinedRoot& destination, const std::wstring& partialPath,
                                   const RelativeFileInformation& file)
        {
            Pal::IO::FileHandle partial;
            if (destination.OpenFile(partialPath, Pal::IO::OpenFlag::ReadOnly | Pal::IO::OpenFlag::NoFollow, partial))
                return false;
            if (Pal::IO::ClaimFile(partial) == std::errc::resource_unavailable_try_again)
                throw PartialFileInUse("File " + Pal::IO::QuotePath(Pal::IO::JoinPaths(destination.GetPath(), partialPath)) +
                                       " is being received by another transfer.",
                                       partialPath);
            Pal::IO::FileIdentity identity;
            // One another user made (with a record of its own) is no file this side wrote.
            if (Pal::IO::ReadFileIdentity(partial, identity) || identity.links != 1 || !identity.ownedByProcess)
                return false;
            return HasPartialSource(partial, PartialSource{file.GetSize(), ListedSeconds(file.GetLastModifiedSeconds())});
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

    std::vector<ResumeData> ComputeResumeData(const Pal::IO::ConfinedRoot& destination,
                                              const std::vector<RelativeFileInformation>& files)
    {
        if (files.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            Pal::Throw("Too many files for resume data.");

        std::vector<ResumeData> result;
        // The files of a folder come one after the other: its folder is looked up once for all of them.
        Pal::IO::ConfinedFolderCache folders;
        for (std::size_t i = 0; i < files.size(); ++i)
        {
            const auto& file = files[i];
            ValidateReceivedRelativePath(file.GetRelativePath());
            // The partial file itself, never what a link under its name leads to.
            Pal::IO::ConfinedStatus partial;
            if (destination.StatEntry(ToPartialFilePath(file.GetRelativePath()), partial, folders) ||
                partial.kind != Pal::IO::ConfinedStatus::Kind::File)
                continue;
            const std::uint64_t offset = partial.size - partial.size % ResumePageSize;
            // More whole pages than the file has bytes: the partial file belongs to another version.
            if (file.GetSize() < 0 || offset > static_cast<std::uint64_t>(file.GetSize()))
                continue;
            // Resumed only from bytes of the same source; any other partial file is replaced.
            if (offset > 0 && !PartialFileIsOfSource(destination, ToPartialFilePath(file.GetRelativePath()), file))
                continue;
            result.emplace_back(static_cast<std::int32_t>(i), static_cast<std::int64_t>(offset));
        }
        return result;
    }

    std::vector<ResumeData> ComputeResumeData(const std::wstring& destinationDirectory,
                                              const std::vector<RelativeFileInformation>& files)
    {
        std::unique_ptr<Pal::IO::ConfinedRoot> destination;
        try
        {
            destination = std::make_unique<Pal::IO::ConfinedRoot>(destinationDirectory);
        }
        catch (const std::exception&)
        {
            // No destination folder yet: nothing to resume, but every path is still checked.
            for (const auto& file : files)
                ValidateReceivedRelativePath(file.GetRelativePath());
            if (files.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
                Pal::Throw("Too many files for resume data.");
            return {};
        }
        return ComputeResumeData(*destination, files);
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
