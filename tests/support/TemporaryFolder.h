#pragma once

#include <filesystem>
#include <string>

namespace TestSupport
{
    // A fresh folder under the system's temporary folder, removed with everything in it
    // when the object goes away.
    class TemporaryFolder
    {
    public:
        TemporaryFolder();
        ~TemporaryFolder();
        TemporaryFolder(const TemporaryFolder&) = delete;
        TemporaryFolder& operator=(const TemporaryFolder&) = delete;

        const std::filesystem::path& Path() const { return path_; }
        std::wstring WidePath() const { return path_.wstring(); }
        std::string NarrowPath() const { return path_.string(); }

        // Writes a file below the folder (creating its parents) and returns its full path.
        std::filesystem::path WriteFile(const std::string& relativePath, const std::string& content) const;

    private:
        std::filesystem::path path_;
    };
}
