/*
 * Connects the internationalization view model's language-change signal directly to
 * QQmlEngine::retranslate, so the engine re-evaluates its translated bindings.
 */
#include "Vantorel/Applications/TolvanrixGui/Retranslation.h"

#include "Vantorel/Applications/TolvanrixGui/ViewModels/Internationalization/InternationalizationViewModel.h"

#include <QQmlEngine>

namespace Vantorel::Applications::TolvanrixGui
{
    QMetaObject::Connection RetranslateOnLanguageChange(
        ViewModels::Internationalization::InternationalizationViewModel& internationalization, QQmlEngine& engine)
    {
        // The returned connection lets the caller disconnect it later.
        return QObject::connect(&internationalization,
                                &ViewModels::Internationalization::InternationalizationViewModel::languageChangedSignal,
                                &engine, &QQmlEngine::retranslate);
    }
}
