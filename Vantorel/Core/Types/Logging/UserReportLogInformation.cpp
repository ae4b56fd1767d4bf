/*
 * Converts user-report records to and from XML. A list element holds one record element per
 * record. Each record carries its fields as attributes and its items under an Items child, and the
 * items are written and read through UserReportLogItem. Writing omits optional fields that are
 * unset or empty, and reading turns missing ones back into empty text or nullopt. The readers
 * append into a caller's vector, so ReadListXml can collect records one at a time.
 */
#include "Vantorel/Core/Types/Logging/UserReportLogInformation.h"

#include "Pal/RuntimeException.h"
#include "Pal/Text/Encoding.h"
#include "Pal/Text/Text.h"
#include "Pal/Text/UrlDecodeStrict.h"
#include "Pal/Xml/DeferredChildren.h"
#include "Pal/Xml/Xml.h"

#include <utility>

namespace Vantorel::Core::Types::Logging
{
    namespace
    {
        constexpr const char* ListName = "userReportLogInformations";
        constexpr const char* RecordName = "userReportLogInformation";
        constexpr const char* ItemsName = "Items";
        constexpr const char* ItemName = "Item";
        constexpr const char* OperationDateTimeName = "operationDateTime";
        constexpr const char* ClientHostName = "clientHost";
        constexpr const char* ClientUserName = "clientUser";
        constexpr const char* ClientOperationName = "clientOperation";
        constexpr const char* NameName = "name";
        constexpr const char* StartTimeName = "startTime";
        constexpr const char* DurationName = "duration";
        constexpr const char* TotalBytesName = "totalBytes";
        constexpr const char* FromRelativeName = "fromRelative";
        constexpr const char* ToRelativeName = "toRelative";
        constexpr const char* MessageName = "message";

        // An absent attribute gives nullopt. An attribute that is present but cannot be parsed
        // throws from ParseIso instead of being dropped.
        std::optional<Pal::DateTime> ReadOptionalDateTime(const char* name, const tinyxml2::XMLElement* element)
        {
            const std::optional<std::string> text = Pal::Xml::GetOptionalStringAttribute(name, element);
            if (!text)
                return std::nullopt;
            return Pal::DateTime::ParseIso(*text);
        }

        // Free text that some writers send unencoded. A text that is not a valid encoding ("50% done",
        // "100%") was evidently sent as it is and is kept so, rather than failing the whole report.
        std::string DecodeMessage(const std::string& text)
        {
            try
            {
                return Pal::UrlDecodeStrict(text);
            }
            catch (const Pal::RuntimeException&)
            {
                // Only the strict decoder's RuntimeException is caught; any other exception type
                // still propagates.
                return text;
            }
        }
    }

    UserReportLogInformation::UserReportLogInformation(const Pal::DateTime& operationDateTime, std::string clientHost,
                                                       std::string clientUser, ClientOperation clientOperation)
        : operationDateTime(operationDateTime)
        , clientHost(std::move(clientHost))
        , clientUser(std::move(clientUser))
        , clientOperation(clientOperation)
    {
    }

    bool operator==(const UserReportLogInformation& a, const UserReportLogInformation& b)
    {
        // items compare element by element and in order, so the same items in another order make
        // the records differ.
        return a.operationDateTime.ToUtcSeconds() == b.operationDateTime.ToUtcSeconds() && a.clientHost == b.clientHost &&
               a.clientUser == b.clientUser && a.clientOperation == b.clientOperation && a.name == b.name &&
               a.duration == b.duration && a.totalBytes == b.totalBytes && a.fromRelative == b.fromRelative &&
               a.toRelative == b.toRelative && a.items == b.items;
    }

