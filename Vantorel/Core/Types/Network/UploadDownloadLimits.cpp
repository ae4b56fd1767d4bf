/*
 * Carries a user's upload and download ceilings to and from one XML element, passing each
 * attribute to the shared bandwidth helpers. Writing always emits both attributes, with 0 for
 * none. Reading applies the per-user minimum, so a written value below it does not come back
 * unchanged.
 */
#include "Vantorel/Core/Types/Network/UploadDownloadLimits.h"

#include "Pal/RuntimeException.h"
#include "Pal/Xml/Xml.h"
#include "Vantorel/Core/Types/Network/BandwidthAttributes.h"

namespace Vantorel::Core::Types::Network
{
    namespace
    {
        constexpr const char* ElementName = "upLoadDownloadLimits";
        constexpr const char* UploadMaximumName = "uploadMaximum";
        constexpr const char* DownloadMaximumName = "downloadMaximum";
    }

    UploadDownloadLimits::UploadDownloadLimits(const OptionalBandwidth& uploadMaximum, const OptionalBandwidth& downloadMaximum)
        : uploadMaximum_(uploadMaximum)
        , downloadMaximum_(downloadMaximum)
    {
    }

    void UploadDownloadLimits::WriteXml(const UploadDownloadLimits& limits, tinyxml2::XMLElement* parent)
    {
        Pal::Xml::ThrowIfNullElement(parent);
        Pal::Xml::NewChildElement element(parent, ElementName);
        WriteBandwidthOrZeroAttribute(UploadMaximumName, limits.uploadMaximum_, element.Element());
        WriteBandwidthOrZeroAttribute(DownloadMaximumName, limits.downloadMaximum_, element.Element());
    }

    UploadDownloadLimits UploadDownloadLimits::ReadXml(const tinyxml2::XMLElement* parent)
    {
        Pal::Xml::ThrowIfNullElement(parent);
        // Only direct children are searched. The element name keeps its mixed "upLoad" spelling,
        // which must match the peer's exactly.
        const tinyxml2::XMLElement* element = parent->FirstChildElement(ElementName);
        if (element == nullptr)
            Pal::Throw("UploadDownloadLimits missing from response");
        // Example: uploadMaximum="500" reads back as 1,000,000, while "0" or a missing attribute
        // reads as no limit.
        return UploadDownloadLimits(ReadUserLimitAttribute(UploadMaximumName, element),
                                    ReadUserLimitAttribute(DownloadMaximumName, element));
    }
}
