#pragma once

namespace Vantorel::Applications::TolvanrixModel
{
    // Stores the value when it differs from the field; true when it did, so that the caller tells
    // its listeners only of real changes.
    template <typename T>
    bool AssignIfChanged(T& field, const T& value)
    {
        if (field == value)
            return false;
        field = value;
        return true;
    }
}
