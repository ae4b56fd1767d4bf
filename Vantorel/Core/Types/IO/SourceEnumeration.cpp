#include "Vantorel/Core/Types/IO/SourceEnumeration.h"

#include "Pal/IO/Path.h"
#include "Pal/Logging/Logging.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/PathText.h"
#include "Pal/Text/Text.h"
#include "Pal/Time/DateTimeBase.h"
#include "Pal/Time/DateTimeRange.h"
#include "Vantorel/Core/Types/IO/PartialFiles.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <memory>
#include <optional>

namespace Vantorel::Core::Types::IO
{
    namespace
    {
        using Pal::IO::ConfinedEntry;
        using Pal::IO::ConfinedRoot;
        using Pal::IO::ConfinedStatus;

        class SourceLists
        {
        public:
            void Add(const AbsoluteFileInformation& file, const std::wstring& relativePath)
            {
                relative_.emplace_back(relativePath, file.GetSize(), file.GetPermissions(),
                                       file.GetLastModifiedTime(), file.IsDirectory());
                absolute_.push_back(file);
            }

            std::size_t Count() const { return absolute_.size(); }

            void MoveTo(std::vector<AbsoluteFileInformation>& absolute, std::vector<RelativeFileInformation>& relative)
            {
                absolute.swap(absolute_);
                relative.swap(relative_);
            }

        private:
            std::vector<AbsoluteFileInformation> absolute_;
            std::vector<RelativeFileInformation> relative_;
        };

        std::wstring JoinRelative(const std::wstring& folder, const std::wstring& name)
        {
            return folder.empty() ? name : folder + L"/" + name;
        }

        AbsoluteFileInformation InformationOf(const ConfinedRoot& root, const std::wstring& relativePath,
                                              const ConfinedStatus& status)
        {
            const bool folder = status.kind == ConfinedStatus::Kind::Directory;
            return AbsoluteFileInformation(Pal::IO::JoinPaths(root.GetPath(), relativePath),
                                           folder ? 0 : static_cast<std::int64_t>(status.size),
                                           static_cast<std::uint32_t>(status.permissions),
                                           Pal::UtcDateTime::FromSecondsSinceEpoch(std::min<std::int64_t>(
                                               status.lastWriteSeconds, Pal::Detail::MaximumSecondsSinceEpoch)),
                                           folder);
        }

        void WarnSkippedLink(const ConfinedRoot& root, const std::wstring& relativePath, const std::error_code& error)
        {
            const std::wstring path = Pal::IO::JoinPaths(root.GetPath(), relativePath);
            if (error.value() == EXDEV)
                PAL_LOG(Pal::Logging::Warning, "Skipping a link that leads out of its folder: " << Pal::IO::QuotePath(path));
            else
                PAL_LOG(Pal::Logging::Warning, "Skipping a link that cannot be followed: " << Pal::IO::QuotePath(path)
                                                                                           << " (" << error.message() << ")");
        }

        struct FoundEntry
        {
            std::wstring relativePath;
            std::int32_t depth = 0;
            ConfinedStatus status;
        };

        bool IsHiddenName(const std::wstring& name)
        {
            return !name.empty() && name.front() == L'.';
        }

        // Everything below the folder that can be sent, read beneath the root; links to folders are
        // not descended, so no loop of folders can be walked.
        std::vector<FoundEntry> ListBelow(const ConfinedRoot& root, const std::wstring& folder)
        {
            std::vector<FoundEntry> found;
            std::deque<std::pair<std::wstring, std::int32_t>> pending{{folder, 1}};
            while (!pending.empty())
            {
                const auto [current, depth] = pending.front();
                pending.pop_front();
                std::vector<ConfinedEntry> entries;
                if (const std::error_code error = root.List(current, entries))
                {
                    PAL_LOG(Pal::Logging::Warning, "Skipping a folder that cannot be read: "
                                                       << Pal::IO::QuotePath(Pal::IO::JoinPaths(root.GetPath(), current))
                                                       << " (" << error.message() << ")");
                    continue;
                }
                for (const ConfinedEntry& entry : entries)
                {
                    const std::wstring relativePath = JoinRelative(current, entry.name);
                    if (!entry.status)
                    {
                        if (!entry.isLink)
                        {
                            Pal::Throw("Cannot read the status of ",
                                       Pal::IO::QuotePath(Pal::IO::JoinPaths(root.GetPath(), relativePath)), ": ",
                                       entry.error.message());
                        }
                        WarnSkippedLink(root, relativePath, entry.error);
                        continue;
                    }
                    const ConfinedStatus::Kind kind = entry.status->kind;
                    if (kind == ConfinedStatus::Kind::Other)
                        continue;
                    if (kind == ConfinedStatus::Kind::Directory)
                    {
                        if (entry.isLink)
                            continue;
                        pending.emplace_back(relativePath, depth + 1);
                    }
                    if (IsHiddenName(entry.name))
                        continue;
                    found.push_back(FoundEntry{relativePath, depth, *entry.status});
                }
            }
            std::sort(found.begin(), found.end(), [](const FoundEntry& a, const FoundEntry& b) {
                if (a.depth != b.depth)
                    return a.depth < b.depth;
                const bool aFolder = a.status.kind == ConfinedStatus::Kind::Directory;
                const bool bFolder = b.status.kind == ConfinedStatus::Kind::Directory;
                if (aFolder != bFolder)
                    return aFolder;
                return Pal::CompareNoCase(a.relativePath, b.relativePath) < 0;
            });
            return found;
        }

