/*
 * Builds one scheduled transfer: the three texts are taken by value and moved into the members,
 * and the two date-times are copied.
 */
#include "Vantorel/Applications/TolvanrixModel/Scheduled/ScheduledItem.h"

#include <utility>

namespace Vantorel::Applications::Scheduled
{
    ScheduledItem::ScheduledItem(std::int32_t status, std::string jobName, const Pal::DateTime& scheduled,
                                 std::string source, std::string destination, const Pal::DateTime& added)
        : status_(status), jobName_(std::move(jobName)), scheduled_(scheduled), source_(std::move(source)),
          destination_(std::move(destination)), added_(added)
    {
    }
}
