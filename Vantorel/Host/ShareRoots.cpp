/*
 * Keeps a list of judged share roots under one mutex, matched by display name without regard to
 * case and by exact path. Judge runs the root-folder judgement for a share and logs why it is
 * missing or refused, or which folders others can write. When the judgement passes, Judge wraps
 * the held folder in a ConfinedRoot together with its canonical path, device and inode. Set
 * rebuilds the list from a new share list and keeps the roots that are still in place. RootOf
 * hands out a root, judging unknown or missing shares on demand, and checks the folder's identity
 * again outside the lock, withdrawing the root when the folder was moved or replaced.
 */
#include "Vantorel/Host/ShareRoots.h"

#include "Pal/IO/RootFolderJudgement.h"
#include "Pal/Logging/Logging.h"
#include "Pal/Text/Text.h"
#include "Pal/Text/Utf8.h"

#include <cerrno>
#include <exception>
#include <utility>

namespace Vantorel::Host
{
    using Core::Types::IO::MountPointInformation;

    ShareRoots::ShareRoots(uid_t trustedUser) : trustedUser_(trustedUser) {}

    ShareRoots::Root ShareRoots::Judge(const MountPointInformation& share) const
    {
        Root root;
        root.name = share.displayName;
        // Name and path are filled first so that even a refused or missing root can be found again
        // by Find.
        root.path = share.physicalRootPath;
        const std::string name = Pal::ToUtf8(share.displayName);
        std::string path;
        try
        {
            path = Pal::ToUtf8(share.physicalRootPath);
        }
        catch (const std::exception&)
        {
            // A path that cannot be converted is refused without any look at the disk; the default
            // judgement below is then never used.
            root.refusal = "its path cannot be represented";
        }
        Pal::IO::RootFolderJudgement judgement;
        if (root.refusal.empty())
        {
            judgement = Pal::IO::JudgeRootFolder(path, trustedUser_);
            root.refusal = judgement.refusal;
            root.missing = judgement.missing;
        }
        // A missing folder is logged with the judgement's reason and gets no folder; RootOf judges
        // it again on the next request for the share.
        if (root.missing)
        {
            PAL_LOG(Pal::Logging::Warning, "The folder of share '" << name << "' is missing: " << path << " ("
                                                                   << root.refusal << ")");
            return root;
        }
        if (!root.refusal.empty())
        {
            PAL_LOG(Pal::Logging::Warning, "Share '" << name << "' is refused until an administrator sets it again: "
                                                     << root.refusal);
            return root;
        }
        for (const std::string& folder : judgement.writableByOthers)
        {
            // The share's own folder being writable by others is told apart from a folder above
            // it, through which the share could be swapped away.
            if (folder == judgement.canonicalPath)
                root.warnings.push_back("The folder of share '" + name + "' (\"" + folder +
                                        "\") can be written by an account other than root and the server's own");
            else
                root.warnings.push_back("The folder \"" + folder + "\" above share '" + name +
                                        "' can be written by an account other than root and the server's own, "
                                        "who could move the share");
        }
        // Warnings are stored as well as logged so that Set can repeat them for a root it keeps.
        LogWarnings(root);
        // Device and inode identify the folder held; Set and RootOf check the path's current
        // target against them.
        root.canonicalPath = judgement.canonicalPath;
        root.device = judgement.device;
        root.inode = judgement.inode;
        try
        {
            // If the confined root cannot be made, the refusal is recorded without a log line and
            // folder stays null, so RootOf reports the share as refused.
            root.folder = std::make_shared<const Pal::IO::ConfinedRoot>(share.physicalRootPath,
                                                                        std::move(judgement.folder));
        }
        catch (const std::exception& error)
        {
            root.refusal = error.what();
        }
        return root;
    }

    void ShareRoots::LogWarnings(const Root& root)
    {
        for (const std::string& warning : root.warnings)
            PAL_LOG(Pal::Logging::Warning, warning);
    }

