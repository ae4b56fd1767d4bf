/*
 * Helpers shared by the logging tests: a thrown message turned into text for comparison, a parsed
 * XML document that owns its elements, and an element's attribute names in document order.
 */
#pragma once

#include <tinyxml2.h>

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace LoggingTests
{
    /* Returns a marker text when nothing is thrown, so a missing failure shows as a mismatch
       instead of passing. */
    inline std::string FailureText(const std::function<void()>& action)
    {
        try
        {
            action();
        }
        catch (const std::exception& exception)
        {
            return exception.what();
        }
        return "(no exception)";
    }

    class Parsed
    {
    public:
        /* Throws on malformed test XML, so a bad fixture is not mistaken for a reading failure. */
        explicit Parsed(const std::string& text)
        {
            if (document_.Parse(text.c_str()) != tinyxml2::XML_SUCCESS)
                throw std::runtime_error("test XML does not parse: " + text);
        }
        /* The element belongs to document_, so it is valid only while this Parsed lives. */
        const tinyxml2::XMLElement* Element() const { return document_.FirstChildElement(); }

    private:
        tinyxml2::XMLDocument document_;
    };

    inline std::vector<std::string> AttributeNames(const tinyxml2::XMLElement* element)
    {
        std::vector<std::string> names;
        for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute(); attribute != nullptr; attribute = attribute->Next())
            names.emplace_back(attribute->Name());
        return names;
    }
}
