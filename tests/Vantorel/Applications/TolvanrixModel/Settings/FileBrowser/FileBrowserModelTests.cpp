/*
 * Tests FileBrowserModel, which keeps the last mount point, relative path and time for each server
 * ID and mirrors them in an XML state file. Each fixture redirects the data folder to a temporary
 * directory, so tests can write and read that file directly. The tests cover the exact file
 * format, rereading on every lookup, the thirty-day limit, the older utcSeconds attribute, and
 * damaged, unparseable or unwritable files. A stub model that always fails checks that
 * RecordLastLocation never throws and falls back to removing the server.
 */
#include "Vantorel/Applications/TolvanrixModel/Settings/FileBrowser/FileBrowserModel.h"

#include "Pal/Guid.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Paths.h"
#include "support/EnvironmentOverride.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Vantorel::Applications::TolvanrixModel::Settings::FileBrowser;
using Vantorel::Core::Types::Identifiers::ServerApplicationID;
using TestSupport::DataFolderOverride;
using TestSupport::TemporaryFolder;

namespace
{
    // A default-constructed ID is used for the local computer; the round-trip test shows it is
    // stored and written like any server ID.
    const ServerApplicationID LocalComputer;
    const ServerApplicationID ServerA(Pal::Guid("11111111-2222-3333-4444-555555555555"));
    const ServerApplicationID ServerB(Pal::Guid("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"));

    Pal::DateTime DaysAgo(int days)
    {
        // Days are turned into seconds in 64 bits before the subtraction; 31 days gives 31 × 86400
        // = 2678400 seconds.
        return Pal::DateTime::SubtractSeconds(Pal::DateTime::UtcNow(), static_cast<std::uint64_t>(days) * 86400);
    }

    // The time attribute is passed in whole, so callers can supply a time, a utcSeconds value or a
    // damaged attribute; the other values go in as given, without XML escaping.
    std::string IdElement(const std::string& serverId, const std::string& mountPoint, const std::string& relativePath,
                          const std::string& timeAttribute)
    {
        return "<id serverID=\"" + serverId + "\"><lastLocation mountPoint=\"" + mountPoint + "\" relativePath=\"" +
               relativePath + "\" " + timeAttribute + "/></id>";
    }

    std::string TimeOf(const Pal::DateTime& time)
    {
        return "time=\"" + time.ToIsoString() + "\"";
    }

    class FileBrowserModelTest : public testing::Test
    {
    protected:
        std::filesystem::path StatePath() const
        {
            // Resolved on every call, so it follows the data folder override that is active for
            // the fixture.
            return std::filesystem::path(Vantorel::Core::Paths::GetFileBrowserStateFilePath());
        }

        void WriteState(const std::string& entries) const
        {
            // Binary mode and truncation make the file hold exactly the given text.
            std::ofstream stream(StatePath(), std::ios::binary | std::ios::trunc);
            stream << "<data version=\"1.0\">" << entries << "</data>";
        }

        std::string ReadState() const
        {
            std::ifstream stream(StatePath(), std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
        }

        static void ExpectLocation(const std::optional<LastLocation>& actual, const std::wstring& mountPoint,
                                   const std::wstring& relativePath)
        {
            ASSERT_TRUE(actual.has_value());
            EXPECT_EQ(mountPoint, actual->mountPoint);
            EXPECT_EQ(relativePath, actual->relativePath);
        }

        // Members are built in declaration order, so the folder override is active before the
        // model exists and stays active until after the model is destroyed.
        TemporaryFolder root_;
        DataFolderOverride folders_{root_};
        FileBrowserModel model_;
    };

