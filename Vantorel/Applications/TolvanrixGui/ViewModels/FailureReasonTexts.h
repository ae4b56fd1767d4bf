#pragma once

#include <QString>

namespace Vantorel::Applications::TolvanrixGui::ViewModels
{
    // Why a connection failed, in the installed language ("QObject" translation context) for the
    // reasons the program knows: a refused user name or password, a changed server certificate (with the
    // line to remove and its file), a server at its session limit, and no server listening. Any other
    // reason is given back as the server or the system worded it.
    QString ConnectionFailureReasonText(const QString& reason);

    // Why a queued transfer could not start, in the installed language for the reason the program knows:
    // two items of the upload that would arrive at one path (with that path). Any other reason is given
    // back as the server or the system worded it.
    QString TransferFailureReasonText(const QString& reason);

    // A failure the model reports in its own words, as the user reads it: the watch folders stopping gets
    // a translated sentence (its cause is for the log); any other text is given back unchanged.
    QString ModelFailureText(const QString& message);
}
