/*
 * Exercises the settings model against real files. Each test gets a temporary folder, and
 * DataFolderOverride points the data paths into it, so Load and Save touch only that folder. A
 * DirtyListener is registered on the fixture model and records the dirty flag at every
 * announcement, which lets tests check that only transitions between clean and dirty are reported.
 * Tests either write raw XML with WriteSettings or CurrentFormat and then call Load, or call Save
 * and compare the bytes on disk. They cover the current format, an older serialization format,
 * damaged or other-version files, failed saves and saving on a second thread.
 */
#include "Vantorel/Applications/TolvanrixModel/Settings/SettingsModel.h"

#include "Vantorel/Core/Paths.h"
#include "support/EnvironmentOverride.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Vantorel::Applications::TolvanrixModel::Settings;
using Vantorel::Applications::TolvanrixModel::Settings::Bookmarks::BookmarksItem;
using TestSupport::DataFolderOverride;
using TestSupport::TemporaryFolder;

namespace
{
    // Records the model's IsDirty value at each IsDirtyChanged notification, so states holds the
    // announced sequence, for example {true, false} for one edit followed by a save.
    class DirtyListener : public ISettingsChanged
    {
    public:
        explicit DirtyListener(const ISettingsModel& model) : model_(model) {}
        // Reads the flag back from the model instead of receiving it, so the recorded value is
        // what the model reports at the moment it notifies.
        void IsDirtyChanged() override { states.push_back(model_.IsDirty()); }

        std::vector<bool> states;

    private:
        // Held by reference, so the listener must not outlive the model it reads.
        const ISettingsModel& model_;
    };

    class SettingsModelTest : public testing::Test
    {
    protected:
        // Registering here means every test sees announcements from its first edit onward. Members
        // are initialised before this body runs, so model_ and listener_ are ready.
        SettingsModelTest() { model_->SetSettingsChanged(&listener_); }

        std::filesystem::path SettingsPath() const
        {
            return std::filesystem::path(Vantorel::Core::Paths::GetSettingsFilePath());
        }

        // The file where Load keeps a byte copy of a settings file it could not use; SettingsModel
        // derives its path from the settings file path.
        std::filesystem::path DamagedCopyPath() const
        {
            return std::filesystem::path(SettingsModel::GetDamagedCopyPath(Vantorel::Core::Paths::GetSettingsFilePath()));
        }

        // Truncates the file and writes it in binary mode, so the content reaches disk byte for
        // byte with no newline translation.
        void WriteSettings(const std::string& content) const
        {
            std::ofstream stream(SettingsPath(), std::ios::binary | std::ios::trunc);
            stream << content;
        }

        static std::string ReadFile(const std::filesystem::path& path)
        {
            std::ifstream stream(path, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
        }

        // A current-format file with the given "general" attributes and bookmark elements.
        static std::string CurrentFormat(const std::string& generalAttributes, const std::string& bookmarks,
                                         const std::string& version = " version=\"1.0\"")
        {
            // Example: CurrentFormat("a=\"1\"", "") gives <data version="1.0"><settings><general
            // a="1"/><bookmarks></bookmarks></settings></data>. Passing "" as the version leaves
            // the attribute out entirely.
            return "<data" + version + "><settings><general " + generalAttributes + "/><bookmarks>" + bookmarks +
                   "</bookmarks></settings></data>";
        }

        // Dereferences without a check, relying on Create giving a model whose sub-models are
        // present.
        General::IGeneralModel& General() { return *model_->GetGeneralModel(); }
        Bookmarks::IBookmarksModel& BookmarkList() { return *model_->GetBookmarksModel(); }

        // Members initialise in declaration order: the temporary folder, then the override that
        // points the data paths into it, then the model, then the listener that holds a reference
        // to the model. The listener must come after the model it refers to.
        TemporaryFolder root_;
        DataFolderOverride folders_{root_};
        std::shared_ptr<SettingsModel> model_ = SettingsModel::Create();
        DirtyListener listener_{*model_};
    };

