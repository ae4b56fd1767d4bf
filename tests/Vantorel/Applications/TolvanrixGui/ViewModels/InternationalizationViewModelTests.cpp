/*
 * Tests the language view model against real translations. Each test works in a temporary data
 * folder, and Make builds a fresh settings model and view model for it. Languages are checked
 * through QCoreApplication::translate, the six flags, the text of the saved settings file and the
 * signals a SignalCounter tallies. Installed translators belong to the whole application. The view
 * model removes its own translation when it is destroyed, as the second test checks, so each test
 * starts from the English source texts.
 */
#include "Vantorel/Applications/TolvanrixGui/GuiTestSupport.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Internationalization/InternationalizationViewModel.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/UserExceptionCodeToText.h"
#include "Vantorel/Applications/TolvanrixModel/Settings/SettingsModel.h"
#include "Vantorel/Core/Paths.h"
#include "support/EnvironmentOverride.h"
#include "support/TemporaryFolder.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    using Vantorel::Applications::TolvanrixGui::ViewModels::UserExceptionCodeToText;
    using Vantorel::Applications::TolvanrixGui::ViewModels::Internationalization::InternationalizationViewModel;
    using Vantorel::Applications::TolvanrixModel::Settings::SettingsModel;

    // Looks the text up in the translators installed at that moment; when none matches, the source
    // comes back unchanged.
    std::string Translate(const char* context, const char* source)
    {
        return QCoreApplication::translate(context, source).toStdString();
    }

    // Counts every signal of the view model by name.
    class SignalCounter
    {
    public:
        // Connects once per signal at construction, so only emissions made after the counter
        // exists are counted.
        explicit SignalCounter(InternationalizationViewModel& viewModel)
        {
            Count(viewModel, &InternationalizationViewModel::languageChangedSignal, "languageChanged");
            Count(viewModel, &InternationalizationViewModel::TransfersTabEnableStringsSignal, "transfersTab");
            Count(viewModel, &InternationalizationViewModel::IsEnglishSignal, "en");
            Count(viewModel, &InternationalizationViewModel::IsKoreanSignal, "ko");
            Count(viewModel, &InternationalizationViewModel::IsFrenchSignal, "fr");
            Count(viewModel, &InternationalizationViewModel::IsJapaneseSignal, "ja");
            Count(viewModel, &InternationalizationViewModel::IsEspanolSignal, "es");
            Count(viewModel, &InternationalizationViewModel::IsGermanSignal, "de");
        }

        // A name that never fired reads 0 without adding an entry to the map.
        int operator[](const std::string& name) const
        {
            const auto found = counts_.find(name);
            return found == counts_.end() ? 0 : found->second;
        }

        // Sum over all signals; 0 means the view model emitted nothing at all since the counter
        // was made.
        int Total() const
        {
            int total = 0;
            for (const auto& entry : counts_)
                total += entry.second;
            return total;
        }

    private:
        template <typename Signal>
        void Count(InternationalizationViewModel& viewModel, Signal signal, const std::string& name)
        {
            // The name is captured by copy and the counter by pointer, so the counter has to
            // outlive every emission it counts.
            QObject::connect(&viewModel, signal, [this, name] { ++counts_[name]; });
        }

        std::map<std::string, int> counts_;
    };

    class InternationalizationViewModelTests : public ::testing::Test
    {
    protected:
        std::filesystem::path SettingsFile() const
        {
            return std::filesystem::path(Vantorel::Core::Paths::GetSettingsFilePath());
        }

        // Reads the whole file, so a test can search it for the saved key and value.
        std::string SettingsFileText() const
        {
            std::ifstream file(SettingsFile());
            std::stringstream text;
            text << file.rdbuf();
            return text.str();
        }

        // A settings file that holds the language code, written the way the program writes it.
        void StoreLanguage(const std::string& code)
        {
            // A settings model separate from the one Make creates, so the code reaches the view
            // model only through the saved file.
            const auto settings = SettingsModel::Create();
            settings->GetGeneralModel()->SetLanguageString(code);
            settings->Save();
        }

        // Replaces the fixture's settings on each call and hands that settings model to the new
        // view model.
        std::unique_ptr<InternationalizationViewModel> Make()
        {
            settings = SettingsModel::Create();
            return std::make_unique<InternationalizationViewModel>(settings);
        }

        // Order is English, Korean, French, Japanese, Spanish, German, matching the vectors the
        // tests compare against.
        static std::vector<bool> Flags(const InternationalizationViewModel& viewModel)
        {
            return {viewModel.IsEnglish(), viewModel.IsKorean(),  viewModel.IsFrench(),
                    viewModel.IsJapanese(), viewModel.IsEspanol(), viewModel.IsGerman()};
        }

        // Declared before dataFolders, which is built from it, so the folder exists first and is
        // destroyed last.
        TestSupport::TemporaryFolder root;
        TestSupport::DataFolderOverride dataFolders{root};
        // Held by the fixture so a test can drop it, as the last test does.
        std::shared_ptr<SettingsModel> settings;
    };

    // No stored language: nothing is ticked, the tab strings are on, the texts are the English
    // sources, and building the view model writes no file.
    TEST_F(InternationalizationViewModelTests, WithoutASettingsFileTheSourceTextsShowAndNoLanguageIsTicked)
    {
        const auto viewModel = Make();

        EXPECT_EQ((std::vector<bool>{false, false, false, false, false, false}), Flags(*viewModel));
        EXPECT_TRUE(viewModel->GetTransfersTabStringsEnable());
        EXPECT_TRUE(viewModel->GetHack().isEmpty());
        EXPECT_EQ("Settings", Translate("MainWindow", "Settings"));
        EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
    }

    // The inner block ends the view model's life, and the check after it shows that its
    // translation left with it.
    TEST_F(InternationalizationViewModelTests, TheStoredLanguageIsInstalledAtConstructionAndRemovedWithTheViewModel)
    {
        StoreLanguage("de");
        {
            const auto viewModel = Make();
            EXPECT_TRUE(viewModel->IsGerman());
            EXPECT_EQ("Einstellungen", Translate("MainWindow", "Settings"));
            EXPECT_EQ("Unbeschränkt", Translate("QObject", "Unlimited"));
            EXPECT_EQ("Kann nicht zu dem Remote-Server verbinden.", UserExceptionCodeToText(38).toStdString());
            // A text without a translation shows its English source.
            EXPECT_EQ("Not a known text", Translate("MainWindow", "Not a known text"));
        }
        EXPECT_EQ("Settings", Translate("MainWindow", "Settings"));
    }

    TEST_F(InternationalizationViewModelTests, EachLanguageTranslatesTheTellingTexts)
    {
        struct Row
        {
            const char* context;
            const char* source;
            std::map<std::string, std::string> translations;
        };
        // Every language translates each of them, so no English is left in a translated interface.
        const std::vector<Row> rows = {
            {"MainWindow", "Settings",
             {{"de", "Einstellungen"}, {"es", "Ajustes"}, {"fr", "Paramètres"}, {"ja", "設定"}, {"ko", "설정"}}},
            {"MainWindow", "Transfers",
             {{"de", "Übertragungen"}, {"es", "Transferencias"}, {"fr", "Transferts"}, {"ja", "転送"}, {"ko", "전송"}}},
            {"ConnectWindow", "Connect",
             {{"de", "Verbinden"}, {"es", "Conectar"}, {"fr", "Connecter"}, {"ja", "接続する"}, {"ko", "연결"}}},
            {"QObject", "Cannot connect to remote server.",
             {{"de", "Kann nicht zu dem Remote-Server verbinden."},
              {"es", "No se puede conectar con el servidor remoto."},
              {"fr", "Impossible de se connecter au serveur distant."},
              {"ja", "リモートサーバーに接続できません。"},
              {"ko", "원격 서버에 연결할 수 없습니다."}}},
            {"QObject", "Unlimited",
             {{"de", "Unbeschränkt"}, {"es", "Ilimitado"}, {"fr", "Illimité"}, {"ja", "無制限"}, {"ko", "무제한"}}},
            {"MainWindow", "Powered by",
             {{"de", "Bereitgestellt von"}, {"es", "Con la tecnología de"}, {"fr", "Propulsé par"}, {"ja", "提供:"}, {"ko", "제공:"}}},
        };

        const auto viewModel = Make();
        // The loop variable is a std::string built from each literal, so .at(language) finds the
        // map key and the failure message prints it.
        for (const std::string language : {"de", "es", "fr", "ja", "ko"})
        {
            viewModel->changeLanguage(QString::fromStdString(language));
            for (const auto& row : rows)
            {
                EXPECT_EQ(row.translations.at(language), Translate(row.context, row.source))
                    << language << " " << row.source;
            }
        }
        // Switching to English brings back the source text of every row.
        viewModel->changeLanguage("en");
        for (const auto& row : rows)
            EXPECT_EQ(row.source, Translate(row.context, row.source));
    }

    TEST_F(InternationalizationViewModelTests, AChangeSavesTheCodeAndAnnouncesEveryFlagThenTheLanguage)
    {
        const auto viewModel = Make();
        std::vector<std::string> order;
        QObject::connect(viewModel.get(), &InternationalizationViewModel::IsGermanSignal,
                         [&] { order.push_back("de"); });
        QObject::connect(viewModel.get(), &InternationalizationViewModel::languageChangedSignal,
                         [&] { order.push_back("language"); });
        // The tab titles are emptied and filled again around the change.
        std::vector<bool> tabStates;
        // The handler reads the flag at the moment of each emission, which is how both states of a
        // single change are seen.
        QObject::connect(viewModel.get(), &InternationalizationViewModel::TransfersTabEnableStringsSignal,
                         [&] { tabStates.push_back(viewModel->GetTransfersTabStringsEnable()); });
        // Made after the connections above, so it counts only what changeLanguage emits below.
        const SignalCounter counter(*viewModel);

        viewModel->changeLanguage("de");

        EXPECT_TRUE(viewModel->IsGerman());
        EXPECT_EQ((std::vector<bool>{false, true}), tabStates);
        EXPECT_TRUE(viewModel->GetTransfersTabStringsEnable());
        // Each flag signal fires once per change, even for a flag whose value stays the same, such
        // as English staying false.
        for (const char* flag : {"en", "ko", "fr", "ja", "es", "de"})
            EXPECT_EQ(1, counter[flag]) << flag;
        // German's flag is announced before the language itself.
        EXPECT_EQ((std::vector<std::string>{"de", "language"}), order);
        // The code is saved at once, in the attribute form the settings file uses.
        EXPECT_NE(std::string::npos, SettingsFileText().find("languageCode=\"de\""));
    }

    TEST_F(InternationalizationViewModelTests, AnUnknownCodeOrTheCodeInForceChangesNothing)
    {
        const auto viewModel = Make();
        viewModel->changeLanguage("fr");
        // The file is removed after the French switch saved it, so its absence at the end shows
        // that none of the calls below saved anything.
        std::filesystem::remove(SettingsFile());
        const SignalCounter counter(*viewModel);

        viewModel->changeLanguage("it");
        viewModel->changeLanguage("");
        // Codes are matched exactly, so the upper-case form counts as unknown.
        viewModel->changeLanguage("FR");
        // The language already in force is not applied again.
        viewModel->changeLanguage("fr");

        EXPECT_EQ(0, counter.Total());
        EXPECT_TRUE(viewModel->IsFrench());
        EXPECT_EQ("Paramètres", Translate("MainWindow", "Settings"));
        // Nothing was saved either.
        EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
    }

    TEST_F(InternationalizationViewModelTests, EnglishRemovesTheTranslationAndClearsTheOtherFlag)
    {
        const auto viewModel = Make();
        viewModel->changeLanguage("ja");
        EXPECT_EQ("設定", Translate("MainWindow", "Settings"));
        const SignalCounter counter(*viewModel);

        viewModel->changeLanguage("en");

        EXPECT_FALSE(viewModel->IsJapanese());
        EXPECT_TRUE(viewModel->IsEnglish());
        EXPECT_EQ(1, counter["ja"]);
        EXPECT_EQ("Settings", Translate("MainWindow", "Settings"));
        EXPECT_NE(std::string::npos, SettingsFileText().find("languageCode=\"en\""));
    }

    TEST_F(InternationalizationViewModelTests, WritingTheTabFlagEmitsOnlyOnAChange)
    {
        const auto viewModel = Make();
        const SignalCounter counter(*viewModel);

        // True is already the value, so this write emits nothing.
        viewModel->SetTransfersTabStringsEnable(true);
        EXPECT_EQ(0, counter["transfersTab"]);
        viewModel->SetTransfersTabStringsEnable(false);
        viewModel->SetTransfersTabStringsEnable(false);
        EXPECT_EQ(1, counter["transfersTab"]);
        EXPECT_FALSE(viewModel->GetTransfersTabStringsEnable());
        // The property is writable from QML.
        EXPECT_TRUE(viewModel->setProperty("transfersTabStringsEnable", true));
        // The write from false to true emits once more, which takes the count to 2.
        EXPECT_EQ(2, counter["transfersTab"]);
    }

    TEST_F(InternationalizationViewModelTests, ALanguageCodeWithoutItsSettingsModelStillSwitches)
    {
        const auto viewModel = Make();
        // Only the fixture's pointer is dropped; the switch below still has to take effect.
        settings.reset();

        viewModel->changeLanguage("es");

        EXPECT_TRUE(viewModel->IsEspanol());
        EXPECT_EQ("Ajustes", Translate("MainWindow", "Settings"));
        viewModel->changeLanguage("en");
    }
}
