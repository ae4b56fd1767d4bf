/*
 * Tests TransferStatus: its progress and finish helpers, field-by-field equality, the XML element
 * it writes, and reading that element at protocol versions 1 and 2. The write helper returns only
 * the transferStatus child it creates, so attribute order and encoding can be compared as text.
 * The read tests parse that text back or use literal elements. Reading at version 1 leaves out the
 * labels, start time and data direction. Reading at version 2 supplies defaults for state, rate
 * and network direction when they are absent.
 */
#include "Vantorel/Core/Types/Transfer/TransferStatus.h"

#include "Pal/Xml/Xml.h"
#include "Vantorel/Core/Common/Rpc/Messages/MessageTestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <limits>

namespace Vantorel::Core::Types::Transfer
{
    using Common::Rpc::Testing::FailureText;
    using Common::Rpc::Testing::SampleTransferStatus;

    namespace
    {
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

        // Writes the status below a "parent" element and returns the text of its first child, the
        // transferStatus element.
        std::string Written(const TransferStatus& status)
        {
            tinyxml2::XMLDocument document;
            Pal::Xml::NewChildElement root(&document, "parent");
            TransferStatus::WriteXml(status, root.Element());
            return Pal::Xml::ElementToString(*root.Element()->FirstChildElement());
        }
    }

    TEST(TransferStatusTests, ProgressAndFinish)
    {
        // Percent is transferred over total times 100, so 50 of 200 gives 25 and 300 of 200 goes
        // past 100 to 150. A total of zero or less gives 0 instead of dividing.
        const struct
        {
            std::int64_t transferred;
            std::int64_t total;
            double percent;
        } cases[] = {{50, 200, 25.0}, {300, 200, 150.0}, {5, 0, 0.0}, {5, -1, 0.0}, {0, 7, 0.0}};
        for (const auto& entry : cases)
        {
            TransferStatus status;
            status.bytesTransferred = entry.transferred;
            status.totalBytes = entry.total;
            EXPECT_EQ(entry.percent, status.PercentComplete()) << entry.transferred << "/" << entry.total;
        }

        // Every phase from -1 to 5 is tried, and only 3 and 4 make IsFinished true.
        for (int phase = -1; phase <= 5; ++phase)
        {
            TransferStatus status;
            status.transferState = static_cast<TransferPhase>(phase);
            EXPECT_EQ(phase == 3 || phase == 4, status.IsFinished()) << phase;
        }
    }

    TEST(TransferStatusTests, EqualityComparesEveryFieldAndNoNaN)
    {
        const TransferStatus sample = SampleTransferStatus();
        EXPECT_EQ(sample, SampleTransferStatus());

        // Each change below touches a single field; clearing the data direction or zeroing the
        // network direction makes the statuses differ.
        TransferStatus other = sample;
        other.dataTransferDirection.reset();
        EXPECT_NE(sample, other);
        other = sample;
        other.networkDirection = 0;
        EXPECT_NE(sample, other);
        // The same instant written with another offset is the same start.
        other = sample;
        other.transferStartDateTime = Pal::DateTime::FromComponents(2018, 1, 17, 8, 5, 0, 0);
        EXPECT_EQ(sample, other);

        TransferStatus withNaN = sample;
        // Because the rate is compared as a double, a status holding a NaN rate is unequal even to
        // itself.
        withNaN.receiveBandwidthInBytesPerSecond = std::numeric_limits<double>::quiet_NaN();
        EXPECT_NE(withNaN, withNaN);
    }

