#pragma once

#include "Pal/RuntimeException.h"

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
}
