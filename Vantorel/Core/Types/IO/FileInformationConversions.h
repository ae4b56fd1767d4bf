#pragma once

#include "Vantorel/Core/Types/IO/AbsoluteFileInformation.h"
#include "Vantorel/Core/Types/IO/RelativeFileInformation.h"

#include <string>
#include <vector>

namespace Vantorel::Core::Types::IO
{
    // The relative path below the root. The relative path usually comes from a peer, so it must pass
    // ValidateReceivedRelativePath: the result never lies outside the root.
    std::wstring JoinRootAndRelativePath(const std::wstring& root, const std::wstring& relativePath);

    // One absolute record per entry, in order, each path joined to the root and every other value kept.
    // The disk is not consulted. An invalid relative path fails the whole list.
    std::vector<AbsoluteFileInformation> ToAbsoluteFileInformations(const std::wstring& root,
                                                                     const std::vector<RelativeFileInformation>& files);
    // The same, letting each relative entry go once its absolute record is made, so that the two lists
    // are never held whole at once; the relative list is left empty.
    std::vector<AbsoluteFileInformation> ToAbsoluteFileInformations(const std::wstring& root,
                                                                     std::vector<RelativeFileInformation>&& files);
    std::vector<AbsoluteFileInformationWithResumeOffset> ToAbsoluteFileInformationsWithResumeOffset(
        const std::wstring& root, const std::vector<RelativeFileInformationWithResumeOffset>& files);
}
