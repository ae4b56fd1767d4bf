/*
 * Reads and writes the XML behind the settings file by driving the general and bookmarks models
 * through their public getters and setters. ApplyCurrentFormat checks the root, the version and
 * the settings element, applies the general attributes, then gathers every bookmark element at any
 * depth and replaces the list once. ApplyOlderFormat takes only the transfer-name flag and the
 * bookmark items from the older archive layout. WriteCurrentFormat mirrors the reader: it leaves
 * out general values at their defaults, and the reader's fallbacks restore them.
 */
#include "Vantorel/Applications/TolvanrixModel/Settings/SettingsFileFormat.h"

#include "Pal/RuntimeException.h"
#include "Pal/Text/Format.h"
#include "Pal/Xml/Xml.h"

#include <optional>
#include <vector>

namespace Vantorel::Applications::TolvanrixModel::Settings::SettingsFileFormat
{
    namespace
    {
        using Bookmarks::BookmarksItem;

        // These names are shared by reader and writer, so renaming one changes the file format:
        // values in existing files would fall back to defaults, or loading would throw for a
        // required element.
        constexpr const char* DataElement = "data";
        constexpr const char* VersionAttribute = "version";
        constexpr const char* CurrentVersion = "1.0";
        constexpr const char* SettingsElement = "settings";
        constexpr const char* GeneralElement = "general";
        constexpr const char* BookmarksElement = "bookmarks";
        constexpr const char* BookmarkElement = "bookmark";

        constexpr const char* DontPromptAttribute = "doNotPromptTransferName";
        constexpr const char* ThemeIsDarkAttribute = "themeIsDark";
        constexpr const char* UpperPanelAttribute = "upperPanelDisplay";
        constexpr const char* BottomPanelAttribute = "bottomPanelDisplayed";
        constexpr const char* LanguageAttribute = "languageCode";
        constexpr const char* LastServerAttribute = "lastServer";
        constexpr const char* LastUsernameAttribute = "lastUsername";
        constexpr const char* ServerAttribute = "server";
        constexpr const char* UsernameAttribute = "username";

        // Applied when the general element has no language attribute.
        constexpr const char* DefaultLanguage = "en";

        // Every element below start with the name, in document order (an element before the elements
        // inside it). Walks the tree without recursion, so deep nesting cannot exhaust the stack.
        std::vector<const tinyxml2::XMLElement*> DescendantsInDocumentOrder(const tinyxml2::XMLElement* start,
                                                                             const char* name)
        {
            std::vector<const tinyxml2::XMLElement*> result;
            // The start element itself is never part of the result, only elements inside it.
            const tinyxml2::XMLElement* current = start->FirstChildElement();
            while (current != nullptr)
            {
                if (current->Name() != nullptr && std::string(current->Name()) == name)
                    result.push_back(current);
                // Descends first, so an element is listed before its children.
                if (const tinyxml2::XMLElement* child = current->FirstChildElement())
                {
                    current = child;
                    continue;
                }
                // Climbs until an ancestor has a next sibling, never past start, so the walk stays
                // inside the subtree. Example: start holds A (containing B) and then C; the order
                // is A, B, then up to A and across to C; C has no sibling, the climb reaches start
                // and the loop ends.
                while (current != start && current->NextSiblingElement() == nullptr)
                    current = current->Parent()->ToElement();
                current = current == start ? nullptr : current->NextSiblingElement();
            }
            return result;
        }

        std::string ChildText(const tinyxml2::XMLElement* element, const char* childName)
        {
            const tinyxml2::XMLElement* child = element->FirstChildElement(childName);
            // A missing child and a child with no text both give an empty string.
            if (child == nullptr || child->GetText() == nullptr)
                return std::string();
            return child->GetText();
        }

        // An entry with neither server nor user name is no bookmark: it would only stand beside the
        // connect window's own "no bookmark" row.
        void AddIfNotBlank(std::vector<BookmarksItem>& list, BookmarksItem item)
        {
            // An item with only a server or only a user name is kept.
            if (!item.server.empty() || !item.username.empty())
                list.push_back(std::move(item));
        }

