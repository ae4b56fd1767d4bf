/*
 * Sorts a directory's rows by name, date or size, with the name breaking ties. Two structures are
 * kept in step with rows_: a map from name to position, and the set of selected names. Every
 * change of rows_ goes through ReplaceRows or SetSort; each sorts and then calls RebuildIndex,
 * which rebuilds the map and drops selected names that no longer have a row. The selection getters
 * rely on this, because RowOfName and GetSelectedRowNumbers use map::at, which throws
 * std::out_of_range for a name missing from the index.
 */
#include "Vantorel/Applications/TolvanrixModel/Session/FileManager/FileList.h"

#include "Pal/IO/Path.h"
#include "Pal/Logging/Logging.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Types/IO/FileInformationOrderings.h"

#include <algorithm>
#include <utility>

namespace Vantorel::Applications::TolvanrixModel::Session::FileManager
{
    namespace
    {
        using Core::Types::IO::RelativeFileInformation;
        using Ordering = bool (*)(const RelativeFileInformation&, const RelativeFileInformation&);

        // Any column other than date or size falls back to name order, including negative and
        // unknown numbers.
        Ordering OrderingFor(std::int32_t column, bool descending)
        {
            using namespace Core::Types::IO;
            switch (column)
            {
            case FileList::DateColumn:
                return descending ? &SortByDateDescending : &SortByDateAscending;
            case FileList::SizeColumn:
                return descending ? &SortBySizeDescending : &SortBySizeAscending;
            default:
                return descending ? &SortByNameDescending : &SortByNameAscending;
            }
        }
    }

    void FileList::SortRows(std::vector<Row>& rows) const
    {
        const Ordering primary = OrderingFor(sortColumn_, sortDescending_);
        // Rows the column cannot tell apart (the same time or size) go by name, so that one listing
        // always sorts the same way and an unchanged listing is recognised as unchanged.
        std::sort(rows.begin(), rows.end(), [primary](const Row& a, const Row& b) {
            // Ties are broken by name in ascending order whatever the direction. For example,
            // under a descending date sort, "b.txt" and "a.txt" with the same time put "a.txt"
            // first.
            if (primary(a, b))
                return true;
            if (primary(b, a))
                return false;
            return Core::Types::IO::SortByNameAscending(a, b);
        });

        if (sortColumn_ == DateColumn)
        {
            // Folders stay together ahead of the files; a leading parent link keeps its place.
            auto first = rows.begin();
            // The parent link is skipped only when it comes first and another row follows it; on
            // its own there is nothing to partition.
            if (rows.size() >= 2 && rows.front().IsParentDirectory())
                ++first;
            // stable_partition keeps the date order inside the folders and inside the files. This
            // grouping happens only for the date column.
            std::stable_partition(first, rows.end(), [](const Row& row) { return row.IsDirectory(); });
        }
    }

    bool FileList::ReplaceRows(std::vector<Row> newRows)
    {
        SortRows(newRows);
        // The comparison is made after sorting, so a listing that arrives in another order but
        // holds the same rows counts as unchanged, and the index and selection are left alone.
        if (newRows == rows_)
            return false;
        rows_ = std::move(newRows);
        RebuildIndex();
        return true;
    }

    void FileList::SetSort(std::int32_t column, bool descending)
    {
        if (column == sortColumn_ && descending == sortDescending_)
            return;
        sortColumn_ = column;
        sortDescending_ = descending;
        SortRows(rows_);
        RebuildIndex();
    }

    void FileList::RebuildIndex()
    {
        // If two rows had the same path, emplace would keep the first position, because std::map
        // does not overwrite an existing key.
        positionOfName_.clear();
        for (std::size_t position = 0; position < rows_.size(); ++position)
            positionOfName_.emplace(rows_[position].GetRelativePath(), static_cast<std::int32_t>(position));

        std::set<std::wstring> kept;
        for (const std::wstring& name : selection_)
        {
            const auto found = positionOfName_.find(name);
            // A name whose row is now the parent link is dropped too, so ".." never stays
            // selected.
            if (found != positionOfName_.end() && !rows_[static_cast<std::size_t>(found->second)].IsParentDirectory())
                kept.insert(name);
        }
        selection_ = std::move(kept);
    }

    bool FileList::SetSelectedRows(const std::vector<int>& rowNumbers)
    {
        std::set<std::wstring> selection;
        bool changed = false;
        for (const int rowNumber : rowNumbers)
        {
            if (rowNumber < 0 || static_cast<std::size_t>(rowNumber) >= rows_.size())
            {
                // Positions outside the rows are logged and skipped; they are not thrown.
                PAL_LOG(Pal::Logging::Info, "Attempt to select missing file.  Row: " << rowNumber);
                continue;
            }
            const Row& row = rows_[static_cast<std::size_t>(rowNumber)];
            if (row.IsParentDirectory())
            {
                // Asking for the parent link reports a change even when the resulting selection is
                // the same as before.
                changed = true;
                continue;
            }
            selection.insert(row.GetRelativePath());
        }
        // For example, with {"a"} selected, asking for the row of "a" again gives false, but
        // asking for "a" and ".." gives true.
        if (selection != selection_)
        {
            selection_ = std::move(selection);
            changed = true;
        }
        return changed;
    }

    const FileList::Row& FileList::RowOfName(const std::wstring& name) const
    {
        // map::at throws for an unknown name; the selected names stay known because RebuildIndex
        // drops those that have no row.
        return rows_[static_cast<std::size_t>(positionOfName_.at(name))];
    }

    std::vector<int> FileList::GetSelectedRowNumbers() const
    {
        std::vector<int> numbers;
        numbers.reserve(selection_.size());
        for (const std::wstring& name : selection_)
            numbers.push_back(positionOfName_.at(name));
        // The set yields names in code-point order, so the positions are sorted here into display
        // order.
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }

    std::optional<FileList::Row> FileList::GetFirstSelectedRow() const
    {
        if (rows_.empty() || selection_.empty())
            return std::nullopt;
        return RowOfName(*selection_.begin());
    }

    const FileList::Row& FileList::GetRowAt(std::int32_t position) const
    {
        if (position < 0 || static_cast<std::size_t>(position) >= rows_.size())
            Pal::Throw("Selection index invalid.");
        return rows_[static_cast<std::size_t>(position)];
    }

    std::vector<std::wstring> FileList::GetSelectedPaths(const std::wstring& directory) const
    {
        std::vector<std::wstring> paths;
        paths.reserve(selection_.size());
        for (const std::wstring& name : selection_)
            paths.push_back(Pal::IO::JoinPaths(directory, name));
        return paths;
    }

    std::vector<FileList::Row> FileList::GetSelectedRows() const
    {
        std::vector<Row> rows;
        rows.reserve(selection_.size());
        for (const std::wstring& name : selection_)
            rows.push_back(RowOfName(name));
        return rows;
    }

    bool FileList::IsSingleFolderSelected() const
    {
        // The size test comes first, so RowOfName is never called on an empty selection.
        return selection_.size() == 1 && RowOfName(*selection_.begin()).IsDirectory();
    }

    std::size_t FileList::GetSelectedCount() const
    {
        return selection_.size();
    }
}
