/*
 * Holds a copy of one folder listing's rows and presents them to QML as three text roles: type and
 * name, modification time, and size. ResetItems replaces the whole copy inside a model reset. data
 * formats each cell from its row only when asked, so nothing formatted is stored.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/FileBrowser/FileBrowserItemsListModel.h"

#include "Pal/Text/Format.h"
#include "Vantorel/Applications/TolvanrixModel/DateTimeDisplay.h"

#include <QString>

#include <exception>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::FileBrowser
{
    namespace
    {
        QString TypeCommaName(const FileBrowserItemsListModel::Row& row)
        {
            // Directories come out as "1,name" and files as "0,name", so a single role carries
            // both the kind and the relative path.
            return QString(row.IsDirectory() ? QStringLiteral("1,") : QStringLiteral("0,")) +
                   QString::fromStdWString(row.GetRelativePath());
        }

        QString DateModified(const FileBrowserItemsListModel::Row& row)
        {
            try
            {
                return QString::fromStdString(TolvanrixModel::FormatLocalDateTime(row.GetLastModifiedTime()));
            }
            catch (const std::exception&)
            {
                // A time the local-time conversion cannot show leaves the cell empty; the row stays.
                return QString();
            }
        }

        QString Size(const FileBrowserItemsListModel::Row& row)
        {
            // Directories show an empty size cell; files show their byte count as formatted by
            // Pal::FormatByteCount.
            if (row.IsDirectory())
            {
                return QString();
            }
            return QString::fromStdString(Pal::FormatByteCount(row.GetSize()));
        }
    }

    FileBrowserItemsListModel::FileBrowserItemsListModel(QObject* parent) : QAbstractListModel(parent)
    {
    }

    int FileBrowserItemsListModel::rowCount(const QModelIndex&) const
    {
        return static_cast<int>(items_.size());
    }

    QVariant FileBrowserItemsListModel::data(const QModelIndex& index, int role) const
    {
        // A row outside the current list answers an empty QVariant instead of indexing past the
        // end.
        if (!index.isValid() || index.row() < 0 || index.row() >= static_cast<int>(items_.size()))
        {
            return QVariant();
        }
        const Row& row = items_[static_cast<std::size_t>(index.row())];
        switch (role)
        {
        case TypeCommaNameRole:
            return TypeCommaName(row);
        case DateModifiedRole:
            return DateModified(row);
        case SizeRole:
            return Size(row);
        default:
            return QVariant();
        }
    }

    QHash<int, QByteArray> FileBrowserItemsListModel::roleNames() const
    {
        return {{TypeCommaNameRole, "typeCommaName"}, {DateModifiedRole, "dateModified"}, {SizeRole, "size"}};
    }

    void FileBrowserItemsListModel::ResetItems(const std::vector<Row>& rows)
    {
        beginResetModel();
        struct EndReset
        {
            FileBrowserItemsListModel* model;
            // The guard ends the reset even when copying the rows throws, so begin and end stay
            // paired.
            ~EndReset() { model->endResetModel(); }
        } endReset{this};
        items_ = rows;
    }
}
