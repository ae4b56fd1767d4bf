/*
 * Parses dotted version text into a major and minor pair, formats it back, and exposes the
 * program's own version both as text and as a parsed value. Parse and FromVersionString share
 * ReadFields and differ only in how they treat the empty text. The parsed current version is built
 * on first use from the text constant.
 */
#include "Vantorel/Core/Types/SoftwareVersion.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/SystemUtilities.h"
#include "Pal/Text/Text.h"
#include "Pal/Text/Format.h"

#include <stdexcept>
#include <vector>

namespace Vantorel::Core::Types
{
    namespace
    {
        SoftwareVersion ReadFields(const std::string& text)
        {
            const std::vector<std::string> fields = Pal::Split(text, ".");
            // An all-blank text leaves no field; it is not a number either.
            const std::int32_t major = Pal::StringToInt32(fields.empty() ? std::string() : fields[0]);
            // Example: "7.7.0" splits into three fields and gives 7.7, while "8" has no second
            // field and gives 8.0.
            const std::int32_t minor = fields.size() >= 2 ? Pal::StringToInt32(fields[1]) : 0;
            return SoftwareVersion(major, minor);
        }
    }

    SoftwareVersion SoftwareVersion::Parse(const std::string& text)
    {
        if (text.empty())
            return SoftwareVersion(5, 2);
        return ReadFields(text);
    }

    SoftwareVersion SoftwareVersion::FromVersionString(const std::string& versionString)
    {
        Pal::CheckNonZeroSize(versionString.size(), "versionString");
        return ReadFields(versionString);
    }

    std::string SoftwareVersion::ToString() const
    {
        return std::to_string(major_) + "." + std::to_string(minor_);
    }

    const std::string& GetSoftwareVersionString()
    {
        static const std::string text = "7.7.0";
        return text;
    }

    const SoftwareVersion& GetCurrentSoftwareVersion()
    {
        // A function-local static is initialized once, even when the first calls arrive
        // concurrently, and does not depend on the order in which other files initialize.
        static const SoftwareVersion version = SoftwareVersion::FromVersionString(GetSoftwareVersionString());
        return version;
    }

    std::string BuildVersionText(const std::string& name)
    {
        return name + " " + GetSoftwareVersionString() + ", " + Pal::GetOperatingSystemName() + "/" +
               Pal::GetArchitectureName();
    }
}
