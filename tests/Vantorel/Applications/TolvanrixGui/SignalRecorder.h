#pragma once

#include <QMetaMethod>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>

namespace GuiTests
{
    // Records, in order, the names of the signals an object emits (every signal its own class and its
    // bases above QObject declare). Needs no moc: each signal is connected to one dynamic slot.
    class SignalRecorder : public QObject
    {
    public:
        explicit SignalRecorder(QObject* source)
        {
            const QMetaObject* meta = source->metaObject();
            for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i)
            {
                const QMetaMethod method = meta->method(i);
                if (method.methodType() != QMetaMethod::Signal)
                    continue;
                QMetaObject::connect(source, i, this, QObject::staticMetaObject.methodCount() + names_.size(),
                                     Qt::DirectConnection);
                names_.append(QString::fromLatin1(method.name()));
            }
        }

        int qt_metacall(QMetaObject::Call call, int id, void** arguments) override
        {
            id = QObject::qt_metacall(call, id, arguments);
            if (id < 0 || call != QMetaObject::InvokeMetaMethod)
                return id;
            if (id < names_.size())
                emitted_.append(names_[id]);
            return -1;
        }

        const QStringList& Emitted() const { return emitted_; }
        int Count(const QString& name) const { return emitted_.count(name); }
        void Clear() { emitted_.clear(); }

    private:
        QStringList names_;
        QStringList emitted_;
    };
}
