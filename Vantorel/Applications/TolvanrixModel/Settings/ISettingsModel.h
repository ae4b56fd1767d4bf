#pragma once

#include "Vantorel/Applications/TolvanrixModel/Settings/Bookmarks/IBookmarksModel.h"
#include "Vantorel/Applications/TolvanrixModel/Settings/General/IGeneralModel.h"

#include <memory>

namespace Vantorel::Applications::TolvanrixModel::Settings
{
    // Told when the settings become dirty or clean; the listener reads IsDirty itself.
    class ISettingsChanged
    {
    public:
        virtual ~ISettingsChanged() = default;
        virtual void IsDirtyChanged() = 0;
    };

    // The owner of the settings model (the root model). It has nothing to be told: the settings
    // model only holds a weak reference to it.
    class ISettingsParentCallbacks
    {
    public:
        virtual ~ISettingsParentCallbacks() = default;
    };

    // The general settings and the bookmarks, with the file "vantorel.settings" behind them.
    class ISettingsModel
    {
    public:
        virtual ~ISettingsModel() = default;

        // Null detaches the listener.
        virtual void SetSettingsChanged(ISettingsChanged* listener) = 0;
        // Writes the file; failures are swallowed and leave the settings dirty.
        virtual void Save() = 0;
        // Reads the file when there is one; failures are swallowed.
        virtual void Load() = 0;
        virtual std::shared_ptr<General::IGeneralModel> GetGeneralModel() = 0;
        virtual std::shared_ptr<Bookmarks::IBookmarksModel> GetBookmarksModel() = 0;
        // True after any change since the last load of the current format or the last save.
        virtual bool IsDirty() const = 0;
    };
}