    TEST_F(FileBrowserModelTest, TheFirstLocationCreatesTheFileWithOneEntry)
    {
        // A lookup on a model with no file finds nothing and creates no file.
        EXPECT_FALSE(model_.GetLastLocation(ServerA).has_value());
        EXPECT_FALSE(std::filesystem::exists(StatePath()));

        // The last argument is an offset in minutes: 60 appears as +01:00 in the expected time.
        const Pal::DateTime time = Pal::DateTime::FromComponents(2030, 1, 17, 15, 4, 5, 60);
        model_.SetLastLocation(ServerA, {L"Share", L"docs/reports", time});

        // The expected text fixes the layout exactly: four spaces of indent per level, attributes
        // in this order, and a final newline.
        const std::string expected = "<data version=\"1.0\">\n"
                                     "    <id serverID=\"11111111-2222-3333-4444-555555555555\">\n"
                                     "        <lastLocation mountPoint=\"Share\" relativePath=\"docs/reports\" "
                                     "time=\"2030-01-17T15:04:05+01:00\"/>\n"
                                     "    </id>\n"
                                     "</data>\n";
        EXPECT_EQ(expected, ReadState());
    }

    TEST_F(FileBrowserModelTest, LocationsRoundTripThroughTheFileForEveryServerIncludingTheLocalComputer)
    {
        const Pal::DateTime time = Pal::DateTime::Now();
        model_.SetLastLocation(LocalComputer, {L"Home", L"", time});
        // XML special characters, non-ASCII text and a percent sequence check that escaping and
        // encoding survive a write and a read by a separate model.
        model_.SetLastLocation(ServerA, {L"Caf\u00e9 & <Co>", L"a%20b/\u65e5\u672c", time});

        // A fresh instance has nothing in memory from the first, so everything it returns comes
        // from the file.
        FileBrowserModel reader;
        ExpectLocation(reader.GetLastLocation(LocalComputer), L"Home", L"");
        const auto remote = reader.GetLastLocation(ServerA);
        ExpectLocation(remote, L"Caf\u00e9 & <Co>", L"a%20b/\u65e5\u672c");
        EXPECT_EQ(time.ToIsoString(), remote->time.ToIsoString());
        EXPECT_FALSE(reader.GetLastLocation(ServerB).has_value());
        EXPECT_NE(std::string::npos, ReadState().find("serverID=\"00000000-0000-0000-0000-000000000000\""));
    }

    TEST_F(FileBrowserModelTest, WithoutAFileTheMapIsEmptied)
    {
        model_.SetLastLocation(ServerA, {L"Share", L"x", Pal::DateTime::Now()});
        // Deleting the file behind the model empties its map on the next lookup, so
        // GetLastLocation rereads the file and does not just trust memory.
        std::filesystem::remove(StatePath());
        EXPECT_FALSE(model_.GetLastLocation(ServerA).has_value());
    }

    TEST_F(FileBrowserModelTest, EntriesOlderThanThirtyDaysAreForgottenAndLeaveTheFileAtTheNextSave)
    {
        // 31 days is past the thirty-day limit and 29 is within it.
        WriteState(IdElement(ServerA.ToString(), "Old", "", TimeOf(DaysAgo(31))) +
                   IdElement(ServerB.ToString(), "Recent", "", TimeOf(DaysAgo(29))));
        EXPECT_FALSE(model_.GetLastLocation(ServerA).has_value());
        ExpectLocation(model_.GetLastLocation(ServerB), L"Recent", L"");

        // Any save after the load writes only the entries still held, so the expired one leaves
        // the file.
        model_.SetLastLocation(LocalComputer, {L"Home", L"", Pal::DateTime::Now()});
        const std::string text = ReadState();
        EXPECT_EQ(std::string::npos, text.find("Old"));
        EXPECT_NE(std::string::npos, text.find("Recent"));
    }

    TEST_F(FileBrowserModelTest, TheOlderSecondsFormIsReadAndRewrittenAsTime)
    {
        const std::int64_t recent = DaysAgo(1).ToUtcSeconds();
        // Whole 64-bit seconds: a time after 2038 is not cut to 32 bits.
        const std::int64_t after2038 = 4102444800; // 2100-01-01 00:00:00 UTC
        WriteState(IdElement(ServerA.ToString(), "A", "p", "utcSeconds=\"" + std::to_string(recent) + "\"") +
                   IdElement(ServerB.ToString(), "B", "", "utcSeconds=\"" + std::to_string(after2038) + "\""));

        const auto a = model_.GetLastLocation(ServerA);
        ExpectLocation(a, L"A", L"p");
        EXPECT_EQ(recent, a->time.ToUtcSeconds());
        // The seconds form has no offset, so the value read back has offset 0.
        EXPECT_EQ(0, a->time.GetOffsetMinutes());
        const auto b = model_.GetLastLocation(ServerB);
        ExpectLocation(b, L"B", L"");
        EXPECT_EQ("2100-01-01T00:00:00+00:00", b->time.ToIsoString());

        // The next save writes every entry in the time form, so no utcSeconds attribute is left.
        model_.SetLastLocation(LocalComputer, {L"Home", L"", Pal::DateTime::Now()});
        const std::string text = ReadState();
        EXPECT_EQ(std::string::npos, text.find("utcSeconds"));
        EXPECT_NE(std::string::npos, text.find("time=\"2100-01-01T00:00:00+00:00\""));
    }

