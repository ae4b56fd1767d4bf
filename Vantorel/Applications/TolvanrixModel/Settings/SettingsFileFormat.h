#pragma once

#include "Vantorel/Applications/TolvanrixModel/Settings/Bookmarks/IBookmarksModel.h"
#include "Vantorel/Applications/TolvanrixModel/Settings/General/IGeneralModel.h"

#include <tinyxml2.h>

#include <string>

// The XML of "vantorel.settings": the current format, read and written, and the archive format of
// the earlier program generation, read only. Values are applied through the models' setters, so
// every value that really changes is reported as a change.
namespace Vantorel::Applications::TolvanrixModel::Settings::SettingsFileFormat
{
    // The text by which a file in the older format is recognised.
    constexpr const char* OlderFormatMarker = "<!DOCTYPE boost_serialization>";

    bool IsOlderFormat(const std::string& fileBytes);

    // Applies the transfer-name prompt and the bookmarks of an older-format document; the other
    // settings keep their values. A document without its settings element changes nothing.
    void ApplyOlderFormat(const tinyxml2::XMLDocument& document, General::IGeneralModel& general,
                          Bookmarks::IBookmarksModel& bookmarks);

    // Applies a current-format document: first the general settings, then the bookmarks (the list is
    // replaced only when it differs). Throws "Data XML node not found", "Invalid XML configuration
    // version", "Settings node not found" or "Cannot find bookmarks tag."; what was applied before
    // the failure stays applied.
    void ApplyCurrentFormat(const tinyxml2::XMLDocument& document, General::IGeneralModel& general,
                            Bookmarks::IBookmarksModel& bookmarks);

    // Builds the current format from the models into an empty document.
    void WriteCurrentFormat(const General::IGeneralModel& general, const Bookmarks::IBookmarksModel& bookmarks,
                            tinyxml2::XMLDocument& document);
}