    void UserReportLogInformation::WriteXml(const UserReportLogInformation& record, tinyxml2::XMLElement* parent)
    {
        Pal::Xml::ThrowIfNullElement(parent);
        // All the attributes below go on this one new record element under parent.
        Pal::Xml::NewChildElement child(parent, RecordName);
        tinyxml2::XMLElement* element = child.Element();
        Pal::Xml::SetStringAttribute(OperationDateTimeName, record.operationDateTime.ToIsoString(), element);
        Pal::Xml::SetStringAttribute(ClientHostName, record.clientHost, element);
        Pal::Xml::SetStringAttribute(ClientUserName, record.clientUser, element);
        // The enum is written as its underlying integer, for example Rename as 7, and ReadXml
        // casts it back from that integer.
        Pal::Xml::SetInt32Attribute(ClientOperationName, static_cast<std::int32_t>(record.clientOperation), element);
        Pal::Xml::SetWideStringAttributeIfNotEmpty(NameName, record.name, element);
        // An unset startTime is omitted, and ReadOptionalDateTime reads the missing attribute back
        // as nullopt.
        if (record.startTime)
            Pal::Xml::SetStringAttribute(StartTimeName, record.startTime->ToIsoString(), element);
        Pal::Xml::SetOptionalInt64Attribute(DurationName, record.duration, element);
        Pal::Xml::SetOptionalInt64Attribute(TotalBytesName, record.totalBytes, element);
        Pal::Xml::SetWideStringAttributeIfNotEmpty(FromRelativeName, record.fromRelative, element);
        Pal::Xml::SetWideStringAttributeIfNotEmpty(ToRelativeName, record.toRelative, element);
        // An empty message is not written, and the reader leaves message empty when the attribute
        // is absent.
        if (!record.message.empty())
            Pal::Xml::SetStringAttribute(MessageName, Pal::UrlEncodeString(record.message), element);
        if (!record.items.empty())
        {
            Pal::Xml::NewChildElement items(element, ItemsName);
            // Items are handed to DeferredChildren as a count plus a callback that writes the item
            // at a given index under the Items element.
            Pal::Xml::DeferredChildren::Add(items.Element(), record.items.size(),
                                            [&record](std::size_t index, tinyxml2::XMLElement* parent) {
                                                UserReportLogItem::WriteXml(record.items[index], parent);
                                            });
        }
    }

    void UserReportLogInformation::ReadXml(const tinyxml2::XMLElement* element, std::vector<UserReportLogInformation>& records)
    {
        Pal::Xml::ThrowIfNullElement(element);
        // operationDateTime, clientHost and clientUser are required, and the date must parse.
        // clientOperation falls back to 0 (Unknown) when it is missing or not a number. It is cast
        // without a range test, so 42 stays 42. Argument evaluation order is unspecified, so when
        // several attributes are bad, which error surfaces is not fixed.
        UserReportLogInformation record(Pal::DateTime::ParseIso(Pal::Xml::GetStringAttribute(OperationDateTimeName, element)),
                                        Pal::Xml::GetStringAttribute(ClientHostName, element),
                                        Pal::Xml::GetStringAttribute(ClientUserName, element),
                                        static_cast<ClientOperation>(
                                            Pal::Xml::GetOptionalInt32Attribute(ClientOperationName, element).value_or(0)));
        record.name = Pal::Xml::GetWideStringAttributeOrEmpty(NameName, element);
        record.startTime = ReadOptionalDateTime(StartTimeName, element);
        record.duration = Pal::Xml::GetOptionalInt64Attribute(DurationName, element);
        record.totalBytes = Pal::Xml::GetOptionalInt64Attribute(TotalBytesName, element);
        record.fromRelative = Pal::Xml::GetWideStringAttributeOrEmpty(FromRelativeName, element);
        record.toRelative = Pal::Xml::GetWideStringAttributeOrEmpty(ToRelativeName, element);
        // The message is decoded only when the attribute is present; otherwise it keeps its empty
        // default.
        if (const std::optional<std::string> message = Pal::Xml::GetOptionalStringAttribute(MessageName, element))
            record.message = DecodeMessage(*message);
        // Only the Item children of the first Items element are read; other child elements are
        // skipped.
        if (const tinyxml2::XMLElement* items = element->FirstChildElement(ItemsName))
        {
            for (const tinyxml2::XMLElement* item = items->FirstChildElement(ItemName); item != nullptr;
                 item = item->NextSiblingElement(ItemName))
                UserReportLogItem::ReadXml(item, record.items);
        }
        // The record is appended only after every field has been read, so a throw leaves records
        // without a partial entry.
        records.push_back(std::move(record));
    }

    void UserReportLogInformation::WriteListXml(const std::vector<UserReportLogInformation>& records,
                                                tinyxml2::XMLElement* parent)
    {
        Pal::Xml::ThrowIfNullElement(parent);
        // The list element is created even for an empty vector, so ReadListXml finds it and
        // returns an empty list rather than throwing.
        Pal::Xml::NewChildElement list(parent, ListName);
        for (const UserReportLogInformation& record : records)
            WriteXml(record, list.Element());
    }

    std::vector<UserReportLogInformation> UserReportLogInformation::ReadListXml(const tinyxml2::XMLElement* parent)
    {
        Pal::Xml::ThrowIfNullElement(parent);
        const tinyxml2::XMLElement* list = parent->FirstChildElement(ListName);
        if (list == nullptr)
            Pal::Throw("userReportLogInformations tag is missing in response received.");
        std::vector<UserReportLogInformation> records;
        // A throw from any one record aborts the whole list, and the records read before it are
        // lost with the local vector.
        for (const tinyxml2::XMLElement* record = list->FirstChildElement(RecordName); record != nullptr;
             record = record->NextSiblingElement(RecordName))
            ReadXml(record, records);
        return records;
    }
}
