#pragma once

#include <QMetaObject>

class QQmlEngine;

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Internationalization
{
    class InternationalizationViewModel;
}

namespace Vantorel::Applications::TolvanrixGui
{
    // Re-evaluates every translated text of the engine's QML after each language change. The empty
    // "hack" that the texts append only reaches bindings that read it directly; a text bound through a
    // QML property of its own would otherwise keep its old language.
    QMetaObject::Connection RetranslateOnLanguageChange(
        ViewModels::Internationalization::InternationalizationViewModel& internationalization, QQmlEngine& engine);
}