    ShareRoots::Root* ShareRoots::Find(const MountPointInformation& share)
    {
        for (Root& root : roots_)
        {
            // Names match without regard to case and paths exactly, so a changed path is a
            // different root and is judged anew.
            if (Pal::EqualsNoCase(root.name, share.displayName) && root.path == share.physicalRootPath)
                return &root;
        }
        return nullptr;
    }

    void ShareRoots::Set(const std::vector<MountPointInformation>& shares)
    {
        // The lock is held through every judgement, so RootOf waits while the list is rebuilt.
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Root> roots;
        for (const MountPointInformation& share : shares)
        {
            Root* const kept = Find(share);
            // Setting a share again is how an administrator takes a refused one back.
            if (kept != nullptr && kept->folder &&
                !Pal::IO::CheckRootInPlace(kept->canonicalPath, kept->device, kept->inode))
            {
                // A kept root moves into the new list with the same ConfinedRoot that requests may
                // already hold, and its warnings are logged again.
                LogWarnings(*kept);
                roots.push_back(std::move(*kept));
            }
            else
                roots.push_back(Judge(share));
        }
        // Shares not in the new list are dropped here; a ConfinedRoot still held by a request
        // lives on through its shared pointer until that request lets it go.
        roots_ = std::move(roots);
    }

    std::shared_ptr<const Pal::IO::ConfinedRoot> ShareRoots::RootOf(const MountPointInformation& share, bool& refused)
    {
        // refused stays false for a missing folder and for an identity check that fails for
        // another reason, so the caller can tell those cases from a refusal.
        refused = false;
        std::string canonicalPath;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::shared_ptr<const Pal::IO::ConfinedRoot> folder;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            Root* root = Find(share);
            if (root == nullptr)
            {
                // An unknown share is judged under the lock and appended; the pointer to back()
                // stays valid because roots_ does not change again before it is used.
                roots_.push_back(Judge(share));
                root = &roots_.back();
            }
            else if (root->missing)
            {
                *root = Judge(share);
            }
            // Why was logged when it was refused: requests a peer may repeat at will write nothing more.
            if (!root->folder)
            {
                // A null folder with missing set means the folder is absent; otherwise the share
                // was refused.
                refused = !root->missing;
                return nullptr;
            }
            // These copies let the identity check run after the lock is released, even if Set
            // replaces the entry meanwhile.
            folder = root->folder;
            canonicalPath = root->canonicalPath;
            device = root->device;
            inode = root->inode;
        }

        // Looked at outside the lock: a slow file system delays only the requests of this share.
        const std::error_code moved = Pal::IO::CheckRootInPlace(canonicalPath, device, inode);
        if (!moved)
            return folder;

        // Out of descriptors or memory, or no longer allowed to pass: this request fails, the share
        // stays, and nothing a peer brings about by load refuses it for good.
        const int error = moved.value();
        // Only these errors say that the path no longer leads to the folder held: it is gone, no
        // longer a folder, passes a link, or is stale. Any other error fails just this request,
        // with refused left false.
        if (error != ENOENT && error != ENOTDIR && error != ELOOP && error != ESTALE)
        {
            PAL_LOG(Pal::Logging::Warning, "Cannot check the folder of share '" << Pal::ToUtf8(share.displayName)
                                                                                << "': " << moved.message());
            return nullptr;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // The entry is looked up again, because Set may have replaced or removed it while the lock
        // was free.
        Root* const root = Find(share);
        refused = true;
        // Told once, by the request that found it.
        if (root == nullptr || root->folder != folder)
            return nullptr;
        // Clearing folder is the refusal itself: later RootOf calls find a null folder with
        // missing false and report refused without logging, until Set judges the share again.
        root->folder.reset();
        root->refusal = "its folder was moved, replaced or linked away since it was set (\"" + canonicalPath +
                        "\": " + moved.message() + ")";
        PAL_LOG(Pal::Logging::Warning, "Share '" << Pal::ToUtf8(share.displayName)
                                                 << "' is refused until an administrator sets it again: its folder "
                                                    "was moved, replaced or linked away since it was set (\""
                                                 << canonicalPath << "\": " << moved.message() << ")");
        return nullptr;
    }
}
