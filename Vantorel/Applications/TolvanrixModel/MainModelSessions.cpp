// The root model's sessions: adding the local and the remote ones, connecting, activating and
// closing tabs, and dropping the sessions whose clients are gone.

#include "Vantorel/Applications/TolvanrixModel/MainModel.h"

#include "Pal/Logging/Logging.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Applications/TolvanrixModel/BackgroundAction.h"
#include "Vantorel/Applications/TolvanrixModel/FailureReason.h"
#include "Vantorel/Applications/TolvanrixModel/FileBrowserTabData.h"
#include "Vantorel/Applications/TolvanrixModel/MainModelImpl.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Welcome/WelcomeModel.h"
#include "Vantorel/Core/Types/Exceptions/UserException.h"
#include "Vantorel/Core/Types/IO/FileFolderTypes.h"
#include "Vantorel/Core/Types/LoginWhitespace.h"
#include "Vantorel/Core/Types/Network/ClientType.h"
#include "Vantorel/Engine/IClient.h"

#include <algorithm>
#include <exception>

namespace Vantorel::Applications::TolvanrixModel
{
    namespace
    {
        using Core::Types::Exceptions::ThrowUserException;

        // User errors of the connection checks and codes of the root model's actions.
        constexpr int EmptyHostError = 18;
        constexpr int EmptyUserNameError = 19;
        constexpr int EmptyPasswordError = 20;
        constexpr int AddLocalTabError = 26;
        constexpr int ActivateTabError = 29;
        constexpr int CloseTabError = 30;
        constexpr int ConnectError = 38;

        // Listings of the first view show files and folders.
        constexpr auto FilesAndFolders =
            static_cast<std::int32_t>(Core::Types::IO::FileFolderTypes::FilesAndDirectories);
    }

    // Lookups

    MainModel::SessionPointer MainModel::FindSessionModel(const Pal::Guid& clientId)
    {
        // Every access to sessions, activeRemoteSession and deadClients in this file happens under
        // sessionsLock. This lookup returns a null pointer rather than throwing, so each caller
        // decides whether a missing identifier is an error.
        const std::lock_guard<std::mutex> lock(impl_->sessionsLock);
        const auto found = impl_->sessions.find(clientId);
        return found == impl_->sessions.end() ? nullptr : found->second;
    }

    MainModel::SessionPointer MainModel::GetSessionModel(const Pal::Guid& clientId)
    {
        // This is the throwing form of FindSessionModel. The lock is already released when the
        // check runs, and the returned shared pointer keeps the session alive even if another
        // thread erases it from the map right after.
        SessionPointer session = FindSessionModel(clientId);
        if (!session)
            Pal::Throw("Invalid clientID");
        return session;
    }

    MainModel::SessionPointer MainModel::GetSessionModelForTab(const Pal::Guid& clientId)
    {
        // Tab lookups use the same throwing path. The empty identifier names the local tab, as
        // AddLocalSession requires.
        return GetSessionModel(clientId);
    }

    std::vector<MainModel::SessionPointer> MainModel::GetSessionsInKeyOrder()
    {
        // The sessions are copied under the lock, so callers can then call into each session
        // without holding sessionsLock.
        const std::lock_guard<std::mutex> lock(impl_->sessionsLock);
        std::vector<SessionPointer> sessions;
        sessions.reserve(impl_->sessions.size());
        for (const auto& entry : impl_->sessions)
            sessions.push_back(entry.second);
        return sessions;
    }

    std::optional<Pal::Guid> MainModel::GetActiveRemoteSession()
    {
        const std::lock_guard<std::mutex> lock(impl_->sessionsLock);
        // The value is returned under the lock, so the caller gets a snapshot that later
        // activations or drops do not change.
        return impl_->activeRemoteSession;
    }

    std::shared_ptr<Engine::IClient> MainModel::GetClient(const Pal::Guid& clientId)
    {
        // An empty identifier is answered from localClient without a lookup, even if no local
        // session has been added yet.
        if (clientId.IsEmpty())
            return impl_->localClient;
        const SessionPointer session = FindSessionModel(clientId);
        if (!session)
            Pal::Throw("Invalid session identifier: ", clientId.ToString());
        return session->GetClient();
    }