    TEST(TransferStatusTests, ElementHasItsAttributesInOrder)
    {
        // The attributes appear in a fixed order. The mount point is only XML-escaped, while the
        // name and labels are percent-encoded, and the rate is written with full double precision.
        EXPECT_EQ("<transferStatus guidId=\"fedcba98-7654-3210-fedc-ba9876543210\" mountPoint=\"Projects &amp; &lt;Archive&gt;\" "
                  "elapsedTime=\"123456789012\" transferStartDateTime=\"2018-01-17T09:05:00+01:00\" "
                  "transferName=\"Caf%C3%A9%20backup\" sourceLabel=\"Laptop%20%C3%A9\" destinationLabel=\"Server\" "
                  "bytesTransferred=\"5000000000\" transferState=\"1\" totalBytes=\"9000000000\" "
                  "receiveBandwidthInBytesPerSecond=\"0.10000000000000001\" networkDirection=\"1\" dataTransferDirection=\"1\"/>\n",
                  Written(SampleTransferStatus()));

        // A new record: the empty identifier is written as zeros and no direction is written.
        EXPECT_EQ("<transferStatus guidId=\"00000000-0000-0000-0000-000000000000\" mountPoint=\"\" elapsedTime=\"0\" "
                  "transferStartDateTime=\"1970-01-01T00:00:00+00:00\" transferName=\"\" sourceLabel=\"\" destinationLabel=\"\" "
                  "bytesTransferred=\"0\" transferState=\"0\" totalBytes=\"0\" receiveBandwidthInBytesPerSecond=\"0\" "
                  "networkDirection=\"0\"/>\n",
                  Written(TransferStatus()));
    }

    TEST(TransferStatusTests, ReadsByProtocolVersion)
    {
        const Parsed parsed(Written(SampleTransferStatus()));
        // Version 2 reads every written field, so the round trip gives back the sample.
        EXPECT_EQ(SampleTransferStatus(), *TransferStatus::ReadXml(parsed.root, 2));

        const auto old = TransferStatus::ReadXml(parsed.root, 1);
        // The expected value is the sample with exactly the version 1 fields reset, so dropping
        // any other field would fail the comparison.
        TransferStatus expected = SampleTransferStatus();
        expected.sourceLabel.clear();
        expected.destinationLabel.clear();
        expected.transferStartDateTime = Pal::DateTime();
        expected.dataTransferDirection.reset();
        EXPECT_EQ(expected, *old);

        // State, rate and network direction may be missing; a direction that is not a number is absent.
        const Parsed sparse("<transferStatus guidId=\"fedcba98-7654-3210-fedc-ba9876543210\" mountPoint=\"m\" elapsedTime=\"1\" "
                            "transferStartDateTime=\"2018-01-17T09:05:00+01:00\" transferName=\"n\" sourceLabel=\"\" "
                            "destinationLabel=\"\" bytesTransferred=\"2\" totalBytes=\"3\" dataTransferDirection=\"up\"/>");
        // A missing state reads as Preparing, a missing rate and network direction read as 0, and
        // "up" reads as no data direction.
        const auto read = TransferStatus::ReadXml(sparse.root, 2);
        EXPECT_EQ(TransferPhase::Preparing, read->transferState);
        EXPECT_EQ(0.0, read->receiveBandwidthInBytesPerSecond);
        EXPECT_EQ(0, read->networkDirection);
        EXPECT_EQ(std::nullopt, read->dataTransferDirection);
    }

    TEST(TransferStatusTests, ReadFailures)
    {
        // The element name is checked first and is named in the message.
        EXPECT_EQ("Not a transfer status element: status", FailureText([] { TransferStatus::ReadXml(Parsed("<status/>").root, 2); }));
        // At version 1 this element has only three attributes, and a missing text attribute
        // reaches URL decoding as a null pointer. The failure therefore comes from the decoder
        // rather than from a named-attribute check.
        EXPECT_EQ("Null pointer passed to UrlDecode.", FailureText([] {
                      TransferStatus::ReadXml(Parsed("<transferStatus guidId=\"fedcba98-7654-3210-fedc-ba9876543210\" "
                                                     "mountPoint=\"m\" elapsedTime=\"1\"/>")
                                                  .root,
                                              1);
                  }));
        // A braced identifier that is not a GUID fails in GUID parsing, even though later
        // attributes are also missing.
        EXPECT_EQ("Not a valid GUID string.", FailureText([] {
                      TransferStatus::ReadXml(Parsed("<transferStatus guidId=\"{1}\" mountPoint=\"m\"/>").root, 1);
                  }));
        // At version 2, a start time that is not ISO text fails in date parsing, even though most
        // other attributes are absent.
        EXPECT_EQ("Could not parse ISO string.", FailureText([] {
                      TransferStatus::ReadXml(Parsed("<transferStatus sourceLabel=\"\" transferStartDateTime=\"yesterday\"/>").root, 2);
                  }));
    }
}
