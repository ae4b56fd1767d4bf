#include "Vantorel/Applications/TolvanrixGui/ViewModels/TransferLimitUnits.h"

#include <QQmlEngine>

namespace Vantorel::Applications::TolvanrixGui::ViewModels
{
    QStringListModel* GetTransferLimitUnitsModel()
    {
        // Never destroyed: QML holds it through the root view model until the very end.
        static QStringListModel* const units = [] {
            auto* model = new QStringListModel(QStringList{QStringLiteral("Mbits/s"), QStringLiteral("Gbits/s")});
            // Handed to QML as a property value: the engine must never take it over and delete it.
            QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
            return model;
        }();
        return units;
    }
}
