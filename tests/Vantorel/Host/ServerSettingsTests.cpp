/*
 * Tests saving and loading the settings file. Cases cover a full round trip of every field, a file
 * without the newer optional elements, which session limits get written, and the exact message for
 * each kind of broken file. Broken files come from a parameterized table, where each entry gives
 * the file text and the message expected after the file's path and a colon.
 */
#include "Vantorel/Host/ServerSettings.h"

#include "HostTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    using namespace HostTests;
    using Vantorel::Core::Common::Channel::ChannelType;
    using Vantorel::Core::Types::IO::MountPointInformation;
    using Vantorel::Host::LoadServerSettings;
    using Vantorel::Host::SaveServerSettings;
    using Vantorel::Host::ServerSettings;
    using Vantorel::Core::Server::SessionLimits;

    TEST(ServerSettingsTest, EverySettingSurvivesSavingAndLoading)
    {
        TestSupport::TemporaryFolder folder;
        ServerSettings settings;
        settings.interfaces = {"127.0.0.1", "192.168.1.5"};
        settings.controlPort = 40000;
        settings.tcpDataPort = 40001;
        settings.udpDataPort = 40002;
        settings.uploadLimit = 1000000;
        settings.transferReportEnabled = true;
        settings.preferredChannelType = ChannelType::Udt;
        settings.sessionLimits = SessionLimits{3, 40};
        // 3 * 1024 * 1024 stays an int (3145728), and the last factor makes the product unsigned
        // long long, 3221225472, which a 32-bit int could not hold.
        settings.requestMemoryBudget = 3 * 1024 * 1024 * 1024ull;
        // The path holds a non-ASCII letter and the XML characters &, < and >, so saving must
        // escape them and loading must restore them.
        settings.shares = {MountPointInformation(L"Public", L"/srv/p\u00fcblic & <more>", false),
                           MountPointInformation(L"Media", L"/srv/media", true)};
        const std::wstring path = (folder.Path() / "vantorel.config").wstring();

        SaveServerSettings(settings, path);
        const ServerSettings loaded = LoadServerSettings(path);

        EXPECT_EQ(loaded.interfaces, settings.interfaces);
        EXPECT_EQ(loaded.controlPort, 40000);
        EXPECT_EQ(loaded.tcpDataPort, 40001);
        EXPECT_EQ(loaded.udpDataPort, 40002);
        EXPECT_EQ(loaded.uploadLimit, std::optional<std::int64_t>(1000000));
        // downloadLimit was never set and must come back empty, not as zero.
        EXPECT_EQ(loaded.downloadLimit, std::nullopt);
        EXPECT_TRUE(loaded.transferReportEnabled);
        EXPECT_EQ(loaded.preferredChannelType, std::optional<ChannelType>(ChannelType::Udt));
        EXPECT_EQ(loaded.sessionLimits, (SessionLimits{3, 40}));
        EXPECT_EQ(loaded.requestMemoryBudget, settings.requestMemoryBudget);
        EXPECT_EQ(loaded.shares, settings.shares);
    }

    TEST(ServerSettingsTest, SessionLimitsAreOptionalAndOnlyThoseThatDifferFromTheDefaultsAreWritten)
    {
        TestSupport::TemporaryFolder folder;
        // A file as earlier servers wrote it, without session limits, keeps everything else.
        const std::filesystem::path old = folder.WriteFile(
            "old.config", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vantorelConfiguration version=\"1\">\n"
                          "<interfaces/>\n<ports control=\"40000\" tcpData=\"0\" udpData=\"0\"/>\n<bandwidth/>\n"
                          "<transferReport enabled=\"true\"/>\n<connection/>\n"
                          "<shares><share name=\"Public\" path=\"/srv/public\" buffered=\"false\"/></shares>\n"
                          "</vantorelConfiguration>\n");
        const ServerSettings loaded = LoadServerSettings(old.wstring());
        // A file without a sessions element gets the default limits, which are 16 per user and 128
        // in total.
        EXPECT_EQ(loaded.sessionLimits, SessionLimits());
        EXPECT_EQ(loaded.sessionLimits, (SessionLimits{16, 128}));
        // Without a budget of its own the server sizes it from its memory.
        EXPECT_EQ(loaded.requestMemoryBudget, std::nullopt);
        EXPECT_EQ(loaded.controlPort, 40000);
        EXPECT_TRUE(loaded.transferReportEnabled);
        ASSERT_EQ(loaded.shares.size(), 1u);

        struct Case
        {
            SessionLimits limits;
            const char* written; // the element as saved, or null for none
        };
        // Only the fields that differ from the defaults are written: {4, 128} writes perUser
        // alone, {16, 1000} writes total alone, and the defaults write no element at all.
        const Case cases[] = {
            {SessionLimits(), nullptr},
            {SessionLimits{4, 128}, "<sessions perUser=\"4\"/>"},
            {SessionLimits{16, 1000}, "<sessions total=\"1000\"/>"},
            {SessionLimits{1, 1}, "<sessions perUser=\"1\" total=\"1\"/>"},
        };
        const std::wstring path = (folder.Path() / "vantorel.config").wstring();
        for (const Case& c : cases)
        {
            // Each case starts from the loaded old file, so only sessionLimits varies.
            ServerSettings settings = loaded;
            settings.sessionLimits = c.limits;
            SaveServerSettings(settings, path);
            const std::string text = ReadWhole(folder.Path() / "vantorel.config");
            if (c.written == nullptr)
                EXPECT_EQ(text.find("<sessions"), std::string::npos) << text;
            else
                EXPECT_NE(text.find(c.written), std::string::npos) << text;
            // Whatever was left out, reloading yields the same limits.
            EXPECT_EQ(LoadServerSettings(path).sessionLimits, c.limits);
        }
    }

    struct BrokenFile
    {
        const char* text;
        const char* expected; // what follows "<path>:"
    };

    class BrokenSettingsTest : public ::testing::TestWithParam<BrokenFile>
    {
    };

    TEST_P(BrokenSettingsTest, NamesTheFileTheLineAndTheReason)
    {
        TestSupport::TemporaryFolder folder;
        const std::filesystem::path path = folder.WriteFile("vantorel.config", GetParam().text);

        const std::string failure = FailureOf([&]() { LoadServerSettings(path.wstring()); });

        // Exact match: the path, a colon, the line number counted from 1, and the reason.
        EXPECT_EQ(failure, path.string() + ":" + GetParam().expected);
    }

    // The messages carry the rules the loader enforces: ports from 0 to 65535, bandwidth from 1,
    // session counts from 1 to the 32-bit maximum, and the stated memory minimum. Share names
    // clash regardless of case and are reported at the second one's line. A misspelled element is
    // rejected rather than ignored.
    INSTANTIATE_TEST_SUITE_P(
        Cases, BrokenSettingsTest,
        ::testing::Values(
            BrokenFile{"<vantorelConfiguration>\n<ports control=\"1\"\n</vantorelConfiguration>\n",
                       "2: not well-formed XML (XML_ERROR_PARSING_ELEMENT)"},
            BrokenFile{"<settings/>", "1: the top element must be \"vantorelConfiguration\""},
            BrokenFile{"<vantorelConfiguration version=\"2\"/>", "1: unsupported version \"2\""},
            BrokenFile{"<vantorelConfiguration>\n\n<ports control=\"70000\" tcpData=\"0\" udpData=\"0\"/>\n"
                       "</vantorelConfiguration>",
                       "3: \"control\" must be a whole number from 0 to 65535, not \"70000\""},
            BrokenFile{"<vantorelConfiguration>\n<ports control=\"0\" udpData=\"0\"/>\n</vantorelConfiguration>",
                       "2: \"ports\" needs the attribute \"tcpData\""},
            BrokenFile{"<vantorelConfiguration>\n<interfaces>\n<interface address=\"eth0\"/>\n</interfaces>\n"
                       "</vantorelConfiguration>",
                       "3: \"eth0\" is not an IPv4 address"},
            BrokenFile{"<vantorelConfiguration>\n<bandwith upload=\"5\"/>\n</vantorelConfiguration>",
                       "2: unknown element \"bandwith\""},
            BrokenFile{"<vantorelConfiguration>\n<bandwidth upload=\"0\"/>\n</vantorelConfiguration>",
                       "2: \"upload\" must be a whole number from 1 to 9223372036854775807, not \"0\""},
            BrokenFile{"<vantorelConfiguration>\n<sessions perUser=\"0\"/>\n</vantorelConfiguration>",
                       "2: \"perUser\" must be a whole number from 1 to 2147483647, not \"0\""},
            BrokenFile{"<vantorelConfiguration>\n<sessions total=\"many\"/>\n</vantorelConfiguration>",
                       "2: \"total\" must be a whole number from 1 to 2147483647, not \"many\""},
            BrokenFile{"<vantorelConfiguration>\n<requests memory=\"1000\"/>\n</vantorelConfiguration>",
                       "2: \"memory\" must be a whole number from 67108864 to 9223372036854775807, not \"1000\""},
            BrokenFile{"<vantorelConfiguration>\n<transferReport enabled=\"yes\"/>\n</vantorelConfiguration>",
                       "2: \"enabled\" must be \"true\" or \"false\", not \"yes\""},
            BrokenFile{"<vantorelConfiguration>\n<connection preferredChannelType=\"quic\"/>\n"
                       "</vantorelConfiguration>",
                       "2: \"preferredChannelType\" must be \"tcp\" or \"udt\", not \"quic\""},
            BrokenFile{"<vantorelConfiguration><shares>\n<share name=\"A\" path=\"/a\"/>\n"
                       "<share name=\"a\" path=\"/b\"/>\n</shares></vantorelConfiguration>",
                       "3: the share name \"a\" is used twice"},
            BrokenFile{"<vantorelConfiguration><shares>\n<share name=\"A\" path=\"srv/a\"/>\n"
                       "</shares></vantorelConfiguration>",
                       "2: the folder of share \"A\" must be an absolute path"},
            BrokenFile{"<vantorelConfiguration><shares>\n<share name=\"..\" path=\"/srv\"/>\n"
                       "</shares></vantorelConfiguration>",
                       "2: the share name \"..\" may not hold \"/\" or \"\\\" or be \".\" or \"..\""}));
}
