#pragma once

#include <QList>
#include <QObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QQmlPropertyMap>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <memory>

namespace GuiTests
{
    // A QML engine for one view: "gl_main" stands in for the root view model with only the children a
    // test gives it, and every warning the engine reports (failed bindings, unknown properties) is kept.
    class QmlViewHarness
    {
    public:
        QmlViewHarness()
        {
            engine_.rootContext()->setContextProperty("gl_main", &main_);
            QObject::connect(&engine_, &QQmlEngine::warnings, [this](const QList<QQmlError>& warnings) {
                for (const QQmlError& warning : warnings)
                    warnings_.append(warning.toString());
            });
        }

        QmlViewHarness(const QmlViewHarness&) = delete;
        QmlViewHarness& operator=(const QmlViewHarness&) = delete;

        void SetMainChild(const QString& name, QObject* child) { main_.insert(name, QVariant::fromValue(child)); }

        // The compile errors of the file; empty when it loads.
        QStringList CompileErrors(const QString& url)
        {
            QQmlComponent component(&engine_, QUrl(url));
            QStringList errors;
            for (const QQmlError& error : component.errors())
                errors.append(error.toString());
            return errors;
        }

        // The view made from the file with the given properties; null (and the errors among the warnings)
        // when it cannot be made.
        std::unique_ptr<QObject> Create(const QString& url, const QVariantMap& properties = {})
        {
            QQmlComponent component(&engine_, QUrl(url));
            for (const QQmlError& error : component.errors())
                warnings_.append(error.toString());
            return std::unique_ptr<QObject>(component.createWithInitialProperties(properties));
        }

        QQmlEngine& Engine() { return engine_; }
        const QStringList& Warnings() const { return warnings_; }

    private:
        // The engine goes first, while what its context refers to still stands.
        QQmlPropertyMap main_;
        QStringList warnings_;
        QQmlEngine engine_;
    };
}
