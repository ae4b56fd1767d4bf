#pragma once

#include "Vantorel/Applications/TolvanrixGui/ViewModels/RowListModel.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <string>
#include <vector>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::TransferReport
{
    // The user names of the transfer report's user table; the empty name stands for all users.
    class TransferReportUsersViewModel : public RowListModel<std::string>
    {
        Q_OBJECT

    public:
        enum Roles
        {
            NameRole = Qt::UserRole + 1,
        };

        explicit TransferReportUsersViewModel(QObject* parent = nullptr);

        QHash<int, QByteArray> roleNames() const override;

        // Always resets the list.
        void SetNames(const std::vector<std::string>& names);

        // "All Users" in the language installed when it was first asked for.
        static QString AllUsersText();

    protected:
        QVariant Cell(const std::string& name, int rowNumber, int role) const override;
    };
}
