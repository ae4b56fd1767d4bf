/*
 * Makes a queue row stamped with the current time. The job pointer is stored without being owned,
 * and kind stays 0.
 */
#include "Vantorel/Applications/TolvanrixModel/Session/Transfers/TransfersItem.h"

#include <utility>

namespace Vantorel::Applications::Session::Transfers
{
    TransfersItem TransfersItem::Create(std::string jobName, std::wstring source, std::wstring destination,
                                        Core::Types::Job::IUploadDownload* job)
    {
        TransfersItem item;
        item.jobName = std::move(jobName);
        item.scheduled = Pal::DateTime::Now();
        item.source = std::move(source);
        item.destination = std::move(destination);
        item.added = item.scheduled;
        item.job = job;
        return item;
    }
}
