/*
 * Helpers shared by the host tests: reading a whole file, reading a path's permission bits, and
 * turning whatever an action throws into its message text so that failures compare as strings.
 */
#pragma once

#include "support/TemporaryFolder.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>

namespace HostTests
{
    inline std::string ReadWhole(const std::filesystem::path& path)
    {
        std::ifstream stream(path, std::ios::binary);
        // Binary mode keeps the bytes unchanged; a missing file gives a failed stream and so an
        // empty string.
        return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }

    inline unsigned ModeOf(const std::filesystem::path& path)
    {
        struct stat status = {};
        ::stat(path.c_str(), &status);
        // If stat fails, the zeroed struct yields 0; the mask keeps only the owner, group and
        // other bits, so a regular file's 0100644 becomes 0644.
        return status.st_mode & 0777;
    }

    // The text of whatever the action throws, or "<nothing thrown>".
    inline std::string FailureOf(const std::function<void()>& action)
    {
        try
        {
            action();
        }
        catch (const std::exception& exception)
        {
            // Only std::exception and its descendants are caught; anything else propagates out of
            // the test.
            return exception.what();
        }
        return "<nothing thrown>";
    }
}
