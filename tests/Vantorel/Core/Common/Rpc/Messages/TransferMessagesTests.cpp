/*
 * Round-trips the transfer RPC messages (upload request and response, download parts one to three)
 * through their ToXml writers and the shared ReadRequest/ReadResponse helpers. Each test checks
 * the exact attribute layout a peer sees, what reading supplies when attributes are absent, out of
 * range or unparsable, and the exception text for required parts that are missing. The helpers in
 * the anonymous namespace build either a fully populated message object or a minimal peer document
 * that a test then changes one attribute at a time.
 */
#include "Vantorel/Core/Common/Rpc/TransferMessages.h"

#include "MessageTestSupport.h"

#include <gtest/gtest.h>

namespace Vantorel::Core::Common::Rpc
{
    using namespace Testing;
    using Types::IO::RelativeFileInformation;
    using Types::IO::ResumeData;
    using Types::Network::BandwidthBitsPerSecond;

    namespace
    {
        // Expected failure text when a proposed limit is negative; a limit of "0" reads as no
        // limit instead of throwing.
        const std::string BandwidthMessage =
            "Bandwidth values should not be less than or equal to zero, did you mean to pass boost::none to a function "
            "expecting an optional<BandwidthBitsPerSecond>, or have you default constructed an instance?";

        UploadRequest SampleUpload(std::string transferName, const Types::Network::OptionalBandwidth& limit)
        {
            return UploadRequest(MessageId, Version77, std::move(transferName), L"Laptop", L"", L"Projects",
                                 {RelativeFileInformation(L"dest/a.txt", false), RelativeFileInformation(L"dest/sub", true)},
                                 Channel::ChannelType::Udt, limit, true, 1048576, false);
        }

        // An upload request from a peer with the given attributes and children after the mount point and file list.
        std::string UploadDocument(const std::string& attributes, const std::string& children = std::string())
        {
            // The attributes are pasted straight into the opening tag, so each caller starts them
            // with a space; protocolVersion and channelType="0" are preset because channelType is
            // required.
            return RequestDocument("<upload protocolVersion=\"1\" channelType=\"0\"" + attributes + ">" + children +
                                   "<mountPoint displayName=\"P\"/><fileInformations/></upload>");
        }

        std::string DownloadPart3Document(const std::string& attributes)
        {
            // transferState and an empty faultString are included because reading throws without
            // either, as the last two checks of the DownloadPart3 test show.
            return RequestDocument("<downloadPart3 transferID=\"" + TransferId.ToString() +
                                   "\" transferState=\"3\" faultString=\"\"" + attributes + "/>");
        }
    }

