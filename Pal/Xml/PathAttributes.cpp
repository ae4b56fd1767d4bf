/*
 * Decodes path attributes with Pal::UrlDecodeStrictToWide, where GetWideStringAttribute uses
 * Pal::UrlDecodeToWide; the two getters differ only when the attribute is missing.
 */
#include "Pal/Xml/PathAttributes.h"

#include "Pal/Text/UrlDecodeStrict.h"
#include "Pal/Xml/Xml.h"

#include <tinyxml2.h>

namespace Pal::Xml
{
    std::wstring GetWidePathAttribute(const char* name, const tinyxml2::XMLElement* element)
    {
        return Pal::UrlDecodeStrictToWide(GetStringAttribute(name, element));
    }

    std::wstring GetWidePathAttributeOrEmpty(const char* name, const tinyxml2::XMLElement* element)
    {
        const char* text = element->Attribute(name);
        if (text == nullptr)
            return std::wstring();
        return Pal::UrlDecodeStrictToWide(text);
    }
}
