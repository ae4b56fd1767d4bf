#pragma once

#include "Vantorel/Core/Types/IO/AbsoluteFileInformation.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Vantorel::Core::Server
{
    // The host's log of transfers. Called from the serializer and the disk segment processors' threads.
    class ITransferReportCallback
    {
    public:
        virtual ~ITransferReportCallback() = default;

        // When the server opens.
        virtual void WriteRestartBanner() = 0;
        // When a transfer that is not simulated is set up; direction 0 is an upload, 1 a download.
        virtual void WriteTransferStart(const Types::Identifiers::TransferID& transferId, std::uint8_t direction,
                                        const std::vector<Types::IO::AbsoluteFileInformationWithResumeOffset>& items,
                                        const std::wstring& mountPoint) = 0;
        // When a share's disk work finished a file: anotherFile is false when a received file got its
        // final name, true for any other finished file.
        virtual void WriteTransferEntry(const Types::Identifiers::TransferID& transferId, bool anotherFile,
                                        const std::wstring& filePath) = 0;
    };
}
