#pragma once

#include "Pal/Time/DateTime.h"

#include <string>

namespace Vantorel::Applications::TolvanrixModel::Settings::FileBrowser
{
    // Where a server's main browser was last: a mount point, a folder below it and when that was
    // recorded (local time with its UTC offset).
    struct LastLocation
    {
        // The display name of the mount point.
        std::wstring mountPoint;
        // Relative to the mount point; empty for its root.
        std::wstring relativePath;
        Pal::DateTime time;

        // Same mount point and folder; the time does not count.
        bool IsSamePlace(const LastLocation& other) const
        {
            return mountPoint == other.mountPoint && relativePath == other.relativePath;
        }
    };
}
