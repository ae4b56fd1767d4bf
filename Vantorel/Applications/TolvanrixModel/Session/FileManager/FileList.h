#pragma once

#include "Vantorel/Core/Types/IO/RelativeFileInformation.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Vantorel::Applications::TolvanrixModel::Session::FileManager
{
    // The rows of the directory a file pane shows, in display order, with their sort order and the
    // selection. The selection holds names, not row numbers, so it survives a new sort and a new
    // listing of the same directory for as long as a row of that name exists; the parent-link row
    // ("..") is never selected. Not locked.
    class FileList
    {
    public:
        using Row = Core::Types::IO::RelativeFileInformation;

        // Sort columns; any other column sorts by name.
        static constexpr std::int32_t NameColumn = 0;
        static constexpr std::int32_t DateColumn = 1;
        static constexpr std::int32_t SizeColumn = 2;

        // Sorts the new rows by the current order and takes them unless they equal the rows held;
        // true when the rows changed. Selected names without a row are dropped.
        bool ReplaceRows(std::vector<Row> newRows);
        // Re-sorts when the column or the direction differs from the current ones.
        void SetSort(std::int32_t column, bool descending);
        // Selects the rows at those positions; positions outside the rows are logged and skipped, and
        // the parent-link row is left out. True when whatever depends on the selection must be
        // refreshed: the selection changed, or the parent-link row was asked for.
        bool SetSelectedRows(const std::vector<int>& rowNumbers);

        // The positions of the selected rows, ascending.
        std::vector<int> GetSelectedRowNumbers() const;
        // The row of the first selected name in name order (not display order); none without selection.
        std::optional<Row> GetFirstSelectedRow() const;
        // Throws "Selection index invalid." for a position outside the rows.
        const Row& GetRowAt(std::int32_t position) const;
        // directory joined with each selected name, in name order.
        std::vector<std::wstring> GetSelectedPaths(const std::wstring& directory) const;
        // The selected rows, in name order.
        std::vector<Row> GetSelectedRows() const;
        // Exactly one row is selected and it is a directory.
        bool IsSingleFolderSelected() const;
        std::size_t GetSelectedCount() const;
        const std::vector<Row>& GetRows() const { return rows_; }

        std::int32_t GetSortColumn() const { return sortColumn_; }
        bool IsSortDescending() const { return sortDescending_; }

    private:
        // Names compare code point by code point: in the index, in the selection and so in the order
        // of "the first selected row".
        void SortRows(std::vector<Row>& rows) const;
        void RebuildIndex();
        const Row& RowOfName(const std::wstring& name) const;

        std::vector<Row> rows_;
        std::map<std::wstring, std::int32_t> positionOfName_;
        std::set<std::wstring> selection_;
        std::int32_t sortColumn_ = NameColumn;
        bool sortDescending_ = false;
    };
}
