#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/TransferReport/TransferReportUsersViewModel.h"

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::TransferReport
{
    TransferReportUsersViewModel::TransferReportUsersViewModel(QObject* parent) : QAbstractListModel(parent)
    {
    }

    QString TransferReportUsersViewModel::AllUsersText()
    {
        static const QString text = tr("All Users");
        return text;
    }

    int TransferReportUsersViewModel::rowCount(const QModelIndex& parent) const
    {
        return parent.isValid() ? 0 : static_cast<int>(names_.size());
    }

    QVariant TransferReportUsersViewModel::data(const QModelIndex& index, int role) const
    {
        if (!index.isValid() || index.row() < 0 || index.row() >= static_cast<int>(names_.size()) ||
            role != NameRole)
        {
            return QVariant();
        }
        const auto& name = names_[static_cast<std::size_t>(index.row())];
        return name.empty() ? AllUsersText() : QString::fromStdString(name);
    }

    QHash<int, QByteArray> TransferReportUsersViewModel::roleNames() const
    {
        return {{NameRole, "name"}};
    }

    void TransferReportUsersViewModel::SetNames(const std::vector<std::string>& names)
    {
        beginResetModel();
        names_ = names;
        endResetModel();
    }
}
