/*
 * Lists the user names for the report's user table and turns the empty name into the translated
 * all-users text.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/TransferReport/TransferReportUsersViewModel.h"

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::TransferReport
{
    TransferReportUsersViewModel::TransferReportUsersViewModel(QObject* parent) : RowListModel(parent)
    {
    }

    QString TransferReportUsersViewModel::AllUsersText()
    {
        // A function-local static, translated on the first call only and shared by every caller
        // afterwards.
        static const QString text = tr("All Users");
        return text;
    }

    QVariant TransferReportUsersViewModel::Cell(const std::string& name, int /*rowNumber*/, int role) const
    {
        if (role != NameRole)
        {
            return QVariant();
        }
        // The same text that GetFilteredUserSelectedAsString shows for an empty selection name.
        return name.empty() ? AllUsersText() : QString::fromStdString(name);
    }

    QHash<int, QByteArray> TransferReportUsersViewModel::roleNames() const
    {
        return {{NameRole, "name"}};
    }

    void TransferReportUsersViewModel::SetNames(const std::vector<std::string>& names)
    {
        ResetRows(names);
    }
}
