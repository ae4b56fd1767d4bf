/*
 * Forwards QML's question to the core's login whitespace rule, handing it the text as UTF-8.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/LoginRules.h"

#include "Vantorel/Core/Types/LoginWhitespace.h"

namespace Vantorel::Applications::TolvanrixGui::ViewModels
{
    bool LoginRules::containsLoginWhitespace(const QString& text) const
    {
        return Core::Types::ContainsLoginWhitespace(text.toStdString());
    }
}