    TEST(TransferMessagesTests, UploadRequestLayoutAndDefaults)
    {
        // An empty transfer name and no bandwidth limit exercise the writer's handling of absent
        // values.
        const std::string text = UploadRequest::ToXml(SampleUpload("", std::nullopt));
        // UDT is written as channelType 1 and an absent limit as proposedBandwidthLimit="0"; the
        // labels and mount point follow as child elements in this order.
        EXPECT_NE(std::string::npos, text.find("softwareVersion=\"7.7\" channelType=\"1\" proposedBandwidthLimit=\"0\" "
                                               "isRecursive=\"1\" socketBufferSize=\"1048576\" isSimulated=\"0\">\n"
                                               "            <sourceLabel value=\"Laptop\"/>\n"
                                               "            <destinationLabel value=\"\"/>\n"
                                               "            <mountPoint displayName=\"Projects\"/>\n"
                                               "            <fileInformations>\n"))
            << text;
        // An empty transfer name leaves out the transferName element entirely rather than writing
        // an empty one.
        EXPECT_EQ(std::string::npos, text.find("transferName"));

        const auto read = ReadRequest<UploadRequest>(text);
        // With no transferName element, reading supplies the default name.
        EXPECT_EQ("TolvanrixCopyTransfer", read->transferName);
        // The "0" written for an absent limit reads back as nullopt, so the absence survives the
        // round trip.
        EXPECT_EQ(std::nullopt, read->proposedBandwidthLimit);
        // A destination label element that is present but empty stays empty and does not take the
        // "___destination" default.
        EXPECT_EQ(L"", read->destinationLabel);

        // Only channelType, the mount point and the empty file list are present, so every other
        // field comes from the reader's defaults.
        const auto defaults = ReadRequest<UploadRequest>(UploadDocument(""));
        EXPECT_EQ(L"___source", defaults->sourceLabel);
        EXPECT_EQ(L"___destination", defaults->destinationLabel);
        EXPECT_EQ(33554432, defaults->socketBufferSize);
        EXPECT_FALSE(defaults->isRecursive);
        EXPECT_FALSE(defaults->isSimulated);
        // channelType="0" maps to TCP.
        EXPECT_EQ(Channel::ChannelType::Tcp, defaults->channelType);
        // Unparsable text falls back to the 33554432-byte default instead of failing.
        EXPECT_EQ(33554432, ReadRequest<UploadRequest>(UploadDocument(" socketBufferSize=\"big\""))->socketBufferSize);
        // A peer cannot make the receiver ask for (or UDT allocate) gigabytes per connection.
        EXPECT_EQ(67108864, ReadRequest<UploadRequest>(UploadDocument(" socketBufferSize=\"2147483647\""))->socketBufferSize);
        // A negative size is clamped up to 0 rather than rejected.
        EXPECT_EQ(0, ReadRequest<UploadRequest>(UploadDocument(" socketBufferSize=\"-5\""))->socketBufferSize);

        EXPECT_EQ("Int32 attribute missing: channelType", FailureText([] {
                      ReadRequest<UploadRequest>(
                          RequestDocument("<upload><mountPoint displayName=\"P\"/><fileInformations/></upload>"));
                  }));
        // A transferName element without a name attribute hands a null value to URL decoding,
        // which throws.
        EXPECT_EQ("Null pointer passed to UrlDecode.",
                  FailureText([] { ReadRequest<UploadRequest>(UploadDocument("", "<transferName/>")); }));
        EXPECT_EQ("Null pointer: mountPoint", FailureText([] {
                      ReadRequest<UploadRequest>(RequestDocument("<upload channelType=\"0\"><fileInformations/></upload>"));
                  }));
        // With both the mount point and the file list missing, the file list error wins, so the
        // file list is checked before the mount point.
        EXPECT_EQ("File information list missing from response",
                  FailureText([] { ReadRequest<UploadRequest>(RequestDocument("<upload channelType=\"0\"/>")); }));
    }

    TEST(TransferMessagesTests, ProposedBandwidthLimits)
    {
        // A positive limit written by ToXml reads back unchanged.
        EXPECT_EQ(BandwidthBitsPerSecond(5000000),
                  ReadRequest<UploadRequest>(UploadRequest::ToXml(SampleUpload("x", BandwidthBitsPerSecond(5000000))))
                      ->proposedBandwidthLimit);

        // Each entry pairs an attribute text with the exact exception text reading must give, or
        // "(no exception)" when it must succeed.
        const struct
        {
            const char* text;
            std::string failure;
        } cases[] = {
            {"0", "(no exception)"},
            {"-5", BandwidthMessage},
            {"abc", "invalid stoll argument"},
            {"99999999999999999999", "stoll argument out of range"},
        };
        for (const auto& entry : cases)
        {
            SCOPED_TRACE(entry.text);
            const std::string document = UploadDocument(std::string(" proposedBandwidthLimit=\"") + entry.text + "\"");
            EXPECT_EQ(entry.failure, FailureText([&] {
                          // This inner check runs only when reading succeeds, so in practice it
                          // asserts that "0" yields no limit.
                          EXPECT_EQ(std::nullopt, ReadRequest<UploadRequest>(document)->proposedBandwidthLimit);
                      }));
        }
    }

