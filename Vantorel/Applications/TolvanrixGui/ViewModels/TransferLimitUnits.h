#pragma once

#include <QStringListModel>

namespace Vantorel::Applications::TolvanrixGui::ViewModels
{
    // Row indexes of the bandwidth unit list.
    constexpr int MegabitsPerSecondUnit = 0;
    constexpr int GigabitsPerSecondUnit = 1;

    // The process-wide list of bandwidth units, "Mbits/s" and "Gbits/s" (untranslated), made and filled
    // on first use; it lives until the process ends. Use on the GUI thread.
    QStringListModel* GetTransferLimitUnitsModel();
}
