#pragma once

#include "Vantorel/Core/Types/IO/RelativeFileInformation.h"
#include "Vantorel/Core/Types/IO/ResumeData.h"

#include <cstdint>
#include <string>
#include <vector>

// Bounds on what one transfer may carry, checked on the receiving side before anything is laid out
// or written: a size or count from a peer is not believed because it was sent.
namespace Vantorel::Core::Types::IO
{
    // The most bytes one transfer may lay out (1 PiB). No real file is larger; a size beyond it is
    // refused rather than planned for.
    constexpr std::int64_t MaximumTransferBytes = std::int64_t(1) << 50;

    // The sum of the files' sizes (folders count 0). Throws "Transfer too large: ..." when a file or
    // the sum exceeds MaximumTransferBytes, and for a negative size.
    std::int64_t CheckTransferSize(const std::vector<RelativeFileInformation>& files);

    // The bytes still to arrive: the sizes less the resume offsets.
    std::int64_t BytesToReceive(const std::vector<RelativeFileInformation>& files, const std::vector<ResumeData>& resumeList);

    // Throws "Not enough free space in <folder>: <needed> bytes to receive, <free> bytes free." when
    // the volume of the folder (or of its nearest existing parent) has fewer free bytes than needed.
    // A volume whose free space cannot be asked passes: the writes will say so themselves.
    void CheckFreeSpace(const std::wstring& folder, std::int64_t neededBytes);
}
