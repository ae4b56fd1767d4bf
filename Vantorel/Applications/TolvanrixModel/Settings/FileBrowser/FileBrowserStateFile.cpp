/*
 * Reads and writes the per-server last locations as XML with tinyxml2. Read walks each child of
 * the "data" root, turns it into an Entry through ReadEntry and ReadTime, and drops entries that
 * fail to read or are older than the cut-off. Write builds the whole document in memory and saves
 * it in one call, with times only in the "time" form, so a file read with "utcSeconds" entries
 * loses that form on its next save.
 */
#include "Vantorel/Applications/TolvanrixModel/Settings/FileBrowser/FileBrowserStateFile.h"

#include "Pal/Guid.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/Text/Utf8.h"
#include "Pal/Xml/Xml.h"

#include <tinyxml2.h>

#include <exception>
#include <optional>

namespace Vantorel::Applications::TolvanrixModel::Settings::FileBrowser::FileBrowserStateFile
{
    namespace
    {
        using Core::Types::Identifiers::ServerApplicationID;

        constexpr const char* DataElement = "data";
        constexpr const char* VersionAttribute = "version";
        constexpr const char* CurrentVersion = "1.0";
        constexpr const char* IdElement = "id";
        constexpr const char* ServerIdAttribute = "serverID";
        constexpr const char* LastLocationElement = "lastLocation";
        constexpr const char* MountPointAttribute = "mountPoint";
        constexpr const char* RelativePathAttribute = "relativePath";
        constexpr const char* TimeAttribute = "time";
        constexpr const char* UtcSecondsAttribute = "utcSeconds";

        // "time" as written now, else the older "utcSeconds" (whole seconds since 1970 UTC). The
        // seconds are taken whole, so times after 2038 read as written.
        Pal::DateTime ReadTime(const tinyxml2::XMLElement* lastLocation)
        {
            // A present "time" attribute wins even when "utcSeconds" is also there.
            if (const auto time = Pal::Xml::GetOptionalStringAttribute(TimeAttribute, lastLocation))
                return Pal::DateTime::Parse(*time);
            const std::int64_t seconds = Pal::Xml::GetInt64Attribute(UtcSecondsAttribute, lastLocation);
            return Pal::DateTime::FromUtcTicks(Pal::UtcDateTime::FromSecondsSinceEpoch(seconds));
        }

        struct Entry
        {
            ServerApplicationID serverId;
            LastLocation location;
        };

        // Throws for an entry that cannot be read.
        Entry ReadEntry(const tinyxml2::XMLElement* element)
        {
            Entry entry;
            entry.serverId = ServerApplicationID(Pal::Xml::GetGuidAttribute(ServerIdAttribute, element));
            const tinyxml2::XMLElement* lastLocation = Pal::Xml::GetRequiredChildElement(element, LastLocationElement);
            entry.location.time = ReadTime(lastLocation);
            entry.location.relativePath =
                Pal::ToUtf16(Pal::Xml::GetStringAttribute(RelativePathAttribute, lastLocation));
            entry.location.mountPoint = Pal::ToUtf16(Pal::Xml::GetStringAttribute(MountPointAttribute, lastLocation));
            return entry;
        }
    }

    Locations Read(const std::wstring& path, const Pal::DateTime& cutOff)
    {
        Locations result;
        // A missing file is not an error: the caller gets an empty map, and the file is created by
        // the next Write.
        if (!Pal::IO::Exists(path))
            return result;
        tinyxml2::XMLDocument document;
        Pal::Xml::LoadFile(path, document);
        // Only the first "data" element counts; a document with another root gives an empty map
        // rather than throwing.
        const tinyxml2::XMLElement* data = document.FirstChildElement(DataElement);
        if (data == nullptr)
            return result;

        // Child elements are read whatever their name, so only their attributes and lastLocation
        // child decide whether they count.
        for (const tinyxml2::XMLElement* element = data->FirstChildElement(); element != nullptr;
             element = element->NextSiblingElement())
        {
            std::optional<Entry> entry;
            try
            {
                entry = ReadEntry(element);
            }
            catch (const std::exception&)
            {
                // Only std::exception is caught here; any other exception leaves Read.
                continue;
            }
            // With a 30-day age and a cut-off 30 days before now, an entry recorded 31 days ago is
            // dropped and one recorded exactly at the cut-off is kept, since only times strictly
            // before it are skipped.
            if (Pal::DateTime::IsBefore(entry->location.time, cutOff))
                continue;
            // Assignment rather than insert, so the later of two entries for one server wins.
            result[entry->serverId] = entry->location;
        }
        return result;
    }

    void Write(const Locations& locations, const std::wstring& path)
    {
        tinyxml2::XMLDocument document;
        {
            // The enclosing block ends every element helper's lifetime before SaveFile runs.
            Pal::Xml::NewChildElement data = Pal::Xml::NewChildElement::NewRootElement(&document, DataElement);
            Pal::Xml::SetStringAttribute(VersionAttribute, CurrentVersion, data.Element());
            for (const auto& [serverId, location] : locations)
            {
                // The local computer's all-zero id is stored like any other, so it is written as text.
                Pal::Xml::NewChildElement id(data.Element(), IdElement);
                Pal::Xml::SetStringAttribute(ServerIdAttribute, serverId.ToString(), id.Element());
                Pal::Xml::NewChildElement lastLocation(id.Element(), LastLocationElement);
                Pal::Xml::SetStringAttribute(MountPointAttribute, Pal::ToUtf8(location.mountPoint), lastLocation.Element());
                Pal::Xml::SetStringAttribute(RelativePathAttribute, Pal::ToUtf8(location.relativePath),
                                             lastLocation.Element());
                Pal::Xml::SetStringAttribute(TimeAttribute, location.time.ToIsoString(), lastLocation.Element());
            }
        }
        Pal::Xml::SaveFile(document, path);
    }
}
