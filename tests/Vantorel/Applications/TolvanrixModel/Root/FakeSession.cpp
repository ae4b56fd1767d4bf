/*
 * Implements the test doubles declared in the header. FakeFileManager keeps a location and
 * selection under one mutex and answers the selection queries from them. FakeSession builds a real
 * transfers model from its client's id and channel type. The factory creates each session, hands
 * it the root model's parent callbacks and registers it in a shared Made list, so a test can later
 * look up the session the root model created for a client id. Every reconnecting value is
 * recorded, but the parent hears only real changes.
 */
#include "FakeSession.h"

#include "Pal/RuntimeException.h"
#include "Vantorel/Engine/IClient.h"

namespace TestSupport
{
    using namespace Vantorel::Applications::TolvanrixModel;

    void FakeFileManager::SetPosition(std::optional<MountPointData> mountPoint, const std::wstring& directory,
                                      std::vector<RelativeFileInformation> selectedRows)
    {
        // One lock around all three assignments means GetCurrentLocation never pairs a new mount
        // point with an old directory or selection.
        const std::lock_guard<std::mutex> guard(lock_);
        mountPoint_ = std::move(mountPoint);
        directory_ = RelativeFileInformation(directory, true);
        selected_ = std::move(selectedRows);
    }

    std::wstring FakeFileManager::GetFirstSelectedName()
    {
        const std::lock_guard<std::mutex> guard(lock_);
        // An empty selection gives an empty name instead of failing, so callers need not check
        // AnyFilesOrFoldersCurrentlySelected first.
        return selected_.empty() ? std::wstring() : selected_.front().GetRelativePath();
    }

    bool FakeFileManager::IsSingleFolderSelected()
    {
        const std::lock_guard<std::mutex> guard(lock_);
        // True only for exactly one row that is a directory; two selected folders, or one file,
        // give false.
        return selected_.size() == 1 && selected_.front().IsDirectory();
    }

    bool FakeFileManager::AnyFilesOrFoldersCurrentlySelected()
    {
        const std::lock_guard<std::mutex> guard(lock_);
        return !selected_.empty();
    }

    bool FakeFileManager::HasSelectedMountPoint()
    {
        const std::lock_guard<std::mutex> guard(lock_);
        return mountPoint_.has_value();
    }

    void FakeFileManager::GetCurrentLocation(MountPointData& mountPoint, RelativeFileInformation& directory,
                                             std::vector<RelativeFileInformation>& selectedRows)
    {
        const std::lock_guard<std::mutex> guard(lock_);
        // With no mount point set this throws and leaves all three out-parameters as they were, so
        // callers check HasSelectedMountPoint first or expect the exception.
        if (!mountPoint_)
            Pal::Throw("No selected mount point.");
        mountPoint = *mountPoint_;
        directory = directory_;
        selectedRows = selected_;
    }

    FakeSession::FakeSession(std::weak_ptr<IRunTaskOnBackgroundThread> runner,
                             std::shared_ptr<Vantorel::Engine::IClient> client, std::string name)
        : transfers(Session::Transfers::TransfersModel::Create(runner, client->GetClientId(), client->GetChannelType())),
          client_(std::move(client)),
          clientId_(client_->GetClientId()),
          name_(std::move(name))
    {
    }

    void FakeSession::Made::Add(std::shared_ptr<FakeSession> session)
    {
        const std::lock_guard<std::mutex> guard(lock_);
        sessions_.push_back(std::move(session));
    }

    std::vector<std::shared_ptr<FakeSession>> FakeSession::Made::All()
    {
        const std::lock_guard<std::mutex> guard(lock_);
        // Returns a copy, so a test can walk the list while the worker keeps adding sessions.
        return sessions_;
    }

    std::shared_ptr<FakeSession> FakeSession::Made::Of(const Pal::Guid& clientId)
    {
        const std::lock_guard<std::mutex> guard(lock_);
        // Searches from the newest end, so a client id that appears twice yields its latest
        // session: with A(id1), B(id2), C(id1), Of(id1) gives C.
        for (auto it = sessions_.rbegin(); it != sessions_.rend(); ++it)
        {
            if ((*it)->GetClientID() == clientId)
                return *it;
        }
        return nullptr;
    }

    Session::SessionModelFactory FakeSession::Factory(std::shared_ptr<Made> made)
    {
        // The last-location callback is ignored, and made is captured by shared_ptr so the list
        // outlives every copy of the factory.
        return [made](std::weak_ptr<Session::ISessionParentCallbacks> parent, std::weak_ptr<IRunTaskOnBackgroundThread> runner,
                      std::shared_ptr<Vantorel::Engine::IClient> client, std::string name,
                      Session::LastLocationCallback) -> std::shared_ptr<Session::IRootSessionModel> {
            auto session = std::make_shared<FakeSession>(std::move(runner), std::move(client), std::move(name));
            // The parent is set before the session is returned, so the first SetIsReconnecting
            // already reaches the root model.
            session->parent = std::move(parent);
            made->Add(session);
            return session;
        };
    }

    void FakeSession::SetIsReconnecting(bool value)
    {
        // Recorded before the change check, so repeated equal values still show up in
        // reconnectingCalls.
        reconnectingCalls.push_back(value);
        // exchange returns the old value: false to false returns here silently, while false to
        // true goes on to notify.
        if (reconnecting_.exchange(value) == value)
            return;
        if (const auto owner = parent.lock())
            owner->NotifySessionReconnectingStatusChanged(clientId_, value);
    }

    void FakeSession::SetBandwidthLimitForTransfer(const Vantorel::Core::Types::Identifiers::TransferID& transferId,
                                                   const Vantorel::Core::Types::Network::OptionalBandwidth& limit)
    {
        transfers->SetBandwidthLimitForItemAsync(transferId, limit);
    }

    void FakeSession::AddTransfersItem(Vantorel::Core::Types::Job::IUploadDownload* job, const std::string& name,
                                       const std::wstring& sourceLabel, const std::wstring& destination)
    {
        transfers->AddTransfer(Session::Transfers::TransfersItem::Create(name, sourceLabel, destination, job));
    }
}
