#pragma once

#include "Pal/IO/ConfinedRoot.h"
#include "Vantorel/Core/Types/IO/MountPointInformation.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <sys/types.h>

namespace Vantorel::Host
{
    // The root folder of every share, resolved when the share is set (and at start, for the shares of
    // the configuration file) and kept open while the server runs: every request works beneath the
    // folder held, never beneath whatever the share's path names later. A path that passes through a
    // link that an account other than root and the server's own could change is refused. Before a
    // root is handed out, its path is looked up again without following any link and must still name
    // the folder held; a root that was moved, replaced or linked away is refused from then on, with
    // the reason in the log, until an administrator sets the share again. The folders on the way that
    // others can write are logged as warnings when a share is judged.
    class ShareRoots
    {
    public:
        // trustedUser: the server's own account (beside root).
        explicit ShareRoots(uid_t trustedUser);

        // Judges the shares that are new, whose path changed or that are refused, keeps the others as
        // they are, and forgets shares no longer listed.
        void Set(const std::vector<Core::Types::IO::MountPointInformation>& shares);

        // The root of the share, or null (the reason logged) when it is refused or its folder missing;
        // refused tells which. A share not judged yet (a configuration changed elsewhere) is judged
        // now; one whose folder was missing is judged again, as its folder may have come since.
        std::shared_ptr<const Pal::IO::ConfinedRoot> RootOf(const Core::Types::IO::MountPointInformation& share,
                                                            bool& refused);

    private:
        struct Root
        {
            std::wstring name;
            std::wstring path;
            // Null while refused.
            std::shared_ptr<const Pal::IO::ConfinedRoot> folder;
            std::string canonicalPath;
            std::uint64_t device = 0;
            std::uint64_t inode = 0;
            std::string refusal;
            bool missing = false;
            // The folders on the way that others can write, told whenever the share is set.
            std::vector<std::string> warnings;
        };

        // Logs the refusal or the warnings.
        Root Judge(const Core::Types::IO::MountPointInformation& share) const;
        static void LogWarnings(const Root& root);
        // The root kept for that name and path; null when none is.
        Root* Find(const Core::Types::IO::MountPointInformation& share);

        const uid_t trustedUser_;
        std::mutex mutex_; // roots_
        std::vector<Root> roots_;
    };
}
