/*
 * Checks ReadWatchFolders, WriteWatchFolders and GetWatchFoldersFilePath on the XML list file. The
 * tests cover how written groups read back, the exact text written, how loosely single attributes
 * are read, which damage makes the whole read throw, and which of the two files is used. Files are
 * written through WriteWatchFolders or by hand with OneDestination into the fixture's temporary
 * data folders, and are always read back with both paths given. Items of a group share one
 * destination element, so host, user and connection come back as the group's first item's.
 */
#include "Vantorel/Applications/Common/FolderWatching/WatchFoldersFile.h"

#include "Pal/Text/Utf8.h"

#include "WatchFolderTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace
{
    using namespace WatchFolderTests;
    using Vantorel::Applications::Common::FolderWatching::GetWatchFoldersFilePath;
    using Vantorel::Applications::Common::FolderWatching::ReadWatchFolders;
    using Vantorel::Applications::Common::FolderWatching::WatchFolderMap;
    using Vantorel::Applications::Common::FolderWatching::WriteWatchFolders;

    // Server sorts before OtherServer, as their first groups differ.
    const Pal::Guid Server{"11111111-2222-3333-4444-555555555555"};
    const Pal::Guid OtherServer{"99999999-2222-3333-4444-555555555555"};

    // Message of the std::exception the action throws, or "(no exception)" when it returns, so
    // tests compare failure texts directly; exceptions of other types are not caught.
    std::string FailureText(const std::function<void()>& action)
    {
        try
        {
            action();
        }
        catch (const std::exception& e)
        {
            return e.what();
        }
        return "(no exception)";
    }

    // Compares field by field so a failing check names the field; times are compared through
    // ToIsoString.
    void ExpectSameRecord(const FolderwatcherStateItem& expected, const FolderwatcherStateItem& actual)
    {
        EXPECT_EQ(expected.GetName(), actual.GetName());
        EXPECT_EQ(expected.GetHost(), actual.GetHost());
        EXPECT_EQ(expected.GetVantorelId(), actual.GetVantorelId());
        EXPECT_EQ(expected.GetUser(), actual.GetUser());
        EXPECT_EQ(expected.GetConnectionId(), actual.GetConnectionId());
        EXPECT_EQ(expected.GetSource(), actual.GetSource());
        EXPECT_EQ(expected.GetCompletedTransfers(), actual.GetCompletedTransfers());
        EXPECT_EQ(expected.GetCompletedTransfersExpiryInDays(), actual.GetCompletedTransfersExpiryInDays());
        EXPECT_EQ(expected.IsRecursive(), actual.IsRecursive());
        EXPECT_EQ(expected.GetDestinationMountPoint(), actual.GetDestinationMountPoint());
        EXPECT_EQ(expected.GetDestinationRelativePath(), actual.GetDestinationRelativePath());
        EXPECT_EQ(expected.GetTimeAdded().ToIsoString(), actual.GetTimeAdded().ToIsoString());
        EXPECT_EQ(expected.GetChannelType(), actual.GetChannelType());
    }

    class WatchFoldersFileTest : public WatchFolderFilesTest
    {
    protected:
        // The one watch folder of a file whose only destination holds the given element.
        FolderwatcherStateItem ReadOne(const std::string& watchFolder)
        {
            // Written to the per-user path while no machine-wide file exists, so ReadWatchFolders
            // reads this file.
            Write(UserPath(), OneDestination(watchFolder));
            const WatchFolderMap map = ReadWatchFolders(CommonPath(), UserPath());
            EXPECT_EQ(1u, map.size());
            EXPECT_EQ(1u, map.begin()->second.size());
            return map.begin()->second.front();
        }

        std::string ReadFailure(const std::string& content)
        {
            Write(UserPath(), content);
            return FailureText([&] { ReadWatchFolders(CommonPath(), UserPath()); });
        }
    };

    TEST_F(WatchFoldersFileTest, WrittenRecordsComeBackWithTheirGroupsConnection)
    {
        // The last argument is the offset; the file test below writes 60 as +01:00, so -300 is
        // five hours behind UTC.
        const Pal::DateTime added = Pal::DateTime::FromComponents(2023, 11, 30, 23, 59, 58, -300);
        // A non-ASCII UTF-8 name and a source with & and <, both of which must come through XML
        // escaping intact.
        const FolderwatcherStateItem full("Pictures \xC3\xA9t\xC3\xA9", "server.example", Server, "alice",
                                          Pal::Guid("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"),
                                          L"/home/alice/Bilder \u00e9t\u00e9 & <co>", L"/home/alice/Sent", 14, true,
                                          L"Data", L"photos/2023", added, Vantorel::Core::Common::Channel::ChannelType::Tcp);
        // Same server, but another host, user and connection, an expiry of -1 and a channel value
        // outside the named ones.
        const FolderwatcherStateItem secondUser("Music", "other.example", Server, "bob", Pal::Guid::NewGuid(),
                                                L"/home/bob/Music", L"", -1, false, L"Media", L"", added,
                                                static_cast<Vantorel::Core::Common::Channel::ChannelType>(5));
        const FolderwatcherStateItem elsewhere = MakeItem("Docs", OtherServer, "carol");
        // The third group has no items and is expected to be missing after the round trip.
        const WatchFolderMap written{{Server, {full, secondUser}}, {OtherServer, {elsewhere}}, {Pal::Guid::NewGuid(), {}}};

        WriteWatchFolders(written, UserPath());
        const WatchFolderMap read = ReadWatchFolders(CommonPath(), UserPath());

        ASSERT_EQ(2u, read.size()) << "a group without items is not written";
        ASSERT_EQ(2u, read.at(Server).size());
        // The first item's fields all come back exactly as written.
        ExpectSameRecord(full, read.at(Server)[0]);
        // The second item of a group comes back with the first one's host, user and connection; its
        // negative expiry and unknown channel type come back absent.
        const FolderwatcherStateItem& second = read.at(Server)[1];
        EXPECT_EQ("server.example", second.GetHost());
        EXPECT_EQ("alice", second.GetUser());
        EXPECT_EQ(full.GetConnectionId(), second.GetConnectionId());
        EXPECT_EQ("Music", second.GetName());
        EXPECT_EQ(L"/home/bob/Music", second.GetSource());
        EXPECT_FALSE(second.GetCompletedTransfersExpiryInDays().has_value());
        EXPECT_FALSE(second.GetChannelType().has_value());
        ASSERT_EQ(1u, read.at(OtherServer).size());
        ExpectSameRecord(elsewhere, read.at(OtherServer)[0]);
    }

    TEST_F(WatchFoldersFileTest, TheFileHasItsFixedForm)
    {
        // Connection id in upper case, offset of 60 and expiry of -1, to see how each one is
        // written.
        FolderwatcherStateItem item("A", "h", Server, "u", Pal::Guid("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE"),
                                    L"/src", L"", -1, true, L"Data", L"in",
                                    Pal::DateTime::FromComponents(2024, 1, 2, 3, 4, 5, 60),
                                    Vantorel::Core::Common::Channel::ChannelType::Udt);
        WriteWatchFolders({{Server, {item}}}, UserPath());
        const std::string text = Read(UserPath());

        // rfind from position 0 matches only at the start, so 0 means the text begins with the
        // root element.
        EXPECT_EQ(0u, text.rfind("<watchfoldersMap version=\"1.0\">", 0)) << "no declaration before the root";
        EXPECT_NE(std::string::npos,
                  text.find("<destination host=\"h\" vantorelID=\"11111111-2222-3333-4444-555555555555\" user=\"u\" "
                            "connectionID=\"aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee\">"))
            << text;
        // The id is written in lower case, the empty completedTransfers stays an empty attribute,
        // the expiry of -1 is left out, the offset of 60 becomes +01:00, and ChannelType::Udt is
        // written as Udp.
        EXPECT_NE(std::string::npos,
                  text.find("<watchfolder name=\"A\" source=\"/src\" completedTransfers=\"\" isRecursive=\"true\" "
                            "destinationMountPoint=\"Data\" destinationRelativePath=\"in\" "
                            "timeAdded=\"2024-01-02T03:04:05+01:00\" channelType=\"Udp\"/>"))
            << text;
        EXPECT_NE(std::string::npos, text.find("<destinations>"));
        EXPECT_NE(std::string::npos, text.find("<watchfolders>"));
    }

    TEST_F(WatchFoldersFileTest, AttributesAreReadLeniently)
    {
        // Every case needs a valid timeAdded, because a missing one fails the whole read.
        const std::string time = "timeAdded=\"2024-01-02T03:04:05+00:00\"";
        struct Case
        {
            const char* attributes;
            std::optional<ChannelType> channelType;
            std::optional<std::int32_t> expiry;
            bool recursive;
        };
        // Channel names match in any case, while numbers and empty text give none. The expiry is
        // read only next to completedTransfers, from a leading whole number after optional space
        // and sign, and negatives are dropped. isRecursive is true only for "1" and "true".
        const Case cases[] = {
            {"", std::nullopt, std::nullopt, false},
            {"channelType=\"UDP\"", ChannelType::Udt, std::nullopt, false},
            {"channelType=\"tcp\"", ChannelType::Tcp, std::nullopt, false},
            {"channelType=\"1\"", std::nullopt, std::nullopt, false},
            {"channelType=\"\"", std::nullopt, std::nullopt, false},
            {"completedTransfers=\"/done\" completedTransfersExpiryInDays=\"-5\"", std::nullopt, std::nullopt, false},
            {"completedTransfers=\"/done\" completedTransfersExpiryInDays=\"7days\"", std::nullopt, 7, false},
            {"completedTransfers=\"/done\" completedTransfersExpiryInDays=\" +12\"", std::nullopt, 12, false},
            {"completedTransfersExpiryInDays=\"7\"", std::nullopt, std::nullopt, false},
            {"isRecursive=\"True\"", std::nullopt, std::nullopt, false},
            {"isRecursive=\"1\"", std::nullopt, std::nullopt, true},
            {"isRecursive=\"true\"", std::nullopt, std::nullopt, true},
        };
        for (const Case& c : cases)
        {
            const FolderwatcherStateItem item = ReadOne("<watchfolder " + std::string(c.attributes) + " " + time + "/>");
            EXPECT_EQ(c.channelType, item.GetChannelType()) << c.attributes;
            EXPECT_EQ(c.expiry, item.GetCompletedTransfersExpiryInDays()) << c.attributes;
            EXPECT_EQ(c.recursive, item.IsRecursive()) << c.attributes;
            // No element sets destinationMountPoint, and a missing attribute reads as empty text.
            EXPECT_EQ(L"", item.GetDestinationMountPoint()) << c.attributes;
        }
    }

    TEST_F(WatchFoldersFileTest, ADamagedFileFailsTheWholeRead)
    {
        const std::string time = "timeAdded=\"2024-01-02T03:04:05+00:00\"";
        // A bad server id fails the read with Pal's GUID message.
        EXPECT_EQ("Not a valid GUID string.", ReadFailure(OneDestination("<watchfolder " + time + "/>", "not-a-guid")));
        // A destination with no connectionID fails the same way.
        EXPECT_EQ("Not a valid GUID string.",
                  ReadFailure("<watchfoldersMap><destinations><destination vantorelID=\"" + Server.ToString() +
                              "\"/></destinations></watchfoldersMap>"));
        // Unparsable and missing timeAdded give the same message.
        EXPECT_EQ("Could not parse ISO string.", ReadFailure(OneDestination("<watchfolder timeAdded=\"yesterday\"/>")));
        EXPECT_EQ("Could not parse ISO string.", ReadFailure(OneDestination("<watchfolder name=\"x\"/>")));
        // An expiry with no leading number, or one beyond the 32-bit range, throws, unlike the
        // lenient cases above.
        EXPECT_NE("(no exception)",
                  ReadFailure(OneDestination("<watchfolder completedTransfers=\"/d\" "
                                             "completedTransfersExpiryInDays=\"soon\" " + time + "/>")));
        EXPECT_NE("(no exception)",
                  ReadFailure(OneDestination("<watchfolder completedTransfers=\"/d\" "
                                             "completedTransfersExpiryInDays=\"99999999999\" " + time + "/>")));
        // Truncated XML fails too, with whatever message the parser gives.
        EXPECT_NE("(no exception)", ReadFailure("<watchfoldersMap><destinations>"));
    }

    TEST_F(WatchFoldersFileTest, TheFirstDestinationOfAServerWinsAndAnyLayoutIsRead)
    {
        const std::string time = "timeAdded=\"2024-01-02T03:04:05+00:00\"";
        const std::string guid = Server.ToString();
        // A declaration, a comment, an unknown root name, a braced id and a watchfolder outside
        // any watchfolders element are all accepted.
        Write(UserPath(), "<?xml version=\"1.0\"?><!-- edited by hand --><list>"
                          "<destination vantorelID=\"{" + guid + "}\" connectionID=\"" + guid + "\">"
                          "<watchfolder name=\"direct\" " + time + "/></destination>"
                          "<destination vantorelID=\"" + guid + "\" connectionID=\"" + guid + "\">"
                          "<watchfolders><watchfolder name=\"dropped\" " + time + "/></watchfolders></destination>"
                          "<destination vantorelID=\"" + OtherServer.ToString() + "\" connectionID=\"" + guid + "\"/>"
                          "</list>");
        const WatchFolderMap map = ReadWatchFolders(CommonPath(), UserPath());

        ASSERT_EQ(2u, map.size());
        ASSERT_EQ(1u, map.at(Server).size());
        // Only Server's first destination counts, so "dropped" is never read; the missing host
        // reads as empty.
        EXPECT_EQ("direct", map.at(Server)[0].GetName());
        EXPECT_EQ("", map.at(Server)[0].GetHost());
        EXPECT_TRUE(map.at(OtherServer).empty()) << "a destination without watch folders";
    }

    TEST_F(WatchFoldersFileTest, TheMachineWideFileWinsOverThePerUserOne)
    {
        // Neither file exists yet: the read is empty and the per-user path is the one to write.
        EXPECT_TRUE(ReadWatchFolders(CommonPath(), UserPath()).empty()) << "no file at all";
        EXPECT_EQ(UserPath(), GetWatchFoldersFilePath());

        WriteWatchFolders({{Server, {MakeItem("user", Server)}}}, UserPath());
        EXPECT_EQ("user", ReadWatchFolders(CommonPath(), UserPath()).at(Server)[0].GetName());

        // Once the machine-wide file exists it is read instead, and it becomes the write path.
        Write(CommonPath(), "");
        WriteWatchFolders({{Server, {MakeItem("machine", Server)}}}, CommonPath());
        EXPECT_EQ("machine", ReadWatchFolders(CommonPath(), UserPath()).at(Server)[0].GetName());
        EXPECT_EQ(CommonPath(), GetWatchFoldersFilePath());
    }
}
