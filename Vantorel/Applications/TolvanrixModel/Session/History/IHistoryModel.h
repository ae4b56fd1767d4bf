#pragma once

#include "Vantorel/Applications/TolvanrixModel/Session/History/HistoryItem.h"

#include <cstdint>
#include <vector>

namespace Vantorel::Applications::TolvanrixModel::Session::History
{
    // Told of every change of the history (the history view model).
    class IHistoryChanged
    {
    public:
        virtual ~IHistoryChanged() = default;
        // The entries in the order they were added, and the change counter they belong to.
        virtual void HistoryChanged(const std::vector<HistoryItem>& entries, int changeCount) = 0;
    };

    // What the history reports to the session that owns it.
    class IHistoryParentCallbacks
    {
    public:
        virtual ~IHistoryParentCallbacks() = default;
        virtual void HistoryListsChanged() = 0;
    };

    // The transfers of one session that ended since the program started; kept in memory only.
    class IHistoryModel
    {
    public:
        virtual ~IHistoryModel() = default;

        // Null detaches the listener.
        virtual void SetHistoryChanged(IHistoryChanged* listener) = 0;
        // A canceled entry is ignored; any other is appended and reported.
        virtual void AddHistoryItem(const HistoryItem& item) = 0;
        // Removes the entries with that status, keeping the order of the rest; reported even when
        // nothing went (the counter then stays).
        virtual void ClearHistoryWithStatus(std::int32_t status) = 0;
        virtual void ClearHistory() = 0;
        // A copy of the entries, and through the out argument (when not null) their change counter.
        virtual std::vector<HistoryItem> GetHistory(int* changeCount) const = 0;
    };
}
