#pragma once

#include "Vantorel/Applications/TolvanrixModel/Scheduled/ScheduledItem.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <vector>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Scheduled
{
    // The scheduled transfers as a table for QML. It keeps a copy of the list it was last given, with
    // that list's change count, so that a notification carrying the same count resets nothing.
    class ScheduledItemViewModel : public QAbstractListModel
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

        int rowCount(const QModelIndex& parent = QModelIndex()) const override;
        QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
        QHash<int, QByteArray> roleNames() const override;

        // Takes the list unless it already holds the one with this change count; true when it took it.
        bool Update(const std::vector<Applications::Scheduled::ScheduledItem>& items, std::int32_t changeCount);

    private:
        std::vector<Applications::Scheduled::ScheduledItem> items_;
        std::optional<std::int32_t> changeCount_;
    };
}
