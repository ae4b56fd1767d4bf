/*
 * Declares the configuration window's root view model. QML reaches the three tab view models
 * through constant QObject properties. It reads the dirty state, the per-tab prefixes and the tab
 * visibility through notifying properties, and calls saveAll and loadAll. The tab view models are
 * held by value, so they live and die with this object. The model is held weakly. Shutdown blocks
 * notification delivery for this object and for every tab.
 */
#pragma once

#include "Vantorel/Applications/TolvanrixGui/ViewModels/QObjectThreadingHelper.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/Configuration/Advanced/AdvancedViewModel.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/Configuration/Shares/SharesViewModel.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/Configuration/Users/UsersViewModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/IConfigurationModel.h"

#include <QObject>
#include <QString>

#include <memory>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::Configuration
{
    // The server configuration window's view model: the three tabs' view models, the unsaved-edit
    // markers, and save and reload, which the model runs in the background.
    class ConfigurationViewModel : public QObject, public TolvanrixModel::Session::Configuration::IConfigurationChanged
    {
        Q_OBJECT

        Q_PROPERTY(QObject* advancedData READ GetAdvancedData CONSTANT)
        Q_PROPERTY(QObject* sharesData READ GetSharesData CONSTANT)
        Q_PROPERTY(QObject* usersData READ GetUsersData CONSTANT)
        Q_PROPERTY(bool isDirty READ GetIsDirty NOTIFY IsDirtySignal)
        Q_PROPERTY(QString advancedDirtyPrefix READ GetAdvancedDirtyPrefix NOTIFY AdvancedDirtyPrefixSignal)
        Q_PROPERTY(QString sharesDirtyPrefix READ GetSharesDirtyPrefix NOTIFY SharesDirtyPrefixSignal)
        Q_PROPERTY(QString usersDirtyPrefix READ GetUsersDirtyPrefix NOTIFY UsersDirtyPrefixSignal)
        Q_PROPERTY(bool showAdvancedTab READ GetShowAdvancedTab NOTIFY ShowAdvancedTabSignal)

    public:
        using IConfigurationModel = TolvanrixModel::Session::Configuration::IConfigurationModel;

        // model is passed to the tab view models as well, through sub-models fetched from it, and
        // this object attaches itself as its listener.
        ConfigurationViewModel(const std::shared_ptr<IConfigurationModel>& model, QObject* parent = nullptr);
        ~ConfigurationViewModel() override;

        ConfigurationViewModel(const ConfigurationViewModel&) = delete;
        ConfigurationViewModel& operator=(const ConfigurationViewModel&) = delete;

        // Stops every notification of the configuration from waiting for the GUI thread (shutdown).
        void Shutdown();

        // CONSTANT holds because these point at by-value members, whose addresses never change
        // during this object's life.
        QObject* GetAdvancedData() { return &advanced_; }
        QObject* GetSharesData() { return &shares_; }
        QObject* GetUsersData() { return &users_; }
        // These are typed accessors for C++ code. They hand out the same objects that the QObject
        // properties give QML.
        Advanced::AdvancedViewModel& GetAdvancedViewModel() { return advanced_; }
        Shares::SharesViewModel& GetSharesViewModel() { return shares_; }
        Users::UsersViewModel& GetUsersViewModel() { return users_; }
        QObjectThreadingHelper& GetThreadingHelper() { return threadingHelper_; }

        // Each reads the live model on every call. Nothing is cached, so a signal only tells QML
        // to read again.
        bool GetIsDirty() const;
        QString GetAdvancedDirtyPrefix() const;
        QString GetSharesDirtyPrefix() const;
        QString GetUsersDirtyPrefix() const;
        bool GetShowAdvancedTab() const;

        // Saves the copy, then reloads it so that it matches what the server now holds.
        Q_INVOKABLE void saveAll();
        // Throws the edits away and reads the server's configuration again.
        Q_INVOKABLE void loadAll(bool selectFirstRowAfterLoad);

        // IConfigurationChanged
        void IsDirtyChanged() override;
        // Emits selectFirstRow on the shares and users view models.
        void SelectFirstRowsOfEachTableview() override;

    signals:
        // IsDirtyChanged emits the dirty signal together with the three prefix signals.
        void IsDirtySignal();
        void AdvancedDirtyPrefixSignal();
        void SharesDirtyPrefixSignal();
        void UsersDirtyPrefixSignal();
        void ShowAdvancedTabSignal();

    private:
        // Takes a pointer to a no-argument bool member of the model, so all the boolean getters
        // share one guarded call.
        bool Ask(bool (IConfigurationModel::*question)()) const;

        // Members are built in declaration order, so model_ and threadingHelper_ exist before the
        // tab view models, which the initializer list builds next.
        const std::weak_ptr<IConfigurationModel> model_;
        QObjectThreadingHelper threadingHelper_;
        // The tabs are initialised from sub-models of the same configuration model, each fetched
        // once in the constructor.
        Advanced::AdvancedViewModel advanced_;
        Shares::SharesViewModel shares_;
        Users::UsersViewModel users_;
    };
}
