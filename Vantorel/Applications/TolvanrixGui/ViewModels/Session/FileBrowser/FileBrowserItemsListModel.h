#pragma once

#include "Vantorel/Core/Types/IO/RelativeFileInformation.h"

#include <QAbstractListModel>
#include <QHash>
#include <QVariant>

#include <vector>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::FileBrowser
{
    // The rows of the folder a file pane shows, for the pane's table. The rows share their data with
    // the file manager's copies, so a row stays valid while the table shows it.
    class FileBrowserItemsListModel : public QAbstractListModel
    {
        Q_OBJECT

    public:
        using Row = Core::Types::IO::RelativeFileInformation;

        enum Roles
        {
            TypeCommaNameRole = Qt::UserRole + 1,
            DateModifiedRole,
            SizeRole
        };

        explicit FileBrowserItemsListModel(QObject* parent = nullptr);

        int rowCount(const QModelIndex& parent = QModelIndex()) const override;
        QVariant data(const QModelIndex& index, int role) const override;
        QHash<int, QByteArray> roleNames() const override;

        void ResetItems(const std::vector<Row>& rows);
        const std::vector<Row>& GetItems() const { return items_; }

    private:
        std::vector<Row> items_;
    };
}