    TEST(TransferMessagesTests, UploadResponseCarriesTheFixedUdpPort)
    {
        // Two resume entries and a 2000000 bit/s limit make the writer emit both the limit and the
        // resume list.
        const UploadResponse sent(MessageId, Version77, Types::Identifiers::TransferID(TransferId),
                                  {ResumeData(1, 8192), ResumeData(4, 0)}, BandwidthBitsPerSecond(2000000));
        const std::string text = UploadResponse::ToXml(sent);
        EXPECT_NE(std::string::npos,
                  text.find("transferID=\"" + TransferId.ToString() +
                            "\" negotiatedBandwidthLimit=\"2000000\" udpAllocatedPort=\"5001\">"))
            << text;

        const auto withoutLimit =
            UploadResponse::ToXml(UploadResponse(MessageId, Version77, Types::Identifiers::TransferID(TransferId), {}, std::nullopt));
        EXPECT_NE(std::string::npos, withoutLimit.find("udpAllocatedPort=\"5001\""));
        // Unlike the request, which writes "0", the response omits an absent limit altogether.
        EXPECT_EQ(std::string::npos, withoutLimit.find("negotiatedBandwidthLimit"));
        const auto read = ReadResponse<UploadResponse>(withoutLimit);
        EXPECT_EQ(std::nullopt, read->negotiatedBandwidthLimit);
        EXPECT_TRUE(read->resumeDataList.empty());

        // The expected text must match the thrown message character for character, spacing
        // included.
        EXPECT_EQ("File information list  missing from response", FailureText([] {
                      ReadResponse<UploadResponse>(ResponseDocument("<upload transferID=\"" + TransferId.ToString() + "\"/>"));
                  }));
        // A default-constructed TransferID is refused when writing, not when reading.
        EXPECT_EQ("transferID cannot be empty", FailureText([] {
                      UploadResponse::ToXml(UploadResponse(MessageId, Version77, {}, {}, std::nullopt));
                  }));
        // transferID is parsed as a GUID, so a short number such as "12" fails.
        EXPECT_EQ("Not a valid GUID string.", FailureText([] {
                      ReadResponse<DownloadPart2Response>(ResponseDocument("<downloadPart2 transferID=\"12\"/>"));
                  }));
    }

    TEST(TransferMessagesTests, DownloadPart1PathsAndTheirChecks)
    {
        const DownloadPart1Request sent(MessageId, Version77, L"Projects", {L"2024/report.pdf", L"photos"}, false);
        const std::string text = DownloadPart1Request::ToXml(sent);
        // The slash inside a path is percent-encoded, so each requested path remains a single name
        // attribute.
        EXPECT_NE(std::string::npos, text.find("<fileInformations>\n                <path name=\"2024%2Freport.pdf\"/>"));
        EXPECT_EQ(sent.paths, ReadRequest<DownloadPart1Request>(text)->paths);

        EXPECT_EQ("Paths missing from response", FailureText([] {
                      ReadRequest<DownloadPart1Request>(RequestDocument("<downloadPart1><mountPoint displayName=\"P\"/></downloadPart1>"));
                  }));
        // A path that climbs out of the mount point with ".." is refused; only the fact of an
        // exception is checked, not its text.
        EXPECT_NE("(no exception)", FailureText([] {
                      ReadRequest<DownloadPart1Request>(RequestDocument(
                          "<downloadPart1><mountPoint displayName=\"P\"/><fileInformations><path name=\"..%2F..\"/>"
                          "</fileInformations></downloadPart1>"));
                  }));
        // The client writes the listed files below its destination folder.
        EXPECT_NE("(no exception)", FailureText([] {
                      // An absolute, percent-encoded path in the listing is refused whatever the
                      // message.
                      ReadResponse<DownloadPart1Response>(ResponseDocument(
                          "<downloadPart1><fileInformations><fileData name=\"%2Fetc%2Fcron.d%2Fx\" size=\"1\" "
                          "lastModifiedTime=\"0\"/></fileInformations></downloadPart1>"));
                  }));
    }

