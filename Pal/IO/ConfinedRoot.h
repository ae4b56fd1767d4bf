#pragma once

#include "Pal/IO/FileHandle.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

// File access confined beneath a root folder. Every path given here is relative to the root and is
// resolved by descriptor from the root down, never as a string of its own: symbolic links that stay
// beneath the root are followed, links that would leave it (an absolute target, or ".." above the
// root) fail with EXDEV. Nothing resolved here is looked up again by name after the check.
namespace Pal::IO
{
    // The owner of one descriptor of the file system (a folder, or an entry opened only to name it).
    // Move-only; destruction closes the descriptor.
    class UniqueDescriptor
    {
    public:
        UniqueDescriptor() noexcept = default;
        explicit UniqueDescriptor(int descriptor) noexcept : descriptor_(descriptor) {}
        ~UniqueDescriptor();
        UniqueDescriptor(UniqueDescriptor&& other) noexcept;
        UniqueDescriptor& operator=(UniqueDescriptor&& other) noexcept;
        UniqueDescriptor(const UniqueDescriptor&) = delete;
        UniqueDescriptor& operator=(const UniqueDescriptor&) = delete;

        bool IsOpen() const { return descriptor_ >= 0; }
        // -1 when closed.
        int Get() const { return descriptor_; }
        // Gives up ownership; closed afterwards.
        int Release() noexcept;
        void Reset(int descriptor = -1) noexcept;

    private:
        int descriptor_ = -1;
    };

    // What an entry beneath the root is.
    struct ConfinedStatus
    {
        enum class Kind
        {
            File,
            Directory,
            Link,
            // A device, FIFO or socket.
            Other
        };
        Kind kind = Kind::Other;
        std::uint64_t size = 0;
        // The permission bits (rwx for owner, group and others).
        std::int32_t permissions = 0;
        // Seconds since 1970-01-01 00:00:00 UTC; an earlier time is given as 0.
        std::int64_t lastWriteSeconds = 0;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
    };

    // One entry of a listed folder.
    struct ConfinedEntry
    {
        std::wstring name;
        // The entry is a symbolic link.
        bool isLink = false;
        // What the entry leads to: for a link, its target when that lies beneath the root. Empty when
        // it cannot be reached (a link that leaves the root, loops or dangles); error says why.
        std::optional<ConfinedStatus> status;
        std::error_code error;
    };

    class ConfinedRoot;

    // The folder of the entry last looked up through it, kept open so that a run of entries of one
    // folder (the files of a transfer, in order) opens that folder once instead of once per entry.
    // The folder is resolved beneath the root when first asked for, success or failure; later
    // entries of it get that same answer, so keep a cache no longer than that answer may stand (one
    // pass over a list, or one thread's share of a transfer's files). Belongs to one root at a time:
    // asking another root opens its own folder; clear it, or let it go, before the root it was used
    // with goes.
    //
    // No lock: each thread of work uses its own. Move-only; destruction closes the folder.
    class ConfinedFolderCache
    {
    public:
        ConfinedFolderCache() = default;
        ConfinedFolderCache(ConfinedFolderCache&&) noexcept = default;
        ConfinedFolderCache& operator=(ConfinedFolderCache&&) noexcept = default;

        // Closes the folder; the next entry opens its own.
        void Clear();

    private:
        friend class ConfinedRoot;

        // The root whose folder is held; null while none is.
        const ConfinedRoot* root_ = nullptr;
        std::vector<std::string> components_;
        UniqueDescriptor folder_;
        std::error_code error_;
    };

    // A root folder held open by an O_PATH descriptor, and the operations on paths beneath it.
    //
    // Relative paths use "/" or "\" between components. The empty path is the root itself; a path
    // that begins with a separator, has an empty, "." or ".." component or holds a NUL is refused
    // with EINVAL before anything is looked up.
    //
    // Resolution: the kernel resolves beneath the root's descriptor (openat2 with RESOLVE_BENEATH and
    // RESOLVE_NO_MAGICLINKS). Where the kernel lacks openat2 (ENOSYS), the same rules are applied by a
    // walk from the root's descriptor, one component at a time opened with O_NOFOLLOW; a link met on
    // the way is read and its target resolved by the same walk from the folder holding it (".."
    // returns to a folder descriptor already held, never above the root; an absolute target fails
    // with EXDEV; more than 40 links fail with ELOOP), so both ways give the same results.
    //
    // Every operation is const and safe to call from several threads at once; share a root through
    // std::shared_ptr<const ConfinedRoot>. Operations report failures as the system's error code
    // (empty on success) and never throw.
    class ConfinedRoot
    {
    public:
        enum class Resolution
        {
            // openat2 where the kernel has it, else the walk.
            Automatic,
            // Always the walk (the fallback, chosen explicitly to test it).
            Walk
        };

