/*
 * Turns a model FailureReason into a translated sentence. The switch picks a template by kind and
 * fills its placeholders from the reason's positional text fields, with Field giving an empty text
 * for a field that is missing. One kind builds its text in SessionLimitForLoginText, and one
 * translates a share problem number through WelcomeViewModel::ShareProblemText. A kind with no
 * returning case falls back to the reason's own text.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/FailureReasonTexts.h"

#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/Welcome/WelcomeViewModel.h"

#include <QObject>

namespace Vantorel::Applications::TolvanrixGui::ViewModels
{
    using TolvanrixModel::FailureKind;

    namespace
    {
        // The field at the index, or the empty text where the failure carries fewer.
        QString Field(const TolvanrixModel::FailureReason& reason, std::size_t index)
        {
            // A missing field leaves its placeholder empty instead of throwing.
            return index < reason.fields.size() ? QString::fromStdString(reason.fields[index]) : QString();
        }

        Core::Types::IO::ShareProblem ShareProblemOf(const QString& number)
        {
            using Core::Types::IO::ShareProblem;
            // Text that is not a number, or a number outside None..NameUsedTwice, gives None:
            // "abc" gives None, and so does any number above NameUsedTwice.
            bool read = false;
            const int value = number.toInt(&read);
            if (!read || value < static_cast<int>(ShareProblem::None) ||
                value > static_cast<int>(ShareProblem::NameUsedTwice))
                return ShareProblem::None;
            return static_cast<ShareProblem>(value);
        }

        // "The server already has as many sessions as it allows ordinary accounts (112). The other
        // sessions (16) are kept for administrators and for the server's own machine. Try again later."
        QString SessionLimitForLoginText(const TolvanrixModel::FailureReason& reason)
        {
            // Field 0 is the session count, field 1 says whom the limit applies to, field 2 is the
            // count kept back, and field 3 says whom it is kept for. Fields 1 and 3 are matched as
            // English phrases, and an unmatched field 1 gets the ordinary-accounts wording.
            const QString whom = Field(reason, 1);
            const QString keptFor = Field(reason, 3);
            QString text;
            if (whom == QLatin1String("ordinary accounts on its own machine"))
                text = QObject::tr("The server already has as many sessions as it allows ordinary accounts on its own "
                                   "machine (%1).");
            else if (whom == QLatin1String("from another machine"))
                text = QObject::tr("The server already has as many sessions as it allows from another machine (%1).");
            else
                text = QObject::tr("The server already has as many sessions as it allows ordinary accounts (%1).");
            // The first sentence's %1 is filled before the second sentence is appended, so the
            // second sentence's own %1 is still open for field 2.
            text = text.arg(Field(reason, 0));
            if (keptFor == QLatin1String("administrators"))
                text += QLatin1Char(' ') + QObject::tr("The other sessions (%1) are kept for administrators.");
            else if (keptFor == QLatin1String("the server's own machine"))
                text += QLatin1Char(' ') +
                        QObject::tr("The other sessions (%1) are kept for the server's own machine.");
            else if (!keptFor.isEmpty())
                text += QLatin1Char(' ') + QObject::tr("The other sessions (%1) are kept for administrators and for "
                                                       "the server's own machine.");
            // With field 3 empty there is no second sentence, and field 2 is not used.
            if (!keptFor.isEmpty())
                text = text.arg(Field(reason, 2));
            return text + QLatin1Char(' ') + QObject::tr("Try again later.");
        }
    }

    QString FailureReasonText(const TolvanrixModel::FailureReason& reason)
    {
        switch (reason.kind)
        {
        case FailureKind::LoginRefused:
            return QObject::tr("The server did not accept the user name and password.");
        case FailureKind::LoginNotCheckedNow:
            return QObject::tr("The server cannot check the login now. Try again later.");
        case FailureKind::ServerCertificateChanged:
            // The multi-argument arg fills %1 to %5 in one pass, so a field that itself contains
            // "%2" is not substituted again.
            return QObject::tr("The certificate of server %1 has changed since the first connection (SHA-256 %2, "
                               "expected %3). Someone may be intercepting the connection. If the server's "
                               "certificate was rightly replaced, remove the line for %4 from %5 and connect again.")
                .arg(Field(reason, 0), Field(reason, 1), Field(reason, 2), Field(reason, 3), Field(reason, 4));
        case FailureKind::UserSessionLimit:
            return QObject::tr("User %1 already has as many sessions as the server allows for one user (%2). Close "
                               "one of them and try again.")
                .arg(Field(reason, 0), Field(reason, 1));
        case FailureKind::ServerSessionLimit:
            return QObject::tr("The server already has as many sessions as it allows (%1). Try again later.")
                .arg(Field(reason, 0));
        case FailureKind::ServerSessionLimitForLogin:
            return SessionLimitForLoginText(reason);
        case FailureKind::ServerNotListening:
            // The host is trimmed of surrounding white space; the port is shown as given.
            return QObject::tr("No Vantorel server is listening at %1, port %2.")
                .arg(Field(reason, 0).trimmed(), Field(reason, 1));
        case FailureKind::UploadPathsCollide:
            return QObject::tr("Two of the items to upload would arrive at the same path, %1. Upload them "
                               "separately or rename one of them.")
                .arg(Field(reason, 0));
        case FailureKind::WelcomeMarkerNotWritten:
            return QObject::tr("The new password is set, but the program could not note that the welcome is done: %1")
                .arg(Field(reason, 0));
        case FailureKind::WelcomeMarkerNotWrittenNoPassword:
            return QObject::tr("The program could not note that the welcome is done, so it comes again at the next "
                               "start: %1")
                .arg(Field(reason, 0));
        case FailureKind::WelcomeShareNotAdded:
            // Field 1 is the share problem's number, and text outside the known range shows as the
            // text for ShareProblem::None.
            return QObject::tr("The share \"%1\" was not added: %2")
                .arg(Field(reason, 0),
                     Session::Welcome::WelcomeViewModel::ShareProblemText(ShareProblemOf(Field(reason, 1))));
        case FailureKind::LocalServerNotConfirmed:
            // A non-empty field 4 says why the check could not be made and selects the first
            // sentence; otherwise the certificate did not match.
            if (!Field(reason, 4).isEmpty())
                return QObject::tr("The program listening at %1 could not be checked against the certificate of this "
                                   "computer's Vantorel server, %2: %3. The password was not sent to it.")
                    .arg(Field(reason, 0), Field(reason, 1), Field(reason, 4));
            return QObject::tr("The program listening at %1 is not this computer's Vantorel server: its certificate "
                               "is not the one in %2. The password was not sent to it.")
                .arg(Field(reason, 0), Field(reason, 1));
        case FailureKind::ServerAnswered:
            // Quoted, and already one line: the server's words can never read as a sentence of the program.
            return QObject::tr("The server answered: %1").arg(QStringLiteral("\"%1\"").arg(Field(reason, 0)));
        case FailureKind::WatchFoldersStopped:
            return QObject::tr("The watch folders have stopped. The program's log says why.");
        // Unrecognised, and any kind without a returning case above, leaves the switch and shows
        // the reason's own text.
        case FailureKind::Unrecognised:
            break;
        }
        return QString::fromStdString(reason.text);
    }
}