    TEST_F(SettingsModelTest, WithoutAFileLoadChangesNothingAndTheLanguageStaysEmpty)
    {
        // Load is called with no settings file present.
        model_->Load();
        EXPECT_EQ("", General().GetLanguageString());
        EXPECT_TRUE(BookmarkList().GetBookmarks().empty());
        EXPECT_FALSE(model_->IsDirty());
        // Nothing is announced, because the dirty flag never changed.
        EXPECT_TRUE(listener_.states.empty());
        // Loading must not create the file.
        EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
    }

    TEST_F(SettingsModelTest, OnlyTheChangeFromCleanToDirtyIsAnnounced)
    {
        // Three edits across both sub-models; only the first makes the model dirty, so exactly one
        // announcement is expected.
        General().SetThemeIsDark(true);
        General().SetLastServer("host");
        BookmarkList().AddBookmark({"host", "admin"});
        EXPECT_TRUE(model_->IsDirty());
        EXPECT_EQ(std::vector<bool>{true}, listener_.states);

        // Save clears the flag and announces the change back to clean.
        model_->Save();
        EXPECT_FALSE(model_->IsDirty());
        EXPECT_EQ((std::vector<bool>{true, false}), listener_.states);

        // Saving a model that is already clean announces nothing, so the record stays at two
        // entries.
        model_->Save();
        EXPECT_EQ(2u, listener_.states.size());
    }

