/*
 * Checks that RegisterMetaTypes makes the program's record types known to Qt's meta-type registry
 * under their spelled names, including aliases such as fs::path and Optional<...>. It also checks
 * that a second call registers nothing new, and that records survive a copy into and out of a
 * QVariant made from the registry id.
 */
#include "Vantorel/Applications/TolvanrixGui/MetaTypes.h"

#include <QVariant>

#include <gtest/gtest.h>

using Vantorel::Applications::TolvanrixGui::RegisterMetaTypes;

TEST(MetaTypesTests, EveryRecordIsFoundUnderItsRegistryName)
{
    // Registers before any lookup. Unregistered names resolve to UnknownType.
    RegisterMetaTypes();
    // Each name is looked up as text, so it must match the registered spelling exactly, namespaces
    // and aliases included.
    const char* names[] = {
        "std::string",
        "std::vector<std::string>",
        "Pal::Guid",
        "fs::path",
        "fs::path::string_type",
        "Vantorel::Core::Types::IO::MountPointData",
        "std::vector<Vantorel::Core::Types::IO::MountPointData>",
        "Vantorel::Core::Types::IO::RelativeFileInformation",
        "std::vector<Vantorel::Core::Types::IO::RelativeFileInformation>",
        "Vantorel::Applications::Activity::ActivityItem",
        "std::vector<Vantorel::Applications::Activity::ActivityItem>",
        "Vantorel::Applications::History::HistoryItem",
        "std::vector<Vantorel::Applications::History::HistoryItem>",
        "Vantorel::Applications::Scheduled::ScheduledItem",
        "std::vector<Vantorel::Applications::Scheduled::ScheduledItem>",
        "Vantorel::Applications::Session::Transfers::TransferState",
        "Optional<Vantorel::Applications::Session::Transfers::TransferState>",
        "Vantorel::Applications::Session::Transfers::TransfersItem",
        "std::vector<Vantorel::Applications::Session::Transfers::TransfersItem>",
        "Vantorel::Applications::Common::FolderWatching::FolderwatcherStateItem",
        "std::vector<Vantorel::Applications::Common::FolderWatching::FolderwatcherStateItem>",
        "Vantorel::Applications::Settings::Bookmarks::BookmarksItem",
        "std::vector<Vantorel::Applications::Settings::Bookmarks::BookmarksItem>",
        "Vantorel::Applications::Session::Configuration::Shares::SharesItem",
        "std::vector<Vantorel::Applications::Session::Configuration::Shares::SharesItem>",
        "Vantorel::Applications::Session::Configuration::Users::UsersItem",
        "std::vector<Vantorel::Applications::Session::Configuration::Users::UsersItem>",
    };
    // QMetaType::type returns UnknownType for a name that was never registered. The name is
    // printed on failure.
    for (const char* name : names)
        EXPECT_NE(QMetaType::UnknownType, QMetaType::type(name)) << name;
    // The int64_t name resolves to the built-in LongLong id, not to a separate type.
    EXPECT_EQ(QMetaType::LongLong, QMetaType::type("int64_t"));
    // The alias names give the same id as the C++ types themselves, so values registered either
    // way are interchangeable.
    EXPECT_EQ(qMetaTypeId<Pal::Guid>(), QMetaType::type("Pal::Guid"));
    EXPECT_EQ(qMetaTypeId<boost::filesystem::path>(), QMetaType::type("fs::path"));

    // A second call registers nothing new.
    const int count = QMetaType::type("Vantorel::Applications::History::HistoryItem");
    // Called again: the id looked up before this call must be unchanged afterwards.
    RegisterMetaTypes();
    EXPECT_EQ(count, QMetaType::type("Vantorel::Applications::History::HistoryItem"));
}

TEST(MetaTypesTests, RecordsTravelInsideVariantsByValue)
{
    RegisterMetaTypes();
    Vantorel::Applications::History::HistoryItem item;
    item.jobName = "Nightly backup";
    item.totalBytes = 4096;
    const Pal::Guid id = Pal::Guid::NewGuid();

    // Constructed by copy from the registry, as a queued signal argument is.
    const int type = QMetaType::type("Vantorel::Applications::History::HistoryItem");
    // Builds the variant from the registry id and a pointer, which copies through the registered
    // copy constructor, the way a queued signal argument is copied.
    const QVariant copied(type, &item);
    // Relies on HistoryItem's operator== to compare all fields after the copy.
    EXPECT_EQ(item, copied.value<Vantorel::Applications::History::HistoryItem>());
    EXPECT_EQ(id, QVariant::fromValue(id).value<Pal::Guid>());

    // A user row travels alone too, with its edits.
    using Vantorel::Applications::TolvanrixModel::Session::Configuration::Users::UsersItem;
    // A users row with its first two arguments empty and an account built from name, password and
    // flags.
    UsersItem row({}, {}, Vantorel::Core::Common::User::UserAccountData::Create("carol", "secret", false, L""));
    // An edit after construction, so the copy below must carry both the changed value and the
    // dirty state.
    row.SetReadOnlyAccess(true);
    const int rowType = QMetaType::type("Vantorel::Applications::Session::Configuration::Users::UsersItem");
    const UsersItem travelled = QVariant(rowType, &row).value<UsersItem>();
    EXPECT_EQ("carol", travelled.GetUserName());
    EXPECT_TRUE(travelled.GetReadOnlyAccess());
    // The dirty flag survives the copy, so an edited row stays marked for saving after it crosses
    // a queued connection.
    EXPECT_TRUE(travelled.IsDirty());
}
