#pragma once

#include "Vantorel/Applications/TolvanrixGui/ViewModels/RowListModel.h"
#include "Vantorel/Applications/TolvanrixModel/Scheduled/ScheduledItem.h"

#include <QByteArray>
#include <QHash>
#include <QVariant>

#include <cstdint>
#include <vector>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Scheduled
{
    // The scheduled transfers as a table for QML. It keeps a copy of the list it was last given, with
    // that list's change count, so that a notification carrying the same count resets nothing.
    class ScheduledItemViewModel : public RowListModel<Applications::Scheduled::ScheduledItem>
    {
        Q_OBJECT

    public:
        enum Roles
        {
            StatusRole = Qt::UserRole + 1,
            JobNameRole,
            ScheduledRole,
            SourceRole,
            DestinationRole,
            AddedRole
        };

        explicit ScheduledItemViewModel(QObject* parent);

        QHash<int, QByteArray> roleNames() const override;

        // Takes the list unless it already holds the one with this change count; true when it took it.
        bool Update(const std::vector<Applications::Scheduled::ScheduledItem>& items, std::int32_t changeCount);

    protected:
        QVariant Cell(const Applications::Scheduled::ScheduledItem& item, int rowNumber, int role) const override;
    };
}
