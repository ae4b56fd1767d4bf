#pragma once

#include <QObject>

#include <string>
#include <vector>

namespace GuiTests
{
    // Records the names of the signals it watches, in the order they are emitted (arguments are ignored).
    class SignalLog
    {
    public:
        template <typename Sender, typename Signal>
        void Watch(Sender* sender, Signal signal, const std::string& name)
        {
            QObject::connect(sender, signal, &context_, [this, name] { names_.push_back(name); });
        }

        const std::vector<std::string>& Names() const { return names_; }
        void Clear() { names_.clear(); }

    private:
        QObject context_;
        std::vector<std::string> names_;
    };
}
