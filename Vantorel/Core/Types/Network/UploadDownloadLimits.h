#pragma once

#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"

namespace tinyxml2
{
    class XMLElement;
}

namespace Vantorel::Core::Types::Network
{
    // The most a user may send to and receive from a server; an absent limit means none.
    class UploadDownloadLimits
    {
    public:
        UploadDownloadLimits() = default;
        UploadDownloadLimits(const OptionalBandwidth& uploadMaximum, const OptionalBandwidth& downloadMaximum);

        const OptionalBandwidth& UploadMaximum() const { return uploadMaximum_; }
        const OptionalBandwidth& DownloadMaximum() const { return downloadMaximum_; }

        friend bool operator==(const UploadDownloadLimits& a, const UploadDownloadLimits& b)
        {
            return a.uploadMaximum_ == b.uploadMaximum_ && a.downloadMaximum_ == b.downloadMaximum_;
        }
        friend bool operator!=(const UploadDownloadLimits& a, const UploadDownloadLimits& b) { return !(a == b); }

        // Appends "upLoadDownloadLimits" with "uploadMaximum" then "downloadMaximum", "0" for no limit.
        static void WriteXml(const UploadDownloadLimits& limits, tinyxml2::XMLElement* parent);
        // The first child "upLoadDownloadLimits"; none fails with "UploadDownloadLimits missing from response".
        static UploadDownloadLimits ReadXml(const tinyxml2::XMLElement* parent);

    private:
        OptionalBandwidth uploadMaximum_;
        OptionalBandwidth downloadMaximum_;
    };
}
