/*
 * Maps operating-system names to the enum and back. The mapping is not symmetric: "FreeBSD" reads
 * as Linux and is written back as "Linux".
 */
#include "Vantorel/Core/Types/Network/OperatingSystemType.h"

#include "Pal/RuntimeException.h"

namespace Vantorel::Core::Types::Network
{
    OperatingSystemType OperatingSystemTypeFromName(const std::string& name)
    {
        if (name == "Windows")
            return OperatingSystemType::Windows;
        if (name == "Linux" || name == "FreeBSD")
            return OperatingSystemType::Linux;
        if (name == "Darwin")
            return OperatingSystemType::Darwin;
        Pal::Throw("Unsupported operating system string type: ", name);
    }

    std::string GetOperatingSystemTypeText(OperatingSystemType type)
    {
        switch (type)
        {
        case OperatingSystemType::Windows:
            return "Windows";
        case OperatingSystemType::Linux:
            return "Linux";
        case OperatingSystemType::Darwin:
            return "Darwin";
        }
        // This is reached only for a value outside the three enumerators, such as one cast from an
        // unchecked integer.
        return std::string();
    }
}