    bool MainModel::GetLeftAndRightSessions(SessionPointer& left, SessionPointer& right)
    {
        const std::lock_guard<std::mutex> lock(impl_->sessionsLock);
        // Left is the local session and right is the active remote one. A missing active
        // identifier and an active empty (local) identifier both give false here.
        const Pal::Guid active = impl_->activeRemoteSession.value_or(Pal::Guid());
        if (active.IsEmpty())
            return false;
        const auto& sessions = impl_->sessions;
        const auto first = sessions.begin();
        const auto activeEntry = sessions.find(active);
        // The local session must be the container's first entry, recognised by its empty key. If
        // it has not been added yet, or the active session is no longer in the map, false comes
        // back and neither output is written.
        if (first == sessions.end() || !first->first.IsEmpty() || activeEntry == sessions.end())
            return false;
        left = first->second;
        right = activeEntry->second;
        return true;
    }

    // Adding sessions

    void MainModel::CreateTheLeftHandLocalComputerFileView()
    {
        // WhileModelLives receives a weak pointer to the model rather than a strong one, so the
        // queued action does not keep the model alive. Failures of the action carry
        // AddLocalTabError.
        PostBackgroundAction(WhileModelLives(weak_from_this(), [](MainModel& model) { model.AddLocalSession(); }),
                             "CreateTheLeftHandLocalComputerFileView", AddLocalTabError);
    }

    void MainModel::AddLocalSession()
    {
        const std::shared_ptr<IClient> client = impl_->localClient;
        // The local client must exist and carry the empty identifier, because that key is what
        // GetClient and GetLeftAndRightSessions treat as the local side.
        if (!client || !client->GetClientId().IsEmpty())
            Pal::Throw("A local session client identifier must be zero.");
        AddSession(client, std::string());
    }

    void MainModel::AddRemoteSession(const std::shared_ptr<IClient>& client, const std::string& username,
                                     const std::string& host)
    {
        // This check matters because a remote client registered under the empty identifier would
        // replace the local session's map entry.
        if (client->GetClientId().IsEmpty())
            Pal::Throw("A remote client identifier must not be zero as that is reserved for the (only) local session.");
        // The tab name is the login: username "admin" and host "fileserver" give
        // "admin@fileserver".
        AddSession(client, username + "@" + host);
    }

    void MainModel::AddSession(const std::shared_ptr<IClient>& client, const std::string& name)
    {
        // The session is registered in the map before PrepareTabData does its listing, and the
        // listener hears of it only after both steps. If PrepareTabData throws, the session stays
        // registered but no tab is announced.
        const SessionPointer session = CreateSessionModel(client, name);
        const FileBrowserTabData tabData = PrepareTabData(client);
        if (IMainModelChanged* listener = Listener())
            listener->AddedNewClient(session, tabData);
    }

    MainModel::SessionPointer MainModel::CreateSessionModel(const std::shared_ptr<IClient>& client,
                                                            const std::string& name)
    {
        // createSession is the factory held in impl_->parts. Its absence and a null result raise
        // the same error, so a null session is never stored.
        if (!impl_->parts.createSession)
            Pal::Throw("No session model is available.");

        // The callback holds only a weak pointer. A session that outlives the model then skips the
        // record instead of keeping the model alive.
        const std::weak_ptr<MainModel> weakModel = weak_from_this();
        Session::LastLocationCallback lastLocation = [weakModel](const Pal::Guid& serverId,
                                                                 const std::wstring& mountPoint,
                                                                 const std::wstring& relativePath) {
            if (const std::shared_ptr<MainModel> model = weakModel.lock())
                Settings::FileBrowser::RecordLastLocation(model->impl_->fileBrowser,
                                                          Core::Types::Identifiers::ServerApplicationID(serverId),
                                                          mountPoint, relativePath);
        };

        // shared_from_this needs the model to be owned by a shared_ptr already. The session
        // receives only weak views of the model, as its parent callbacks and as its background
        // runner.
        const std::shared_ptr<MainModel> self = shared_from_this();
        SessionPointer session = impl_->parts.createSession(std::weak_ptr<Session::ISessionParentCallbacks>(self),
                                                            std::weak_ptr<IRunTaskOnBackgroundThread>(self), client,
                                                            name, std::move(lastLocation));
        if (!session)
            Pal::Throw("No session model is available.");

        const std::lock_guard<std::mutex> lock(impl_->sessionsLock);
        // Assignment by key replaces any session already held under the same client identifier.
        impl_->sessions[client->GetClientId()] = session;
        return session;
    }

