#pragma once

#include "Pal/Guid.h"
#include "Pal/Time/DateTime.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Vantorel::Applications::Common::FolderWatching
{
    // One watch folder: a local source folder whose files go to a folder on a server, with the
    // connection it was added under and the settings of its completed-transfers folder.
    class FolderwatcherStateItem
    {
    public:
        // Empty texts, all-zero identifiers, no expiry, not recursive, no channel type, and the time
        // added 1970-01-01 00:00:00 with offset 0.
        FolderwatcherStateItem();
        FolderwatcherStateItem(std::string name, std::string host, const Pal::Guid& vantorelId, std::string user,
                               const Pal::Guid& connectionId, std::wstring source, std::wstring completedTransfers,
                               const std::optional<std::int32_t>& completedTransfersExpiryInDays, bool isRecursive,
                               std::wstring destinationMountPoint, std::wstring destinationRelativePath,
                               const Pal::DateTime& timeAdded,
                               const std::optional<Core::Common::Channel::ChannelType>& channelType);

        const std::string& GetName() const { return name_; }
        const std::string& GetHost() const { return host_; }
        // The destination server's application identifier.
        const Pal::Guid& GetVantorelId() const { return vantorelId_; }
        const std::string& GetUser() const { return user_; }
        // The login with which the watch folder's passes connect again.
        const Pal::Guid& GetConnectionId() const { return connectionId_; }
        const std::wstring& GetSource() const { return source_; }
        const std::wstring& GetCompletedTransfers() const { return completedTransfers_; }
        std::optional<std::int32_t> GetCompletedTransfersExpiryInDays() const { return completedTransfersExpiryInDays_; }
        bool IsRecursive() const { return isRecursive_; }
        const std::wstring& GetDestinationMountPoint() const { return destinationMountPoint_; }
        const std::wstring& GetDestinationRelativePath() const { return destinationRelativePath_; }
        Pal::DateTime GetTimeAdded() const { return timeAdded_; }
        std::optional<Core::Common::Channel::ChannelType> GetChannelType() const { return channelType_; }

        // The destination mount point joined with the relative path.
        std::wstring GetDestinationPath() const;

        // The same watch folder: name, host, connection, source folder (compared as paths),
        // recursive flag, destination, time added (to the second) and channel type. The server
        // identifier, the user and the completed-transfers settings take no part.
        friend bool operator==(const FolderwatcherStateItem& a, const FolderwatcherStateItem& b);
        friend bool operator!=(const FolderwatcherStateItem& a, const FolderwatcherStateItem& b) { return !(a == b); }

    private:
        std::string name_;
        std::string host_;
        Pal::Guid vantorelId_;
        std::string user_;
        Pal::Guid connectionId_;
        std::wstring source_;
        std::wstring completedTransfers_;
        std::optional<std::int32_t> completedTransfersExpiryInDays_;
        bool isRecursive_ = false;
        std::wstring destinationMountPoint_;
        std::wstring destinationRelativePath_;
        Pal::DateTime timeAdded_;
        std::optional<Core::Common::Channel::ChannelType> channelType_;
    };
}
