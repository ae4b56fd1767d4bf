#include "Vantorel/Core/Types/IO/SourceEnumeration.h"

#include "Pal/IO/FolderWalk.h"
#include "Pal/IO/Path.h"
#include "Pal/Logging/Logging.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/PathText.h"
#include "Pal/Text/Text.h"
#include "Pal/Text/Utf8.h"
#include "Pal/Time/DateTimeBase.h"
#include "Pal/Time/DateTimeRange.h"
#include "Vantorel/Core/Types/IO/PartialFiles.h"

#include <algorithm>
#include <cerrno>
#include <optional>

namespace Vantorel::Core::Types::IO
{
    namespace
    {
        using Pal::IO::ConfinedRoot;
        using Pal::IO::ConfinedStatus;
        using Pal::IO::WalkedEntry;

        class SourceLists
        {
        public:
            void Add(const AbsoluteFileInformation& file, const std::wstring& relativePath)
            {
                relative_.emplace_back(relativePath, file.GetSize(), file.GetPermissions(),
                                       file.GetLastModifiedTime(), file.IsDirectory());
                absolute_.push_back(file);
                characters_ += Pal::Utf16LengthOf(relativePath);
            }

            std::size_t Count() const { return absolute_.size(); }
            // The characters of the relative paths, as Pal::IO::WalkSize counts them.
            std::size_t Characters() const { return characters_; }

            void MoveTo(std::vector<AbsoluteFileInformation>& absolute, std::vector<RelativeFileInformation>& relative)
            {
                absolute.swap(absolute_);
                relative.swap(relative_);
            }

        private:
            std::vector<AbsoluteFileInformation> absolute_;
            std::vector<RelativeFileInformation> relative_;
            std::size_t characters_ = 0;
        };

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

        void AddItem(const ConfinedRoot& root, Pal::IO::WalkLinks links, const std::wstring& item,
                     const std::wstring& destinationPrefix, bool recursive, SourceLists& lists,
                     const Pal::IO::WalkGrowth& growth = nullptr)
        {
            ConfinedStatus status;
            std::wstring dataPath;
            if (const std::error_code error = Pal::IO::ResolveBeneath(root, item, links, status, dataPath))
            {
                ConfinedStatus self;
                if (!root.Stat(item, self, false) && self.kind == ConfinedStatus::Kind::Link)
                    PAL_LOG(Pal::Logging::Warning, "Skipping a link that does not stay in its folder: "
                                                       << Pal::IO::QuotePath(Pal::IO::JoinPaths(root.GetPath(), item))
                                                       << " (" << error.message() << ")");
                return;
            }
            // The whole root arrives under the root folder's own name.
            const std::wstring name = Pal::IO::GetFileName(item.empty() ? root.GetPath() : item);
            if (IsPartialFilePath(name))
                return;
            if (status.kind == ConfinedStatus::Kind::File)
            {
                lists.Add(InformationOf(root, dataPath, status), Pal::IO::Combine(destinationPrefix, name));
                return;
            }
            if (status.kind != ConfinedStatus::Kind::Directory || !recursive)
                return;

            const std::size_t countBefore = lists.Count();
            Pal::IO::WalkOptions options{Pal::IO::WalkDepth::Recursive, links, Pal::IO::UnreadableStatus::Throw};
            // What cannot be reached fails the send with the reason rather than leave it smaller.
            options.unreachable = Pal::IO::UnreachableEntries::Throw;
            if (growth)
            {
                // What the walk holds comes on top of the lists so far, and its entries will be added to
                // them.
                options.growth = [&growth, &lists](const Pal::IO::WalkSize& walked) {
                    growth(Pal::IO::WalkSize{lists.Count() + walked.entries,
                                             lists.Characters() + walked.pathCharacters});
                };
            }
            std::vector<WalkedEntry> below;
            if (const std::error_code error = Pal::IO::WalkFolder(root, dataPath, options, below))
            {
                if (error.value() != ENOENT)
                    throw Pal::IO::UnreachableEntryException(Pal::IO::UnreachableEntryException::Kind::UnreadableFolder,
                                                             root, dataPath, error);
                PAL_LOG(Pal::Logging::Warning, "Skipping a folder that is gone: "
                                                   << Pal::IO::QuotePath(Pal::IO::JoinPaths(root.GetPath(), dataPath)));
            }
            for (const WalkedEntry& entry : below)
            {
                // A partial file at the receiver would be taken for the resume state of the file it
                // belongs to, and its completion would be renamed over that file.
                if (IsPartialFilePath(entry.relativePath))
                    continue;
                const std::wstring relative =
                    dataPath.empty() ? entry.relativePath : entry.relativePath.substr(dataPath.size() + 1);
                // A link to a folder arrives as a folder of its own, without what lies in it: the walk
                // never descends a link, so no loop of folders is sent.
                lists.Add(InformationOf(root, entry.DataPath(), entry.status),
                          Pal::IO::Combine(destinationPrefix, Pal::IO::Combine(name, relative)));
            }
            // A folder with nothing to send below it still arrives, as an empty folder.
            if (lists.Count() == countBefore)
                lists.Add(InformationOf(root, dataPath, status), Pal::IO::Combine(destinationPrefix, name));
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
            // The item is taken as the user chose it: a selected link is followed wherever it leads. A
            // selected folder is then the root of everything below it, so that no link inside it leads
            // anywhere else.
            const std::optional<ConfinedRoot> parent = TryOpenRoot(folder);
            if (!parent)
                continue;
            ConfinedStatus status;
            if (parent->StatFollowingAnywhere(name, status))
                continue;
            if (status.kind == ConfinedStatus::Kind::Directory)
            {
                if (!recursive)
                    continue;
                if (const std::optional<ConfinedRoot> self = TryOpenRoot(path))
                    AddItem(*self, Pal::IO::WalkLinks::BeneathRootByAnyTarget, std::wstring(), destinationPrefix,
                            recursive, lists);
                continue;
            }
            if (status.kind == ConfinedStatus::Kind::File && !IsPartialFilePath(name))
                lists.Add(InformationOf(*parent, name, status), Pal::IO::Combine(destinationPrefix, name));
        }
        lists.MoveTo(absoluteFiles, relativeFiles);
    }

    void EnumerateSourceFilesBeneath(const ConfinedRoot& root, const std::vector<std::wstring>& items,
                                     const std::wstring& destinationPrefix, bool recursive,
                                     std::vector<AbsoluteFileInformation>& absoluteFiles,
                                     std::vector<RelativeFileInformation>& relativeFiles, Pal::IO::WalkLinks links,
                                     const Pal::IO::WalkGrowth& growth)
    {
        absoluteFiles.clear();
        relativeFiles.clear();
        // Links may never lead anywhere beneath a root.
        if (links == Pal::IO::WalkLinks::Anywhere)
            links = Pal::IO::WalkLinks::BeneathRoot;

        SourceLists lists;
        for (const std::wstring& item : items)
        {
            AddItem(root, links, Pal::IO::ToForwardSlashes(item), destinationPrefix, recursive, lists, growth);
            if (growth)
                growth(Pal::IO::WalkSize{lists.Count(), lists.Characters()});
        }
        lists.MoveTo(absoluteFiles, relativeFiles);
    }
}