    FileBrowserTabData MainModel::PrepareTabData(const std::shared_ptr<IClient>& client)
    {
        std::vector<Core::Types::IO::MountPointData> mountPoints = client->GetMountPoints();
        // A client with no mount points gets a tab with no selected mount point, no listing and no
        // capacity.
        if (mountPoints.empty())
            return FileBrowserTabData(std::move(mountPoints), std::nullopt, std::wstring(), {}, std::nullopt,
                                      std::nullopt);

        // By default the tab opens at the first mount point's root, and a remembered location is
        // used only if its mount point name is still offered. For example, mount points "Data" and
        // "Backup" with a last location of "Backup" and "Projects" give index 1 and directory
        // "Projects". A last location on a mount point that has gone leaves index 0 and the root.
        std::int32_t index = 0;
        std::wstring directory;
        const Pal::Guid serverId = client->GetVantorelId().value_or(Pal::Guid());
        const std::optional<Settings::FileBrowser::LastLocation> last =
            impl_->fileBrowser.GetLastLocation(Core::Types::Identifiers::ServerApplicationID(serverId));
        if (last)
        {
            for (std::size_t i = 0; i < mountPoints.size(); ++i)
            {
                if (mountPoints[i].displayName == last->mountPoint)
                {
                    index = static_cast<std::int32_t>(i);
                    directory = last->relativePath;
                    break;
                }
            }
        }

        // index is within mountPoints here, because it is either 0 on a non-empty vector or a
        // position found by the loop.
        const std::wstring& mountPoint = mountPoints[static_cast<std::size_t>(index)].displayName;
        std::vector<Core::Types::IO::RelativeFileInformation> rows;
        try
        {
            // Listing failures are absorbed step by step: first the remembered folder, then the
            // root, then an empty listing. A renamed or removed folder therefore does not stop the
            // tab from opening.
            rows = client->ListFileOrDirectory(mountPoint, directory, FilesAndFolders);
        }
        catch (const std::exception&)
        {
            // A remembered folder that can no longer be listed: show the mount point's root instead.
            directory.clear();
            try
            {
                rows = client->ListFileOrDirectory(mountPoint, directory, FilesAndFolders);
            }
            catch (const std::exception&)
            {
                rows.clear();
            }
        }

        // Both values stay 0 when the capacity query fails, and the tab still opens.
        std::int64_t totalBytes = 0;
        std::int64_t freeBytes = 0;
        try
        {
            const Pal::IO::BytesTotalAndFree capacity = client->GetCapacity(mountPoint);
            totalBytes = capacity.GetBytesTotal();
            freeBytes = capacity.GetBytesFree();
        }
        catch (const std::exception&)
        {
        }

        return FileBrowserTabData(std::move(mountPoints), index, std::move(directory), std::move(rows), totalBytes,
                                  freeBytes);
    }

    // Connecting

    void MainModel::DoConnectToVantorelAsync(const std::string& host, const std::string& username,
                                             const std::string& password,
                                             const std::optional<ChannelType>& preferredChannelType,
                                             bool addToBookmarks, bool simulatedIO,
                                             const std::optional<std::int32_t>& socketBufferSize,
                                             const std::optional<std::int32_t>& maximumUdpSegmentSize,
                                             bool raiseWelcome)
    {
        // These checks run synchronously on the caller's thread. An empty field or whitespace in
        // the login reaches the caller as a user exception before any background work is queued.
        if (host.empty())
            ThrowUserException(EmptyHostError);
        if (username.empty())
            ThrowUserException(EmptyUserNameError);
        Core::Types::CheckNoLoginWhitespace(username);
        if (password.empty())
            ThrowUserException(EmptyPasswordError);
        Core::Types::CheckNoLoginWhitespace(password);

        // The lambda captures everything by value, so the strings and options stay valid after the
        // caller returns.
        PostBackgroundAction(WhileModelLives(weak_from_this(),
                                             [=](MainModel& model) {
                                                 model.ConnectToVantorel(host, username, password,
                                                                         preferredChannelType, addToBookmarks,
                                                                         simulatedIO, socketBufferSize,
                                                                         maximumUdpSegmentSize, raiseWelcome);
                                             }),
                             "DoConnectToVantorelAsync", ConnectError);
    }

