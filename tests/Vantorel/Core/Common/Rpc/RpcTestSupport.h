#pragma once

#include "Pal/RuntimeException.h"

#include <cstddef>
#include <functional>
#include <string>

namespace Vantorel::Core::Common::Rpc::Testing
{
    // The text of the Pal::RuntimeException the action throws, or a marker when it throws none.
    inline std::string RuntimeMessage(const std::function<void()>& action)
    {
        try
        {
            action();
        }
        catch (const Pal::RuntimeException& exception)
        {
            return exception.what();
        }
        return "(no exception)";
    }

    // A message document around one method element, as a peer would send it.
    inline std::string Document(const std::string& kind, const std::string& methodElement,
                                const std::string& dataAttributes = " version=\"1.0\"")
    {
        return "<data" + dataAttributes + ">\n    <" + kind + ">\n        " + methodElement + "\n    </" + kind +
               ">\n</data>\n";
    }

    // count attributes of distinct names, as tightly as the parser reads them (" aaa=''aab=''..."):
    // ten thousand take 60,001 bytes, within the size limit of a login.
    inline std::string ManyAttributes(std::size_t count)
    {
        std::string text = " ";
        for (std::size_t index = 0; index < count; ++index)
        {
            std::string name;
            for (std::size_t rest = index; name.size() < 3 || rest > 0; rest /= 26)
                name.insert(name.begin(), static_cast<char>('a' + rest % 26));
            text += name + "=''";
        }
        return text;
    }

    // The text with the attributes added to the first tag that begins with tag ("<ping" or "</request").
    inline std::string WithAttributes(std::string text, const std::string& tag, const std::string& attributes)
    {
        text.insert(text.find(tag) + tag.size(), attributes);
        return text;
    }
}
