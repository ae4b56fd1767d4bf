/*
 * Converts a transfer's progress record to and from a "transferStatus" XML element, and answers
 * two questions about that record. WriteXml appends one child under the given parent and sets the
 * record's fields on it as attributes. ReadXml checks the element's name, then fills a new record,
 * reading some attributes only for newer protocol versions. The attribute names come from the
 * table below, except the state and direction attributes, which the Rpc enumeration helpers write
 * and the direction helper reads. The transfer name is URL-encoded on the way out and decoded on
 * the way in.
 */
#include "Vantorel/Core/Types/Transfer/TransferStatus.h"

#include "Pal/RuntimeException.h"
#include "Pal/Text/Encoding.h"
#include "Pal/Xml/Xml.h"
#include "Vantorel/Core/Common/Rpc/DoubleAttributes.h"
#include "Vantorel/Core/Common/Rpc/EnumerationAttributes.h"

#include <string_view>

namespace Vantorel::Core::Types::Transfer
{
    namespace
    {
        constexpr const char* ElementName = "transferStatus";
        constexpr const char* GuidIdName = "guidId";
        constexpr const char* MountPointName = "mountPoint";
        constexpr const char* ElapsedTimeName = "elapsedTime";
        constexpr const char* TransferStartDateTimeName = "transferStartDateTime";
        constexpr const char* TransferNameName = "transferName";
        constexpr const char* SourceLabelName = "sourceLabel";
        constexpr const char* DestinationLabelName = "destinationLabel";
        constexpr const char* BytesTransferredName = "bytesTransferred";
        constexpr const char* TransferStateName = "transferState";
        constexpr const char* TotalBytesName = "totalBytes";
        constexpr const char* ReceiveBandwidthName = "receiveBandwidthInBytesPerSecond";
        constexpr const char* NetworkDirectionName = "networkDirection";
    }

    double TransferStatus::PercentComplete() const
    {
        // A total of 0 or below gives 0 instead of a division by zero or a negative share; 50 of
        // 200 bytes gives 25.0, and 300 of 200 gives 150.0.
        if (totalBytes <= 0)
            return 0.0;
        return static_cast<double>(bytesTransferred) * 100.0 / static_cast<double>(totalBytes);
    }

    bool TransferStatus::IsFinished() const
    {
        // The same test as IsFinalTransferPhase, so a state value outside the list counts as not
        // finished.
        return transferState == TransferPhase::Completed || transferState == TransferPhase::AbortedOrCancelled;
    }

    bool operator==(const TransferStatus& a, const TransferStatus& b)
    {
        // The start time compares through DateTime's own operator; the direction compares as an
        // optional, so an unset direction equals only another unset one.
        return a.guidId == b.guidId && a.mountPoint == b.mountPoint && a.transferName == b.transferName &&
               a.sourceLabel == b.sourceLabel && a.destinationLabel == b.destinationLabel &&
               a.elapsedTime == b.elapsedTime && a.transferStartDateTime == b.transferStartDateTime &&
               a.bytesTransferred == b.bytesTransferred && a.transferState == b.transferState &&
               a.totalBytes == b.totalBytes && a.receiveBandwidthInBytesPerSecond == b.receiveBandwidthInBytesPerSecond &&
               a.networkDirection == b.networkDirection && a.dataTransferDirection == b.dataTransferDirection;
    }

