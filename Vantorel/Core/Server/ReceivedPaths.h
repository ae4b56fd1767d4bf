#pragma once

#include "Vantorel/Core/Types/IO/RelativeFileInformation.h"

#include <string>
#include <vector>

// The paths inside a share that a client's request names. Each is checked as the server reads the
// request, before the host's callbacks see any of them, so that no request can reach outside a share
// whatever the message reader let through. A refusal throws the received-path check's text and fails
// the request with nothing done.
namespace Vantorel::Core::Server
{
    // A path that names an item inside the share (Types::IO::ValidateReceivedRelativePath).
    void CheckReceivedPath(const std::wstring& relativePath);
    void CheckReceivedPaths(const std::vector<std::wstring>& relativePaths);
    void CheckReceivedPaths(const std::vector<Types::IO::RelativeFileInformation>& files);

    // As CheckReceivedPath, but the empty path (the share itself) is accepted too.
    void CheckReceivedPathOrShare(const std::wstring& relativePath);
    void CheckReceivedPathsOrShare(const std::vector<std::wstring>& relativePaths);
}
