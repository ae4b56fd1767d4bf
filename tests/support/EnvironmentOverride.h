#pragma once

#include <optional>
#include <string>

namespace TestSupport
{
    // Sets an environment variable for the lifetime of the object and restores the old value after.
    class EnvironmentOverride
    {
    public:
        EnvironmentOverride(std::string name, const std::string& value);
        ~EnvironmentOverride();
        EnvironmentOverride(const EnvironmentOverride&) = delete;
        EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

    private:
        std::string name_;
        std::optional<std::string> previous_;
    };

    class TemporaryFolder;

    // Points the per-user ($XDG_CONFIG_HOME) and machine-wide ($XDG_CONFIG_DIRS) data folders
    // into a temporary folder, so tests never touch the real ones.
    class DataFolderOverride
    {
    public:
        explicit DataFolderOverride(const TemporaryFolder& root);

        std::string UserConfigHome() const { return userConfigHome_; }
        std::string MachineConfigDir() const { return machineConfigDir_; }

    private:
        std::string userConfigHome_;
        std::string machineConfigDir_;
        EnvironmentOverride userOverride_;
        EnvironmentOverride machineOverride_;
    };
}
