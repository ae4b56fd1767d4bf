/*
 * Converts queued-job descriptions between PendingJobsSnapshot values and XML, with one element
 * per job inside a list element. WriteListXml calls WriteXml for each entry. ReadListXml collects
 * the matching elements under the list and then calls ReadXml on each until MaximumListSize
 * entries are kept. ReadXml appends to a caller-owned vector, which lets the list reader grow one
 * vector. Session IDs, channel type, start time and bandwidth go through the shared RPC and
 * bandwidth helpers, so they use the same encoding as other messages.
 */
#include "Vantorel/Core/Types/Transfer/PendingJobsSnapshot.h"

#include "Pal/Text/Encoding.h"
#include "Pal/Xml/Xml.h"
#include "Vantorel/Core/Common/Rpc/EnumerationAttributes.h"
#include "Vantorel/Core/Common/Rpc/StatusAttributes.h"
#include "Vantorel/Core/Types/Network/BandwidthAttributes.h"

#include <string_view>
#include <utility>

namespace Vantorel::Core::Types::Transfer
{
    namespace
    {
        constexpr const char* ElementName = "pendingJobsSnapshot";
        constexpr const char* ListElementName = "pendingJobsSnapshots";
        constexpr const char* VantorelIdName = "vantorelID";
        constexpr const char* NumberOfItemsName = "numberOfItems";
        constexpr const char* DataTransferDirectionName = "dataTransferDirection";
        constexpr const char* ProposedBandwidthLimitName = "proposedBandwidthLimit";
        constexpr const char* IsRecursiveName = "isRecursive";
        constexpr const char* NameName = "name";
        constexpr const char* SourceLabelName = "sourceLabel";
        constexpr const char* DestinationLabelName = "destinationLabel";
        constexpr const char* SourceMountPointName = "sourceMountPoint";
        constexpr const char* DestinationMountPointName = "destinationMountPoint";

        // Depth first, each match before the matches inside it.
        void CollectSnapshotElements(const tinyxml2::XMLElement* parent, std::vector<const tinyxml2::XMLElement*>& found)
        {
            // Recursion also continues into a matched element, so a snapshot nested inside another
            // snapshot is collected right after its container. The recursion depth equals the
            // nesting depth of the peer's XML.
            for (const tinyxml2::XMLElement* child = parent->FirstChildElement(); child != nullptr;
                 child = child->NextSiblingElement())
            {
                // A string_view compares the characters, whereas comparing the two const char*
                // values directly would compare addresses.
                if (std::string_view(child->Name()) == ElementName)
                    found.push_back(child);
                CollectSnapshotElements(child, found);
            }
        }
    }

    bool operator==(const PendingJobsSnapshot& a, const PendingJobsSnapshot& b)
    {
        return a.vantorelID == b.vantorelID && a.clientID == b.clientID && a.numberOfItems == b.numberOfItems &&
               a.dataTransferDirection == b.dataTransferDirection &&
               a.proposedBandwidthLimit == b.proposedBandwidthLimit && a.isRecursive == b.isRecursive &&
               a.startTime == b.startTime && a.name == b.name && a.sourceLabel == b.sourceLabel &&
               a.destinationLabel == b.destinationLabel && a.sourceMountPoint == b.sourceMountPoint &&
               a.destinationMountPoint == b.destinationMountPoint;
    }

    void PendingJobsSnapshot::WriteXml(const PendingJobsSnapshot& snapshot, tinyxml2::XMLElement* parent)
    {
        Pal::Xml::ThrowIfNullElement(parent);
        Pal::Xml::NewChildElement builder(parent, ElementName);
        tinyxml2::XMLElement* element = builder.Element();
        Pal::Xml::SetGuidAttribute(VantorelIdName, snapshot.vantorelID.GetGuid(), element);
        Common::Rpc::WriteSessionIdentifier(snapshot.clientID, element);
        Pal::Xml::SetInt32Attribute(NumberOfItemsName, snapshot.numberOfItems, element);
        Common::Rpc::WriteChannelTypeAttribute(snapshot.channelType, element);
        Pal::Xml::SetInt32Attribute(DataTransferDirectionName, static_cast<std::int32_t>(snapshot.dataTransferDirection),
                                    element);
        // An unset limit is written as "0", and ReadBandwidthOrZeroAttribute turns that back into
        // no limit, so the absent limit round-trips.
        Network::WriteBandwidthOrZeroAttribute(ProposedBandwidthLimitName, snapshot.proposedBandwidthLimit, element);
        Pal::Xml::SetBoolAttribute(IsRecursiveName, snapshot.isRecursive, element);
        Common::Rpc::WriteStartTime(snapshot.startTime, element);
        // The name is URL-encoded here and decoded with UrlDecode in ReadXml. The two must stay
        // paired, or names would come back altered.
        Pal::Xml::SetStringAttribute(NameName, Pal::UrlEncodeString(snapshot.name), element);
        Pal::Xml::SetWideStringAttribute(SourceLabelName, snapshot.sourceLabel, element);
        Pal::Xml::SetWideStringAttribute(DestinationLabelName, snapshot.destinationLabel, element);
        Pal::Xml::SetWideStringAttribute(SourceMountPointName, snapshot.sourceMountPoint, element);
        Pal::Xml::SetWideStringAttribute(DestinationMountPointName, snapshot.destinationMountPoint, element);
    }

