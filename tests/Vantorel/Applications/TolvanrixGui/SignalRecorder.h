#pragma once

#include <QMetaMethod>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <string>
#include <vector>

namespace GuiTests
{
    // Records, in order, the names of the signals it watches and the thread each was emitted on
    // (arguments are ignored). Signals are recorded directly in the emitting thread, so that a test can
    // tell on which thread a view model raised them. Needs no moc.
    class SignalRecorder : public QObject
    {
    public:
        SignalRecorder() = default;

        // Watches every signal the object's own class and its bases above QObject declare, under the
        // signal's name.
        explicit SignalRecorder(QObject* source)
        {
            const QMetaObject* meta = source->metaObject();
            for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i)
            {
                const QMetaMethod method = meta->method(i);
                if (method.methodType() != QMetaMethod::Signal)
                    continue;
                // Each signal gets one dynamic slot, numbered after QObject's own methods.
                QMetaObject::connect(source, i, this, QObject::staticMetaObject.methodCount() + slotNames_.size(),
                                     Qt::DirectConnection);
                slotNames_.append(QString::fromLatin1(method.name()));
            }
        }

        // Watches one signal of any object under a name of the test's choosing.
        template <typename Sender, typename Signal>
        void Watch(Sender* sender, Signal signal, const QString& name)
        {
            QObject::connect(sender, signal, this, [this, name] { Record(name); }, Qt::DirectConnection);
        }

        int qt_metacall(QMetaObject::Call call, int id, void** arguments) override
        {
            id = QObject::qt_metacall(call, id, arguments);
            if (id < 0 || call != QMetaObject::InvokeMetaMethod)
                return id;
            if (id < slotNames_.size())
                Record(slotNames_[id]);
            return -1;
        }

        const QStringList& Emitted() const { return emitted_; }
        // The same names, for comparing with lists of std::string.
        std::vector<std::string> Names() const
        {
            std::vector<std::string> names;
            for (const QString& name : emitted_)
                names.push_back(name.toStdString());
            return names;
        }
        const std::vector<QThread*>& Threads() const { return threads_; }
        int Count(const QString& name) const { return emitted_.count(name); }
        void Clear()
        {
            emitted_.clear();
            threads_.clear();
        }

    private:
        void Record(const QString& name)
        {
            emitted_.append(name);
            threads_.push_back(QThread::currentThread());
        }

        QStringList slotNames_;
        QStringList emitted_;
        std::vector<QThread*> threads_;
    };
}
