#pragma once

#include <QAbstractListModel>
#include <QModelIndex>
#include <QVariant>

#include <cstddef>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace Vantorel::Applications::TolvanrixGui::ViewModels
{
    // One cell of a flat list: the cell function's value for the row the index points at, no value for
    // an index outside the rows, and no value when formatting throws (a time beyond what can be shown,
    // text that does not convert), so that one bad cell leaves it empty rather than failing the table.
    template <typename Row, typename CellFunction>
    QVariant GuardedCell(const std::vector<Row>& rows, const QModelIndex& index, CellFunction&& cell)
    {
        if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= rows.size())
        {
            return QVariant();
        }
        try
        {
            return std::forward<CellFunction>(cell)(rows[static_cast<std::size_t>(index.row())]);
        }
        catch (const std::exception&)
        {
            return QVariant();
        }
    }

    // A table for QML that holds a copy of its rows. The subclass names its roles and says what a cell
    // shows; replacing the rows resets the views. The subclass carries Q_OBJECT (a template cannot).
    template <typename Row>
    class RowListModel : public QAbstractListModel
    {
    public:
        explicit RowListModel(QObject* parent) : QAbstractListModel(parent)
        {
        }

        int rowCount(const QModelIndex& parent = QModelIndex()) const override
        {
            return parent.isValid() ? 0 : static_cast<int>(rows_.size());
        }

        QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
        {
            return GuardedCell(rows_, index, [&](const Row& row) { return Cell(row, index.row(), role); });
        }

    protected:
        // The value the role shows for the row at rowNumber; may throw, which leaves the cell empty.
        virtual QVariant Cell(const Row& row, int rowNumber, int role) const = 0;

        // Takes the rows unless they carry the change counter of the rows already held; true when the
        // list was reset.
        bool ReplaceRows(const std::vector<Row>& rows, int changeCount)
        {
            if (HoldsChange(changeCount))
            {
                return false;
            }
            ResetRows(rows);
            changeCount_ = changeCount;
            return true;
        }

        // Always resets the list.
        void ResetRows(const std::vector<Row>& rows)
        {
            beginResetModel();
            rows_ = rows;
            endResetModel();
        }

        // For a subclass that changes its rows in place, with its own insert, remove and change signals.
        bool HoldsChange(int changeCount) const
        {
            return changeCount_ && *changeCount_ == changeCount;
        }
        void SetChangeCount(int changeCount)
        {
            changeCount_ = changeCount;
        }
        const std::vector<Row>& Rows() const
        {
            return rows_;
        }
        std::vector<Row>& Rows()
        {
            return rows_;
        }

    private:
        std::vector<Row> rows_;
        std::optional<int> changeCount_;
    };
}