    void MainModel::ConnectToVantorel(const std::string& host, const std::string& username,
                                      const std::string& password,
                                      const std::optional<ChannelType>& preferredChannelType, bool addToBookmarks,
                                      bool simulatedIO, const std::optional<std::int32_t>& socketBufferSize,
                                      const std::optional<std::int32_t>& maximumUdpSegmentSize, bool raiseWelcome)
    {
        // The client is declared outside the try so that the failure path can still drop a client
        // that was created but then failed to connect.
        std::shared_ptr<IClient> client;
        try
        {
            // The first start's login to this machine's server sends the default password only to the
            // server whose certificate the machine-wide folder holds.
            client = raiseWelcome ? CreateLocalServerClient()
                                  : CreateRemoteClient(simulatedIO, socketBufferSize, maximumUdpSegmentSize);
            // Connecting, registering the session, saving the bookmark and raising the welcome all
            // sit in one try. A failure at any step lands in the catch below with the client
            // already created.
            ConnectAndAddSession(client, host, username, password, preferredChannelType, addToBookmarks);
            if (raiseWelcome)
                RaiseWelcomeWindow(client);
        }
        catch (const std::exception& failure)
        {
            PAL_LOG(Pal::Logging::Info, "Connecting failed: " << failure.what());
            // Each step on its own, so that a failure of one still lets the user hear of the connection's.
            if (client)
            {
                try
                {
                    DropClient(client);
                }
                catch (const std::exception& e)
                {
                    PAL_LOG(Pal::Logging::Info, "Dropping a failed connection failed: " << e.what());
                }
            }
            try
            {
                if (IMainModelChanged* listener = Listener())
                    listener->Experimental___FailedToConnectToRemoteVantorel(failure.what());
            }
            catch (...)
            {
            }
            // Only the first-start path, when raiseWelcome is set, may mark the welcome as
            // completed.
            if (raiseWelcome)
                StopFirstStartLoginIfRefused(failure);
            try
            {
                // The reason goes with the connection error, so the user reads why (a refused server
                // certificate says which line to remove).
                ReportFailureToUser(GetMainModelNotifyErrors(), ConnectError, true, username);
            }
            catch (...)
            {
            }
        }
    }

    void MainModel::StopFirstStartLoginIfRefused(const std::exception& failure)
    {
        // Only a server that checked the default password and refused it has judged it: it was changed
        // (by the welcome of another user of this machine, or with Morvadel), so trying it at every
        // start would only count as a failed administrator login each time. A server that could not
        // be reached, or that turned the login away unchecked (busy, stopping, failing), is tried
        // again at the next start.
        if (DescribeFailure(failure).kind != FailureKind::LoginRefused)
            return;
        PAL_LOG(Pal::Logging::Info, "The local server refused the default administrator password, so it has been "
                                    "changed: the welcome is not offered again");
        // Writing this file is the method's only effect. The caller still goes on to report the
        // failure to the user afterwards.
        Session::Welcome::WriteWelcomeCompletedFile();
    }

    void MainModel::ConnectAndAddSession(const std::shared_ptr<IClient>& client, const std::string& host,
                                         const std::string& username, const std::string& password,
                                         const std::optional<ChannelType>& preferredChannelType, bool addToBookmarks)
    {
        // Connect runs first, so a session is registered and its first view listed only for a
        // client whose Connect returned. A bookmark is saved only after both steps succeeded.
        client->Connect(host, username, password, preferredChannelType, Core::Types::Network::ClientType::Desktop);
        AddRemoteSession(client, username, host);
        if (addToBookmarks)
            AddBookmarkAndSave(host, username);
    }

    void MainModel::AddBookmarkAndSave(const std::string& host, const std::string& username)
    {
        // The bookmark is saved at once. The connect view, when one exists, then reloads its list
        // so it shows the new entry.
        Settings::Bookmarks::BookmarksItem bookmark;
        bookmark.server = host;
        bookmark.username = username;
        impl_->settings->GetBookmarksModel()->AddBookmark(bookmark);
        impl_->settings->Save();
        if (impl_->connect)
            impl_->connect->RefreshBookmarks();
    }

    void MainModel::RaiseWelcomeWindow(const std::shared_ptr<IClient>& client)
    {
        if (IMainModelChanged* listener = Listener())
            listener->RaiseWelcomeWindowForSession(client->GetClientId());
    }

    Engine::IClientFactory& MainModel::ClientFactory()
    {
        // An injected remoteClientFactory takes precedence over the engine. With neither one
        // present, creating any client throws.
        Engine::IClientFactory* factory = impl_->parts.remoteClientFactory.get();
        if (factory == nullptr)
            factory = impl_->engine.get();
        if (factory == nullptr)
            Pal::Throw("The engine has not been started.");
        return *factory;
    }

    std::shared_ptr<Engine::IClient> MainModel::CreateLocalServerClient()
    {
        return ClientFactory().CreateLocalServerClient();
    }

