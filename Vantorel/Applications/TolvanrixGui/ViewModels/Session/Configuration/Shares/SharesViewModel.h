#pragma once

#include "Vantorel/Applications/TolvanrixGui/ViewModels/QObjectThreadingHelper.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Shares/ISharesModel.h"

#include <QAbstractListModel>
#include <QHash>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::Configuration::Shares
{
    // The shares tab's table and its operations. The table shows a snapshot of the model's rows as
    // last notified; a notification with a change counter already applied leaves it alone.
    class SharesViewModel : public QAbstractListModel, public TolvanrixModel::Session::Configuration::Shares::ISharesChanged
    {
        Q_OBJECT

    public:
        using ISharesModel = TolvanrixModel::Session::Configuration::Shares::ISharesModel;
        using SharesItem = TolvanrixModel::Session::Configuration::Shares::SharesItem;

        enum Roles
        {
            NameRole = Qt::UserRole + 1,
            PathRole
        };

        SharesViewModel(const std::shared_ptr<ISharesModel>& model, QObject* parent = nullptr);
        ~SharesViewModel() override;

        SharesViewModel(const SharesViewModel&) = delete;
        SharesViewModel& operator=(const SharesViewModel&) = delete;

        QObjectThreadingHelper& GetThreadingHelper() { return threadingHelper_; }

        int rowCount(const QModelIndex& parent = QModelIndex()) const override;
        QVariant data(const QModelIndex& index, int role) const override;
        QHash<int, QByteArray> roleNames() const override;

        Q_INVOKABLE void addShare(const QString& name, const QString& path);
        // The users locked to the share, "'a', 'b'"; empty when nobody depends on it.
        Q_INVOKABLE QString getUsersDependentOnShare(int index);
        Q_INVOKABLE void removeShareAt(int index);
        Q_INVOKABLE void editShare(int index, const QString& name, const QString& path);
        // Both read the rows the table shows.
        Q_INVOKABLE QString getShareName(int index);
        Q_INVOKABLE QString getSharePath(int index);

        // ISharesChanged
        void SharesChanged(const std::vector<SharesItem>& rows, std::uint32_t changeCounter) override;

    signals:
        void selectFirstRow();

    private:
        const SharesItem* RowAt(int index) const;

        QObjectThreadingHelper threadingHelper_;
        const std::weak_ptr<ISharesModel> model_;
        std::vector<SharesItem> rows_;
        std::int64_t lastCounter_ = -1;
    };
}
