#pragma once

#include "Pal/Guid.h"

#include <iterator>

namespace Vantorel::Core::Types::Job
{
    // The first job of the range (pointers to IUploadDownload of any kind) whose transfer identifier is
    // set and equals the given one, else the end of the range. Jobs not yet started never match.
    template <typename Iterator>
    Iterator FindJobByID(Iterator first, Iterator last, const Pal::Guid& transferId)
    {
        for (; first != last; ++first)
        {
            const auto& job = *first;
            if (job == nullptr)
                continue;
            const auto id = job->GetTransferID();
            if (id && *id == transferId)
                return first;
        }
        return last;
    }

    template <typename Range>
    auto FindJobByID(Range& jobs, const Pal::Guid& transferId) -> decltype(std::begin(jobs))
    {
        return FindJobByID(std::begin(jobs), std::end(jobs), transferId);
    }
}
