#include "Vantorel/Applications/TolvanrixGui/ViewModels/FailureReasonTexts.h"

#include <QObject>
#include <QRegularExpression>

namespace Vantorel::Applications::TolvanrixGui::ViewModels
{
    namespace
    {
        // The words of the failures as the server and the system give them.
        const QRegularExpression& RefusedLogin()
        {
            static const QRegularExpression pattern(QStringLiteral("^Cannot authenticate user\\.$"));
            return pattern;
        }

        const QRegularExpression& ChangedCertificate()
        {
            static const QRegularExpression pattern(QStringLiteral(
                "^The certificate of server (\\S+) has changed since the first connection \\(SHA-256 (\\S+), "
                "expected (\\S+)\\)\\. .* remove the line for (\\S+) from (.+) and connect again\\.$"));
            return pattern;
        }

        const QRegularExpression& UserSessionLimit()
        {
            static const QRegularExpression pattern(QStringLiteral(
                "^User (.+) already has (\\d+) sessions?, the most the server allows for one user\\. "
                "Close one of them and try again\\.$"));
            return pattern;
        }

        const QRegularExpression& ServerSessionLimit()
        {
            static const QRegularExpression pattern(
                QStringLiteral("^The server already has (\\d+) sessions?, the most it allows\\. Try again later\\.$"));
            return pattern;
        }

        const QRegularExpression& NotListening()
        {
            static const QRegularExpression pattern(
                QStringLiteral("^Connect to '(.*) :(\\d+) ' failed: Connection refused$"));
            return pattern;
        }

        const QRegularExpression& SamePathTwice()
        {
            static const QRegularExpression pattern(QStringLiteral(
                "^Two of the items to upload arrive at the same path: (.+); send them separately or rename one\\.$"),
                QRegularExpression::DotMatchesEverythingOption);
            return pattern;
        }

        const QString WatchFoldersStopped = QStringLiteral("The watch folders have stopped: ");
    }

    QString ConnectionFailureReasonText(const QString& reason)
    {
        if (RefusedLogin().match(reason).hasMatch())
            return QObject::tr("The server did not accept the user name and password.");
        QRegularExpressionMatch match = ChangedCertificate().match(reason);
        if (match.hasMatch())
        {
            return QObject::tr("The certificate of server %1 has changed since the first connection (SHA-256 %2, "
                               "expected %3). Someone may be intercepting the connection. If the server's "
                               "certificate was rightly replaced, remove the line for %4 from %5 and connect again.")
                .arg(match.captured(1), match.captured(2), match.captured(3), match.captured(4), match.captured(5));
        }
        match = UserSessionLimit().match(reason);
        if (match.hasMatch())
        {
            return QObject::tr("User %1 already has as many sessions as the server allows for one user (%2). Close "
                               "one of them and try again.")
                .arg(match.captured(1), match.captured(2));
        }
        match = ServerSessionLimit().match(reason);
        if (match.hasMatch())
            return QObject::tr("The server already has as many sessions as it allows (%1). Try again later.")
                .arg(match.captured(1));
        match = NotListening().match(reason);
        if (match.hasMatch())
        {
            return QObject::tr("No Vantorel server is listening at %1, port %2.")
                .arg(match.captured(1).trimmed(), match.captured(2));
        }
        return reason;
    }

    QString TransferFailureReasonText(const QString& reason)
    {
        const QRegularExpressionMatch match = SamePathTwice().match(reason);
        if (match.hasMatch())
        {
            return QObject::tr("Two of the items to upload would arrive at the same path, %1. Upload them "
                               "separately or rename one of them.")
                .arg(match.captured(1));
        }
        return reason;
    }

    QString ModelFailureText(const QString& message)
    {
        if (message.startsWith(WatchFoldersStopped))
            return QObject::tr("The watch folders have stopped. The program's log says why.");
        return message;
    }
}
