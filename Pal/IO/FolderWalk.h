#pragma once

#include "Pal/IO/ConfinedRoot.h"
#include "Pal/RuntimeException.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

// The one walk over folders that every listing and every upload uses: the display listings of the
// local computer, the listings of a share, and the expansion of what is sent. Entries are read
// beneath a root by descriptor (ConfinedRoot), so names the walk does not show (IsHiddenName, names
// a Windows peer could not receive) and the handling of links are the same everywhere.
namespace Pal::IO
{
    // One entry found by a walk.
    struct WalkedEntry
    {
        // Beneath the root, "/" between components.
        std::wstring relativePath;
        // The entry's own name (the last component).
        std::wstring name;
        // 0 for the walked folder's own entries, 1 for the entries of its sub-folders, and so on.
        std::int32_t depth = 0;
        // The entry is a symbolic link.
        bool isLink = false;
        // What the entry is, or what the link leads to. A link whose target cannot be reached is kept
        // only where links may lead anywhere, as Kind::Link.
        ConfinedStatus status;
        // Where a link followed by its absolute target leads, beneath the root; none for every other
        // entry, whose data is read at its own path (not copied: a large folder's paths are held once).
        std::optional<std::wstring> followedTo;

        // Where the entry's data is read, beneath the root.
        const std::wstring& DataPath() const { return followedTo ? *followedTo : relativePath; }
    };

    enum class WalkLinks
    {
        // A link is followed while it stays beneath the root; one that leaves it, loops or dangles is
        // left out with a warning. An absolute target leaves the root, as the kernel resolves it.
        BeneathRoot,
        // As BeneathRoot, but an absolute target that names a place inside the root (by the root's
        // path as given or as the system resolves it) is followed to that place. For a user's own
        // folders, whose links are often absolute; a peer's paths are opened by descriptor beneath
        // their root, where such a link would not lead.
        BeneathRootByAnyTarget,
        // A link among the entries is followed wherever it leads (what the local user browses).
        Anywhere
    };

    enum class WalkDepth
    {
        // The folder's own entries.
        Direct,
        // Every entry below the folder; hidden folders are searched, links to folders never, and a
        // recycle bin (IsRecycleBinName) never, since what lies in it was deleted.
        Recursive
    };

    enum class UnreadableStatus
    {
        // An entry that is no link and whose status cannot be read throws "Cannot read the status of "
        // with the quoted path and the system's text, so that no file is silently left out of a send.
        Throw,
        // Such an entry is left out with a warning.
        Skip
    };

    enum class UnreachableEntries
    {
        // A sub-folder that cannot be read is left out with a warning.
        Skip,
        // What the walk finds but cannot reach throws UnreachableEntryException, so that nothing is
        // silently left out of a send: a sub-folder that cannot be read, and an entry whose path
        // beneath the root is longer than the system takes in one path (PATH_MAX), which nothing could
        // open. A sub-folder gone since its folder was read (ENOENT) is still left out with a
        // warning: it holds nothing.
        Throw
    };

    // An entry that a walk found and cannot reach. The text is "Cannot read the folder " (for a
    // folder the walk cannot read) or "Cannot reach " (for an entry whose path is too long) with the
    // quoted path and the system's text; ReasonBeneathRoot says the same with the path beneath the
    // walk's root, for one who knows the root by another name (a peer, who knows its share). A path
    // too long to read whole keeps its beginning and its end.
    class UnreachableEntryException : public RuntimeException
    {
    public:
        enum class Kind
        {
            UnreadableFolder,
            PathTooLong
        };

        UnreachableEntryException(Kind kind, const ConfinedRoot& root, const std::wstring& relativePath,
                                  const std::error_code& error);
        ~UnreachableEntryException() override;

        const std::string& ReasonBeneathRoot() const { return reasonBeneathRoot_; }

    private:
        std::string reasonBeneathRoot_;
    };

    // What a walk holds so far: its entries, with the names of the folder it is reading, and the
    // characters of their paths beneath the root, one above U+FFFF counted twice (their length in
    // UTF-16 code units): such names cost about twice as much a character in what is made of them.
    struct WalkSize
    {
        std::size_t entries = 0;
        std::size_t pathCharacters = 0;
    };

    // Told how a walk grows, while each folder's names are read and before its entries are made; it
    // throws to end the walk (the exception passes out of WalkFolder). A caller walking a folder it
    // does not control (a peer's share) bounds with it what the walk costs before it is paid.
    using WalkGrowth = std::function<void(const WalkSize& size)>;

    // While it lives, every walk on this thread that has no growth of its own tells this one: for a
    // caller that hands the walk to code it does not control (a host's listing of a share). Scopes
    // nest; the innermost holds.
    class WalkGrowthScope
    {
    public:
        explicit WalkGrowthScope(WalkGrowth growth);
        ~WalkGrowthScope();
        WalkGrowthScope(const WalkGrowthScope&) = delete;
        WalkGrowthScope& operator=(const WalkGrowthScope&) = delete;

    private:
        const WalkGrowth growth_;
        const WalkGrowth* const outer_;
    };

    // The growth that a walk on this thread without one of its own tells (the innermost
    // WalkGrowthScope's), or null; it lives as long as its scope.
    const WalkGrowth* CurrentWalkGrowth();

    struct WalkOptions
    {
        WalkDepth depth = WalkDepth::Direct;
        WalkLinks links = WalkLinks::BeneathRoot;
        UnreadableStatus unreadable = UnreadableStatus::Skip;
        WalkGrowth growth = nullptr;
        UnreachableEntries unreachable = UnreachableEntries::Skip;
    };

    // The files and folders in the folder (a path beneath the root, "" for the root itself) that are
    // not hidden, ordered by depth, then folders before the rest, then by path with ASCII letters
    // compared without case. Devices, FIFOs and sockets are left out with the warning "Not a regular
    // file or directory: " and the quoted path. The error is that of the folder itself when it cannot
    // be read; a sub-folder that cannot be read is handled as the options say. The walk keeps no
    // folder open between two folders and never recurses, so any depth takes the same stack; it
    // reaches no deeper than a path beneath the root can name (PATH_MAX).
    std::error_code WalkFolder(const ConfinedRoot& root, const std::wstring& folder, const WalkOptions& options,
                               std::vector<WalkedEntry>& entries);

    // What the item beneath the root is, a link in its last component followed as the walk follows
    // one with these links (BeneathRoot or BeneathRootByAnyTarget); dataPath as WalkedEntry::DataPath. No
    // warning.
    std::error_code ResolveBeneath(const ConfinedRoot& root, const std::wstring& relativePath, WalkLinks links,
                                   ConfinedStatus& status, std::wstring& dataPath);
}
