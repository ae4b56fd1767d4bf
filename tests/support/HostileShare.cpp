/*
 * Builds a share beneath a test folder holding files and relative and absolute symbolic links,
 * some staying inside it and some leading out, plus a looping and a dangling link. SnapshotOutside
 * turns everything beneath the top folder except the share into sorted text, so a test can compare
 * it before and after an operation on the share. The two static lists name the escaping links and
 * paths through them, relative to the share.
 */
#include "support/HostileShare.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace TestSupport
{
    namespace
    {
        void Write(const fs::path& path, const std::string& content)
        {
            fs::create_directories(path.parent_path());
            std::ofstream out(path, std::ios::binary);
            out << content;
        }

        std::string Contents(const fs::path& path)
        {
            std::ifstream in(path, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }

        // lstat describes a link itself rather than its target; contents are printed only for
        // regular files, and an entry that cannot be examined is left out.
        void Describe(const fs::path& path, const fs::path& top, std::ostringstream& out)
        {
            struct stat status{};
            if (::lstat(path.c_str(), &status) != 0)
                return;
            out << fs::relative(path, top).string() << " mode=" << std::oct << status.st_mode << std::dec
                << " mtime=" << status.st_mtim.tv_sec;
            if (S_ISLNK(status.st_mode))
                out << " link=" << fs::read_symlink(path).string();
            else if (S_ISREG(status.st_mode))
                out << " size=" << status.st_size << " content=" << Contents(path);
            out << "\n";
        }
    }

    HostileShare::HostileShare(const fs::path& top) : top_(top), share_(top / "share"), outside_(top / "outside")
    {
        Write(outside_ / "secret.txt", "secret");
        Write(outside_ / "deep/other.txt", "other");
        Write(share_ / "inside.txt", "inside");
        Write(share_ / "sub/file.txt", "file");
        fs::create_directory_symlink("..", share_ / "up");
        fs::create_directory_symlink(top_, share_ / "top");
        fs::create_directory_symlink(outside_, share_ / "outsideDir");
        fs::create_directory_symlink("../outside", share_ / "outsideRel");
        fs::create_symlink(outside_ / "secret.txt", share_ / "outsideFile");
        // A relative target resolves from the link's own folder: from share/sub, "../../outside"
        // reaches top/outside.
        fs::create_directory_symlink("../../outside", share_ / "sub/escape");
        fs::create_symlink("loop", share_ / "loop");
        fs::create_symlink("nothing", share_ / "dangling");
        fs::create_symlink("../inside.txt", share_ / "sub/back");
        fs::create_directory_symlink("sub", share_ / "insideDir");
        fs::create_symlink("sub/file.txt", share_ / "insideFile");
    }

    std::string HostileShare::SnapshotOutside() const
    {
        std::vector<fs::path> paths;
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(top_, error); it != fs::recursive_directory_iterator();
             it.increment(error))
        {
            // The share is listed neither itself nor its contents, and the iterator does not
            // follow links by default, so escaping links are never entered.
            if (it->path() == share_)
            {
                it.disable_recursion_pending();
                continue;
            }
            paths.push_back(it->path());
        }
        // Sorting makes the text independent of directory listing order.
        std::sort(paths.begin(), paths.end());
        std::ostringstream out;
        // The top folder comes first, so a change to its mode or modification time, such as an
        // entry created next to the share, shows up.
        Describe(top_, top_, out);
        for (const fs::path& path : paths)
            Describe(path, top_, out);
        return out.str();
    }

    std::vector<std::string> HostileShare::EscapingLinks()
    {
        return {"up", "top", "outsideDir", "outsideRel", "outsideFile", "sub/escape"};
    }

    std::vector<std::string> HostileShare::EscapingPaths()
    {
        // Each path goes through one escaping link: "up/outside/secret.txt" goes from share/up to
        // top, then to outside/secret.txt.
        return {"up/outside/secret.txt", "top/outside/secret.txt", "outsideDir/secret.txt",
                "outsideRel/secret.txt", "outsideFile", "sub/escape/secret.txt", "outsideDir/deep/other.txt"};
    }
}
