#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport
{
    // A share laid out as a hostile user (or another local process) could leave it, inside a test's
    // temporary folder: <top>/share is the share, <top>/outside stands for everything beyond it.
    //
    // In the share: "inside.txt", "sub/file.txt", "sub/back" (a link to "../inside.txt"),
    // "insideDir" (a link to "sub") and "insideFile" (a link to "sub/file.txt") stay inside;
    // "up" (a link to ".."), "top" (a link to the absolute path of <top>, the stand-in for "/"),
    // "outsideDir" (absolute, to <top>/outside), "outsideRel" (a link to "../outside"),
    // "outsideFile" (absolute, to <top>/outside/secret.txt), "sub/escape" (a link to
    // "../../outside") leave it; "loop" is a link to itself and "dangling" leads nowhere.
    class HostileShare
    {
    public:
        explicit HostileShare(const std::filesystem::path& top);

        const std::filesystem::path& Top() const { return top_; }
        const std::filesystem::path& Share() const { return share_; }
        const std::filesystem::path& Outside() const { return outside_; }

        // Every entry beneath <top> except the share itself (so also anything created next to it),
        // with its kind, size, permission bits, last-write time, link target and contents, as text
        // to compare before and after an attack.
        std::string SnapshotOutside() const;

        // The links in the share that lead out of it, relative to the share.
        static std::vector<std::string> EscapingLinks();
        // Paths through those links, relative to the share, that name an entry outside.
        static std::vector<std::string> EscapingPaths();

    private:
        std::filesystem::path top_;
        std::filesystem::path share_;
        std::filesystem::path outside_;
    };
}
