/*
 * Reads and writes the watch-folder list as XML with tinyxml2. Reading finds every destination
 * element in the loaded document and takes its server and connection GUIDs, host and user. It then
 * builds one FolderwatcherStateItem per watchfolder element, each carrying those destination
 * values. Writing groups the map's items back into destination elements under a watchfoldersMap
 * root and saves the file for its owner only. Wide strings travel as UTF-8 attributes, and channel
 * types as the words "Tcp" and "Udp"; a missing required attribute or an unreadable number throws
 * out of the read.
 */
#include "Vantorel/Applications/Common/FolderWatching/WatchFoldersFile.h"

#include "Pal/IO/FileSystem.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/Format.h"
#include "Pal/Text/Text.h"
#include "Pal/Text/Utf8.h"
#include "Pal/Xml/Xml.h"
#include "Vantorel/Core/Paths.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"

#include <optional>

namespace Vantorel::Applications::Common::FolderWatching
{
    namespace
    {
        using Core::Common::Channel::ChannelType;
        using Core::Types::Identifiers::ConnectionID;
        using Core::Types::Identifiers::ServerApplicationID;

        // Wide text is stored as UTF-8 in the attribute; GetWideOrEmpty converts it back.
        void SetWide(const char* name, const std::wstring& value, tinyxml2::XMLElement* element)
        {
            Pal::Xml::SetStringAttribute(name, Pal::ToUtf8(value), element);
        }

        // An absent attribute reads as an empty string, so optional paths such as the
        // completed-transfers folder come back empty rather than failing the read.
        std::wstring GetWideOrEmpty(const char* name, const tinyxml2::XMLElement* element)
        {
            const std::optional<std::string> text = Pal::Xml::GetOptionalStringAttribute(name, element);
            return text ? Pal::FromUtf8(*text) : std::wstring();
        }

        // The narrow counterpart of GetWideOrEmpty; name, host, user, isRecursive and channelType
        // are read through it.
        std::string GetTextOrEmpty(const char* name, const tinyxml2::XMLElement* element)
        {
            return Pal::Xml::GetOptionalStringAttribute(name, element).value_or(std::string());
        }

        // Absent or malformed: "Not a valid GUID string.".
        Pal::Guid GetRequiredGuid(const char* name, const tinyxml2::XMLElement* element)
        {
            const std::optional<std::string> text = Pal::Xml::GetOptionalStringAttribute(name, element);
            // An absent value and a malformed one end in the same exception.
            if (!text || !Pal::Guid::IsValidString(*text))
                Pal::Throw("Not a valid GUID string.");
            return Pal::Guid::Parse(*text);
        }

        std::string ChannelTypeText(ChannelType channelType)
        {
            // Tcp and Udt are written as "Tcp" and "Udp", the two words ReadChannelType accepts;
            // any other value is written as its number, which reads back as no channel type.
            switch (channelType)
            {
            case ChannelType::Tcp:
                return "Tcp";
            case ChannelType::Udt:
                return "Udp";
            }
            return std::to_string(static_cast<std::int32_t>(channelType));
        }

        std::optional<ChannelType> ReadChannelType(const tinyxml2::XMLElement* element)
        {
            // Matching ignores case, so "TCP", "Tcp" and "tcp" all give Tcp; an absent or unknown
            // word gives no preference rather than an error.
            const std::string text = Pal::ToLower(GetTextOrEmpty("channelType", element));
            if (text == "tcp")
                return ChannelType::Tcp;
            if (text == "udp")
                return ChannelType::Udt;
            return std::nullopt;
        }

        // Read only beside a completed-transfers folder. A number that cannot be read fails the whole
        // read; a negative one means no expiry.
        std::optional<std::int32_t> ReadExpiry(const tinyxml2::XMLElement* element)
        {
            // Only presence counts, so an empty completedTransfers attribute, which
            // WriteWatchFolder always writes, still lets the expiry be read.
            if (element->Attribute("completedTransfers") == nullptr)
                return std::nullopt;
            const std::optional<std::string> text =
                Pal::Xml::GetOptionalStringAttribute("completedTransfersExpiryInDays", element);
            if (!text)
                return std::nullopt;
            // Text such as "30" gives 30 days; "-1" gives -1, which the next check turns into no
            // expiry.
            const std::int32_t days = Pal::StringToInt32(*text);
            if (days < 0)
                return std::nullopt;
            return days;
        }

        FolderwatcherStateItem ReadWatchFolder(const tinyxml2::XMLElement* watchFolder, const std::string& host,
                                               const Pal::Guid& vantorelId, const std::string& user,
                                               const Pal::Guid& connectionId)
        {
            // An absent timeAdded throws here, while the name, paths and channel type fall back to
            // empty or to no value.
            const std::optional<std::string> timeAdded = Pal::Xml::GetOptionalStringAttribute("timeAdded", watchFolder);
            if (!timeAdded)
                Pal::Throw("Could not parse ISO string.");
            // Every item takes the host, server, user and connection of its destination element,
            // not anything stored on the watchfolder element itself.
            return FolderwatcherStateItem(
                GetTextOrEmpty("name", watchFolder), host, vantorelId, user, connectionId,
                GetWideOrEmpty("source", watchFolder), GetWideOrEmpty("completedTransfers", watchFolder),
                ReadExpiry(watchFolder), Pal::ParseBool(GetTextOrEmpty("isRecursive", watchFolder)),
                GetWideOrEmpty("destinationMountPoint", watchFolder),
                GetWideOrEmpty("destinationRelativePath", watchFolder), Pal::DateTime::ParseIso(*timeAdded),
                ReadChannelType(watchFolder));
        }

