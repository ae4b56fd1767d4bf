/*
 * Registers the core and model types declared in the header with Qt's meta-type system. They can
 * then travel in QVariants and queued signal arguments and be found by the string names spelled in
 * signal signatures. RegisterMetaTypes runs RegisterAll once per process through std::call_once,
 * whichever thread calls first.
 */
#include "Vantorel/Applications/TolvanrixGui/MetaTypes.h"

#include <mutex>

namespace Vantorel::Applications::TolvanrixGui
{
    namespace
    {
        namespace Shares = TolvanrixModel::Session::Configuration::Shares;
        namespace Users = TolvanrixModel::Session::Configuration::Users;

        void RegisterAll()
        {
            using namespace Vantorel::Applications;
            using Core::Types::IO::MountPointData;
            using Core::Types::IO::RelativeFileInformation;

            // qint64 is registered under the name "int64_t", so a signal or slot that spells its
            // argument that way resolves to Qt's 64-bit type.
            qRegisterMetaType<qint64>("int64_t");
            qRegisterMetaType<std::string>("std::string");
            qRegisterMetaType<std::vector<std::string>>("std::vector<std::string>");
            qRegisterMetaType<Pal::Guid>("Pal::Guid");
            // boost::filesystem::path and its native string type are registered under the short
            // "fs::" names, which is the spelling a signature has to use to find them.
            qRegisterMetaType<boost::filesystem::path>("fs::path");
            qRegisterMetaType<boost::filesystem::path::string_type>("fs::path::string_type");
            qRegisterMetaType<MountPointData>("Vantorel::Core::Types::IO::MountPointData");
            qRegisterMetaType<std::vector<MountPointData>>("std::vector<Vantorel::Core::Types::IO::MountPointData>");
            qRegisterMetaType<RelativeFileInformation>("Vantorel::Core::Types::IO::RelativeFileInformation");
            qRegisterMetaType<std::vector<RelativeFileInformation>>(
                "std::vector<Vantorel::Core::Types::IO::RelativeFileInformation>");
            qRegisterMetaType<Activity::ActivityItem>("Vantorel::Applications::Activity::ActivityItem");
            qRegisterMetaType<std::vector<Activity::ActivityItem>>(
                "std::vector<Vantorel::Applications::Activity::ActivityItem>");
            qRegisterMetaType<History::HistoryItem>("Vantorel::Applications::History::HistoryItem");
            qRegisterMetaType<std::vector<History::HistoryItem>>(
                "std::vector<Vantorel::Applications::History::HistoryItem>");
            qRegisterMetaType<Scheduled::ScheduledItem>("Vantorel::Applications::Scheduled::ScheduledItem");
            qRegisterMetaType<std::vector<Scheduled::ScheduledItem>>(
                "std::vector<Vantorel::Applications::Scheduled::ScheduledItem>");
            qRegisterMetaType<Session::Transfers::TransferState>(
                "Vantorel::Applications::Session::Transfers::TransferState");
            // The optional transfer state is registered under "Optional<...>", not
            // "std::optional<...>", and a signature must use that spelling.
            qRegisterMetaType<std::optional<Session::Transfers::TransferState>>(
                "Optional<Vantorel::Applications::Session::Transfers::TransferState>");
            qRegisterMetaType<Session::Transfers::TransfersItem>(
                "Vantorel::Applications::Session::Transfers::TransfersItem");
            qRegisterMetaType<std::vector<Session::Transfers::TransfersItem>>(
                "std::vector<Vantorel::Applications::Session::Transfers::TransfersItem>");
            // Each registered string is a lookup name and need not follow the C++ namespace: this
            // type comes from TolvanrixModel::WatchFolders but is named under
            // Common::FolderWatching.
            qRegisterMetaType<TolvanrixModel::WatchFolders::FolderwatcherStateItem>(
                "Vantorel::Applications::Common::FolderWatching::FolderwatcherStateItem");
            qRegisterMetaType<std::vector<TolvanrixModel::WatchFolders::FolderwatcherStateItem>>(
                "std::vector<Vantorel::Applications::Common::FolderWatching::FolderwatcherStateItem>");
            qRegisterMetaType<Settings::Bookmarks::BookmarksItem>(
                "Vantorel::Applications::Settings::Bookmarks::BookmarksItem");
            qRegisterMetaType<std::vector<Settings::Bookmarks::BookmarksItem>>(
                "std::vector<Vantorel::Applications::Settings::Bookmarks::BookmarksItem>");
            // Here too the registered name, under Session::Configuration, differs from the
            // TolvanrixModel namespace of the type.
            qRegisterMetaType<Shares::SharesItem>("Vantorel::Applications::Session::Configuration::Shares::SharesItem");
            qRegisterMetaType<std::vector<Shares::SharesItem>>(
                "std::vector<Vantorel::Applications::Session::Configuration::Shares::SharesItem>");
            qRegisterMetaType<Users::UsersItem>("Vantorel::Applications::Session::Configuration::Users::UsersItem");
            qRegisterMetaType<std::vector<Users::UsersItem>>(
                "std::vector<Vantorel::Applications::Session::Configuration::Users::UsersItem>");
        }
    }

    void RegisterMetaTypes()
    {
        static std::once_flag once;
        // call_once makes concurrent first callers wait until RegisterAll has finished; any call
        // after that does nothing.
        std::call_once(once, RegisterAll);
    }
}
