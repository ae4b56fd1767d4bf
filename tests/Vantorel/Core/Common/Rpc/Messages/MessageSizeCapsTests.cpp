/*
 * Checks that the per-method message size caps agree with a hand-kept table of which requests and
 * answers carry a list that grows with the data. Each declared method must appear in the table. It
 * must have a cap other than Small exactly where the table names a list element, and the lookup
 * functions must report the same byte limits. The server's method names and the two
 * connection-start methods must all be declared.
 */
#include "Vantorel/Core/Common/Rpc/MessageSizeLimits.h"

#include "Vantorel/Core/Common/Rpc/RpcHandlerMap.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace
{
    using namespace Vantorel::Core::Common::Rpc;

    // What each message carries that grows with the data: the list element, or "" for none.
    struct Carried
    {
        // An empty string means no growing list; the test looks only at the first character to
        // decide.
        const char* request;
        const char* answer;
    };

    // Built once, on the first call, as a function-local static, so every lookup in the test reads
    // the same map.
    const std::map<std::string, Carried>& ListsByMethod()
    {
        static const std::map<std::string, Carried> lists{
            {"authentication", {"", "mountPoints"}},
            {"verifySession", {"", ""}},
            {"closeController", {"", ""}},
            {"getCapacity", {"", ""}},
            {"getMountPoints", {"", "mountPoints"}},
            {"getMountPointStatus", {"", "diskStatusList"}},
            {"listFileOrDirectory", {"", "fileInformations"}},
            {"createDirectory", {"", ""}},
            {"removeFilesOrDirectories", {"relativePaths", ""}},
            {"renameFileOrDirectory", {"", ""}},
            {"ResolveFileDifference", {"fileInformations", "fileDifferenceDataList"}},
            {"upload", {"fileInformations", "resumeDataList"}},
            {"downloadPart1", {"fileInformations", "fileInformations"}},
            {"downloadPart2", {"resumeDataList", ""}},
            {"downloadPart3", {"", ""}},
            {"cancelTransfer", {"", ""}},
            {"setDynamicBandwidth", {"", ""}},
            {"overallStatus", {"pendingJobsSnapshots", "overallStatus"}},
            {"setClientUploadTransferOverallStatus", {"pendingJobsSnapshots", ""}},
            {"getOverallStatusOfAllSessions", {"", "overallStatusOfAllSessions"}},
            {"getMountPointInformation", {"", "mountPointInformations"}},
            {"setMountPointInformation", {"mountPointInformations", "mountPoints"}},
            {"getAdvancedInformation", {"", ""}},
            {"setAdvancedInformation", {"", ""}},
            {"getUserAccountData", {"", "userAccountDatas"}},
            {"setUserAccountData", {"userAccountDatas", "mountPoints"}},
            {"getUserReportLogInformation", {"", "userReportLogInformations"}},
            {"getServerLogInformation", {"", "serverLogInformations"}},
        };
        return lists;
    }

    TEST(MessageSizeCapsTest, EveryMethodWhoseMessageCarriesAListHasAListsCap)
    {
        std::set<std::string> declared;
        for (const DeclaredMethodCaps& method : AllDeclaredMethodCaps())
        {
            SCOPED_TRACE(method.method);
            declared.insert(method.method);
            const auto found = ListsByMethod().find(method.method);
            ASSERT_NE(found, ListsByMethod().end()) << "a method this table does not know: say what it carries";
            // A non-empty element name must go with any cap other than Small, and an empty one
            // with Small; for example removeFilesOrDirectories has a request list but no answer
            // list, so only its request cap may be raised.
            EXPECT_EQ(*found->second.request != '\0', method.request != MessageSizeCap::Small);
            EXPECT_EQ(*found->second.answer != '\0', method.answer != MessageSizeCap::Small);
            // The lookup by name has to give the same bytes as the cap declared for that method,
            // for both directions.
            EXPECT_EQ(BytesOf(method.request), RequestLimitFor(method.method));
            EXPECT_EQ(BytesOf(method.answer), AnswerLimitFor(method.method));
        }
        // Every method a server answers, and the two of a connection's start, declares its caps.
        for (const char* method : ServerMethodNames)
            EXPECT_EQ(1u, declared.count(method)) << method;
        EXPECT_EQ(1u, declared.count("authentication"));
        EXPECT_EQ(1u, declared.count("verifySession"));
        // Every declared name was already found in the table, and declared is a set, so equal
        // sizes mean the table holds no method that nothing declares.
        EXPECT_EQ(ListsByMethod().size(), declared.size());
        // A name no class declares keeps the small cap.
        EXPECT_EQ(SmallMessageLimit, RequestLimitFor("uploadEverything"));
        EXPECT_EQ(SmallMessageLimit, AnswerLimitFor("exception"));
    }
}
