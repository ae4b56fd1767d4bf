/*
 * Creates a uniquely named folder under the system temporary directory and removes it with
 * everything inside when destroyed. WriteFile writes a file at a path relative to the folder,
 * creating the folders on the way.
 */
#include "support/TemporaryFolder.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace TestSupport
{
    TemporaryFolder::TemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantorel-test-XXXXXX").string();
        // mkdtemp overwrites the trailing XXXXXX in place, so it needs a writable, null-terminated
        // copy of the pattern.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (::mkdtemp(buffer.data()) == nullptr)
            throw std::runtime_error("Cannot create a temporary folder");
        path_ = buffer.data();
    }

    TemporaryFolder::~TemporaryFolder()
    {
        std::error_code ignored;
        // Tests may leave read-only folders behind; make them writable so removal succeeds.
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        {
            // is_directory follows links, so the symlink check keeps folders outside that a link
            // points to from gaining permissions.
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
        }
        // Errors are ignored so the destructor never throws.
        std::filesystem::remove_all(path_, ignored);
    }

    std::filesystem::path TemporaryFolder::WriteFile(const std::string& relativePath, const std::string& content) const
    {
        const std::filesystem::path full = path_ / relativePath;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream out(full, std::ios::binary);
        out << content;
        // The stream state after writing reveals an open or write failure; otherwise the test
        // would read a file that is missing or short.
        if (!out)
            throw std::runtime_error("Cannot write test file " + full.string());
        return full;
    }
}
