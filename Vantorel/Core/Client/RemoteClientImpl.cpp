/*
 * Builds the client's shared state and implements the session tests that the file-system and
 * transfer operations run on a snapshot. The constructor gives each state a fresh random client
 * identifier and creates the control channel and the data-channel client. It starts an unconnected
 * session that holds only the maximum UDP segment size. The mount point test uses the root-only
 * test to decide whether "/" must be looked up or may pass as the root.
 */
#include "Vantorel/Core/Client/RemoteClientImpl.h"

#include "Vantorel/Core/Types/Exceptions/UserException.h"

#include <algorithm>

namespace Vantorel::Core::Client
{
    namespace
    {
        constexpr Types::Exceptions::UserErrorCode CannotLocateMountPoint = Types::Exceptions::MakeUserErrorCode(4);
        constexpr Types::Exceptions::UserErrorCode MountPointNotAvailable = Types::Exceptions::MakeUserErrorCode(5);
    }

    RemoteClient::Impl::Impl(const Pal::Guid& applicationId, bool simulated,
                             Common::Channel::ChannelType defaultChannelType,
                             const std::optional<std::int32_t>& socketBufferSize,
                             const std::optional<std::int32_t>& maximumUdpSegmentSize,
                             const std::optional<std::int64_t>& sessionNumericValue, std::int32_t controlPort,
                             std::int32_t tcpDataPort, std::chrono::milliseconds receiveIdleLimit)
        : clientId(Pal::Guid::NewGuid())
        , controlChannel(ControlChannel::Create(applicationId, sessionNumericValue, controlPort))
        , dataChannelClient(std::make_shared<Detail::DataChannelClient>(simulated, defaultChannelType, socketBufferSize,
                                                                       receiveIdleLimit))
        , serverTcpDataPort(tcpDataPort)
        , session(maximumUdpSegmentSize)
    {
    }

    bool RemoteClient::Impl::Session::IsAuthenticated() const
    {
        // Both parts are needed: a connected session whose server has not yet named its operating
        // system does not count as authenticated.
        return connected && operatingSystemType.has_value();
    }

    bool RemoteClient::Impl::Session::HasOnlyRootMountPoint() const
    {
        // The comparison is exact, so a list of one empty name or of one backslash is not the
        // root-only list.
        return sessionState.mountPoints.size() == 1 && sessionState.mountPoints.front() == L"/";
    }

    void RemoteClient::Impl::Session::CheckMountPointName(const std::wstring& mountPoint, bool allowRoot) const
    {
        const std::vector<std::wstring>& names = sessionState.mountPoints;
        if (mountPoint.empty())
        {
            // Example: with the list {""}, an empty name returns here; with {"Data"}, an empty
            // name gives user error 4.
            if (names.size() == 1 && names.front().empty())
                return;
            Types::Exceptions::ThrowUserException(CannotLocateMountPoint);
        }
        // Example: with {Data, Media}, "/" with allowRoot returns here; with {"/"}, it falls
        // through to the lookup and is found; without allowRoot, "/" passes only if the list holds
        // it.
        if (allowRoot && mountPoint == L"/" && !HasOnlyRootMountPoint())
            return;
        // The lookup is a linear scan with exact wide-string equality, so "data" does not match
        // "Data".
        if (std::find(names.begin(), names.end(), mountPoint) == names.end())
            Types::Exceptions::ThrowUserException(MountPointNotAvailable);
    }
}
