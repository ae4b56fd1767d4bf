#pragma once

#include "Pal/Guid.h"
#include "Vantorel/Applications/TolvanrixModel/Activity/ActivityItem.h"
#include "Vantorel/Applications/TolvanrixModel/Scheduled/ScheduledItem.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Shares/SharesItem.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Users/UsersItem.h"
#include "Vantorel/Applications/TolvanrixModel/Session/History/HistoryItem.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Transfers/TransferState.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Transfers/TransfersItem.h"
#include "Vantorel/Applications/TolvanrixModel/Settings/Bookmarks/BookmarksItem.h"
#include "Vantorel/Applications/TolvanrixModel/WatchFolders/IWatchFoldersModel.h"
#include "Vantorel/Core/Types/IO/MountPointData.h"
#include "Vantorel/Core/Types/IO/RelativeFileInformation.h"

#include <QMetaType>

#include <boost/filesystem/path.hpp>

#include <optional>
#include <string>
#include <vector>

// The model records and core values that travel inside QVariants and signal arguments.
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(std::vector<std::string>)
Q_DECLARE_METATYPE(Pal::Guid)
Q_DECLARE_METATYPE(boost::filesystem::path)
Q_DECLARE_METATYPE(Vantorel::Core::Types::IO::MountPointData)
Q_DECLARE_METATYPE(std::vector<Vantorel::Core::Types::IO::MountPointData>)
Q_DECLARE_METATYPE(Vantorel::Core::Types::IO::RelativeFileInformation)
Q_DECLARE_METATYPE(std::vector<Vantorel::Core::Types::IO::RelativeFileInformation>)
Q_DECLARE_METATYPE(Vantorel::Applications::Activity::ActivityItem)
Q_DECLARE_METATYPE(std::vector<Vantorel::Applications::Activity::ActivityItem>)
Q_DECLARE_METATYPE(Vantorel::Applications::History::HistoryItem)
Q_DECLARE_METATYPE(std::vector<Vantorel::Applications::History::HistoryItem>)
Q_DECLARE_METATYPE(Vantorel::Applications::Scheduled::ScheduledItem)
Q_DECLARE_METATYPE(std::vector<Vantorel::Applications::Scheduled::ScheduledItem>)
Q_DECLARE_METATYPE(Vantorel::Applications::Session::Transfers::TransferState)
Q_DECLARE_METATYPE(std::optional<Vantorel::Applications::Session::Transfers::TransferState>)
Q_DECLARE_METATYPE(Vantorel::Applications::Session::Transfers::TransfersItem)
Q_DECLARE_METATYPE(std::vector<Vantorel::Applications::Session::Transfers::TransfersItem>)
Q_DECLARE_METATYPE(Vantorel::Applications::TolvanrixModel::WatchFolders::FolderwatcherStateItem)
Q_DECLARE_METATYPE(std::vector<Vantorel::Applications::TolvanrixModel::WatchFolders::FolderwatcherStateItem>)
Q_DECLARE_METATYPE(Vantorel::Applications::Settings::Bookmarks::BookmarksItem)
Q_DECLARE_METATYPE(std::vector<Vantorel::Applications::Settings::Bookmarks::BookmarksItem>)
Q_DECLARE_METATYPE(Vantorel::Applications::TolvanrixModel::Session::Configuration::Shares::SharesItem)
Q_DECLARE_METATYPE(std::vector<Vantorel::Applications::TolvanrixModel::Session::Configuration::Shares::SharesItem>)
Q_DECLARE_METATYPE(Vantorel::Applications::TolvanrixModel::Session::Configuration::Users::UsersItem)
Q_DECLARE_METATYPE(std::vector<Vantorel::Applications::TolvanrixModel::Session::Configuration::Users::UsersItem>)

namespace Vantorel::Applications::TolvanrixGui
{
    // Registers the types above under their registry names ("std::string", "Pal::Guid", "fs::path",
    // "Vantorel::Applications::History::HistoryItem", ...). Only the first call in a process registers.
    void RegisterMetaTypes();
}