        // Empty when the folder is missing (so are the items in it).
        std::optional<ConfinedRoot> TryOpenRoot(const std::wstring& folder)
        {
            try
            {
                return std::optional<ConfinedRoot>(std::in_place, folder);
            }
            catch (const Pal::RuntimeException&)
            {
                return std::nullopt;
            }
        }

        void AddItem(const ConfinedRoot& root, const std::wstring& item, const std::wstring& destinationPrefix,
                     bool recursive, SourceLists& lists)
        {
            ConfinedStatus status;
            if (const std::error_code error = root.Stat(item, status, true))
            {
                ConfinedStatus self;
                if (!root.Stat(item, self, false) && self.kind == ConfinedStatus::Kind::Link)
                    WarnSkippedLink(root, item, error);
                return;
            }
            // The whole root arrives under the root folder's own name.
            const std::wstring name = Pal::IO::GetFileName(item.empty() ? root.GetPath() : item);
            if (IsPartialFilePath(name))
                return;
            if (status.kind == ConfinedStatus::Kind::File)
            {
                lists.Add(InformationOf(root, item, status), Pal::IO::Combine(destinationPrefix, name));
                return;
            }
            if (status.kind != ConfinedStatus::Kind::Directory || !recursive)
                return;

            const std::size_t countBefore = lists.Count();
            for (const FoundEntry& entry : ListBelow(root, item))
            {
                // A partial file at the receiver would be taken for the resume state of the file it
                // belongs to, and its completion would be renamed over that file.
                if (IsPartialFilePath(entry.relativePath))
                    continue;
                const std::wstring below = item.empty() ? entry.relativePath : entry.relativePath.substr(item.size() + 1);
                lists.Add(InformationOf(root, entry.relativePath, entry.status),
                          Pal::IO::Combine(destinationPrefix, Pal::IO::Combine(name, below)));
            }
            // A folder with nothing to send below it still arrives, as an empty folder.
            if (lists.Count() == countBefore)
                lists.Add(InformationOf(root, item, status), Pal::IO::Combine(destinationPrefix, name));
        }
    }

    void EnumerateSourceFiles(const std::vector<std::wstring>& sources, const std::wstring& destinationPrefix,
                              bool recursive, std::vector<AbsoluteFileInformation>& absoluteFiles,
                              std::vector<RelativeFileInformation>& relativeFiles)
    {
        absoluteFiles.clear();
        relativeFiles.clear();

        SourceLists lists;
        for (const auto& source : sources)
        {
            std::wstring path = Pal::IO::ToForwardSlashes(source);
            while (path.size() > 1 && path.back() == L'/')
                path.pop_back();
            const std::size_t slash = path.rfind(L'/');
            if (slash == std::wstring::npos || slash + 1 == path.size())
                continue;
            const std::wstring folder = slash == 0 ? std::wstring(L"/") : path.substr(0, slash);
            const std::wstring name = path.substr(slash + 1);
            // A selected file is read beneath the folder that holds it; a selected folder is its own
            // root, so that no link inside it leads anywhere else.
            const std::optional<ConfinedRoot> parent = TryOpenRoot(folder);
            if (!parent)
                continue;
            ConfinedStatus status;
            if (!parent->Stat(name, status, true) && status.kind == ConfinedStatus::Kind::Directory)
            {
                if (!recursive)
                    continue;
                if (const std::optional<ConfinedRoot> self = TryOpenRoot(path))
                    AddItem(*self, std::wstring(), destinationPrefix, recursive, lists);
                continue;
            }
            AddItem(*parent, name, destinationPrefix, recursive, lists);
        }
        lists.MoveTo(absoluteFiles, relativeFiles);
    }

    void EnumerateSourceFilesBeneath(const ConfinedRoot& root, const std::vector<std::wstring>& items,
                                     const std::wstring& destinationPrefix, bool recursive,
                                     std::vector<AbsoluteFileInformation>& absoluteFiles,
                                     std::vector<RelativeFileInformation>& relativeFiles)
    {
        absoluteFiles.clear();
        relativeFiles.clear();

        SourceLists lists;
        for (const std::wstring& item : items)
            AddItem(root, Pal::IO::ToForwardSlashes(item), destinationPrefix, recursive, lists);
        lists.MoveTo(absoluteFiles, relativeFiles);
    }
}
