/*
 * Links the configuration model to the window. The constructor builds the three tab view models
 * from sub-models fetched through SubModel, then registers itself as the model's change listener,
 * and the destructor unregisters it. Getters put yes/no questions to the model through Ask, and
 * the dirty answers become an unsaved-edit prefix. Save and load are forwarded to the model. The
 * model's notifications come back as Qt signals, emitted through the threading helper.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/Configuration/ConfigurationViewModel.h"

#include "Vantorel/Applications/TolvanrixGui/ViewModels/ModelCalls.h"

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::Configuration
{
    namespace
    {
        // Maps a dirty flag to its marker. For example, IsSharesDirty true gives "*" and false
        // gives an empty string.
        QString DirtyPrefix(bool dirty)
        {
            return dirty ? QStringLiteral("*") : QString();
        }
    }

    ConfigurationViewModel::ConfigurationViewModel(const std::shared_ptr<IConfigurationModel>& model, QObject* parent)
        : QObject(parent),
          model_(model),
          advanced_(SubModel(model, &IConfigurationModel::GetAdvancedModel), parent),
          shares_(SubModel(model, &IConfigurationModel::GetSharesModel), parent),
          users_(SubModel(model, &IConfigurationModel::GetUsersModel), parent)
    {
        // Registration comes last. By then all three tab view models are built before the model
        // can call back into this object.
        AttachListener(model, &IConfigurationModel::SetConfigurationChanged, this);
    }

    ConfigurationViewModel::~ConfigurationViewModel()
    {
        // Unregisters in the destructor body, while every member still exists, so the model stops
        // calling into this object.
        DetachListener(model_, &IConfigurationModel::SetConfigurationChanged);
    }

    void ConfigurationViewModel::Shutdown()
    {
        // The users tab is blocked through BlockNotifications rather than through its threading
        // helper. The other three helpers are blocked directly.
        threadingHelper_.Block();
        advanced_.GetThreadingHelper().Block();
        shares_.GetThreadingHelper().Block();
        users_.BlockNotifications();
    }

    // Calls the given member on the live model. false is the fallback handed to ReadFromModel, so
    // a vanished model reads as clean and as hiding the advanced tab.
    bool ConfigurationViewModel::Ask(bool (IConfigurationModel::*question)()) const
    {
        return ReadFromModel(model_, false, [question](IConfigurationModel& model) { return (model.*question)(); });
    }

    bool ConfigurationViewModel::GetIsDirty() const
    {
        return Ask(&IConfigurationModel::IsDirty);
    }

    QString ConfigurationViewModel::GetAdvancedDirtyPrefix() const
    {
        // For example, IsAdvancedDirty true makes advancedDirtyPrefix "*".
        return DirtyPrefix(Ask(&IConfigurationModel::IsAdvancedDirty));
    }

    QString ConfigurationViewModel::GetSharesDirtyPrefix() const
    {
        return DirtyPrefix(Ask(&IConfigurationModel::IsSharesDirty));
    }

    QString ConfigurationViewModel::GetUsersDirtyPrefix() const
    {
        return DirtyPrefix(Ask(&IConfigurationModel::IsUsersDirty));
    }

    bool ConfigurationViewModel::GetShowAdvancedTab() const
    {
        return Ask(&IConfigurationModel::GetShowAdvancedTab);
    }

    void ConfigurationViewModel::saveAll()
    {
        // A save that went through reads the configuration back itself; a failed one keeps the edits.
        WriteToModel(model_, [&](auto& model) { model.SaveAsync(); });
    }

    // selectFirstRowAfterLoad is passed on to the model unchanged.
    void ConfigurationViewModel::loadAll(bool selectFirstRowAfterLoad)
    {
        WriteToModel(model_, [&](auto& model) {
            model.LoadAsync(selectFirstRowAfterLoad);
        });
    }

    void ConfigurationViewModel::IsDirtyChanged()
    {
        // One dirty notification refreshes the overall flag and all three tab prefixes, because
        // the model reports a single change for all of them. The string names the notification for
        // the helper.
        threadingHelper_.InvokeNoThrowConst(
            [this] {
                emit IsDirtySignal();
                emit SharesDirtyPrefixSignal();
                emit UsersDirtyPrefixSignal();
                emit AdvancedDirtyPrefixSignal();
            },
            "ConfigurationViewModel::IsDirtyChanged");
    }

    void ConfigurationViewModel::SelectFirstRowsOfEachTableview()
    {
        // Only shares and users are told to select a row. The advanced tab has no table.
        threadingHelper_.InvokeNoThrowConst(
            [this] {
                emit shares_.selectFirstRow();
                emit users_.selectFirstRow();
            },
            "ConfigurationViewModel::SelectFirstRowsOfEachTableview");
    }
}
