#pragma once

#include "Vantorel/Core/Types/Identifiers/IDType.h"

#include <cstdint>
#include <string>
#include <utility>

namespace Vantorel::Applications::TolvanrixModel
{
    // A watch folder as the two panes suggest it: the left pane's folder sent to the right pane's
    // folder over the right pane's connection. The main window asks the user to confirm and name it.
    class WatchFolderProposal
    {
    public:
        using ServerApplicationID = Core::Types::Identifiers::ServerApplicationID;
        using ConnectionID = Core::Types::Identifiers::ConnectionID;

        WatchFolderProposal() = default;
        WatchFolderProposal(std::string host, const ServerApplicationID& vantorelID, std::string user,
                            const ConnectionID& connectionID, std::int32_t channelType, std::wstring source,
                            std::wstring destinationMountPoint, std::wstring destinationRelativePath)
            : host_(std::move(host)),
              vantorelID_(vantorelID),
              user_(std::move(user)),
              connectionID_(connectionID),
              channelType_(channelType),
              source_(std::move(source)),
              destinationMountPoint_(std::move(destinationMountPoint)),
              destinationRelativePath_(std::move(destinationRelativePath))
        {
        }

        const std::string& GetHost() const { return host_; }
        const ServerApplicationID& GetVantorelID() const { return vantorelID_; }
        const std::string& GetUser() const { return user_; }
        const ConnectionID& GetConnectionID() const { return connectionID_; }
        // 0 TCP, 1 UDT.
        std::int32_t GetChannelType() const { return channelType_; }
        // The full local path of the left pane's position.
        const std::wstring& GetSource() const { return source_; }
        // The display name of the right pane's mount point.
        const std::wstring& GetDestinationMountPoint() const { return destinationMountPoint_; }
        // The right pane's position below that mount point.
        const std::wstring& GetDestinationRelativePath() const { return destinationRelativePath_; }

    private:
        std::string host_;
        ServerApplicationID vantorelID_;
        std::string user_;
        ConnectionID connectionID_;
        std::int32_t channelType_ = 0;
        std::wstring source_;
        std::wstring destinationMountPoint_;
        std::wstring destinationRelativePath_;
    };
}
