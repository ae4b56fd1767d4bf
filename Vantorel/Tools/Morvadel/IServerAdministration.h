#pragma once

#include "Vantorel/Core/Common/User/UserAccountData.h"
#include "Vantorel/Core/Types/IO/MountPointInformation.h"

#include <vector>

namespace Morvadel
{
    // What the tool asks of the server it keeps in line: its share and user lists, read and replaced
    // whole. Each call waits for the server's answer.
    class IServerAdministration
    {
    public:
        virtual ~IServerAdministration() = default;

        virtual std::vector<Vantorel::Core::Types::IO::MountPointInformation> GetMountPointInformation() = 0;
        virtual std::vector<Vantorel::Core::Common::User::UserAccountData> GetUserAccountData() = 0;
        virtual void SetMountPointInformation(
            const std::vector<Vantorel::Core::Types::IO::MountPointInformation>& shares) = 0;
        virtual void SetUserAccountData(const std::vector<Vantorel::Core::Common::User::UserAccountData>& users,
                                        bool replaceAll) = 0;
    };
}
