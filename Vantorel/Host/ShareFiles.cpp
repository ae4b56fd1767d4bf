#include "Vantorel/Host/ShareFiles.h"

#include "Pal/RuntimeException.h"
#include "Pal/Text/Text.h"
#include "Pal/Text/Utf8.h"
#include "Pal/Time/DateTime.h"
#include "Pal/IO/FileSystem.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Vantorel::Host::ShareFiles
{
    namespace
    {
        namespace fs = std::filesystem;
        using Core::Types::IO::RelativeFileInformation;

        // The components of a relative path, "." and empty ones dropped.
        std::vector<std::wstring> Components(const std::wstring& relativePath)
        {
            if (relativePath.find(L'\0') != std::wstring::npos || relativePath.find(L'\\') != std::wstring::npos)
                Pal::Throw("The path leaves its share: ", Pal::ToUtf8(relativePath));
            std::vector<std::wstring> components;
            std::size_t start = 0;
            while (start <= relativePath.size())
            {
                std::size_t end = relativePath.find(L'/', start);
                if (end == std::wstring::npos)
                    end = relativePath.size();
                const std::wstring component = relativePath.substr(start, end - start);
                if (component == L"..")
                    Pal::Throw("The path leaves its share: ", Pal::ToUtf8(relativePath));
                if (!component.empty() && component != L".")
                    components.push_back(component);
                start = end + 1;
            }
            return components;
        }

        bool IsHidden(const std::wstring& name)
        {
            return !name.empty() && name.front() == L'.';
        }

        bool IsLink(const fs::path& path)
        {
            std::error_code error;
            return fs::is_symlink(fs::symlink_status(path, error));
        }
    }

    std::wstring Resolve(const std::wstring& root, const std::wstring& relativePath)
    {
        std::error_code error;
        if (!fs::is_directory(fs::path(root), error))
            Pal::Throw("The folder of the share is missing");
        fs::path path(root);
        for (const std::wstring& component : Components(relativePath))
        {
            path /= component;
            if (IsLink(path))
                Pal::Throw("The path leaves its share: ", Pal::ToUtf8(relativePath));
        }
        return path.wstring();
    }

    std::vector<RelativeFileInformation> List(const std::wstring& root, const std::wstring& relativePath,
                                              bool includeParent, Core::Types::IO::FileFolderTypes types)
    {
        const fs::path folder(Resolve(root, relativePath));
        std::error_code error;
        if (!fs::is_directory(fs::symlink_status(folder, error)))
            Pal::Throw("Not a folder of the share: ", Pal::ToUtf8(relativePath));

        std::vector<RelativeFileInformation> folders;
        std::vector<RelativeFileInformation> files;
        for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        {
            const std::wstring name = entry->path().filename().wstring();
            if (IsHidden(name))
                continue;
            const fs::file_status status = entry->symlink_status(error);
            if (error)
                continue;
            const bool isFolder = fs::is_directory(status);
            if (!(isFolder ? IncludesDirectories(types) : fs::is_regular_file(status) && IncludesFiles(types)))
                continue;
            const std::wstring path = entry->path().wstring();
            const std::int64_t size = isFolder ? 0 : static_cast<std::int64_t>(entry->file_size(error));
            const auto permissions = static_cast<std::uint32_t>(Pal::IO::GetPermissions(path));
            (isFolder ? folders : files)
                .emplace_back(name, error ? 0 : size, permissions, Pal::IO::GetLastWriteTime(path), isFolder);
            error.clear();
        }
        if (error)
            Pal::Throw("Cannot list the folder ", Pal::ToUtf8(relativePath), ": ", error.message());

        const auto byName = [](const RelativeFileInformation& a, const RelativeFileInformation& b) {
            return Pal::ToLower(a.GetRelativePath()) < Pal::ToLower(b.GetRelativePath());
        };
        std::sort(folders.begin(), folders.end(), byName);
        std::sort(files.begin(), files.end(), byName);
        std::vector<RelativeFileInformation> entries;
        if (includeParent)
            entries.emplace_back(L"..", true);
        entries.insert(entries.end(), folders.begin(), folders.end());
        entries.insert(entries.end(), files.begin(), files.end());
        return entries;
    }

    bool CreateFolder(const std::wstring& root, const std::wstring& relativePath)
    {
        if (Components(relativePath).empty())
            return false;
        const fs::path folder(Resolve(root, relativePath));
        std::error_code error;
        fs::create_directories(folder, error);
        return !error && fs::is_directory(fs::symlink_status(folder, error));
    }

    bool Rename(const std::wstring& root, const std::wstring& from, const std::wstring& to)
    {
        if (Components(from).empty() || Components(to).empty())
            return false;
        const fs::path source(Resolve(root, from));
        const fs::path target(Resolve(root, to));
        std::error_code error;
        if (fs::exists(fs::symlink_status(target, error)) || !fs::exists(fs::symlink_status(source, error)))
            return false;
        fs::rename(source, target, error);
        return !error;
    }

    bool Remove(const std::wstring& root, const std::wstring& relativePath)
    {
        if (Components(relativePath).empty())
            Pal::Throw("The folder of a share itself cannot be removed");
        const fs::path path(Resolve(root, relativePath));
        std::error_code error;
        // remove_all removes a link itself and never follows one.
        fs::remove_all(path, error);
        return !error;
    }

    Pal::IO::BytesTotalAndFree Capacity(const std::wstring& root)
    {
        Resolve(root, L"");
        const std::optional<Pal::IO::BytesTotalAndFree> space = Pal::IO::GetDiskSpace(root);
        if (!space)
            Pal::Throw("Cannot determine the capacity of the share");
        return *space;
    }
}
