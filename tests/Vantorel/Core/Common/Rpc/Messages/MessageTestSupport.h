/*
 * Shared helpers for the message tests, starting with fixed identifiers and a version. One helper
 * captures the text of a thrown exception, and readers parse a whole request or response document
 * and hand its method element to a message type's FromXml. Builders wrap a raw method element in a
 * document, and a check runs documents through python's XML parser. Sample transfer, job and
 * status values cover markup characters, non-ASCII text and large numbers, and SampleOverallStatus
 * is built from SampleTransferStatus and four SampleSnapshot results.
 */
#pragma once

#include "Pal/Guid.h"
#include "Pal/Time/DateTime.h"
#include "Vantorel/Core/Common/Channel/OverallStatus.h"
#include "Vantorel/Core/Common/Rpc/Envelope.h"
#include "Vantorel/Core/Common/Rpc/MessageCodec.h"
#include "Vantorel/Core/Types/IO/DiskStatus.h"
#include "Vantorel/Core/Types/Transfer/PendingJobsSnapshot.h"
#include "Vantorel/Core/Types/Transfer/TransferStatus.h"
#include "support/TemporaryFolder.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace Vantorel::Core::Common::Rpc::Testing
{
    // Fixed identifiers, so expected texts in the tests can spell them out as attribute values.
    const Pal::Guid MessageId("11111111-2222-3333-4444-555555555555");
    const Pal::Guid ServerId("99999999-8888-7777-6666-555555555555");
    const Pal::Guid SessionId("12345678-9abc-def0-1234-56789abcdef0");
    const Pal::Guid OtherSessionId("0a0b0c0d-0e0f-1011-1213-141516171819");
    const Pal::Guid TransferId("fedcba98-7654-3210-fedc-ba9876543210");
    // Appears as softwareVersion="7.7" in the tests' expected texts.
    constexpr Types::SoftwareVersion Version77(7, 7);

    // The text of whatever the action throws (standard exceptions included), or a marker when it throws none.
    inline std::string FailureText(const std::function<void()>& action)
    {
        // Anything thrown that does not derive from std::exception is not caught here and reaches
        // the test framework as an error.
        try
        {
            action();
        }
        catch (const std::exception& exception)
        {
            return exception.what();
        }
        return "(no exception)";
    }

    // Parses a whole document as the receiving side does and hands the method element to FromXml.
    template <typename Message>
    OwnedMessage<Message> ReadBack(const std::string& text, bool isRequest)
    {
        // The document lives only until the return, so the message that FromXml builds cannot
        // point into it afterwards.
        tinyxml2::XMLDocument document;
        return Message::FromXml(ParsePayloadElement(text, isRequest, &document));
    }

    template <typename Message>
    OwnedMessage<Message> ReadRequest(const std::string& text)
    {
        return ReadBack<Message>(text, true);
    }

    template <typename Message>
    OwnedMessage<Message> ReadResponse(const std::string& text)
    {
        return ReadBack<Message>(text, false);
    }

    // A document whose method element is given as text, as a peer might send it.
    inline std::string RequestDocument(const std::string& methodElement)
    {
        return "<data version=\"1.0\"><request>" + methodElement + "</request></data>";
    }

    inline std::string ResponseDocument(const std::string& methodElement)
    {
        return "<data version=\"1.0\"><response>" + methodElement + "</response></data>";
    }

    // Whether python's own XML parser reads every document; empty when it does, else its complaint.
    // Returns "skip" when python3 is not installed.
    inline std::string ParseWithPython(const std::vector<std::string>& documents)
    {
        // command -v exits non-zero when no python3 can be found, which turns the whole check into
        // a skip rather than a failure.
        if (std::system("command -v python3 >/dev/null 2>&1") != 0)
            return "skip";
        TestSupport::TemporaryFolder folder;
        std::string arguments;
        // Each document goes to its own file, and its path is wrapped in single quotes as one
        // shell argument.
        for (std::size_t i = 0; i < documents.size(); ++i)
            arguments += " '" + folder.WriteFile("document" + std::to_string(i) + ".xml", documents[i]).string() + "'";
        const std::filesystem::path report = folder.Path() / "report.txt";
        const std::string command =
            "python3 -c 'import sys, xml.etree.ElementTree as E\nfor f in sys.argv[1:]: E.parse(f)'" + arguments +
            " >'" + report.string() + "' 2>&1";
        // The script parses the files in turn and stops at the first that fails; output and errors
        // both go to the report, which is read back only on failure.
        if (std::system(command.c_str()) == 0)
            return std::string();
        std::ifstream stream(report);
        return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }

    inline Types::Transfer::TransferStatus SampleTransferStatus()
    {
        Types::Transfer::TransferStatus status;
        status.guidId = Types::Identifiers::TransferID(TransferId);
        // The mount point holds & and <, which XML must escape, the name holds UTF-8 bytes, and
        // the byte counts exceed 2^32 so they need 64-bit fields; the bandwidth 0.1 has no exact
        // binary form.
        status.mountPoint = "Projects & <Archive>";
        status.transferName = "Caf\xC3\xA9 backup";
        status.sourceLabel = L"Laptop \u00e9";
        status.destinationLabel = L"Server";
        status.elapsedTime = 123456789012LL;
        status.transferStartDateTime = Pal::DateTime::FromComponents(2018, 1, 17, 9, 5, 0, 60);
        status.bytesTransferred = 5000000000LL;
        status.transferState = Types::Transfer::TransferPhase::Transferring;
        status.totalBytes = 9000000000LL;
        status.receiveBandwidthInBytesPerSecond = 0.1;
        status.networkDirection = 1;
        status.dataTransferDirection = Types::Transfer::DataTransferDirection::Download;
        return status;
    }

    // Even numbers give Tcp, Upload and a proposed limit of 1000000*(number+1); odd numbers give
    // Udt, Download, a recursive job and no limit. For example, 2 gives 20 items, a 3000000 limit
    // and a start on March 3 at offset -300 minutes.
    inline Types::Transfer::PendingJobsSnapshot SampleSnapshot(int number)
    {
        Types::Transfer::PendingJobsSnapshot snapshot;
        snapshot.vantorelID = Types::Identifiers::ServerApplicationID(ServerId);
        snapshot.clientID = Types::Identifiers::SessionID(SessionId);
        snapshot.numberOfItems = number * 10;
        snapshot.channelType = number % 2 == 0 ? Channel::ChannelType::Tcp : Channel::ChannelType::Udt;
        snapshot.dataTransferDirection = number % 2 == 0 ? Types::Transfer::DataTransferDirection::Upload
                                                         : Types::Transfer::DataTransferDirection::Download;
        if (number % 2 == 0)
            snapshot.proposedBandwidthLimit = Types::Network::BandwidthBitsPerSecond(1000000 * (number + 1));
        snapshot.isRecursive = number % 2 == 1;
        snapshot.startTime = Pal::DateTime::FromComponents(2019, 3, number + 1, 8, 30, 15, -300);
        snapshot.name = "Job " + std::to_string(number);
        snapshot.sourceLabel = L"Source " + std::to_wstring(number);
        snapshot.destinationLabel = L"Destination/" + std::to_wstring(number);
        snapshot.sourceMountPoint = L"Local \u00fc";
        snapshot.destinationMountPoint = L"Projects";
        return snapshot;
    }

    // A transfer status, two disk statuses and four waiting jobs.
    inline Channel::OverallStatus SampleOverallStatus(const std::string& userName = "bob.smith")
    {
        std::vector<Types::Transfer::PendingJobsSnapshot> snapshots;
        for (int number = 0; number < 4; ++number)
            snapshots.push_back(SampleSnapshot(number));
        // The connection time has a +120 minute offset and the mount points version is 42, both
        // checked after a round trip.
        return Channel::OverallStatus(
            Types::Identifiers::SessionID(SessionId), Pal::DateTime::FromComponents(2020, 6, 30, 23, 59, 58, 120), userName,
            Types::Identifiers::ServerApplicationID(ServerId), "192.168.1.20:30303", "192.168.1.7:51234",
            {Types::IO::DiskStatus(L"Projects", 4000000000000LL, 1500000000000LL), Types::IO::DiskStatus(L"Home \u00e9", 10, 0)},
            42, std::make_unique<Types::Transfer::TransferStatus>(SampleTransferStatus()), std::move(snapshots));
    }
}
