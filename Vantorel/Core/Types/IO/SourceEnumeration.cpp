#include "Vantorel/Core/Types/IO/SourceEnumeration.h"

#include "Pal/IO/DirectoryListing.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/IO/Path.h"
#include "Pal/Logging/Logging.h"
#include "Pal/Text/PathText.h"
#include "Pal/Text/Text.h"
#include "Vantorel/Core/Types/IO/PartialFiles.h"

namespace Vantorel::Core::Types::IO
{
    namespace
    {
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

        // The listing names every entry as the folder's path, "/" and the rest; the folder's path may
        // recur deeper down ("/T/d/a/T/d/f.txt"), so only the leading occurrence is cut.
        std::wstring ListingPrefix(const std::wstring& folder)
        {
            std::wstring prefix = Pal::IO::ToForwardSlashes(folder);
            while (!prefix.empty() && prefix.back() == L'/')
                prefix.pop_back();
            return prefix + L"/";
        }

        void AddFolder(const std::wstring& folder, const AbsoluteFileInformation& folderInformation,
                       const std::wstring& name, const std::wstring& destinationPrefix, SourceLists& lists)
        {
            const std::wstring prefix = ListingPrefix(folder);
            const std::size_t countBefore = lists.Count();
            for (const auto& entry : Pal::IO::ListFilesRecursive(folder))
            {
                if (!Pal::StartsWith(entry, prefix) || entry.size() == prefix.size())
                {
                    PAL_LOG(Pal::Logging::Warning, "Entry outside its folder left out: " << Pal::IO::QuotePath(entry));
                    continue;
                }
                // A partial file at the receiver would be taken for the resume state of the file it
                // belongs to, and its completion would be renamed over that file.
                if (IsPartialFilePath(entry))
                    continue;
                const std::wstring below = entry.substr(prefix.size());
                lists.Add(AbsoluteFileInformation(entry),
                          Pal::IO::Combine(destinationPrefix, Pal::IO::Combine(name, below)));
            }
            // A folder with nothing to send below it still arrives, as an empty folder.
            if (lists.Count() == countBefore)
                lists.Add(folderInformation, Pal::IO::Combine(destinationPrefix, name));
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
            if (!Pal::IO::Exists(source))
                continue;
            const AbsoluteFileInformation information(source);
            if (!recursive && information.IsDirectory())
                continue;
            const std::wstring name = Pal::IO::GetFileName(source);
            if (IsPartialFilePath(name))
                continue;

            if (information.IsDirectory())
                AddFolder(source, information, name, destinationPrefix, lists);
            else if (Pal::IO::FileExists(source))
                lists.Add(information, Pal::IO::Combine(destinationPrefix, name));
        }
        lists.MoveTo(absoluteFiles, relativeFiles);
    }
}