    void PendingJobsSnapshot::ReadXml(const tinyxml2::XMLElement* element, std::vector<PendingJobsSnapshot>& list)
    {
        Pal::Xml::ThrowIfNullElement(element);
        PendingJobsSnapshot snapshot;
        // isRecursive and dataTransferDirection are optional on read: when absent they give false
        // and 0, which is Upload.
        snapshot.isRecursive = Pal::Xml::GetOptionalBoolAttribute(IsRecursiveName, element).value_or(false);
        snapshot.channelType = Common::Rpc::ReadChannelTypeAttribute(element);
        snapshot.numberOfItems = Pal::Xml::GetInt32Attribute(NumberOfItemsName, element);
        snapshot.destinationMountPoint = Pal::Xml::GetWideStringAttribute(DestinationMountPointName, element);
        snapshot.sourceMountPoint = Pal::Xml::GetWideStringAttribute(SourceMountPointName, element);
        snapshot.destinationLabel = Pal::Xml::GetWideStringAttribute(DestinationLabelName, element);
        snapshot.sourceLabel = Pal::Xml::GetWideStringAttribute(SourceLabelName, element);
        snapshot.name = Pal::UrlDecode(element->Attribute(NameName));
        snapshot.proposedBandwidthLimit = Network::ReadBandwidthOrZeroAttribute(ProposedBandwidthLimitName, element);
        // The integer is cast without a range check, so a direction outside the enum survives and
        // prints as its number.
        snapshot.dataTransferDirection = static_cast<DataTransferDirection>(
            Pal::Xml::GetOptionalInt32Attribute(DataTransferDirectionName, element).value_or(0));
        snapshot.vantorelID = Identifiers::ServerApplicationID(Pal::Xml::GetGuidAttribute(VantorelIdName, element));
        snapshot.startTime = Common::Rpc::ReadStartTime(element);
        snapshot.clientID = Common::Rpc::ReadSessionIdentifier(element);
        // The append comes last, so an exception from any attribute read leaves the list without a
        // half-filled entry.
        list.push_back(std::move(snapshot));
    }

    void PendingJobsSnapshot::WriteListXml(const std::vector<PendingJobsSnapshot>& list, tinyxml2::XMLElement* parent)
    {
        Pal::Xml::ThrowIfNullElement(parent);
        // The list element is created even for an empty vector. ReadListXml returns the empty list
        // for that case and for a missing element alike.
        Pal::Xml::NewChildElement listElement(parent, ListElementName);
        for (const PendingJobsSnapshot& snapshot : list)
            WriteXml(snapshot, listElement.Element());
    }

    std::vector<PendingJobsSnapshot> PendingJobsSnapshot::ReadListXml(const tinyxml2::XMLElement* parent)
    {
        Pal::Xml::ThrowIfNullElement(parent);
        std::vector<PendingJobsSnapshot> list;
        // Only the first direct list child is consulted; any later list elements are ignored.
        const tinyxml2::XMLElement* listElement = parent->FirstChildElement(ListElementName);
        if (listElement == nullptr)
            return list;
        std::vector<const tinyxml2::XMLElement*> elements;
        // Every match is gathered before any is parsed, so the cap below limits parsing but not
        // the tree walk.
        CollectSnapshotElements(listElement, elements);
        // A peer's list is kept only up to its first MaximumListSize entries: nothing else bounds it.
        for (const tinyxml2::XMLElement* element : elements)
        {
            // The check comes before each read. With 20 matches, entries 1 to 16 are parsed and
            // the other four are skipped, so an invalid entry past the cap never throws.
            if (list.size() == MaximumListSize)
                break;
            ReadXml(element, list);
        }
        return list;
    }
}
