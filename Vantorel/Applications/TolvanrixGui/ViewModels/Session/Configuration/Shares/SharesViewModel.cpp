/*
 * Runs the shares table as a flat Qt list model. It serves name and path roles from a local copy
 * of the rows. Add, edit and remove go to the model through WriteToModel, and failures are logged
 * at Info level. The model pushes full snapshots of the rows through SharesChanged. These are
 * applied through the threading helper as a complete model reset, and a change counter skips
 * snapshots already applied. The index lookups used by QML read the local copy and never the
 * model.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/Configuration/Shares/SharesViewModel.h"

#include "Pal/Logging/Logging.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/DisplayConversions.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/ModelCalls.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/RowListModel.h"

#include <exception>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::Configuration::Shares
{
    SharesViewModel::SharesViewModel(const std::shared_ptr<ISharesModel>& model, QObject* parent)
        : QAbstractListModel(parent), model_(model)
    {
        // Registers as the shares listener. From then on every change arrives through
        // SharesChanged.
        AttachListener(model, &ISharesModel::SetSharesChanged, this);
    }

    SharesViewModel::~SharesViewModel()
    {
        DetachListener(model_, &ISharesModel::SetSharesChanged);
    }

    // Bounds-checks before indexing. For example, with 3 rows, index 3 or -1 gives nullptr instead
    // of reading past the vector.
    const SharesViewModel::SharesItem* SharesViewModel::RowAt(int index) const
    {
        if (index < 0 || index >= static_cast<int>(rows_.size()))
        {
            return nullptr;
        }
        return &rows_[static_cast<std::size_t>(index)];
    }

    // parent is ignored because the list is flat.
    int SharesViewModel::rowCount(const QModelIndex&) const
    {
        return static_cast<int>(rows_.size());
    }

    QVariant SharesViewModel::data(const QModelIndex& index, int role) const
    {
        // Roles other than NameRole and PathRole give an empty QVariant.
        return GuardedCell(rows_, index, [role](const SharesItem& row) -> QVariant {
            switch (role)
            {
            case NameRole:
                return WideToQString(row.GetName());
            case PathRole:
                return WideToQString(row.GetPath());
            default:
                return QVariant();
            }
        });
    }

    QHash<int, QByteArray> SharesViewModel::roleNames() const
    {
        // QML delegates see the roles as the fields "name" and "path".
        return {{NameRole, "name"}, {PathRole, "path"}};
    }

    // The strings are converted to wide strings for the model. A failure is logged and dropped,
    // and the table only changes when the model later notifies.
    void SharesViewModel::addShare(const QString& name, const QString& path)
    {
        WriteToModel(
            model_, [&](auto& model) { model.AddShare(QStringToWide(name), QStringToWide(path)); },
            [](const std::exception& e) { PAL_LOG(Pal::Logging::Info, "Add share failure: " << e.what()); });
    }

    QString SharesViewModel::getUsersDependentOnShare(int index)
    {
        // The empty-string fallback is also what comes back when the model is gone or throws, so
        // an empty result alone does not prove that no user depends on the share.
        return ReadFromModel(
            model_, QString(),
            [&](auto& model) -> QString { return QString::fromStdString(model.GetUsersDependentOnShare(index)); },
            [](const std::exception& e) {
                PAL_LOG(Pal::Logging::Info, "Get Users Dependent On Share failure: " << e.what());
            });
    }

    void SharesViewModel::removeShareAt(int index)
    {
        WriteToModel(
            model_, [&](auto& model) { model.RemoveShareAt(index); },
            [](const std::exception& e) { PAL_LOG(Pal::Logging::Info, "Remove share at failure: " << e.what()); });
    }

    void SharesViewModel::editShare(int index, const QString& name, const QString& path)
    {
        WriteToModel(
            model_, [&](auto& model) { model.EditShare(index, QStringToWide(name), QStringToWide(path)); },
            [](const std::exception& e) { PAL_LOG(Pal::Logging::Info, "Edit share failure: " << e.what()); });
    }

    QString SharesViewModel::getShareName(int index)
    {
        // Reads the local snapshot, so it agrees with what the table shows even before the model's
        // next notification.
        const SharesItem* row = RowAt(index);
        return row ? WideToQString(row->GetName()) : QString();
    }

    QString SharesViewModel::getSharePath(int index)
    {
        const SharesItem* row = RowAt(index);
        return row ? WideToQString(row->GetPath()) : QString();
    }

    void SharesViewModel::SharesChanged(const std::vector<SharesItem>& rows, std::uint32_t changeCounter)
    {
        threadingHelper_.InvokeNoThrowConst(
            [this, &rows, changeCounter] {
                // lastCounter_ starts at -1, which no uint32_t value equals, so the first snapshot
                // always applies. If counter 7 was applied, a second notification with 7 is
                // skipped.
                if (static_cast<std::int64_t>(changeCounter) == lastCounter_)
                {
                    return;
                }
                // The reset tells attached views that every row may have changed, so they drop
                // their rows and read them all again.
                beginResetModel();
                // endResetModel runs from the destructor of this guard even if copying the rows
                // throws, so begin and end always come in pairs.
                struct EndReset
                {
                    SharesViewModel* model;
                    ~EndReset() { model->endResetModel(); }
                } endReset{this};
                rows_ = rows;
                // Stored after the copy. If the copy throws, the old counter stays and the same
                // snapshot can still be applied later.
                lastCounter_ = changeCounter;
            },
            "SharesViewModel::SharesChanged");
    }
}
