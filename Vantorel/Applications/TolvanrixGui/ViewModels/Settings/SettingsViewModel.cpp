/*
 * Runs the whole settings model for QML. Save and reload go to the model through WriteToModel,
 * which leaves failures to the model. The dirty flag is read on demand, and the model's dirty
 * notification becomes IsDirtySignal on the GUI thread. The two child view models are built from
 * sub-models taken from the same model.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Settings/SettingsViewModel.h"

#include "Vantorel/Applications/TolvanrixGui/ViewModels/ModelCalls.h"

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Settings
{
    using TolvanrixModel::Settings::ISettingsModel;

    // Members are built in declaration order, model_ and threadingHelper_ before the two children,
    // and each child gets its own sub-model.
    SettingsViewModel::SettingsViewModel(const std::shared_ptr<ISettingsModel>& model, QObject* parent)
        : QObject(parent),
          model_(model),
          threadingHelper_(parent),
          general_(SubModel(model, &ISettingsModel::GetGeneralModel), parent),
          bookmarks_(SubModel(model, &ISettingsModel::GetBookmarksModel), parent)
    {
        AttachListener(model, &ISettingsModel::SetSettingsChanged, this);
    }

    SettingsViewModel::~SettingsViewModel()
    {
        DetachListener(model_, &ISettingsModel::SetSettingsChanged);
    }

    void SettingsViewModel::saveAll()
    {
        // On a failure the model keeps the settings dirty.
        WriteToModel(model_, [](ISettingsModel& model) { model.Save(); });
    }

    void SettingsViewModel::loadAll()
    {
        // On a failure whatever was read before it stays applied.
        WriteToModel(model_, [](ISettingsModel& model) { model.Load(); });
    }

    bool SettingsViewModel::GetIsDirty() const
    {
        return ReadFromModel(model_, false, [&](auto& model) -> bool {
            return model.IsDirty();
        });
    }

    // QML then rereads isDirty through GetIsDirty, which answers false when the model is gone.
    void SettingsViewModel::IsDirtyChanged()
    {
        threadingHelper_.InvokeNoThrowConst([this] { emit IsDirtySignal(); }, "SettingsViewModel::IsDirtyChanged");
    }
}