    TEST_F(FileBrowserModelTest, TheSamePlaceWithANewerTimeChangesNothing)
    {
        // Two days back, so the later Now is clearly newer.
        const Pal::DateTime first = DaysAgo(2);
        model_.SetLastLocation(ServerA, {L"Share", L"docs", first});
        const std::string before = ReadState();

        // Same mount point and path: the stored time is kept and the file is not rewritten, even
        // though the new time is later.
        model_.SetLastLocation(ServerA, {L"Share", L"docs", Pal::DateTime::Now()});
        EXPECT_EQ(before, ReadState());
        EXPECT_EQ(first.ToIsoString(), model_.GetLastLocation(ServerA)->time.ToIsoString());

        // The path is compared case-sensitively, so "Docs" after "docs" counts as a new place.
        model_.SetLastLocation(ServerA, {L"Share", L"Docs", Pal::DateTime::Now()});
        ExpectLocation(model_.GetLastLocation(ServerA), L"Share", L"Docs");
    }

    TEST_F(FileBrowserModelTest, DamagedOrIncompleteEntriesAreSkippedAndTheOthersKept)
    {
        const std::string now = TimeOf(Pal::DateTime::Now());
        // In order: an invalid GUID, an id with no lastLocation, an unreadable time, a missing
        // mountPoint, a missing serverID, then a valid ServerB entry. All three ServerA entries
        // are damaged, so A ends with nothing while B is kept.
        WriteState(IdElement("not-a-guid", "Bad", "", now) + "<id serverID=\"" + ServerA.ToString() + "\"/>" +
                   IdElement(ServerA.ToString(), "Share", "", "time=\"yesterday\"") +
                   "<id serverID=\"" + ServerA.ToString() + "\"><lastLocation relativePath=\"x\" " + now + "/></id>" +
                   "<id><lastLocation mountPoint=\"M\" relativePath=\"\" " + now + "/></id>" +
                   IdElement(ServerB.ToString(), "Good", "kept", now));

        EXPECT_FALSE(model_.GetLastLocation(ServerA).has_value());
        ExpectLocation(model_.GetLastLocation(ServerB), L"Good", L"kept");
    }

    TEST_F(FileBrowserModelTest, AFileThatDoesNotParseLeavesTheMapAsItWas)
    {
        model_.SetLastLocation(ServerA, {L"Share", L"x", Pal::DateTime::Now()});
        // Truncated XML fails to parse, and the earlier map is kept instead of being emptied as it
        // is when the file is missing.
        std::ofstream(StatePath(), std::ios::trunc) << "<data><id";
        ExpectLocation(model_.GetLastLocation(ServerA), L"Share", L"x");
    }

    TEST_F(FileBrowserModelTest, TheLaterOfTwoEntriesForOneServerWins)
    {
        const std::string now = TimeOf(Pal::DateTime::Now());
        // Both ServerA entries are valid; the one later in the file replaces the earlier one.
        WriteState(IdElement(ServerA.ToString(), "First", "", now) + IdElement(ServerA.ToString(), "Second", "", now));
        ExpectLocation(model_.GetLastLocation(ServerA), L"Second", L"");
    }

