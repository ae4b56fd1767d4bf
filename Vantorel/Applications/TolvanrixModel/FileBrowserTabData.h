#pragma once

#include "Vantorel/Core/Types/IO/MountPointData.h"
#include "Vantorel/Core/Types/IO/RelativeFileInformation.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Vantorel::Applications::TolvanrixModel
{
    // The first view of a new session: its mount points, the one selected, the folder shown in it
    // with its listing, and the space of that mount point's volume. The root model prepares it on
    // its worker; the GUI hands it to the session's main file manager.
    class FileBrowserTabData
    {
    public:
        FileBrowserTabData(std::vector<Core::Types::IO::MountPointData> mountPoints,
                           std::optional<std::int32_t> selectedMountPointIndex, std::wstring relativeDirectory,
                           std::vector<Core::Types::IO::RelativeFileInformation> rows,
                           std::optional<std::int64_t> totalBytes, std::optional<std::int64_t> freeBytes)
            : mountPoints_(std::move(mountPoints)),
              selectedMountPointIndex_(selectedMountPointIndex),
              relativeDirectory_(std::move(relativeDirectory)),
              rows_(std::move(rows)),
              totalBytes_(totalBytes),
              freeBytes_(freeBytes)
        {
        }

        const std::vector<Core::Types::IO::MountPointData>& GetMountPoints() const { return mountPoints_; }
        // Absent when the client has no mount point.
        const std::optional<std::int32_t>& GetSelectedMountPointIndex() const { return selectedMountPointIndex_; }
        // Relative to the selected mount point; empty for its root.
        const std::wstring& GetRelativeDirectory() const { return relativeDirectory_; }
        const std::vector<Core::Types::IO::RelativeFileInformation>& GetRows() const { return rows_; }
        const std::optional<std::int64_t>& GetTotalBytes() const { return totalBytes_; }
        const std::optional<std::int64_t>& GetFreeBytes() const { return freeBytes_; }

    private:
        std::vector<Core::Types::IO::MountPointData> mountPoints_;
        std::optional<std::int32_t> selectedMountPointIndex_;
        std::wstring relativeDirectory_;
        std::vector<Core::Types::IO::RelativeFileInformation> rows_;
        std::optional<std::int64_t> totalBytes_;
        std::optional<std::int64_t> freeBytes_;
    };
}