        void CheckVersion(const tinyxml2::XMLElement* data)
        {
            const std::optional<std::string> version = Pal::Xml::GetOptionalStringAttribute(VersionAttribute, data);
            // A missing version passes; the writer stores CurrentVersion here, so this test must
            // accept that text or saved files could never load again.
            if (version && Pal::StringToInt32(*version) != 1)
                Pal::Throw("Invalid XML configuration version");
        }

        void ApplyGeneral(const tinyxml2::XMLElement* element, General::IGeneralModel& general)
        {
            // Each missing attribute resets the value to the same default the writer leaves out,
            // and since setters ignore unchanged values, reloading an unchanged file reports no
            // change.
            general.SetDontPromptForATransferName(
                Pal::Xml::GetOptionalBoolAttribute(DontPromptAttribute, element).value_or(false));
            general.SetThemeIsDark(Pal::Xml::GetOptionalBoolAttribute(ThemeIsDarkAttribute, element).value_or(false));
            general.SetUpperPanelDisplay(
                Pal::Xml::GetOptionalInt32Attribute(UpperPanelAttribute, element).value_or(General::UpperPanelDisplay::Both));
            general.SetBottomPanelDisplayed(
                Pal::Xml::GetOptionalBoolAttribute(BottomPanelAttribute, element).value_or(true));
            general.SetLanguageString(
                Pal::Xml::GetOptionalStringAttribute(LanguageAttribute, element).value_or(DefaultLanguage));
            // Unlike the attributes above, a missing last server or user name keeps the value in
            // memory.
            if (const auto lastServer = Pal::Xml::GetOptionalStringAttribute(LastServerAttribute, element))
                general.SetLastServer(*lastServer);
            if (const auto lastUsername = Pal::Xml::GetOptionalStringAttribute(LastUsernameAttribute, element))
                general.SetLastUsername(*lastUsername);
        }
    }

    bool IsOlderFormat(const std::string& fileBytes)
    {
        // A plain text search of the raw bytes: the marker anywhere in the file marks it as older.
        return fileBytes.find(OlderFormatMarker) != std::string::npos;
    }

    void ApplyOlderFormat(const tinyxml2::XMLDocument& document, General::IGeneralModel& general,
                          Bookmarks::IBookmarksModel& bookmarks)
    {
        // Unlike the current format, a missing root or settings element returns quietly instead of
        // throwing.
        const tinyxml2::XMLElement* archive = document.FirstChildElement("boost_serialization");
        if (archive == nullptr)
            return;
        const tinyxml2::XMLElement* settings = archive->FirstChildElement("Settings");
        if (settings == nullptr)
            return;

        // The element keeps the older program's name but the current meaning: "1" skips the prompt.
        if (const tinyxml2::XMLElement* prompt = settings->FirstChildElement("PromptTransferName"))
        {
            const char* text = prompt->GetText();
            // Any text other than exactly "1", including empty text, clears the flag; a missing
            // element leaves it untouched.
            general.SetDontPromptForATransferName(text != nullptr && std::string(text) == "1");
        }

        const tinyxml2::XMLElement* outer = settings->FirstChildElement("Bookmarks");
        // Bookmarks sit two levels deep under elements of the same name; without both, the
        // bookmarks keep their values.
        const tinyxml2::XMLElement* inner = outer != nullptr ? outer->FirstChildElement("Bookmarks") : nullptr;
        if (inner == nullptr)
            return;
        std::vector<BookmarksItem> list;
        for (const tinyxml2::XMLElement* item : DescendantsInDocumentOrder(inner, "item"))
            AddIfNotBlank(list, BookmarksItem{ChildText(item, "Server"), ChildText(item, "Username")});
        // Called even when no item survived, so a present but empty container clears the
        // bookmarks.
        bookmarks.SetBookmarks(list);
    }

