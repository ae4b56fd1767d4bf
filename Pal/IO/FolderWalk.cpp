#include "Pal/IO/FolderWalk.h"

#include "Pal/IO/FileSystem.h"
#include "Pal/IO/Path.h"
#include "Pal/Logging/Logging.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/PathText.h"
#include "Pal/Text/Text.h"
#include "Pal/Text/Utf8.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Pal::IO
{
    namespace
    {
        std::string Shown(const ConfinedRoot& root, const std::wstring& relativePath)
        {
            return QuotePath(JoinPaths(root.GetPath(), relativePath));
        }

        // A path in a message someone reads: one too long to read whole (a deep tree's) keeps its
        // beginning and its end.
        std::string QuotedShort(const std::wstring& path)
        {
            constexpr std::size_t Kept = 100;
            if (path.size() <= 2 * Kept + 1)
                return QuotePath(path);
            return QuotePath(path.substr(0, Kept) + L"\u2026" + path.substr(path.size() - Kept)) + " (" +
                   std::to_string(path.size()) + " characters)";
        }

        std::string CannotReach(UnreachableEntryException::Kind kind, const std::wstring& path,
                                const std::error_code& error)
        {
            const char* const what = kind == UnreachableEntryException::Kind::UnreadableFolder
                                         ? "Cannot read the folder "
                                         : "Cannot reach ";
            return what + QuotedShort(path) + ": " + error.message();
        }

        // Whether the path beneath the root is longer than one path the system opens can be.
        bool IsTooLongToOpen(const std::wstring& relativePath)
        {
            std::size_t bytes = 0;
            for (const wchar_t character : relativePath)
            {
                const auto value = static_cast<std::uint32_t>(character);
                bytes += value < 0x80 ? 1 : value < 0x800 ? 2 : value < 0x10000 ? 3 : 4;
            }
            return bytes >= PATH_MAX;
        }

        // The root as the system resolves it, links in its own path included; empty when unknown.
        std::wstring CanonicalPathOf(const ConfinedRoot& root)
        {
            const std::unique_ptr<char, decltype(&std::free)> resolved(
                ::realpath(ToSystemPath(root.GetPath()).c_str(), nullptr), &std::free);
            if (resolved == nullptr)
                return std::wstring();
            try
            {
                return FromUtf8(resolved.get());
            }
            catch (const std::exception&)
            {
                return std::wstring();
            }
        }

        // An absolute link target that names a place inside the root, either by the root's path as
        // given or as the system resolves it, as a path beneath the root. The text only proposes the
        // place: it is then resolved beneath the root like any other path, so a target that leaves the
        // root through a link of its own still fails.
        std::optional<std::wstring> InsideRoot(const ConfinedRoot& root, const std::wstring& canonicalRoot,
                                               const std::string& target)
        {
            if (target.empty() || target.front() != '/')
                return std::nullopt;
            std::wstring wide;
            try
            {
                wide = FromUtf8(target);
            }
            catch (const std::exception&)
            {
                return std::nullopt;
            }
            if (std::optional<std::wstring> relative = root.RelativePathOf(wide))
                return relative;
            if (canonicalRoot.empty() || canonicalRoot == root.GetPath())
                return std::nullopt;
            const std::wstring prefix = canonicalRoot == L"/" ? canonicalRoot : canonicalRoot + L"/";
            if (wide.compare(0, prefix.size(), prefix) != 0)
                return wide == canonicalRoot ? std::optional<std::wstring>(std::wstring()) : std::nullopt;
            return wide.substr(prefix.size());
        }

        // The canonical root is looked up once per walk, and only when an absolute link needs it.
        class CanonicalRoot
        {
        public:
            explicit CanonicalRoot(const ConfinedRoot& root) : root_(root) {}

            const std::wstring& Get()
            {
                if (!path_)
                    path_ = CanonicalPathOf(root_);
                return *path_;
            }

        private:
            const ConfinedRoot& root_;
            std::optional<std::wstring> path_;
        };

        // A link beneath the root that failed because its target is absolute: followed when that
        // target lies inside the root.
        bool FollowAbsoluteInside(const ConfinedRoot& root, CanonicalRoot& canonical, const std::wstring& relativePath,
                                  ConfinedStatus& status, std::wstring& dataPath)
        {
            std::string target;
            if (root.ReadLinkTarget(relativePath, target))
                return false;
            const std::optional<std::wstring> inside = InsideRoot(root, canonical.Get(), target);
            if (!inside)
                return false;
            ConfinedStatus reached;
            if (root.Stat(*inside, reached, true))
                return false;
            status = reached;
            dataPath = *inside;
            return true;
        }

        void WarnSkippedLink(const ConfinedRoot& root, const std::wstring& relativePath, const std::error_code& error)
        {
            if (error.value() == EXDEV)
                PAL_LOG(Logging::Warning, "Skipping a link that leads out of its folder: " << Shown(root, relativePath));
            else
                PAL_LOG(Logging::Warning, "Skipping a link that cannot be followed: " << Shown(root, relativePath) << " ("
                                                                                       << error.message() << ")");
        }

        // Fills the status of a link entry; false when the entry is to be left out.
        bool FollowLink(const ConfinedRoot& root, CanonicalRoot& canonical, WalkLinks links, const ConfinedEntry& entry,
                        WalkedEntry& walked)
        {
            if (entry.status)
            {
                walked.status = *entry.status;
                return true;
            }
            if (links == WalkLinks::Anywhere)
            {
                // What the user sees: the target wherever it is, or the link itself when it leads nowhere.
                if (root.StatFollowingAnywhere(walked.relativePath, walked.status) &&
                    root.Stat(walked.relativePath, walked.status, false))
                    return false;
                return true;
            }
            std::wstring followedTo;
            if (links == WalkLinks::BeneathRootByAnyTarget && entry.error.value() == EXDEV &&
                FollowAbsoluteInside(root, canonical, walked.relativePath, walked.status, followedTo))
            {
                walked.followedTo = std::move(followedTo);
                return true;
            }
            WarnSkippedLink(root, walked.relativePath, entry.error);
            return false;
        }
    }

    UnreachableEntryException::UnreachableEntryException(Kind kind, const ConfinedRoot& root,
                                                         const std::wstring& relativePath, const std::error_code& error)
        : RuntimeException(CannotReach(kind, JoinPaths(root.GetPath(), relativePath), error)),
          reasonBeneathRoot_(CannotReach(kind, relativePath, error))
    {
    }

    UnreachableEntryException::~UnreachableEntryException() = default;

    namespace
    {
        // The growth of the innermost WalkGrowthScope of this thread.
        thread_local const WalkGrowth* scopedGrowth = nullptr;
    }

    WalkGrowthScope::WalkGrowthScope(WalkGrowth growth) : growth_(std::move(growth)), outer_(scopedGrowth)
    {
        scopedGrowth = &growth_;
    }

    WalkGrowthScope::~WalkGrowthScope()
    {
        scopedGrowth = outer_;
    }

    const WalkGrowth* CurrentWalkGrowth()
    {
        return scopedGrowth;
    }

    std::error_code WalkFolder(const ConfinedRoot& root, const std::wstring& folder, const WalkOptions& options,
                               std::vector<WalkedEntry>& entries)
    {
        const WalkGrowth* const growth = options.growth ? &options.growth : scopedGrowth;
        entries.clear();
        CanonicalRoot canonical(root);
        std::deque<std::pair<std::wstring, std::int32_t>> pending{{folder, 0}};
        // The characters of the entries' paths so far and of the folders still to read (hidden ones
        // among them, which are searched but never made entries), for the growth told.
        std::size_t pathCharacters = 0;
        std::size_t pendingCharacters = 0;
        while (!pending.empty())
        {
            const auto [current, depth] = pending.front();
            pending.pop_front();
            pendingCharacters -= std::min(pendingCharacters, Utf16LengthOf(current));
            std::vector<ConfinedEntry> listed;
            ConfinedRoot::ListingGrowth listing;
            if (growth != nullptr && *growth)
            {
                const std::size_t folderCharacters = current.empty() ? 0 : current.size() + 1;
                listing = [&, folderCharacters](std::size_t names, std::size_t nameCharacters) {
                    (*growth)(WalkSize{entries.size() + pending.size() + names,
                                       pathCharacters + pendingCharacters + names * folderCharacters +
                                           nameCharacters});
                };
            }
            if (const std::error_code error = root.List(current, listed, listing))
            {
                if (depth == 0)
                    return error;
                // A folder gone since its folder was read (renamed or removed meanwhile) holds nothing left out.
                if (options.unreachable == UnreachableEntries::Throw && error.value() != ENOENT)
                    throw UnreachableEntryException(UnreachableEntryException::Kind::UnreadableFolder, root, current,
                                                    error);
                PAL_LOG(Logging::Warning, "Skipping a folder that cannot be read: " << Shown(root, current) << " ("
                                                                                     << error.message() << ")");
                continue;
            }
            // Grown once for the folder's names, and still by doubling across many small folders.
            if (entries.capacity() < entries.size() + listed.size())
                entries.reserve(std::max(entries.size() + listed.size(), 2 * entries.capacity()));
            for (ConfinedEntry& entry : listed)
            {
                WalkedEntry walked;
                walked.relativePath = JoinRelative(current, entry.name);
                walked.name = std::move(entry.name);
                walked.depth = depth;
                walked.isLink = entry.isLink;
                const bool hidden = IsHiddenName(walked.name);
                const bool searched = options.depth == WalkDepth::Recursive && !entry.isLink && entry.status &&
                                      entry.status->kind == ConfinedStatus::Kind::Directory &&
                                      !IsRecycleBinName(walked.name);
                // A hidden folder is still searched, but for the recycle bin, whose files were deleted;
                // nothing else hidden is looked at.
                if (hidden && !searched)
                    continue;
                if (entry.isLink)
                {
                    if (!FollowLink(root, canonical, options.links, entry, walked))
                        continue;
                }
                else if (entry.status)
                {
                    walked.status = *entry.status;
                }
                else
                {
                    if (options.unreadable == UnreadableStatus::Throw)
                        Throw("Cannot read the status of ", Shown(root, walked.relativePath), ": ", entry.error.message());
                    PAL_LOG(Logging::Warning, "Cannot read the status of " << Shown(root, walked.relativePath) << ": "
                                                                            << entry.error.message());
                    continue;
                }
                if (walked.status.kind == ConfinedStatus::Kind::Other)
                {
                    PAL_LOG(Logging::Warning, "Not a regular file or directory: " << Shown(root, walked.relativePath));
                    continue;
                }
                if (searched)
                {
                    pendingCharacters += Utf16LengthOf(walked.relativePath);
                    pending.emplace_back(walked.relativePath, depth + 1);
                }
                // Nothing could open it by its path: a send would go without it.
                if (options.unreachable == UnreachableEntries::Throw && IsTooLongToOpen(walked.relativePath))
                    throw UnreachableEntryException(UnreachableEntryException::Kind::PathTooLong, root,
                                                    walked.relativePath,
                                                    std::make_error_code(std::errc::filename_too_long));
                if (!hidden)
                {
                    pathCharacters += Utf16LengthOf(walked.relativePath);
                    entries.push_back(std::move(walked));
                }
            }
        }
        // Sorted by keys rather than moved about: each entry is moved once, into its place. A key holds
        // what the order compares: its path by its characters, and the first characters where the paths
        // differ, so that most comparisons read neither the paths nor the entries (a large folder's are
        // far apart in memory).
        struct SortKey
        {
            const wchar_t* path;
            std::size_t pathLength;
            std::size_t index;
            std::int32_t depth;
            bool folder;
            // The path's characters after the start all share, ASCII letters in lower case, 0 past its
            // end. Ordered as the paths are (a shorter path before the longer it begins), except where
            // they are alike: then the paths decide.
            std::array<std::uint32_t, 8> start;
        };
        std::vector<SortKey> order;
        order.reserve(entries.size());
        // The start that every path shares exactly (their folder, a prefix common to all names) orders
        // nothing: it is read once here instead of at each comparison.
        std::size_t shared = entries.empty() ? 0 : entries.front().relativePath.size();
        for (const WalkedEntry& entry : entries)
        {
            const std::wstring& first = entries.front().relativePath;
            shared = std::min(shared, std::min(entry.relativePath.size(), first.size()));
            shared = static_cast<std::size_t>(
                std::mismatch(first.data(), first.data() + shared, entry.relativePath.data()).first - first.data());
        }
        for (std::size_t index = 0; index < entries.size(); ++index)
        {
            const WalkedEntry& entry = entries[index];
            SortKey key{entry.relativePath.data(), entry.relativePath.size(), index, entry.depth,
                        entry.status.kind == ConfinedStatus::Kind::Directory, {}};
            const std::size_t kept = std::min(key.start.size(), entry.relativePath.size() - shared);
            for (std::size_t i = 0; i < kept; ++i)
            {
                const auto value = static_cast<std::uint32_t>(entry.relativePath[shared + i]);
                key.start[i] = value >= 'A' && value <= 'Z' ? value - 'A' + 'a' : value;
            }
            order.push_back(key);
        }
        std::stable_sort(order.begin(), order.end(), [shared](const SortKey& a, const SortKey& b) {
            if (a.depth != b.depth)
                return a.depth < b.depth;
            if (a.folder != b.folder)
                return a.folder;
            if (a.start != b.start)
                return a.start < b.start;
            return CompareNoCase(a.path + shared, a.pathLength - shared, b.path + shared, b.pathLength - shared) < 0;
        });
        std::vector<WalkedEntry> sorted;
        sorted.reserve(entries.size());
        for (const SortKey& key : order)
            sorted.push_back(std::move(entries[key.index]));
        entries = std::move(sorted);
        return {};
    }

    std::error_code ResolveBeneath(const ConfinedRoot& root, const std::wstring& relativePath, WalkLinks links,
                                   ConfinedStatus& status, std::wstring& dataPath)
    {
        dataPath = relativePath;
        const std::error_code error = root.Stat(relativePath, status, true);
        if (error.value() != EXDEV || links != WalkLinks::BeneathRootByAnyTarget)
            return error;
        CanonicalRoot canonical(root);
        return FollowAbsoluteInside(root, canonical, relativePath, status, dataPath) ? std::error_code() : error;
    }
}
