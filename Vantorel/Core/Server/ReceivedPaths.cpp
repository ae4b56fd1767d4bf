/*
 * Thin wrappers that run the received-path validation over single paths and over lists; the first
 * bad path throws and ends the walk.
 */
#include "Vantorel/Core/Server/ReceivedPaths.h"

#include "Vantorel/Core/Types/IO/RelativePathValidation.h"

namespace Vantorel::Core::Server
{
    void CheckReceivedPath(const std::wstring& relativePath)
    {
        Types::IO::ValidateReceivedRelativePath(relativePath);
    }

    void CheckReceivedPaths(const std::vector<std::wstring>& relativePaths)
    {
        for (const std::wstring& relativePath : relativePaths)
            CheckReceivedPath(relativePath);
    }

    void CheckReceivedPaths(const std::vector<Types::IO::RelativeFileInformation>& files)
    {
        // Only each file description's relative path is checked; its other fields are not looked
        // at.
        for (const Types::IO::RelativeFileInformation& file : files)
            CheckReceivedPath(file.GetRelativePath());
    }

    void CheckReceivedPathOrShare(const std::wstring& relativePath)
    {
        // Only the empty string passes unchecked; "/" still goes through the validation.
        if (!relativePath.empty())
            CheckReceivedPath(relativePath);
    }

    void CheckReceivedPathsOrShare(const std::vector<std::wstring>& relativePaths)
    {
        for (const std::wstring& relativePath : relativePaths)
            CheckReceivedPathOrShare(relativePath);
    }
}