    TEST_F(SettingsModelTest, SavesOnTheWorkerWhileTheGuiThreadEdits)
    {
        // The worker saves while the GUI thread adds and removes bookmarks and changes the general
        // settings. Afterwards the settings are either dirty or exactly what the file holds: an edit
        // made after a save read the values keeps them dirty.
        model_->SetSettingsChanged(nullptr);
        // The listener was detached just above because its states vector has no guard, and the
        // worker's saves may announce changes.
        std::atomic<bool> done{false};
        // Saves in a tight loop until the main thread sets done. The 100000-round cap ends the
        // loop even if the flag is never seen.
        std::thread worker([&] {
            for (int round = 0; !done && round < 100000; ++round)
                model_->Save();
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Runs at most 2000 rounds or five seconds, whichever ends first. Every third round also
        // removes the first bookmark, and the left browser alternates between hidden and shown.
        for (int round = 0; round < 2000 && std::chrono::steady_clock::now() < deadline; ++round)
        {
            BookmarkList().AddBookmark({"host" + std::to_string(round), "user"});
            if (round % 3 == 0)
                BookmarkList().RemoveBookmarkAt(0);
            General().SetLastServer("host" + std::to_string(round));
            if (round % 2 == 0)
                General().HideLeftBrowser();
            else
                General().ShowLeftBrowser();
        }
        done = true;
        worker.join();

        // A last save on this thread covers edits that the worker's final save missed; the
        // assertion checks that this save leaves the model clean.
        if (model_->IsDirty())
            model_->Save();
        ASSERT_FALSE(model_->IsDirty());
        // A second model reading the file must match the in-memory values, which shows that a
        // clean flag really means the file holds those values.
        const std::shared_ptr<SettingsModel> reloaded = SettingsModel::Create();
        reloaded->Load();
        EXPECT_EQ(BookmarkList().GetBookmarks(), reloaded->GetBookmarksModel()->GetBookmarks());
        EXPECT_EQ(General().GetLastServer(), reloaded->GetGeneralModel()->GetLastServer());
        EXPECT_EQ(General().GetUpperPanelDisplay(), reloaded->GetGeneralModel()->GetUpperPanelDisplay());
    }

    TEST_F(SettingsModelTest, DefaultsAreWrittenAsTheThreeTextsOnly)
    {
        // A fresh model saved with no edits leaves out flags and numbers at their defaults. Only
        // the three text attributes are written, even when they are empty, using four-space
        // indentation and a final newline.
        model_->Save();
        const std::string expected = "<data version=\"1.0\">\n"
                                     "    <settings>\n"
                                     "        <general languageCode=\"\" lastServer=\"\" lastUsername=\"\"/>\n"
                                     "        <bookmarks/>\n"
                                     "    </settings>\n"
                                     "</data>\n";
        EXPECT_EQ(expected, ReadFile(SettingsPath()));
    }

    TEST_F(SettingsModelTest, EverySettingIsWrittenInItsOrderAndEscaped)
    {
        // Every general setting is moved away from its default so that each attribute appears in
        // the output.
        General().SetDontPromptForATransferName(true);
        General().SetThemeIsDark(true);
        General().SetUpperPanelDisplay(2);
        General().SetBottomPanelDisplayed(false);
        General().SetLanguageString("ko");
        // Ampersand, angle brackets and quotes must come out as entity references. The UTF-8 bytes
        // of the username are written unchanged.
        General().SetLastServer("a&b<c>\"d\"");
        General().SetLastUsername("us\xC3\xA9r");
        BookmarkList().AddBookmark({"host1", "admin"});
        // An empty username is still written, as an empty attribute.
        BookmarkList().AddBookmark({"host2", ""});
        model_->Save();

        const std::string expected =
            "<data version=\"1.0\">\n"
            "    <settings>\n"
            "        <general doNotPromptTransferName=\"1\" themeIsDark=\"1\" upperPanelDisplay=\"2\" "
            "bottomPanelDisplayed=\"0\" languageCode=\"ko\" lastServer=\"a&amp;b&lt;c&gt;&quot;d&quot;\" "
            "lastUsername=\"us\xC3\xA9r\"/>\n"
            "        <bookmarks>\n"
            "            <bookmark server=\"host1\" username=\"admin\"/>\n"
            "            <bookmark server=\"host2\" username=\"\"/>\n"
            "        </bookmarks>\n"
            "    </settings>\n"
            "</data>\n";
        EXPECT_EQ(expected, ReadFile(SettingsPath()));
    }

    TEST_F(SettingsModelTest, SavedSettingsLoadIntoAFreshModel)
    {
        General().SetDontPromptForATransferName(true);
        General().SetThemeIsDark(true);
        General().SetUpperPanelDisplay(1);
        General().SetBottomPanelDisplayed(false);
        General().SetLanguageString("de");
        General().SetLastServer("a&b<c>");
        General().SetLastUsername("admin");
        BookmarkList().SetBookmarks({{"host1", "admin"}, {"host2", "root"}});
        model_->Save();

        // A second model with its own listener loads the file that the fixture model has just
        // written.
        const auto other = SettingsModel::Create();
        DirtyListener otherListener(*other);
        other->SetSettingsChanged(&otherListener);
        other->Load();

        const auto& general = *other->GetGeneralModel();
        EXPECT_TRUE(general.GetDontPromptForATransferName());
        EXPECT_TRUE(general.GetThemeIsDark());
        EXPECT_EQ(1, general.GetUpperPanelDisplay());
        EXPECT_FALSE(general.GetBottomPanelDisplayed());
        EXPECT_EQ("de", general.GetLanguageString());
        EXPECT_EQ("a&b<c>", general.GetLastServer());
        EXPECT_EQ("admin", general.GetLastUsername());
        // GetBookmarks also reports a change counter through the pointer. One load that replaced
        // the empty list gives 1.
        std::int32_t counter = 0;
        EXPECT_EQ((std::vector<BookmarksItem>{{"host1", "admin"}, {"host2", "root"}}),
                  other->GetBookmarksModel()->GetBookmarks(&counter));
        EXPECT_EQ(1, counter);

        // Dirty while the values were applied, clean once the load is done; a second load changes nothing.
        EXPECT_FALSE(other->IsDirty());
        EXPECT_EQ((std::vector<bool>{true, false}), otherListener.states);
        // Loading the same file again finds no difference, so there is no announcement and the
        // bookmark counter stays at 1.
        other->Load();
        EXPECT_EQ(2u, otherListener.states.size());
        other->GetBookmarksModel()->GetBookmarks(&counter);
        EXPECT_EQ(1, counter);
    }

    TEST_F(SettingsModelTest, MissingOrUnreadableAttributesGiveTheDefaults)
    {
        // Every general value is first moved away from its default, to show which values Load
        // resets and which it keeps.
        General().SetDontPromptForATransferName(true);
        General().SetThemeIsDark(true);
        General().SetUpperPanelDisplay(2);
        General().SetBottomPanelDisplayed(false);
        General().SetLanguageString("ja");
        General().SetLastServer("kept server");
        General().SetLastUsername("kept user");

        // The file has no doNotPromptTransferName, languageCode, lastServer or lastUsername
        // attribute, and unparseable values for the other three.
        WriteSettings(CurrentFormat("themeIsDark=\"yes\" upperPanelDisplay=\"x\" bottomPanelDisplayed=\"maybe\"", ""));
        model_->Load();

        // Flags and the panel number fall back to their defaults and the missing language becomes
        // "en". The missing server and username keep the values already in memory.
        EXPECT_FALSE(General().GetDontPromptForATransferName());
        EXPECT_FALSE(General().GetThemeIsDark());
        EXPECT_EQ(0, General().GetUpperPanelDisplay());
        EXPECT_TRUE(General().GetBottomPanelDisplayed());
        EXPECT_EQ("en", General().GetLanguageString());
        EXPECT_EQ("kept server", General().GetLastServer());
        EXPECT_EQ("kept user", General().GetLastUsername());
        // The load leaves the model clean, even though the edits above made it dirty.
        EXPECT_FALSE(model_->IsDirty());
    }

    TEST_F(SettingsModelTest, AttributeValuesAreReadByTheXmlRules)
    {
        struct Case
        {
            const char* attributes;
            bool dontPrompt;
            bool dark;
            std::int32_t upper;
            bool bottom;
            const char* language;
        };
        // Per these cases, "true" and any nonzero number such as "7" read as true, while "false"
        // and "0" read as false. An explicit empty languageCode stays empty instead of becoming
        // "en", and upperPanelDisplay takes negative or large numbers as they are.
        const Case cases[] = {
            {"doNotPromptTransferName=\"true\" themeIsDark=\"7\" bottomPanelDisplayed=\"false\" languageCode=\"\"",
             true, true, 0, false, ""},
            {"doNotPromptTransferName=\"0\" themeIsDark=\"false\" bottomPanelDisplayed=\"1\" languageCode=\"es\"",
             false, false, 0, true, "es"},
            {"upperPanelDisplay=\"-4\"", false, false, -4, true, "en"},
            {"upperPanelDisplay=\"99\"", false, false, 99, true, "en"},
        };
        // Every case reloads the same fixture model, so a case that omits an attribute expects its
        // default and not the value from the previous case.
        for (const Case& c : cases)
        {
            WriteSettings(CurrentFormat(c.attributes, ""));
            model_->Load();
            EXPECT_EQ(c.dontPrompt, General().GetDontPromptForATransferName()) << c.attributes;
            EXPECT_EQ(c.dark, General().GetThemeIsDark()) << c.attributes;
            EXPECT_EQ(c.upper, General().GetUpperPanelDisplay()) << c.attributes;
            EXPECT_EQ(c.bottom, General().GetBottomPanelDisplayed()) << c.attributes;
            EXPECT_EQ(c.language, General().GetLanguageString()) << c.attributes;
        }
    }

    TEST_F(SettingsModelTest, OnlyVersionOneLoads)
    {
        struct Case
        {
            const char* version;
            bool loads;
        };
        // Version "1.0", version "1" and no version attribute all load. Version "2" and "v1" leave
        // the model untouched.
        const Case cases[] = {{" version=\"1.0\"", true}, {" version=\"1\"", true}, {"", true},
                              {" version=\"2\"", false}, {" version=\"v1\"", false}};
        for (const Case& c : cases)
        {
            // Each case uses a fresh model, so values from a case that loads cannot mask a case
            // that is rejected.
            const auto model = SettingsModel::Create();
            WriteSettings(CurrentFormat("languageCode=\"fr\"", "<bookmark server=\"h\" username=\"u\"/>", c.version));
            model->Load();
            // A rejected file leaves the language empty and the bookmark count at zero.
            EXPECT_EQ(c.loads ? "fr" : "", model->GetGeneralModel()->GetLanguageString()) << c.version;
            EXPECT_EQ(c.loads ? 1 : 0, model->GetBookmarksModel()->GetBookmarkCount()) << c.version;
        }
    }

    TEST_F(SettingsModelTest, BookmarksAreEveryBookmarkElementInDocumentOrder)
    {
        // Bookmark elements are collected at any depth under bookmarks, including one inside an
        // unrelated group and one nested in another bookmark. They come in the order of their
        // start tags: a, b, c, d.
        WriteSettings(CurrentFormat("", "<bookmark server=\"a\" username=\"1\"/>"
                                        "<group><bookmark server=\"b\" username=\"2\">"
                                        "<bookmark server=\"c\" username=\"3\"/></bookmark></group>"
                                        "<bookmark server=\"d\" username=\"4\"/>"));
        model_->Load();
        const std::vector<BookmarksItem> expected = {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}};
        EXPECT_EQ(expected, BookmarkList().GetBookmarks());
    }

    TEST_F(SettingsModelTest, IncompleteBookmarksReadAsEmptyTextsAndBlankOnesAreSkipped)
    {
        // A missing server or username reads as an empty text, and a bookmark with neither is
        // dropped, so three elements give two items.
        WriteSettings(CurrentFormat("", "<bookmark server=\"a\"/><bookmark/><bookmark username=\"u\"/>"));
        model_->Load();
        EXPECT_EQ((std::vector<BookmarksItem>{{"a", ""}, {"", "u"}}), BookmarkList().GetBookmarks());
    }

    TEST_F(SettingsModelTest, BookmarksDifferingOnlyInLetterCaseReplaceTheList)
    {
        BookmarkList().SetBookmarks({{"host1", "admin"}});
        model_->Save();
        // SetBookmarks counts one change. The load treats letter case as a difference, so it
        // replaces the list and counts a second change, which makes the counter 2.
        WriteSettings(CurrentFormat("", "<bookmark server=\"HOST1\" username=\"Admin\"/>"));
        model_->Load();
        std::int32_t counter = 0;
        EXPECT_EQ((std::vector<BookmarksItem>{{"HOST1", "Admin"}}), BookmarkList().GetBookmarks(&counter));
        EXPECT_EQ(2, counter);
    }

    TEST_F(SettingsModelTest, SettingsWithoutGeneralStillReadTheBookmarks)
    {
        // The dark theme set in memory survives because the file has no general element to apply.
        General().SetThemeIsDark(true);
        WriteSettings("<data version=\"1.0\"><settings><bookmarks><bookmark server=\"s\" username=\"u\"/>"
                      "</bookmarks></settings></data>");
        model_->Load();
        EXPECT_TRUE(General().GetThemeIsDark());
        EXPECT_EQ((std::vector<BookmarksItem>{{"s", "u"}}), BookmarkList().GetBookmarks());
        // The model ends clean, even though the dark theme in memory was never written to this
        // file.
        EXPECT_FALSE(model_->IsDirty());
    }

    TEST_F(SettingsModelTest, StructureFailuresStopTheLoadWhereTheyOccur)
    {
        // Starts from a saved, clean state with one bookmark and an empty listener record.
        BookmarkList().SetBookmarks({{"mine", "me"}});
        model_->Save();
        listener_.states.clear();

        // Without "settings": nothing applied and the dirty flag as it was.
        WriteSettings("<data version=\"1.0\"><other/></data>");
        model_->Load();
        EXPECT_EQ("", General().GetLanguageString());
        EXPECT_FALSE(model_->IsDirty());
        EXPECT_TRUE(listener_.states.empty());

        // Without "bookmarks": the general settings are applied, the bookmarks kept, the model stays dirty.
        WriteSettings("<data><settings><general languageCode=\"fr\"/></settings></data>");
        model_->Load();
        EXPECT_EQ("fr", General().GetLanguageString());
        EXPECT_EQ((std::vector<BookmarksItem>{{"mine", "me"}}), BookmarkList().GetBookmarks());
        // The load stopped at the missing bookmarks element, so it did not mark the model clean,
        // even though the general values were applied.
        EXPECT_TRUE(model_->IsDirty());

        // Without "data".
        model_->Save();
        // The save just before this makes the model clean. A file whose root is not data then
        // changes neither the values nor the clean flag.
        WriteSettings("<other><settings/></other>");
        model_->Load();
        EXPECT_EQ("fr", General().GetLanguageString());
        EXPECT_FALSE(model_->IsDirty());
    }

    TEST_F(SettingsModelTest, AnUnreadableFileKeepsTheValuesAndACopyOfItsBytesBeforeASaveReplacesIt)
    {
        const std::string damaged = "<data version=\"1.0\"><settings><general languageCode=\"fr\"/><bookmarks>"
                                    "<bookmark server=\"precious\" username=\"me\"";
        // The file ends in the middle of a bookmark, so it does not parse. Nothing in it is
        // applied, not even the language that comes before the cut.
        WriteSettings(damaged);
        model_->Load();
        EXPECT_EQ("", General().GetLanguageString());
        EXPECT_TRUE(BookmarkList().GetBookmarks().empty());
        // Load keeps the unreadable bytes in the damaged copy, so a later save of the settings
        // file cannot lose them.
        EXPECT_EQ(damaged, ReadFile(DamagedCopyPath()));

        // The save rewrites the settings file from the empty model but leaves the damaged copy as
        // it was; a reload then finds no bookmarks.
        model_->Save();
        EXPECT_EQ(damaged, ReadFile(DamagedCopyPath()));
        const auto reloaded = SettingsModel::Create();
        reloaded->Load();
        EXPECT_EQ(0, reloaded->GetBookmarksModel()->GetBookmarkCount());
    }

    TEST_F(SettingsModelTest, AFileOfAnotherVersionIsKeptAsACopyToo)
    {
        // A file rejected for its version gets the same damaged copy as a file that fails to
        // parse.
        const std::string newer = CurrentFormat("languageCode=\"fr\"", "", " version=\"2\"");
        WriteSettings(newer);
        model_->Load();
        EXPECT_EQ(newer, ReadFile(DamagedCopyPath()));
    }

    TEST_F(SettingsModelTest, AReadableFileLeavesNoCopy)
    {
        WriteSettings(CurrentFormat("languageCode=\"fr\"", ""));
        model_->Load();
        EXPECT_FALSE(std::filesystem::exists(DamagedCopyPath()));
    }

    TEST_F(SettingsModelTest, AFailedSaveKeepsTheSettingsDirty)
    {
        // A directory at the settings file path makes the save fail. The model stays dirty, and
        // only the first change to dirty was announced.
        std::filesystem::create_directories(SettingsPath());
        General().SetThemeIsDark(true);
        model_->Save();
        EXPECT_TRUE(model_->IsDirty());
        EXPECT_EQ(std::vector<bool>{true}, listener_.states);

        // A folder where the file should be is no file: the load changes nothing.
        model_->Load();
        EXPECT_TRUE(General().GetThemeIsDark());
        EXPECT_TRUE(model_->IsDirty());
    }

    // Items list Username before Server and the second item has none, so bookmarks must be read by
    // element name, with a missing one read as empty. OlderFormatWithPrompt replaces the PROMPT
    // text with each case's value.
    const char* const OlderFormatFile =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
        "<!DOCTYPE boost_serialization>\n"
        "<boost_serialization signature=\"serialization::archive\" version=\"12\">\n"
        "<Settings class_id=\"0\" tracking_level=\"0\" version=\"0\">\n"
        "\t<PromptTransferName>PROMPT</PromptTransferName>\n"
        "\t<Bookmarks class_id=\"1\" tracking_level=\"0\" version=\"0\">\n"
        "\t\t<Bookmarks>\n"
        "\t\t\t<count>3</count>\n"
        "\t\t\t<item_version>0</item_version>\n"
        "\t\t\t<item class_id=\"2\" tracking_level=\"0\" version=\"0\">\n"
        "\t\t\t\t<Username>admin</Username>\n"
        "\t\t\t\t<Server>host1</Server>\n"
        "\t\t\t</item>\n"
        "\t\t\t<item>\n"
        "\t\t\t\t<Server>host2</Server>\n"
        "\t\t\t</item>\n"
        "\t\t\t<item>\n"
        "\t\t\t\t<Username>root</Username>\n"
        "\t\t\t\t<Server>host3</Server>\n"
        "\t\t\t</item>\n"
        "\t\t</Bookmarks>\n"
        "\t</Bookmarks>\n"
        "</Settings>\n"
        "</boost_serialization>\n";

    std::string OlderFormatWithPrompt(const std::string& prompt)
    {
        std::string text = OlderFormatFile;
        // Replaces the first occurrence of the six-character marker, which OlderFormatFile
        // contains once.
        text.replace(text.find("PROMPT"), 6, prompt);
        return text;
    }

    TEST_F(SettingsModelTest, TheOlderFormatGivesThePromptAndTheBookmarksAndIsReplacedAtTheNextSave)
    {
        // The prompt flag and language are saved with non-default values first. The older file
        // then overrides the prompt, while the language is kept because the older format does not
        // carry one.
        General().SetDontPromptForATransferName(true);
        General().SetLanguageString("ja");
        model_->Save();

        WriteSettings(OlderFormatWithPrompt("0"));
        model_->Load();
        EXPECT_FALSE(General().GetDontPromptForATransferName());
        EXPECT_EQ("ja", General().GetLanguageString());
        const std::vector<BookmarksItem> expected = {{"host1", "admin"}, {"host2", ""}, {"host3", "root"}};
        EXPECT_EQ(expected, BookmarkList().GetBookmarks());
        // Still dirty, so the converted settings are written at the next save.
        EXPECT_TRUE(model_->IsDirty());
        // Unlike an unreadable file or a file of another version, a converted older file leaves no
        // damaged copy.
        EXPECT_FALSE(std::filesystem::exists(DamagedCopyPath()));

        model_->Save();
        const auto reloaded = SettingsModel::Create();
        reloaded->Load();
        EXPECT_EQ(expected, reloaded->GetBookmarksModel()->GetBookmarks());
        EXPECT_EQ("ja", reloaded->GetGeneralModel()->GetLanguageString());
        // After the save the file is in the current format, with no trace of the older root
        // element.
        EXPECT_EQ(std::string::npos, ReadFile(SettingsPath()).find("boost_serialization"));
    }

    TEST_F(SettingsModelTest, TheOlderPromptTextOneSkipsThePromptAndAnythingElseAsks)
    {
        // Only the exact text "1" means do not prompt; "0", "true" and an empty element all mean
        // prompt.
        const std::pair<const char*, bool> cases[] = {{"1", true}, {"0", false}, {"true", false}, {"", false}};
        for (const auto& [text, expected] : cases)
        {
            // The flag is set to the opposite of the expected result, so each case shows that Load
            // wrote the value.
            General().SetDontPromptForATransferName(!expected);
            WriteSettings(OlderFormatWithPrompt(text));
            model_->Load();
            EXPECT_EQ(expected, General().GetDontPromptForATransferName()) << '"' << text << '"';
        }
    }

    TEST_F(SettingsModelTest, AnOlderFileThatChangesNothingLeavesTheSettingsClean)
    {
        // Memory already holds the older file's bookmarks, and its prompt "0" gives the default
        // flag, so the load finds no difference and the model stays clean.
        BookmarkList().SetBookmarks({{"host1", "admin"}, {"host2", ""}, {"host3", "root"}});
        model_->Save();
        WriteSettings(OlderFormatWithPrompt("0"));
        model_->Load();
        EXPECT_FALSE(model_->IsDirty());
    }
}
