#pragma once

#include "Pal/RuntimeException.h"

#include <functional>
#include <string>

namespace TestSupport
{
    // The text of the Pal::RuntimeException that the action throws, or "<nothing thrown>".
    inline std::string MessageOf(const std::function<void()>& action)
    {
        try
        {
            action();
        }
        catch (const Pal::RuntimeException& e)
        {
            return e.what();
        }
        return "<nothing thrown>";
    }
}
