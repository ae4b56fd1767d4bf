// The administration operations of the remote client: the server's shares, users and advanced
// settings, its user report and its log. The order of the checks of each operation decides which
// refusal a caller that is not connected sees, so it is kept per operation.

#include "Vantorel/Core/Client/RemoteClient.h"

#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Client/RemoteClientImpl.h"
#include "Vantorel/Core/Client/RemoteRequests.h"
#include "Vantorel/Core/Common/Rpc/AdministrationMessages.h"
#include "Vantorel/Core/Common/Rpc/ServerLogMessages.h"
#include "Vantorel/Core/Types/Exceptions/UserException.h"
#include "Vantorel/Core/Types/Logging/UserReportLogQuery.h"

#include <utility>

namespace Vantorel::Core::Client
{
    namespace Rpc = Common::Rpc;

    namespace
    {
        constexpr Types::Exceptions::UserErrorCode NoStartDate = Types::Exceptions::MakeUserErrorCode(10);
        constexpr Types::Exceptions::UserErrorCode NoEndDate = Types::Exceptions::MakeUserErrorCode(11);
        constexpr Types::Exceptions::UserErrorCode StartAfterEnd = Types::Exceptions::MakeUserErrorCode(12);

        // Refuses a closed channel first, then a session that is not an administrator's, so a
        // caller that is both sees the closed-channel refusal. The share, user and
        // advanced-settings operations use this order.
        void ThrowIfClosedOrNotAdministrator(const ControlChannel& channel)
        {
            channel.ThrowIfClosed();
            channel.ThrowIfNotAdministrator();
        }

        // The same two checks in the opposite order, used by the user report and the log. A closed
        // caller that is not an administrator sees the administrator refusal, not the closed one.
        void ThrowIfNotAdministratorOrClosed(const ControlChannel& channel)
        {
            channel.ThrowIfNotAdministrator();
            channel.ThrowIfClosed();
        }

        // The lowest date-time value stands for a date the user did not give.
        bool IsNotGiven(const Pal::LocalDateTime& time)
        {
            // Only a value of exactly 0 seconds counts as not given; any other value, even 1
            // second, is taken as a real date.
            return time.SecondsSinceEpoch() == 0;
        }
    }

    // Each call is one exchange with the server; nothing is cached in the session.
    std::vector<Types::IO::MountPointInformation> RemoteClient::GetMountPointInformation()
    {
        ControlChannel& channel = *impl_->controlChannel;
        ThrowIfClosedOrNotAdministrator(channel);
        return Detail::Exchange<Rpc::GetMountPointInformationResponse>(
                   channel, Detail::MakeRequestText<Rpc::GetMountPointInformationRequest>())
            ->mountPointInformations;
    }

    void RemoteClient::SetMountPointInformation(const std::vector<Types::IO::MountPointInformation>& mountPoints)
    {
        Impl& impl = *impl_;
        ThrowIfClosedOrNotAdministrator(*impl.controlChannel);
        // The list stored in the session is the one in the server's answer, not the list that was
        // sent.
        auto answer = Detail::Exchange<Rpc::SetMountPointInformationResponse>(
            *impl.controlChannel, Detail::MakeRequestText<Rpc::SetMountPointInformationRequest>(mountPoints));
        // The mount point checks of the file-system operations and transfers follow the new shares at once.
        impl.Modify([&answer](Impl::Session& session) { session.sessionState.mountPoints = std::move(answer->mountPoints); });
    }

    Types::Network::OwnedAdvancedInformation RemoteClient::GetAdvancedInformation()
    {
        Impl& impl = *impl_;
        ThrowIfClosedOrNotAdministrator(*impl.controlChannel);
        // When the session lacks serverAbove6_5, the server is not asked. The caller gets
        // information built from a default connection configuration, but only after the closed and
        // administrator checks have passed.
        if (!impl.Snapshot().capabilities.serverAbove6_5)
            return Types::Network::AdvancedInformation::Create(Types::Network::ConnectionConfiguration());
        return std::move(Detail::Exchange<Rpc::GetAdvancedInformationResponse>(
                             *impl.controlChannel, Detail::MakeRequestText<Rpc::GetAdvancedInformationRequest>())
                             ->advancedInformation);
    }