    TEST_F(FileBrowserModelTest, RemovingWritesTheFileOnlyWhenAnEntryWasThere)
    {
        // Removing an entry that is not there returns false and leaves no file behind.
        EXPECT_FALSE(model_.RemoveLastLocation(ServerA));
        EXPECT_FALSE(std::filesystem::exists(StatePath()));

        model_.SetLastLocation(ServerA, {L"Share", L"", Pal::DateTime::Now()});
        model_.SetLastLocation(ServerB, {L"Other", L"", Pal::DateTime::Now()});
        EXPECT_TRUE(model_.RemoveLastLocation(ServerA));
        // The second removal finds nothing left and returns false.
        EXPECT_FALSE(model_.RemoveLastLocation(ServerA));

        // A fresh reader shows the removal was saved and that ServerB outlived it.
        FileBrowserModel reader;
        EXPECT_FALSE(reader.GetLastLocation(ServerA).has_value());
        ExpectLocation(reader.GetLastLocation(ServerB), L"Other", L"");
    }

    TEST_F(FileBrowserModelTest, AChangeBeforeTheFirstReadKeepsTheOtherServersOfTheFile)
    {
        WriteState(IdElement(ServerB.ToString(), "Other", "deep", TimeOf(Pal::DateTime::Now())));
        // The model's first call is a set, yet the file's ServerB entry survives, so the set
        // merges into what the file already held.
        model_.SetLastLocation(ServerA, {L"Share", L"", Pal::DateTime::Now()});

        FileBrowserModel reader;
        ExpectLocation(reader.GetLastLocation(ServerB), L"Other", L"deep");
        ExpectLocation(reader.GetLastLocation(ServerA), L"Share", L"");
    }

    TEST_F(FileBrowserModelTest, AFailedSaveKeepsTheChangeInMemory)
    {
        // A directory at the state file's path makes the save fail; SetLastLocation must not
        // throw, and the entry stays in memory, as the successful remove shows.
        std::filesystem::create_directories(StatePath());
        model_.SetLastLocation(ServerA, {L"Share", L"x", Pal::DateTime::Now()});
        EXPECT_TRUE(std::filesystem::is_directory(StatePath()));
        EXPECT_TRUE(model_.RemoveLastLocation(ServerA));
    }

    // Fails every SetLastLocation and records the removals asked for.
    class FailingModel : public IFileBrowserModel
    {
    public:
        void SetFileBrowserChanged(IFileBrowserChanged*) override {}
        void SetLastLocation(const ServerApplicationID&, const LastLocation&) override
        {
            // Throws on every call, so RecordLastLocation always takes its error path.
            Pal::Throw("cannot store");
        }
        bool RemoveLastLocation(const ServerApplicationID& serverId) override
        {
            // The ID is recorded before the optional throw, so the test sees the attempt even when
            // it fails.
            removed.push_back(serverId);
            if (failRemove)
                Pal::Throw("cannot remove");
            return true;
        }
        std::optional<LastLocation> GetLastLocation(const ServerApplicationID&) override { return std::nullopt; }

        std::vector<ServerApplicationID> removed;
        bool failRemove = false;
    };

    TEST_F(FileBrowserModelTest, RecordingStoresTheCurrentTime)
    {
        const Pal::DateTime before = Pal::DateTime::Now();
        // RecordLastLocation stamps the current time, which the test pins between the before and
        // after readings.
        RecordLastLocation(model_, ServerA, L"Share", L"sub");
        const auto location = model_.GetLastLocation(ServerA);
        ExpectLocation(location, L"Share", L"sub");
        EXPECT_FALSE(Pal::DateTime::IsBefore(location->time, before));
        EXPECT_FALSE(Pal::DateTime::IsAfter(location->time, Pal::DateTime::Now()));
    }

    TEST_F(FileBrowserModelTest, RecordingThatFailsForgetsTheServerAndNeverThrows)
    {
        FailingModel failing;
        // The store failure is caught and RecordLastLocation removes that server instead.
        EXPECT_NO_THROW(RecordLastLocation(failing, ServerA, L"Share", L""));
        EXPECT_EQ(std::vector<ServerApplicationID>{ServerA}, failing.removed);

        failing.failRemove = true;
        // When the removal throws as well, nothing escapes, and the removal was still tried,
        // giving two recorded IDs.
        EXPECT_NO_THROW(RecordLastLocation(failing, ServerB, L"Share", L""));
        EXPECT_EQ(2u, failing.removed.size());
    }
}
