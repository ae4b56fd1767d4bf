/*
 * Turns file records whose paths are relative to a share into records with absolute paths under a
 * local root. Every path goes through JoinRootAndRelativePath, which validates before combining,
 * so a single invalid entry throws out of any of the list conversions. The rvalue overload
 * releases each relative record as soon as its absolute record exists.
 */
#include "Vantorel/Core/Types/IO/FileInformationConversions.h"

#include "Pal/IO/Path.h"
#include "Vantorel/Core/Types/IO/RelativePathValidation.h"

namespace Vantorel::Core::Types::IO
{
    namespace
    {
        AbsoluteFileInformation ToAbsolute(const std::wstring& root, const RelativeFileInformation& file)
        {
            return AbsoluteFileInformation(JoinRootAndRelativePath(root, file.GetRelativePath()), file.GetSize(),
                                           file.GetPermissions(), file.GetLastModifiedTime(), file.IsDirectory());
        }
    }

    std::wstring JoinRootAndRelativePath(const std::wstring& root, const std::wstring& relativePath)
    {
        // Validation comes first, so Combine only ever sees a path that has passed the check.
        ValidateReceivedRelativePath(relativePath);
        return Pal::IO::Combine(root, relativePath);
    }

    std::vector<AbsoluteFileInformation> ToAbsoluteFileInformations(const std::wstring& root,
                                                                     const std::vector<RelativeFileInformation>& files)
    {
        std::vector<AbsoluteFileInformation> result;
        // Exactly one output per input, so a single reservation covers the whole list.
        result.reserve(files.size());
        for (const auto& file : files)
            result.push_back(ToAbsolute(root, file));
        return result;
    }

    std::vector<AbsoluteFileInformation> ToAbsoluteFileInformations(const std::wstring& root,
                                                                     std::vector<RelativeFileInformation>&& files)
    {
        std::vector<AbsoluteFileInformation> result;
        result.reserve(files.size());
        // Every entry let go shares this one empty record.
        const RelativeFileInformation letGo;
        for (RelativeFileInformation& file : files)
        {
            // If this throws partway through, the entries already converted have been replaced by
            // the empty record and files is left half emptied.
            result.push_back(ToAbsolute(root, file));
            file = letGo;
        }
        // Swapping with a temporary frees the vector's buffer, which clear would keep; files ends
        // up empty with no capacity.
        std::vector<RelativeFileInformation>().swap(files);
        return result;
    }

    std::vector<AbsoluteFileInformationWithResumeOffset> ToAbsoluteFileInformationsWithResumeOffset(
        const std::wstring& root, const std::vector<RelativeFileInformationWithResumeOffset>& files)
    {
        std::vector<AbsoluteFileInformationWithResumeOffset> result;
        result.reserve(files.size());
        for (const auto& file : files)
            result.emplace_back(ToAbsolute(root, file.fileInformation), file.resumeOffset);
        return result;
    }
}