    void RemoteClient::SetAdvancedInformation(const std::optional<Common::Channel::ChannelType>& preferredChannelType)
    {
        Impl& impl = *impl_;
        // An older server has no advanced settings: saying nothing would pass the change off as saved.
        if (!impl.Snapshot().capabilities.serverAbove6_5)
            Pal::Throw("The server does not support connection preferences.");
        // Unlike the getter, this capability test comes before the channel checks. A session
        // without serverAbove6_5 sees this refusal even when closed or not an administrator.
        ThrowIfClosedOrNotAdministrator(*impl.controlChannel);
        // The answer is discarded; the session is not changed by this call.
        Detail::Exchange<Rpc::SetAdvancedInformationResponse>(
            *impl.controlChannel, Detail::MakeRequestText<Rpc::SetAdvancedInformationRequest>(preferredChannelType));
    }

    std::vector<Common::User::UserAccountData> RemoteClient::GetUserAccountData()
    {
        ControlChannel& channel = *impl_->controlChannel;
        ThrowIfClosedOrNotAdministrator(channel);
        return Detail::Exchange<Rpc::GetUserAccountDataResponse>(channel,
                                                                 Detail::MakeRequestText<Rpc::GetUserAccountDataRequest>())
            ->userAccountDatas;
    }

    void RemoteClient::SetUserAccountData(const std::vector<Common::User::UserAccountData>& accounts, bool replaceAll)
    {
        Impl& impl = *impl_;
        ThrowIfClosedOrNotAdministrator(*impl.controlChannel);
        // replaceAll goes to the server unchanged, together with the whole list given.
        auto answer = Detail::Exchange<Rpc::SetUserAccountDataResponse>(
            *impl.controlChannel, Detail::MakeRequestText<Rpc::SetUserAccountDataRequest>(accounts, replaceAll));
        // A change of the users can change the shares this session sees.
        impl.Modify([&answer](Impl::Session& session) { session.sessionState.mountPoints = std::move(answer->mountPoints); });
    }

    // The dates are checked before the channel, so a bad range gives a user error even when the
    // client is not connected. Example: a start of 0 seconds gives NoStartDate; start 200 and end
    // 100 give StartAfterEnd; equal start and end pass.
    std::vector<Types::Logging::UserReportLogInformation> RemoteClient::GetUserReportLogInformation(
        const Pal::LocalDateTime& start, const Pal::LocalDateTime& end)
    {
        if (IsNotGiven(start))
            Types::Exceptions::ThrowUserException(NoStartDate);
        if (IsNotGiven(end))
            Types::Exceptions::ThrowUserException(NoEndDate);
        // Whole seconds are compared, so two values within the same second count as equal and
        // pass.
        if (start.SecondsSinceEpoch() > end.SecondsSinceEpoch())
            Types::Exceptions::ThrowUserException(StartAfterEnd);

        ControlChannel& channel = *impl_->controlChannel;
        // The administrator refusal comes before the closed refusal here, unlike the share and
        // user operations.
        ThrowIfNotAdministratorOrClosed(channel);

        // Every user's records; the host decides how many there are.
        Types::Logging::UserReportLogQuery query;
        // Only the two dates are set; every other query field keeps its default.
        query.startDate = start;
        query.endDate = end;
        return Detail::Exchange<Rpc::GetUserReportLogInformationResponse>(
                   channel, Detail::MakeRequestText<Rpc::GetUserReportLogInformationRequest>(std::move(query)))
            ->userReportLogInformations;
    }

    std::string RemoteClient::GetServerLogInformation()
    {
        ControlChannel& channel = *impl_->controlChannel;
        // The administrator check comes first, then the closed check; the request carries no
        // range, and the whole log comes back as one string.
        ThrowIfNotAdministratorOrClosed(channel);
        return Detail::Exchange<Rpc::GetServerLogInformationResponse>(
                   channel, Detail::MakeRequestText<Rpc::GetServerLogInformationRequest>())
            ->logPayload;
    }
}
