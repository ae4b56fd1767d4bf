#pragma once

#include "Vantorel/Core/Types/IO/AbsoluteFileInformation.h"
#include "Vantorel/Core/Types/IO/RelativeFileInformation.h"

#include <string>
#include <vector>

namespace Vantorel::Core::Types::IO
{
    // Expands the items a user selected (absolute paths with forward slashes) into the files and folders
    // to send, each with the relative path under which it arrives: the destination prefix, the item's
    // name and the path below the item. Missing items are skipped; folders are taken only with the
    // recursive flag, and then contribute everything below them (hidden entries left out), or themselves
    // when nothing below them is sent. Partial files are never sent, whether selected or found in a
    // folder. The two lists are replaced, have the same length and correspond entry for entry.
    void EnumerateSourceFiles(const std::vector<std::wstring>& sources, const std::wstring& destinationPrefix,
                              bool recursive, std::vector<AbsoluteFileInformation>& absoluteFiles,
                              std::vector<RelativeFileInformation>& relativeFiles);
}
