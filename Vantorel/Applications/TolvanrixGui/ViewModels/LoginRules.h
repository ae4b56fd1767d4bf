#pragma once

#include <QObject>
#include <QString>

namespace Vantorel::Applications::TolvanrixGui::ViewModels
{
    // The login's rules for the windows that take a user name or a password, so that each of them asks
    // the core's rule instead of keeping a copy. Registered as the QML singleton "LoginRules".
    class LoginRules : public QObject
    {
        Q_OBJECT

    public:
        using QObject::QObject;

        // Whether the login would refuse the text for its blanks (Core::Types::ContainsLoginWhitespace).
        Q_INVOKABLE bool containsLoginWhitespace(const QString& text) const;
    };
}