    void TransferStatus::WriteXml(const TransferStatus& status, tinyxml2::XMLElement* parent)
    {
        // A null parent throws here, before any child element is created.
        Pal::Xml::ThrowIfNullElement(parent);
        Pal::Xml::NewChildElement builder(parent, ElementName);
        tinyxml2::XMLElement* element = builder.Element();
        // Not SetGuidAttribute: a status without a transfer identifier is still reported.
        Pal::Xml::SetStringAttribute(GuidIdName, status.guidId.ToString(), element);
        Pal::Xml::SetStringAttribute(MountPointName, status.mountPoint, element);
        Pal::Xml::SetInt64Attribute(ElapsedTimeName, status.elapsedTime, element);
        Pal::Xml::SetStringAttribute(TransferStartDateTimeName, status.transferStartDateTime.ToIsoString(), element);
        // Encoded so that ReadXml's UrlDecode gives back the same UTF-8 text.
        Pal::Xml::SetStringAttribute(TransferNameName, Pal::UrlEncodeString(status.transferName), element);
        Pal::Xml::SetWideStringAttribute(SourceLabelName, status.sourceLabel, element);
        Pal::Xml::SetWideStringAttribute(DestinationLabelName, status.destinationLabel, element);
        Pal::Xml::SetInt64Attribute(BytesTransferredName, status.bytesTransferred, element);
        // The helper sets the state attribute itself, so TransferStateName is used only by the
        // reader.
        Common::Rpc::WriteTransferStateAttribute(status.transferState, element);
        Pal::Xml::SetInt64Attribute(TotalBytesName, status.totalBytes, element);
        Common::Rpc::SetDoubleAttribute(ReceiveBandwidthName, status.receiveBandwidthInBytesPerSecond, element);
        Pal::Xml::SetInt32Attribute(NetworkDirectionName, status.networkDirection, element);
        Common::Rpc::WriteDataTransferDirectionAttribute(status.dataTransferDirection, element);
    }

    std::unique_ptr<TransferStatus> TransferStatus::ReadXml(const tinyxml2::XMLElement* element, int protocolVersion)
    {
        Pal::Xml::ThrowIfNullElement(element);
        // The name is checked before any field is read, so a wrong element yields no record at
        // all.
        if (std::string_view(element->Name()) != ElementName)
            Pal::Throw("Not a transfer status element: ", element->Name());

        auto status = std::make_unique<TransferStatus>();
        // At protocol version 1 or below these four fields keep their defaults: empty labels, the
        // default start time and no direction.
        if (protocolVersion > 1)
        {
            status->sourceLabel = Pal::Xml::GetWideStringAttribute(SourceLabelName, element);
            status->transferStartDateTime =
                Pal::DateTime::ParseIso(Pal::Xml::GetStringAttribute(TransferStartDateTimeName, element));
            status->destinationLabel = Pal::Xml::GetWideStringAttribute(DestinationLabelName, element);
            status->dataTransferDirection = Common::Rpc::ReadDataTransferDirectionAttribute(element);
        }
        // Read as a GUID attribute, while WriteXml writes the identifier's string form.
        status->guidId = Identifiers::TransferID(Pal::Xml::GetGuidAttribute(GuidIdName, element));
        status->mountPoint = Pal::Xml::GetStringAttribute(MountPointName, element);
        status->elapsedTime = Pal::Xml::GetInt64Attribute(ElapsedTimeName, element);
        // Reverses the URL encoding that WriteXml applies to the name.
        status->transferName = Pal::UrlDecode(element->Attribute(TransferNameName));
        status->bytesTransferred = Pal::Xml::GetInt64Attribute(BytesTransferredName, element);
        // A missing state becomes 0, which is Preparing; any other integer is cast unchanged, so 7
        // becomes a phase outside the list whose text is "7".
        status->transferState =
            static_cast<TransferPhase>(Pal::Xml::GetOptionalInt32Attribute(TransferStateName, element).value_or(0));
        status->totalBytes = Pal::Xml::GetInt64Attribute(TotalBytesName, element);
        status->receiveBandwidthInBytesPerSecond =
            Common::Rpc::GetOptionalDoubleAttribute(ReceiveBandwidthName, element).value_or(0.0);
        // Absent in older documents, so the reader falls back to 0, the value in a status the
        // server builds.
        status->networkDirection = Pal::Xml::GetOptionalInt32Attribute(NetworkDirectionName, element).value_or(0);
        return status;
    }
}
