#pragma once

#include <QObject>

namespace Vantorel::Applications::TolvanrixGui::Enums
{
    // Carries the kinds of file-pane rows to QML as FileInformationType.File and .Directory; QML never
    // makes one.
    class Vantorel_Applications_Tolvanrix_Enums_FileInformationType : public QObject
    {
        Q_OBJECT

    public:
        enum Type
        {
            None = 0,
            File = 1,
            Directory = 2
        };
        Q_ENUM(Type)
    };
}
