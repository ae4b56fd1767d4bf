#pragma once

#include <cstdint>

namespace Pal::IO
{
    // The space of a volume in bytes: its size and its free bytes (all of them, not only those the
    // caller's quota allows), with 0 <= free <= total.
    class BytesTotalAndFree
    {
    public:
        // Throws "Cannot have a negative number of free bytes.", "Cannot have a negative number of
        // total bytes." or "Number of free bytes cannot exceed the total number of bytes.", tested in
        // this order.
        BytesTotalAndFree(std::int64_t bytesTotal, std::int64_t bytesFree);

        std::int64_t GetBytesTotal() const { return bytesTotal_; }
        std::int64_t GetBytesFree() const { return bytesFree_; }

        friend bool operator==(const BytesTotalAndFree& a, const BytesTotalAndFree& b)
        {
            return a.bytesTotal_ == b.bytesTotal_ && a.bytesFree_ == b.bytesFree_;
        }
        friend bool operator!=(const BytesTotalAndFree& a, const BytesTotalAndFree& b) { return !(a == b); }

    private:
        std::int64_t bytesTotal_;
        std::int64_t bytesFree_;
    };
}