    std::shared_ptr<Engine::IClient> MainModel::CreateRemoteClient(bool simulatedIO,
                                                                   const std::optional<std::int32_t>& socketBufferSize,
                                                                   const std::optional<std::int32_t>& maximumUdpSegmentSize)
    {
        return ClientFactory().CreateRemoteClient(simulatedIO, ChannelType::Udt, socketBufferSize, maximumUdpSegmentSize,
                                           std::nullopt);
    }

    void MainModel::ReleaseClient(const std::shared_ptr<IClient>& client)
    {
        // The injected factory is asked first and reports whether it released the client. Only
        // when it did not does the engine release it.
        if (impl_->parts.remoteClientFactory && impl_->parts.remoteClientFactory->ReleaseClient(client))
            return;
        if (impl_->engine)
            impl_->engine->ReleaseClient(client);
    }

    // Tabs

    void MainModel::NotifyActivatedFileBrowserTabAsync(const Pal::Guid& clientID)
    {
        // Only the tab's identifier is captured. The activation itself runs on the background
        // thread.
        PostBackgroundAction(WhileModelLives(weak_from_this(),
                                             [clientID](MainModel& model) { model.ActivateSession(clientID); }),
                             "NotifyActivatedFileBrowserTabAsync", ActivateTabError);
    }

    void MainModel::ActivateSession(const Pal::Guid& clientId)
    {
        {
            const std::lock_guard<std::mutex> lock(impl_->sessionsLock);
            // Activating the session that is already active returns without notifying, so the
            // listener hears once per real change. The listener is called after the lock has been
            // released.
            if (impl_->activeRemoteSession == clientId)
                return;
            impl_->activeRemoteSession = clientId;
        }
        if (IMainModelChanged* listener = Listener())
            listener->NotifyNewActiveSession(clientId);
    }

    void MainModel::NotifyRemovedExistinFileBrowserTabAsync(const Pal::Guid& clientID)
    {
        PostBackgroundAction(WhileModelLives(weak_from_this(),
                                             [clientID](MainModel& model) { model.CloseSession(clientID); }),
                             "NotifyRemovedExistinFileBrowserTabAsync", CloseTabError);
    }

    void MainModel::CloseSession(const Pal::Guid& clientId)
    {
        // An unknown identifier throws here, inside the background action posted with
        // CloseTabError. Closing only queues the client on deadClients: the session stays in
        // sessions, and activeRemoteSession is left unchanged.
        const SessionPointer session = GetSessionModel(clientId);
        const std::shared_ptr<IClient> client = session->GetClient();
        const std::lock_guard<std::mutex> lock(impl_->sessionsLock);
        impl_->deadClients.push_back(client);
    }

    // Dropping

    void MainModel::DropClient(const std::shared_ptr<IClient>& client)
    {
        if (!client->GetVantorelId())
        {
            // It never authenticated, so no session was ever announced for it; only the engine lets it go.
            ReleaseClient(client);
            return;
        }

        // The identifier is read before any teardown. TrashPendingJobs must run while the session
        // is still in the map, because it finds the transfers model through GetSessionModel.
        const Pal::Guid clientId = client->GetClientId();
        TrashPendingJobs(client);
        // Activity is cleared for every authenticated client that is dropped, not only for the
        // active one.
        impl_->activity->ClearActivity();
        {
            const std::lock_guard<std::mutex> lock(impl_->sessionsLock);
            // Dropping the active session clears activeRemoteSession, so GetLeftAndRightSessions
            // reports no pair until another tab is activated.
            if (impl_->activeRemoteSession == clientId)
                impl_->activeRemoteSession.reset();
            impl_->sessions.erase(clientId);
        }
        // Told only now, so that whatever the window reads on hearing it (the activity tab, the upload
        // arrow) already goes without the session.
        if (IMainModelChanged* listener = Listener())
            listener->NotifyDeadSession(clientId);
        // The client is released last, after the map entry is gone and the listener has been told.
        ReleaseClient(client);
    }

    void MainModel::TrashPendingJobs(const std::shared_ptr<IClient>& client)
    {
        try
        {
            // A missing session or a failing removal is only logged, which lets DropClient go on
            // to erase and release the client.
            GetSessionModel(client->GetClientId())->GetTransfersModel()->RemoveTransfersOfClient(*client);
        }
        catch (const std::exception& e)
        {
            PAL_LOG(Pal::Logging::Info, "Trash any pending jobs for this client failure: " << e.what());
        }
    }
}
