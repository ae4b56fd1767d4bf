#pragma once

#include <string>

namespace tinyxml2
{
    class XMLElement;
}

namespace Pal::Xml
{
    // A path attribute (URL-encoded UTF-8) that will be opened or compared, decoded strictly
    // (Pal::UrlDecodeStrict): a malformed escape is refused. The element must not be null. A missing
    // attribute throws "String attribute missing: " + name, or gives the empty path.
    std::wstring GetWidePathAttribute(const char* name, const tinyxml2::XMLElement* element);
    std::wstring GetWidePathAttributeOrEmpty(const char* name, const tinyxml2::XMLElement* element);
}
