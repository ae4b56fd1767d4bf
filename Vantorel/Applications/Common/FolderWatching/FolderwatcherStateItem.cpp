/*
 * Builds watch-folder items, joins their destination paths, and compares two items field by field.
 * The source folder is compared as a path rather than as text, so separator spelling alone never
 * makes two entries for one folder differ.
 */
#include "Vantorel/Applications/Common/FolderWatching/FolderwatcherStateItem.h"

#include "Pal/IO/Path.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace Vantorel::Applications::Common::FolderWatching
{
    namespace
    {
        // Compared element by element, with either separator, so "a/b", "a//b" and "a\b" are one folder.
        bool SamePath(std::wstring a, std::wstring b)
        {
            // The arguments are taken by value, so the caller's strings are left unchanged.
            // Backslashes become forward slashes so that they act as separators on every platform.
            // Letter case still counts, and a trailing separator adds an empty last element. For
            // example, "C:\data\in" equals "C:/data/in" but not "C:/data/in/".
            std::replace(a.begin(), a.end(), L'\\', L'/');
            std::replace(b.begin(), b.end(), L'\\', L'/');
            return std::filesystem::path(a) == std::filesystem::path(b);
        }
    }

    FolderwatcherStateItem::FolderwatcherStateItem() = default;

    // The strings are taken by value and moved into the members; the identifiers, optionals and
    // time are copied.
    FolderwatcherStateItem::FolderwatcherStateItem(
        std::string name, std::string host, const Pal::Guid& vantorelId, std::string user,
        const Pal::Guid& connectionId, std::wstring source, std::wstring completedTransfers,
        const std::optional<std::int32_t>& completedTransfersExpiryInDays, bool isRecursive,
        std::wstring destinationMountPoint, std::wstring destinationRelativePath, const Pal::DateTime& timeAdded,
        const std::optional<Core::Common::Channel::ChannelType>& channelType)
        : name_(std::move(name)),
          host_(std::move(host)),
          vantorelId_(vantorelId),
          user_(std::move(user)),
          connectionId_(connectionId),
          source_(std::move(source)),
          completedTransfers_(std::move(completedTransfers)),
          completedTransfersExpiryInDays_(completedTransfersExpiryInDays),
          isRecursive_(isRecursive),
          destinationMountPoint_(std::move(destinationMountPoint)),
          destinationRelativePath_(std::move(destinationRelativePath)),
          timeAdded_(timeAdded),
          channelType_(channelType)
    {
    }

    std::wstring FolderwatcherStateItem::GetDestinationPath() const
    {
        return Pal::IO::JoinPaths(destinationMountPoint_, destinationRelativePath_);
    }

    bool operator==(const FolderwatcherStateItem& a, const FolderwatcherStateItem& b)
    {
        return a.name_ == b.name_ && a.host_ == b.host_ && a.connectionId_ == b.connectionId_ &&
               SamePath(a.source_, b.source_) && a.isRecursive_ == b.isRecursive_ &&
               a.destinationMountPoint_ == b.destinationMountPoint_ &&
               a.destinationRelativePath_ == b.destinationRelativePath_ &&
               Pal::DateTime::Equals(a.timeAdded_, b.timeAdded_) && a.channelType_ == b.channelType_;
    }
}
