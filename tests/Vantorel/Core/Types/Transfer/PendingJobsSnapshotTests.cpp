/*
 * Tests PendingJobsSnapshot XML handling: writing a list under a pendingJobsSnapshots element,
 * reading it back, and reading single snapshot elements in older and newer attribute forms. Sample
 * snapshots, identifiers and the FailureText helper come from the shared message test support. The
 * read tests show that snapshots are collected in document order from any depth below the list
 * element and that only the first sixteen are kept. Identifier, start time, bandwidth and
 * direction each fall back to a default when their attributes are missing or malformed. Equality
 * leaves out the channel type, and writing refuses an empty vantorelID.
 */
#include "Vantorel/Core/Types/Transfer/PendingJobsSnapshot.h"

#include "Pal/Xml/Xml.h"
#include "Vantorel/Core/Common/Rpc/Messages/MessageTestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

namespace Vantorel::Core::Types::Transfer
{
    using Common::Rpc::Testing::FailureText;
    using Common::Rpc::Testing::SampleSnapshot;
    using Common::Rpc::Testing::ServerId;
    using Common::Rpc::Testing::SessionId;

    namespace
    {
        // Keeps the parsed document alive together with its root element, which is null if parsing
        // failed.
        struct Parsed
        {
            explicit Parsed(const std::string& text)
            {
                document.Parse(text.c_str());
                root = document.RootElement();
            }

            tinyxml2::XMLDocument document;
            tinyxml2::XMLElement* root = nullptr;
        };

        // Writes the list below a "parent" element and returns that element's text.
        std::string WrittenList(const std::vector<PendingJobsSnapshot>& list)
        {
            tinyxml2::XMLDocument document;
            Pal::Xml::NewChildElement root(&document, "parent");
            PendingJobsSnapshot::WriteListXml(list, root.Element());
            return Pal::Xml::ElementToString(*root.Element());
        }

        // A snapshot element with every required attribute and the given start and identifier attributes.
        std::string SnapshotElement(const std::string& attributes)
        {
            // Places the required attributes around the caller's extra attributes, which must
            // start with a space. No identifier or start attribute is included, so each test
            // chooses its own form.
            return "<pendingJobsSnapshot vantorelID=\"" + ServerId.ToString() +
                   "\" numberOfItems=\"1\" channelType=\"0\" name=\"n\" sourceLabel=\"s\" destinationLabel=\"d\" "
                   "sourceMountPoint=\"sm\" destinationMountPoint=\"dm\"" + attributes + "/>";
        }

        // Reads one element into an empty list; exactly one entry is expected in the list that
        // ReadXml fills.
        PendingJobsSnapshot ReadOne(const std::string& attributes)
        {
            std::vector<PendingJobsSnapshot> list;
            PendingJobsSnapshot::ReadXml(Parsed(SnapshotElement(attributes)).root, list);
            EXPECT_EQ(1u, list.size());
            return list.at(0);
        }
    }

    TEST(PendingJobsSnapshotTests, ListRoundTripsWithAttributesInOrder)
    {
        const std::vector<PendingJobsSnapshot> list{SampleSnapshot(0), SampleSnapshot(1)};
        const std::string text = WrittenList(list);
        // The search fixes attribute order and form. Text fields appear percent-encoded, the start
        // is written both as UTC seconds and as local text with its offset, and the bandwidth
        // limit appears as "0".
        EXPECT_NE(std::string::npos,
                  text.find("<pendingJobsSnapshot vantorelID=\"99999999-8888-7777-6666-555555555555\" "
                            "clientID=\"12345678-9abc-def0-1234-56789abcdef0\" sessionID=\"12345678-9abc-def0-1234-56789abcdef0\" "
                            "numberOfItems=\"10\" channelType=\"1\" dataTransferDirection=\"1\" proposedBandwidthLimit=\"0\" "
                            "isRecursive=\"1\" startTimeInUtcSeconds=\"1551533415\" startTime=\"2019-03-02T08:30:15-05:00\" "
                            "name=\"Job%201\" sourceLabel=\"Source%201\" destinationLabel=\"Destination%2F1\" "
                            "sourceMountPoint=\"Local%20%C3%BC\" destinationMountPoint=\"Projects\"/>"))
            << text;

        const Parsed parsed(text);
        const std::vector<PendingJobsSnapshot> read = PendingJobsSnapshot::ReadListXml(parsed.root);
        EXPECT_EQ(list, read);
        EXPECT_EQ(Common::Channel::ChannelType::Udt, read[1].channelType);
        // Reading keeps the written offset in minutes, here -300, not only the UTC instant.
        EXPECT_EQ(-300, read[1].startTime.GetOffsetMinutes());

        // An empty list still writes an empty pendingJobsSnapshots element, and a parent without
        // one reads as an empty list.
        EXPECT_EQ("<parent>\n    <pendingJobsSnapshots/>\n</parent>\n", WrittenList({}));
        EXPECT_TRUE(PendingJobsSnapshot::ReadListXml(Parsed("<parent/>").root).empty());
    }