        // The mode files are created with, before the process's file-creation mask applies.
        static constexpr std::int32_t NewFileMode = 0644;

        // Opens the root. Throws "Root folder is not an absolute path: " or "Cannot open root folder "
        // followed by the quoted path and the system's text.
        explicit ConfinedRoot(const std::wstring& root, Resolution resolution = Resolution::Automatic);
        // Takes a folder opened already (by JudgeRootFolder, for one): nothing is looked up by name
        // again, so the root stays that folder wherever it is moved. shownPath names it in texts and
        // is what RelativePathOf compares with. Throws "Cannot open root folder " when it is closed.
        ConfinedRoot(std::wstring shownPath, UniqueDescriptor folder, Resolution resolution = Resolution::Automatic);
        ConfinedRoot(ConfinedRoot&&) noexcept = default;
        ConfinedRoot& operator=(ConfinedRoot&&) noexcept = default;

        // The root as given.
        const std::wstring& GetPath() const { return path_; }
        // The relative path of a full path below the root (the root itself gives ""), compared as text;
        // empty when the path does not begin with the root or what follows it has an empty, "." or
        // ".." component.
        std::optional<std::wstring> RelativePathOf(const std::wstring& fullPath) const;

        // Opens a file (never a folder, FIFO, device or socket). Links in the last component are
        // followed beneath the root unless the flags hold NoFollow. Created files get mode 0644 and
        // their folder must exist.
        std::error_code OpenFile(const std::wstring& relativePath, OpenFlags flags, FileHandle& file) const;
        // Creates a new file and opens it, in one open: EEXIST when anything, a link included, already
        // has the name, so nothing that was there is followed, truncated or written. The flags say how
        // it is opened (Create and NoFollow are implied). Mode 0644; its folder must exist.
        std::error_code CreateNewFile(const std::wstring& relativePath, OpenFlags flags, FileHandle& file) const;
        // Opens a folder for reading its entries and for the *at calls.
        std::error_code OpenFolder(const std::wstring& relativePath, UniqueDescriptor& folder) const;
        // The folder holding the entry, and the entry's own name (the last component, not followed).
        std::error_code OpenParent(const std::wstring& relativePath, UniqueDescriptor& parent,
                                   std::string& name) const;

        // The entry's status; with followLink a link in the last component is followed beneath the root.
        std::error_code Stat(const std::wstring& relativePath, ConfinedStatus& status, bool followLink = true) const;
        // The status of what a link in the last component leads to, wherever that is: for what the
        // local user browses or selects, never for a path from a peer.
        std::error_code StatFollowingAnywhere(const std::wstring& relativePath, ConfinedStatus& status) const;
        // The target text of a link in the last component.
        std::error_code ReadLinkTarget(const std::wstring& relativePath, std::string& target) const;
        // As Stat without following a link in the last component, with the entry's folder taken from
        // the cache: for entries in a row of one folder, one lookup of the name in the folder each.
        std::error_code StatEntry(const std::wstring& relativePath, ConfinedStatus& status,
                                  ConfinedFolderCache& folders) const;
        // Told, while a folder's names are read, how many have been read and their length in UTF-16
        // code units (Utf16LengthOfUtf8); it throws to end the listing. Called every
        // ListingGrowthStep names and at the end.
        using ListingGrowth = std::function<void(std::size_t names, std::size_t nameCharacters)>;
        static constexpr std::size_t ListingGrowthStep = 1024;

