#pragma once

#include "Pal/Guid.h"
#include "Vantorel/Applications/TolvanrixModel/FileBrowserTabData.h"
#include "Vantorel/Applications/TolvanrixModel/IMainModelDebugChanged.h"
#include "Vantorel/Applications/TolvanrixModel/WatchFolderProposal.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"
#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Vantorel::Applications::TolvanrixModel::Session
{
    class ISessionModel;
}

namespace Vantorel::Applications::TolvanrixModel
{
    class IMainModelChanged___Experimental
    {
    public:
        virtual ~IMainModelChanged___Experimental() = default;
        // A connection failed: the failure's own words. Why it failed reaches the user with the
        // connection's error (IMainModelNotifyErrors), so the main view model does nothing with these.
        virtual void Experimental___FailedToConnectToRemoteVantorel(const std::string& message) = 0;
        virtual void Experimental___NotifyOnlineStatusChanged() = 0;
    };

    // The coming and going of sessions and what the main window shows of them.
    class IMainModelSessionStateChanged
    {
    public:
        virtual ~IMainModelSessionStateChanged() = default;
        // A session was added: the local one for the left pane, or a server's new tab.
        virtual void AddedNewClient(const std::shared_ptr<Session::ISessionModel>& session,
                                    const FileBrowserTabData& tabData) = 0;
        virtual void NotifyNewActiveSession(const Pal::Guid& clientId) = 0;
        virtual void NotifyDeadSession(const Pal::Guid& clientId) = 0;
        virtual void NotifySelectedFilesAndFoldersChanged() = 0;
        virtual void BandwithLimitForCurrentTransferChanged(const Pal::Guid& clientId,
                                                            const Core::Types::Identifiers::TransferID& transferId,
                                                            const Core::Types::Network::OptionalBandwidth& limit,
                                                            const std::string& limitText, std::int32_t unitIndex) = 0;
        // The limit asked for could not be read, so BandwithLimitForCurrentTransferChanged will not
        // come; the failure itself goes to the error sink.
        virtual void BandwithLimitRequestFailed(const Pal::Guid& clientId) = 0;
        virtual void DisplayDialogToAddNewWatchfolder(const WatchFolderProposal& proposal) = 0;
        virtual void NotifySessionReconnectingStatusChanged(const Pal::Guid& clientId, bool isReconnecting) = 0;
    };

    class IMainModelSettingsChanged
    {
    public:
        virtual ~IMainModelSettingsChanged() = default;
    };

    class IMainModelWelcomeChanged
    {
    public:
        virtual ~IMainModelWelcomeChanged() = default;
        // The first-start connection to the local server succeeded: show the welcome for that session.
        virtual void RaiseWelcomeWindowForSession(const Pal::Guid& clientId) = 0;
    };

    // The root model's change listener (the main view model). The model calls it on the thread where
    // the event happens, as a rule its "MainModel" worker; the listener moves each call to its own thread.
    class IMainModelChanged : public IMainModelChanged___Experimental,
                              public IMainModelDebugChanged,
                              public IMainModelSessionStateChanged,
                              public IMainModelSettingsChanged,
                              public IMainModelWelcomeChanged
    {
    public:
        ~IMainModelChanged() override = default;
    };
}
