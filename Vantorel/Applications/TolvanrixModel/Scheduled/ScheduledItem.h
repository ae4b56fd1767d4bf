/*
 * Declares the record of one scheduled transfer and the list that carries the records with a
 * change counter. Once built, an item exposes its six values only through const getters.
 */
#pragma once

#include "Pal/Time/DateTime.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Vantorel::Applications::Scheduled
{
    // One scheduled transfer.
    class ScheduledItem
    {
    public:
        // Status 0, empty texts, date-times not set.
        ScheduledItem() = default;
        // The strings arrive by value, so a caller passing a temporary hands over its buffer
        // instead of having it copied again.
        ScheduledItem(std::int32_t status, std::string jobName, const Pal::DateTime& scheduled, std::string source,
                      std::string destination, const Pal::DateTime& added);

        std::int32_t GetStatus() const { return status_; }
        const std::string& GetJobName() const { return jobName_; }
        const Pal::DateTime& GetScheduled() const { return scheduled_; }
        const std::string& GetSource() const { return source_; }
        const std::string& GetDestination() const { return destination_; }
        const Pal::DateTime& GetAdded() const { return added_; }

    private:
        std::int32_t status_ = 0;
        std::string jobName_;
        Pal::DateTime scheduled_;
        std::string source_;
        std::string destination_;
        Pal::DateTime added_;
    };

    // The scheduled transfers in insertion order, with a counter that every change increases once.
    struct ScheduledItems
    {
        std::vector<ScheduledItem> items;
        // Starts at zero for an empty list, and ScheduledModel raises it by one on each add and
        // each clear: two adds then a clear leave no items and a count of 3.
        std::int32_t changeCount = 0;
    };
}