    void ApplyCurrentFormat(const tinyxml2::XMLDocument& document, General::IGeneralModel& general,
                            Bookmarks::IBookmarksModel& bookmarks)
    {
        const tinyxml2::XMLElement* data = document.FirstChildElement(DataElement);
        if (data == nullptr)
            Pal::Throw("Data XML node not found");
        // Checked before any setter runs, so a wrong version or missing root changes nothing.
        CheckVersion(data);
        const tinyxml2::XMLElement* settings = data->FirstChildElement(SettingsElement);
        if (settings == nullptr)
            Pal::Throw("Settings node not found");

        // Without a "general" element the general settings keep their values; the bookmarks are still read.
        if (const tinyxml2::XMLElement* generalElement = settings->FirstChildElement(GeneralElement))
            ApplyGeneral(generalElement, general);

        const tinyxml2::XMLElement* bookmarksElement = settings->FirstChildElement(BookmarksElement);
        // Reached after the general settings were applied, so those stay applied when this throws.
        if (bookmarksElement == nullptr)
            Pal::Throw("Cannot find bookmarks tag.");
        std::vector<BookmarksItem> list;
        for (const tinyxml2::XMLElement* bookmark : DescendantsInDocumentOrder(bookmarksElement, BookmarkElement))
        {
            AddIfNotBlank(list, BookmarksItem{Pal::Xml::GetOptionalStringAttribute(ServerAttribute, bookmark).value_or(""),
                                              Pal::Xml::GetOptionalStringAttribute(UsernameAttribute, bookmark).value_or("")});
        }
        // As with the older format, an empty bookmarks element clears the list.
        bookmarks.SetBookmarks(list);
    }

    void WriteCurrentFormat(const General::IGeneralModel& general, const Bookmarks::IBookmarksModel& bookmarks,
                            tinyxml2::XMLDocument& document)
    {
        Pal::Xml::NewChildElement data = Pal::Xml::NewChildElement::NewRootElement(&document, DataElement);
        Pal::Xml::SetStringAttribute(VersionAttribute, CurrentVersion, data.Element());
        Pal::Xml::NewChildElement settings(data.Element(), SettingsElement);
        {
            // Settings at their defaults are left out, except the three texts, which are always written.
            Pal::Xml::NewChildElement generalElement(settings.Element(), GeneralElement);
            tinyxml2::XMLElement* element = generalElement.Element();
            // Each omission relies on the default in ApplyGeneral; change both together. Example:
            // upper panel 2 is written as 2, while 0 is left out and read back as Both.
            if (general.GetDontPromptForATransferName())
                Pal::Xml::SetBoolAttribute(DontPromptAttribute, true, element);
            if (general.GetThemeIsDark())
                Pal::Xml::SetBoolAttribute(ThemeIsDarkAttribute, true, element);
            if (general.GetUpperPanelDisplay() != General::UpperPanelDisplay::Both)
                Pal::Xml::SetInt32Attribute(UpperPanelAttribute, general.GetUpperPanelDisplay(), element);
            if (!general.GetBottomPanelDisplayed())
                Pal::Xml::SetBoolAttribute(BottomPanelAttribute, false, element);
            Pal::Xml::SetStringAttribute(LanguageAttribute, general.GetLanguageString(), element);
            Pal::Xml::SetStringAttribute(LastServerAttribute, general.GetLastServer(), element);
            Pal::Xml::SetStringAttribute(LastUsernameAttribute, general.GetLastUsername(), element);
        }
        {
            Pal::Xml::NewChildElement bookmarksElement(settings.Element(), BookmarksElement);
            // Written in list order with both attributes always present; an item whose server and
            // user name are both empty is dropped on the next load.
            for (const BookmarksItem& item : bookmarks.GetBookmarks())
            {
                Pal::Xml::NewChildElement bookmark(bookmarksElement.Element(), BookmarkElement);
                Pal::Xml::SetStringAttribute(ServerAttribute, item.server, bookmark.Element());
                Pal::Xml::SetStringAttribute(UsernameAttribute, item.username, bookmark.Element());
            }
        }
    }
}
