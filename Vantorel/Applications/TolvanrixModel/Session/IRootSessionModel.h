#pragma once

#include "Pal/Guid.h"
#include "Vantorel/Applications/TolvanrixModel/IRunTaskOnBackgroundThread.h"
#include "Vantorel/Applications/TolvanrixModel/Session/ISessionModel.h"
#include "Vantorel/Core/Common/Channel/OverallStatus.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Vantorel::Core::Types::Job
{
    class IUploadDownload;
}

namespace Vantorel::Applications::TolvanrixModel::Session
{
    // A session as its owner, the root model, sees it: besides what the view model uses, the two
    // steps that only the status poll and the transfer submission take.
    class IRootSessionModel : public ISessionModel
    {
    public:
        // Reads the client's mount points again, and hands them to the main file manager, when the
        // status carries another share-list version than the one seen last (an absent status has none).
        // A failure propagates and leaves the stored version, so the next poll tries again.
        virtual void CheckMountPointsVersion(const std::optional<Core::Common::Channel::OverallStatus>& status) = 0;
        // Appends the transfers row of a newly submitted job (owned by the client's queue).
        virtual void AddTransfersItem(Core::Types::Job::IUploadDownload* job, const std::string& name,
                                      const std::wstring& sourceLabel, const std::wstring& destination) = 0;
    };

    // Records where a session's main browser stands: server id, mount point display name, folder.
    using LastLocationCallback =
        std::function<void(const Pal::Guid& serverId, const std::wstring& mountPoint, const std::wstring& relativePath)>;

    // Makes the session of one engine client and wires its sub-models to it.
    using SessionModelFactory = std::function<std::shared_ptr<IRootSessionModel>(
        std::weak_ptr<ISessionParentCallbacks> parent, std::weak_ptr<IRunTaskOnBackgroundThread> runner,
        std::shared_ptr<Engine::IClient> client, std::string sessionName, LastLocationCallback lastLocationCallback)>;
}