        // The entries of a folder other than "." and "..", in the order the system returns them. A
        // name that a Windows peer could not receive (not UTF-8, a backslash, a character refused in
        // paths) is left out with a warning. growth, when given, is told how the listing grows before
        // its entries are made, so that a caller can bound what a folder it does not control costs.
        std::error_code List(const std::wstring& relativePath, std::vector<ConfinedEntry>& entries,
                             const ListingGrowth& growth = nullptr) const;

        // Creates one folder (EEXIST when anything has the name).
        std::error_code MakeDirectory(const std::wstring& relativePath, std::int32_t mode = 0755) const;
        // Creates the folder and every missing folder above it; success when it existed.
        std::error_code CreateDirectories(const std::wstring& relativePath, std::int32_t mode = 0755) const;
        // Renames within the root; neither last component is followed. With replace false an existing
        // target fails with EEXIST.
        std::error_code Rename(const std::wstring& from, const std::wstring& to, bool replace = true) const;
        // Renames the open file from one name to another, but only while "from" still names that very
        // file; ESTALE when something else has taken its place, also when it did so between the look
        // and the rename (what was moved to "to" is then not the open file).
        std::error_code RenameOpenFile(const FileHandle& file, const std::wstring& from, const std::wstring& to) const;
        // The same, with the folder of a rename within one folder taken from the cache. When the held
        // folder no longer holds the file under "from" (the folder was replaced since it was opened),
        // the folder is opened afresh and checked again, so the answer is the one above.
        std::error_code RenameOpenFile(const FileHandle& file, const std::wstring& from, const std::wstring& to,
                                       ConfinedFolderCache& folders) const;
        // Removes a file, a link (not its target) or an empty folder.
        std::error_code Remove(const std::wstring& relativePath) const;
        // Removes a folder with everything below it (links are removed, never followed), or any other
        // entry. The root itself cannot be removed (EINVAL).
        std::error_code RemoveRecursive(const std::wstring& relativePath) const;
        // Applies the permission bits masked with 0777; a link in the last component is followed
        // beneath the root.
        std::error_code SetPermissions(const std::wstring& relativePath, std::int32_t permissions) const;
        // Sets the last-write time only; a link in the last component is followed beneath the root.
        std::error_code SetLastWriteTime(const std::wstring& relativePath, std::int64_t secondsSinceEpoch) const;

        // Opens relative to the root with open(2) flags (O_CLOEXEC is added); the building block of
        // the operations above.
        std::error_code Open(const std::wstring& relativePath, int systemFlags, std::int32_t mode,
                             UniqueDescriptor& result) const;

    private:
        std::error_code OpenComponents(const std::vector<std::string>& components, int systemFlags, std::int32_t mode,
                                       UniqueDescriptor& result) const;
        // The folders holding both entries and their names; toParent stays closed when it is fromParent's folder.
        std::error_code OpenParents(const std::wstring& from, const std::wstring& to, UniqueDescriptor& fromParent,
                                    std::string& fromName, UniqueDescriptor& toParent, std::string& toName) const;
        // The folder holding the entry, through the cache, and the entry's name; reused tells whether the
        // folder was held from an earlier entry.
        std::error_code ParentThrough(const std::vector<std::string>& components, ConfinedFolderCache& folders,
                                      int& parent, bool& reused) const;
        // The rename of an open file within the open folder, while the name still names that file.
        static std::error_code RenameIfSame(const FileHandle& file, int fromFolder, const std::string& fromName,
                                            int toFolder, const std::string& toName);
        // Whether openat2 is refused as a whole (not for one file).
        bool IsOpenat2Refused() const;
        // Opens the regular file the O_PATH descriptor names, with the flags; EINVAL when it is not that file.
        std::error_code Reopen(int named, std::uint64_t device, std::uint64_t inode, const std::wstring& relativePath,
                               int systemFlags,
                               UniqueDescriptor& result) const;
        std::error_code OpenByKernel(const std::vector<std::string>& components, int systemFlags, std::int32_t mode,
                                     UniqueDescriptor& result) const;
        std::error_code OpenByWalk(const std::vector<std::string>& components, int systemFlags, std::int32_t mode,
                                   UniqueDescriptor& result) const;

        std::wstring path_;
        UniqueDescriptor root_;
        Resolution resolution_;
    };
}
