#pragma once

#include <optional>

// Whether a file is open anywhere else: the Linux stand-in for opening a file with no sharing.
namespace Pal::IO
{
    // True when any descriptor other than the one given has the same file open, in this process
    // or another. Asks for a write lease first, which the kernel grants only when no other
    // descriptor is open; where leases are not permitted it scans the descriptors under /proc.
    bool HasOtherOpenDescriptors(int descriptor);

    // The lease probe alone: empty when the system does not permit a lease on this file.
    std::optional<bool> HasOtherOpenDescriptorsByLease(int descriptor);

    // The scan of /proc/*/fd alone. Processes whose descriptors cannot be read are not seen.
    bool HasOtherOpenDescriptorsByScan(int descriptor);
}