    TEST(TransferMessagesTests, DownloadPart2LabelsAndLimits)
    {
        // Both labels are empty, no limit is set, the buffer is 65536 bytes and the transfer is
        // simulated.
        const DownloadPart2Request sent(MessageId, Version77, "Nightly", L"", L"", L"Projects", {ResumeData(0, 4096)},
                                        Channel::ChannelType::Tcp, std::nullopt, 65536, true);
        const std::string text = DownloadPart2Request::ToXml(sent);
        // Empty labels are still written as empty value attributes, and the transferName element
        // follows them.
        EXPECT_NE(std::string::npos, text.find("<sourceLabel value=\"\"/>\n            <destinationLabel value=\"\"/>\n"
                                               "            <transferName name=\"Nightly\"/>"));
        const auto read = ReadRequest<DownloadPart2Request>(text);
        // Present but empty labels read back empty, not as the "___" defaults the upload reader
        // uses when the elements are absent.
        EXPECT_EQ(L"", read->sourceLabel);
        EXPECT_EQ(L"", read->destinationLabel);
        EXPECT_EQ(sent.resumeDataList, read->resumeDataList);
        EXPECT_TRUE(read->isSimulated);

        const auto response = ReadResponse<DownloadPart2Response>(
            ResponseDocument("<downloadPart2 transferID=\"" + TransferId.ToString() + "\"/>"));
        // A response without negotiatedBandwidthLimit reads as no limit.
        EXPECT_EQ(std::nullopt, response->negotiatedBandwidthLimit);
    }

    TEST(TransferMessagesTests, DownloadPart3StartTimeAndDefaults)
    {
        Types::Transfer::TransferData data;
        data.transferID = Types::Identifiers::TransferID(TransferId);
        // The name and the fault string contain characters that need escaping, so the check sees
        // both XML escaping and URL encoding.
        data.transferName = "Nightly & <all>";
        data.transferState = Types::Transfer::TransferPhase::Completed;
        data.startTime = Pal::DateTime::FromComponents(2100, 1, 1, 0, 0, 0, 0);
        data.duration = 3600;
        // A byte count above the 32-bit range checks that bytesToOrFromDisk is carried as a 64-bit
        // value.
        data.bytes = 7000000000LL;
        data.faultString = "Disk \"full\"";
        const std::string text = DownloadPart3Request::ToXml(DownloadPart3Request::FromTransferData(MessageId, Version77, data, 12));
        // The start time appears twice, as seconds (2100-01-01 is 47482 days after 1970, times
        // 86400 gives 4102444800) and as ISO text; the name appears twice, XML-escaped in an
        // attribute and URL-encoded in an element.
        EXPECT_NE(std::string::npos,
                  text.find("transferState=\"3\" numberOfFilesDownloaded=\"12\" bytesToOrFromDisk=\"7000000000\" "
                            "startTimeInUtcSeconds=\"4102444800\" startTime=\"2100-01-01T00:00:00+00:00\" duration=\"3600\" "
                            "faultString=\"Disk &quot;full&quot;\" transferName=\"Nightly &amp; &lt;all&gt;\">\n"
                            "            <transferName name=\"Nightly%20%26%20%3Call%3E\"/>"))
            << text;
        const auto read = ReadRequest<DownloadPart3Request>(text);
        EXPECT_EQ(data.startTime, read->startTime);
        EXPECT_EQ(data.transferName, read->transferName);

        // With zero seconds and an ISO string, the string supplies the time: 2018-01-17T10:20:30
        // UTC is 1516184430.
        const auto both = ReadRequest<DownloadPart3Request>(
            DownloadPart3Document(" startTimeInUtcSeconds=\"0\" startTime=\"2018-01-17T10:20:30\""));
        EXPECT_EQ(1516184430, both->startTime.ToUtcSeconds());
        // No transferName element is present, so the default name is used.
        EXPECT_EQ("TolvanrixCopyTransfer", both->transferName);

        // Zero seconds and no string leave the start time default; the absent counters and
        // duration read as 0.
        const auto secondsOnly = ReadRequest<DownloadPart3Request>(DownloadPart3Document(" startTimeInUtcSeconds=\"0\""));
        EXPECT_TRUE(secondsOnly->startTime.IsDefault());
        EXPECT_EQ(0, secondsOnly->numberOfFilesDownloaded);
        EXPECT_EQ(0, secondsOnly->bytesToOrFromDisk);
        EXPECT_EQ(0, secondsOnly->duration);

        EXPECT_EQ("String attribute missing: faultString", FailureText([] {
                      ReadRequest<DownloadPart3Request>(RequestDocument(
                          "<downloadPart3 transferID=\"" + TransferId.ToString() + "\" transferState=\"3\"/>"));
                  }));
        EXPECT_EQ("Int32 attribute missing: transferState", FailureText([] {
                      ReadRequest<DownloadPart3Request>(RequestDocument("<downloadPart3 faultString=\"\"/>"));
                  }));
    }
}
