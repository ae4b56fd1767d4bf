#include "Vantorel/Applications/TolvanrixGui/ViewModels/Settings/SettingsViewModel.h"

#include "Vantorel/Applications/TolvanrixGui/ViewModels/ModelCalls.h"

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Settings
{
    namespace
    {
        using TolvanrixModel::Settings::ISettingsModel;

        std::shared_ptr<TolvanrixModel::Settings::General::IGeneralModel> GeneralOf(
            const std::shared_ptr<ISettingsModel>& model)
        {
            return model ? model->GetGeneralModel() : nullptr;
        }

        std::shared_ptr<TolvanrixModel::Settings::Bookmarks::IBookmarksModel> BookmarksOf(
            const std::shared_ptr<ISettingsModel>& model)
        {
            return model ? model->GetBookmarksModel() : nullptr;
        }
    }

    SettingsViewModel::SettingsViewModel(const std::shared_ptr<ISettingsModel>& model, QObject* parent)
        : QObject(parent),
          model_(model),
          threadingHelper_(parent),
          general_(GeneralOf(model), parent),
          bookmarks_(BookmarksOf(model), parent)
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

    void SettingsViewModel::IsDirtyChanged()
    {
        threadingHelper_.InvokeNoThrowConst([this] { emit IsDirtySignal(); }, "SettingsViewModel::IsDirtyChanged");
    }
}
