#include "Vantorel/Core/Common/Rpc/MessageSizeLimits.h"

#include <set>

namespace Vantorel::Core::Common::Rpc
{
    namespace
    {
        struct Limits
        {
            std::set<std::string> lists;
            std::set<std::string> shortLists;
        };

        std::size_t LimitFor(const Limits& limits, const std::string& methodName)
        {
            if (limits.lists.count(methodName) != 0)
                return MessageLimit;
            if (limits.shortLists.count(methodName) != 0)
                return ShortListMessageLimit;
            return SmallMessageLimit;
        }
    }

    std::size_t RequestLimitFor(const std::string& methodName)
    {
        static const Limits limits{
            {"upload", "downloadPart1", "downloadPart2", "removeFilesOrDirectories", "ResolveFileDifference",
             "setMountPointInformation", "setUserAccountData"},
            {"overallStatus", "setClientUploadTransferOverallStatus"}};
        return LimitFor(limits, methodName);
    }

    std::size_t AnswerLimitFor(const std::string& methodName)
    {
        static const Limits limits{
            {"upload", "downloadPart1", "listFileOrDirectory", "removeFilesOrDirectories", "ResolveFileDifference",
             "getMountPoints", "getMountPointInformation", "getMountPointStatus", "getUserAccountData",
             "getUserReportLogInformation", "getServerLogInformation", "getOverallStatusOfAllSessions"},
            {"authentication", "overallStatus", "setMountPointInformation", "setUserAccountData"}};
        return LimitFor(limits, methodName);
    }
}