        void WriteWatchFolder(const FolderwatcherStateItem& item, tinyxml2::XMLElement* parent)
        {
            Pal::Xml::NewChildElement watchFolder(parent, "watchfolder");
            tinyxml2::XMLElement* element = watchFolder.Element();
            Pal::Xml::SetStringAttribute("name", item.GetName(), element);
            SetWide("source", item.GetSource(), element);
            SetWide("completedTransfers", item.GetCompletedTransfers(), element);
            const std::optional<std::int32_t> expiry = item.GetCompletedTransfersExpiryInDays();
            // A negative or absent expiry writes no attribute, which ReadExpiry reads back as no
            // expiry.
            if (expiry && *expiry >= 0)
                Pal::Xml::SetInt32Attribute("completedTransfersExpiryInDays", *expiry, element);
            Pal::Xml::SetStringAttribute("isRecursive", item.IsRecursive() ? "true" : "false", element);
            SetWide("destinationMountPoint", item.GetDestinationMountPoint(), element);
            SetWide("destinationRelativePath", item.GetDestinationRelativePath(), element);
            Pal::Xml::SetStringAttribute("timeAdded", item.GetTimeAdded().ToIsoString(), element);
            // No channel preference writes no attribute, and ReadChannelType then returns none.
            if (const auto channelType = item.GetChannelType())
                Pal::Xml::SetStringAttribute("channelType", ChannelTypeText(*channelType), element);
        }

        void WriteDestination(const std::vector<FolderwatcherStateItem>& items, tinyxml2::XMLElement* parent)
        {
            // items.front() needs a non-empty group; WriteWatchFolders passes only those.
            const FolderwatcherStateItem& first = items.front();
            Pal::Xml::NewChildElement destination(parent, "destination");
            tinyxml2::XMLElement* element = destination.Element();
            // Only the first item's host, user and connection are written, so a group holding
            // items of two users reads back with the first user on both.
            Pal::Xml::SetStringAttribute("host", first.GetHost(), element);
            Pal::Xml::SetStringAttribute("vantorelID", ServerApplicationID(first.GetVantorelId()).ToString(), element);
            Pal::Xml::SetStringAttribute("user", first.GetUser(), element);
            Pal::Xml::SetStringAttribute("connectionID", ConnectionID(first.GetConnectionId()).ToString(), element);
            Pal::Xml::NewChildElement watchFolders(element, "watchfolders");
            for (const FolderwatcherStateItem& item : items)
                WriteWatchFolder(item, watchFolders.Element());
        }
    }

    WatchFolderMap ReadWatchFolders(const std::wstring& commonPath, const std::wstring& userPath)
    {
        WatchFolderMap result;
        tinyxml2::XMLDocument document;
        // No file at either path gives an empty map, not an error.
        if (!LoadFirstExistingFile(commonPath, userPath, document))
            return result;
        // The whole document is searched, so that a declaration or comment before the root hides nothing.
        for (const tinyxml2::XMLElement* destination : Pal::Xml::FindElementsInDocument(&document, "destination"))
        {
            // Both GUIDs are required: a destination lacking either throws before any of its watch
            // folders is read, and the map built so far is lost with it.
            const Pal::Guid vantorelId = GetRequiredGuid("vantorelID", destination);
            const Pal::Guid connectionId = GetRequiredGuid("connectionID", destination);
            const std::string host = GetTextOrEmpty("host", destination);
            const std::string user = GetTextOrEmpty("user", destination);
            std::vector<FolderwatcherStateItem> items;
            for (const tinyxml2::XMLElement* watchFolder : Pal::Xml::FindElements(destination, "watchfolder"))
                items.push_back(ReadWatchFolder(watchFolder, host, vantorelId, user, connectionId));
            // The first destination of a server wins.
            result.emplace(vantorelId, std::move(items));
        }
        return result;
    }

    void WriteWatchFolders(const WatchFolderMap& watchFolders, const std::wstring& path)
    {
        tinyxml2::XMLDocument document;
        {
            // The element builders live in this block, so they have ended before the document is
            // saved.
            Pal::Xml::NewChildElement root = Pal::Xml::NewChildElement::NewRootElement(&document, "watchfoldersMap");
            // The version is written, but ReadWatchFolders does not check it.
            Pal::Xml::SetStringAttribute("version", "1.0", root.Element());
            Pal::Xml::NewChildElement destinations(root.Element(), "destinations");
            for (const auto& group : watchFolders)
            {
                // An empty group writes nothing, so its key is gone after the next read.
                if (!group.second.empty())
                    WriteDestination(group.second, destinations.Element());
            }
        }
        // It holds connection identifiers, which let their holder in without a password.
        Pal::Xml::SaveFile(document, path, Pal::IO::NewFileAccess::Private);
    }

    std::wstring GetWatchFoldersFilePath()
    {
        const std::wstring commonPath = Core::Paths::GetCommonFolderWatchersFilePath();
        // IsFile, unlike the Exists of LoadFirstExistingFile, so a directory at the common path
        // sends writes to the per-user file.
        if (Pal::IO::IsFile(commonPath))
            return commonPath;
        return Core::Paths::GetUserFolderWatchersFilePath();
    }

    bool LoadFirstExistingFile(const std::wstring& firstPath, const std::wstring& secondPath,
                               tinyxml2::XMLDocument& document)
    {
        // The order of this list is the priority: once the first path exists the second is never
        // looked at, even when loading the first throws.
        for (const std::wstring* path : {&firstPath, &secondPath})
        {
            if (Pal::IO::Exists(*path))
            {
                Pal::Xml::LoadFile(*path, document);
                return true;
            }
        }
        return false;
    }
}
