#pragma once

#include "Pal/Network/SslStreamException.h"
#include "Vantorel/Core/Client/AnswerBounds.h"
#include "Vantorel/Core/Client/ControlChannelOfflineException.h"
#include "Vantorel/Core/Client/RemoteClient.h"

namespace Vantorel::Engine
{
    // The texts with which a posted remote operation reports that the control channel failed under it.
    namespace OfflineMessages
    {
        constexpr const char* GetOverallStatus = "Error, control channel lost while getting overall status.";
        constexpr const char* GetMountPoints = "Error, control channel lost while getting the mount points.";
        constexpr const char* GetActualMountPoints = "Error, control channel lost while getting the actual mount points.";
        constexpr const char* ListFileOrDirectory = "Error, control channel lost while getting a file/directory listing.";
        constexpr const char* ListActualFileOrDirectory =
            "Error, control channel lost while getting an actual file/directory listing.";
        constexpr const char* CreateDirectory = "Error, control channel lost while creating a new directory.";
        constexpr const char* StartTransfer = "Error, control channel lost while starting a transfer.";
        // Worded so since the first release; callers compare it.
        constexpr const char* RemoveFilesOrDirectories =
            "Error, control channel lost while getting removing files/directories.";
        constexpr const char* RenameFileOrDirectory = "Error, control channel lost while renaming files/directories.";
        constexpr const char* GetCapacity = "Error, control channel lost while determining the disk capacity.";
        constexpr const char* GetActualCapacity = "Error, control channel lost while determining the actual disk capacity.";
        constexpr const char* ResolveFileDifference =
            "Error, control channel lost while resolving a file differences list.";
    }

    // The body of a posted remote operation, on an engine worker: re-establishes a lost control
    // channel (a closed one refuses, and a failed reopening reports the channel offline; both reach
    // the caller unchanged), then runs the operation. When the channel's stream fails during it, the
    // channel is marked lost and the failure becomes ControlChannelOfflineException with the
    // operation's own text; an answer the client gave up on (too slow, too many entries) leaves the
    // channel lost too and becomes ControlChannelOfflineException with its own words, so that the
    // session waits for its reconnection instead of being dropped; any other failure passes unchanged.
    template <typename Operation>
    decltype(auto) RunRemoteOperation(Core::Client::RemoteClient& client, Operation& operation,
                                      const char* offlineMessage)
    {
        client.ReconnectControlChannel();
        try
        {
            return operation();
        }
        catch (const Pal::Network::SslStreamException&)
        {
            client.MarkControlChannelLost();
            throw Core::Client::ControlChannelOfflineException(offlineMessage);
        }
        catch (const Core::Client::AnswerRefusedException& refused)
        {
            throw Core::Client::ControlChannelOfflineException(refused.what());
        }
    }

    // The start of a transfer: a control channel that fails under it is marked lost and reported
    // offline as above, so that the queue keeps the job for when the session is back. It does not
    // reopen a lost channel first: the queue starts jobs only while the channel is open.
    template <typename Start>
    decltype(auto) RunTransferStart(Core::Client::RemoteClient& client, Start& start)
    {
        try
        {
            return start();
        }
        catch (const Pal::Network::SslStreamException&)
        {
            client.MarkControlChannelLost();
            throw Core::Client::ControlChannelOfflineException(OfflineMessages::StartTransfer);
        }
        catch (const Core::Client::AnswerRefusedException& refused)
        {
            throw Core::Client::ControlChannelOfflineException(refused.what());
        }
    }
}