    TEST(PendingJobsSnapshotTests, SnapshotsAreFoundAtAnyDepthInDocumentOrder)
    {
        // The first snapshot is nested in an extra group element and the second sits directly in
        // the list. Both are found, and in document order.
        const Parsed parsed("<p><pendingJobsSnapshots><group>" + SnapshotElement(" sessionID=\"" + SessionId.ToString() +
                                                                                "\" startTimeInUtcSeconds=\"1\"") +
                            "</group>" + SnapshotElement(" sessionID=\"" + SessionId.ToString() + "\" startTimeInUtcSeconds=\"2\"") +
                            "</pendingJobsSnapshots></p>");
        const std::vector<PendingJobsSnapshot> read = PendingJobsSnapshot::ReadListXml(parsed.root);
        ASSERT_EQ(2u, read.size());
        EXPECT_EQ(1, read[0].startTime.ToUtcSeconds());
        EXPECT_EQ(2, read[1].startTime.ToUtcSeconds());
    }

    TEST(PendingJobsSnapshotTests, APeersListIsKeptOnlyUpToSixteenEntries)
    {
        std::string body;
        // Writing 1000 entries checks the cap far above its size. The first sixteen in document
        // order are kept, with start seconds 0 to 15.
        for (int i = 0; i < 1000; ++i)
            body += SnapshotElement(" sessionID=\"" + SessionId.ToString() + "\" startTimeInUtcSeconds=\"" +
                                    std::to_string(i) + "\"");
        const Parsed parsed("<p><pendingJobsSnapshots>" + body + "</pendingJobsSnapshots></p>");
        const std::vector<PendingJobsSnapshot> read = PendingJobsSnapshot::ReadListXml(parsed.root);
        ASSERT_EQ(16u, read.size());
        EXPECT_EQ(0, read.front().startTime.ToUtcSeconds());
        EXPECT_EQ(15, read.back().startTime.ToUtcSeconds());
    }

    TEST(PendingJobsSnapshotTests, IdentifierStartAndLimitForms)
    {
        const std::string session = SessionId.ToString();
        const std::string other = "0a0b0c0d-0e0f-1011-1213-141516171819";

        // Old form, with only sessionID and start seconds 0. The session id becomes the client id,
        // a start of 0 reads as the default time, and the missing limit, recursion flag and
        // direction take their defaults.
        const PendingJobsSnapshot old = ReadOne(" sessionID=\"" + session + "\" startTimeInUtcSeconds=\"0\"");
        EXPECT_EQ(Identifiers::SessionID(SessionId), old.clientID);
        EXPECT_TRUE(old.startTime.IsDefault());
        EXPECT_EQ(std::nullopt, old.proposedBandwidthLimit);
        EXPECT_FALSE(old.isRecursive);
        EXPECT_EQ(DataTransferDirection::Upload, old.dataTransferDirection);

        // When both identifiers are present, clientID wins. A start text with no offset is read
        // with offset 0, a limit of "0" means none, and a direction that is not a number falls
        // back to Upload.
        const PendingJobsSnapshot both = ReadOne(" clientID=\"" + other + "\" sessionID=\"" + session +
                                                 "\" startTime=\"2018-01-17T10:20:30\" proposedBandwidthLimit=\"0\" "
                                                 "dataTransferDirection=\"x\"");
        EXPECT_EQ(Identifiers::SessionID(Pal::Guid(other)), both.clientID);
        EXPECT_EQ(1516184430, both.startTime.ToUtcSeconds());
        EXPECT_EQ(0, both.startTime.GetOffsetMinutes());
        EXPECT_EQ(std::nullopt, both.proposedBandwidthLimit);
        EXPECT_EQ(DataTransferDirection::Upload, both.dataTransferDirection);

        EXPECT_EQ(Network::BandwidthBitsPerSecond(2000000),
                  ReadOne(" clientID=\"" + other + "\" startTimeInUtcSeconds=\"0\" proposedBandwidthLimit=\"2000000\"")
                      .proposedBandwidthLimit);
        // A negative limit fails, but this test does not pin the message.
        EXPECT_NE("(no exception)",
                  FailureText([&] { ReadOne(" clientID=\"" + other + "\" startTimeInUtcSeconds=\"0\" proposedBandwidthLimit=\"-1\""); }));
        // A malformed sessionID fails in GUID parsing.
        EXPECT_EQ("Not a valid GUID string.", FailureText([] { ReadOne(" startTimeInUtcSeconds=\"0\" sessionID=\"abc\""); }));
        // An element carrying only channelType fails on the missing numberOfItems attribute.
        EXPECT_EQ("Int32 attribute missing: numberOfItems", FailureText([] {
                      std::vector<PendingJobsSnapshot> list;
                      PendingJobsSnapshot::ReadXml(Parsed("<pendingJobsSnapshot channelType=\"0\"/>").root, list);
                  }));
    }

    TEST(PendingJobsSnapshotTests, EqualityIgnoresTheChannelType)
    {
        // Changing only the channel type leaves the snapshots equal, while flipping isRecursive
        // does not.
        PendingJobsSnapshot other = SampleSnapshot(0);
        other.channelType = Common::Channel::ChannelType::Udt;
        EXPECT_EQ(SampleSnapshot(0), other);
        other.isRecursive = !other.isRecursive;
        EXPECT_NE(SampleSnapshot(0), other);
        EXPECT_NE(SampleSnapshot(0), SampleSnapshot(2));

        PendingJobsSnapshot withoutServer = SampleSnapshot(0);
        // Clearing vantorelID makes writing throw, so a list cannot be written while any entry
        // lacks one.
        withoutServer.vantorelID = {};
        EXPECT_EQ("vantorelID cannot be empty", FailureText([&] { WrittenList({withoutServer}); }));
    }
}
