/*
 * Maps user error codes to translated sentences. Codes start at 1 and index a fixed table of 42
 * English sentences marked with QT_TRANSLATE_NOOP, which only records them for extraction and
 * leaves the literal unchanged. The lookup passes the chosen English text to QObject::tr, so the
 * installed translation in the "QObject" context is used. Any code outside the table gets a
 * translated "Unknown error".
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/UserExceptionCodeToText.h"

#include <QObject>
#include <QtGlobal>

#include <array>

namespace Vantorel::Applications::TolvanrixGui::ViewModels
{
    namespace
    {
        // Listed for the translators; translated when looked up.
        constexpr std::array<const char*, 42> sentences = {
            QT_TRANSLATE_NOOP("QObject", "Must specify at least one file or directory to transfer."),
            QT_TRANSLATE_NOOP("QObject", "The source file list should not be empty."),
            QT_TRANSLATE_NOOP("QObject", "At least one item in the list is not a relative path."),
            QT_TRANSLATE_NOOP("QObject", "Cannot locate mount point for transfer."),
            QT_TRANSLATE_NOOP("QObject", "The requested mount point is not available on the remote server."),
            QT_TRANSLATE_NOOP("QObject", "The Vantorel Server is out of date, please update it."),
            QT_TRANSLATE_NOOP("QObject", "Cannot get status, not currently connected to a Vantorel server."),
            QT_TRANSLATE_NOOP("QObject", "Cannot create directory, the relative path must be specified."),
            QT_TRANSLATE_NOOP("QObject", "Cannot remove files, the relative path must be specified."),
            QT_TRANSLATE_NOOP("QObject", "From date must be specified."),
            QT_TRANSLATE_NOOP("QObject", "To date must be specified."),
            QT_TRANSLATE_NOOP("QObject", "Start date must be before the end date."),
            QT_TRANSLATE_NOOP("QObject", "Maximum UDP segment size must be in the range [1024, 9000]."),
            QT_TRANSLATE_NOOP("QObject",
                              "The server does not support UDP transfers, please update the server software."),
            QT_TRANSLATE_NOOP("QObject", "Server-To-Server transfers are not currently implemented."),
            QT_TRANSLATE_NOOP("QObject", "Not expecting the local file system to be on the right (destination) "
                                         "side of the user interface."),
            QT_TRANSLATE_NOOP("QObject", "Unable to transfer files."),
            QT_TRANSLATE_NOOP("QObject", "Must specify the remote server host address."),
            QT_TRANSLATE_NOOP("QObject", "Username must be specified."),
            QT_TRANSLATE_NOOP("QObject", "Password must be specified."),
            QT_TRANSLATE_NOOP("QObject", "The Vantorel server is running an old version of software that is no "
                                         "longer compatible."),
            QT_TRANSLATE_NOOP("QObject", "Cannot save the updated list of shares to the remote server."),
            QT_TRANSLATE_NOOP("QObject", "Cannot save the updated list of users to the remote server."),
            QT_TRANSLATE_NOOP("QObject", "Cannot establish a new bandwidth limit."),
            QT_TRANSLATE_NOOP("QObject", "Cannot determine the current bandwidth limit."),
            QT_TRANSLATE_NOOP("QObject", "Cannot add initial tab for the local computer."),
            QT_TRANSLATE_NOOP("QObject", "Cannot transfer items."),
            QT_TRANSLATE_NOOP("QObject", "Unable to remove or cancel transfer."),
            QT_TRANSLATE_NOOP("QObject", "Cannot activate tab."),
            QT_TRANSLATE_NOOP("QObject", "Error closing tab."),
            QT_TRANSLATE_NOOP("QObject", "Cannot reset password."),
            QT_TRANSLATE_NOOP("QObject", "Cannot add share."),
            QT_TRANSLATE_NOOP("QObject", "Cannot select directory."),
            QT_TRANSLATE_NOOP("QObject", "Unable to rename item."),
            QT_TRANSLATE_NOOP("QObject", "Unable to delete item."),
            QT_TRANSLATE_NOOP("QObject", "Unable to create new folder."),
            QT_TRANSLATE_NOOP("QObject", "Unable to refresh file listing."),
            QT_TRANSLATE_NOOP("QObject", "Cannot connect to remote server."),
            QT_TRANSLATE_NOOP("QObject", "Cannot save configuration to remote server."),
            QT_TRANSLATE_NOOP("QObject", "Cannot get configuration from remote server."),
            QT_TRANSLATE_NOOP("QObject", "Cannot get the transfer report from the remote server."),
            QT_TRANSLATE_NOOP("QObject", "Cannot request new watch folder data."),
        };
    }

    // Table order is code order. Moving, inserting or deleting a sentence shifts the meaning of
    // every later code, so new entries belong at the end, and the size in the array's type must
    // grow with them.
    QString UserExceptionCodeToText(int code)
    {
        // Codes are 1-based: 1 gives the first sentence and 42 (sentences.size()) the last. 0,
        // negatives and anything from 43 up fall through to the unknown text.
        if (code < 1 || code > static_cast<int>(sentences.size()))
        {
            // Written as a tr call itself, so "Unknown error" is extracted and translated in the
            // same "QObject" context.
            return QObject::tr("Unknown error");
        }
        // The check above keeps code - 1 within 0..41 before the cast to std::size_t. Code 2 reads
        // sentences[1], "The source file list should not be empty.", and tr returns its
        // translation, or the English text when the translator has none.
        return QObject::tr(sentences[static_cast<std::size_t>(code - 1)]);
    }
}
