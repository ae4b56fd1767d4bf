/*
 * Sets an environment variable for an object's lifetime and remembers any earlier value, so the
 * destructor restores it or removes the variable if there was none. DataFolderOverride uses two of
 * these to point the XDG configuration variables at new subfolders of a temporary folder.
 */
#include "support/EnvironmentOverride.h"

#include "support/TemporaryFolder.h"

#include <cstdlib>
#include <filesystem>

namespace TestSupport
{
    EnvironmentOverride::EnvironmentOverride(std::string name, const std::string& value) : name_(std::move(name))
    {
        // The old value is copied into previous_ before setenv, which may replace the storage
        // getenv pointed into.
        if (const char* old = std::getenv(name_.c_str()))
            previous_ = old;
        ::setenv(name_.c_str(), value.c_str(), 1);
    }

    EnvironmentOverride::~EnvironmentOverride()
    {
        if (previous_)
            ::setenv(name_.c_str(), previous_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

    namespace
    {
        std::string MakeFolder(const TemporaryFolder& root, const char* name)
        {
            const std::filesystem::path folder = root.Path() / name;
            std::filesystem::create_directories(folder);
            return folder.string();
        }
    }

    // The folder strings are declared, and so built, before the overrides that read them;
    // destruction restores the variables in reverse order.
    DataFolderOverride::DataFolderOverride(const TemporaryFolder& root)
        : userConfigHome_(MakeFolder(root, "user-config")),
          machineConfigDir_(MakeFolder(root, "machine-config")),
          userOverride_("XDG_CONFIG_HOME", userConfigHome_),
          machineOverride_("XDG_CONFIG_DIRS", machineConfigDir_)
    {
    }
}
