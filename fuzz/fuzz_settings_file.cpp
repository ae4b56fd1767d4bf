// The desktop program's stored settings, in the current and in the older format.

#include "FuzzSupport.h"

#include "Vantorel/Applications/TolvanrixModel/Settings/Bookmarks/BookmarksModel.h"
#include "Vantorel/Applications/TolvanrixModel/Settings/General/GeneralModel.h"
#include "Vantorel/Applications/TolvanrixModel/Settings/SettingsFileFormat.h"

#include <tinyxml2.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Vantorel::Applications::TolvanrixModel::Settings;
    Fuzz::Silence();
    const std::string text = Fuzz::Text(data, size);
    tinyxml2::XMLDocument document;
    // Input that tinyxml2 rejects is dropped, so both format readers see only well-formed
    // documents.
    if (document.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS)
        return 0;
    // Fresh models for each input, so nothing carries over from earlier runs.
    General::GeneralModel general;
    Bookmarks::BookmarksModel bookmarks;
    // The format is chosen from the raw text, not the parsed document, and each input takes
    // exactly one path.
    if (SettingsFileFormat::IsOlderFormat(text))
        Fuzz::Refusable([&] { SettingsFileFormat::ApplyOlderFormat(document, general, bookmarks); });
    else
        Fuzz::Refusable([&] { SettingsFileFormat::ApplyCurrentFormat(document, general, bookmarks); });
    return 0;
}
