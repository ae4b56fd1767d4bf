#include "Vantorel/Applications/TolvanrixGui/ViewModels/Internationalization/InternationalizationViewModel.h"

#include "Vantorel/Applications/TolvanrixGui/Resources.h"

#include <QCoreApplication>

#include <array>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Internationalization
{
    namespace
    {
        // The languages with a compiled-in translation; English is the source text and has none.
        constexpr std::array<const char*, 5> translatedLanguages = {"ko", "fr", "ja", "es", "de"};
        constexpr const char* english = "en";

        bool HasTranslation(const std::string& code)
        {
            for (const char* language : translatedLanguages)
            {
                if (code == language)
                    return true;
            }
            return false;
        }
    }

    InternationalizationViewModel::InternationalizationViewModel(
        const std::shared_ptr<TolvanrixModel::Settings::ISettingsModel>& settings, QObject* parent)
        : QObject(parent), translator_(new QTranslator(this)), settings_(settings)
    {
        // The translations must be reachable even where the linker left their resource set out.
        RegisterTranslationResources();
        if (!settings)
            return;
        // The first reading of the settings file in a run, before any window exists.
        settings->Load();
        changeLanguage(QString::fromStdString(settings->GetGeneralModel()->GetLanguageString()));
    }

    InternationalizationViewModel::~InternationalizationViewModel()
    {
        // Removing an installed translator from the application happens in its own destructor.
        delete translator_;
    }

    void InternationalizationViewModel::SetTransfersTabStringsEnable(bool value)
    {
        if (transfersTabStringsEnable_ == value)
            return;
        transfersTabStringsEnable_ = value;
        emit TransfersTabEnableStringsSignal();
    }

    void InternationalizationViewModel::changeLanguage(const QString& language)
    {
        const std::string code = language.toStdString();
        if (code == languageCode_)
            return;
        if (!SwitchTranslation(code))
            return;
        languageCode_ = code;
        StoreInSettings(code);

        // The lower tab titles are empty while the flag is off, so the tab bar shrinks and grows back to
        // fit the new texts.
        SetTransfersTabStringsEnable(false);
        SetTransfersTabStringsEnable(true);

        emit IsEnglishSignal();
        emit IsKoreanSignal();
        emit IsFrenchSignal();
        emit IsJapaneseSignal();
        emit IsEspanolSignal();
        emit IsGermanSignal();
        emit languageChangedSignal();
    }

    bool InternationalizationViewModel::SwitchTranslation(const std::string& code)
    {
        if (code == english)
        {
            QCoreApplication::removeTranslator(translator_);
            return true;
        }
        if (!HasTranslation(code))
            return false;
        // Loading empties a translator before it reads, so a failed load must not touch the one in force.
        auto* loaded = new QTranslator(this);
        if (!loaded->load(QStringLiteral(":/") + QString::fromStdString(code), QString(), QString(), QString()))
        {
            delete loaded;
            return false;
        }
        QCoreApplication::removeTranslator(translator_);
        delete translator_;
        translator_ = loaded;
        QCoreApplication::installTranslator(translator_);
        return true;
    }

    void InternationalizationViewModel::StoreInSettings(const std::string& code)
    {
        const auto settings = settings_.lock();
        if (!settings)
            return;
        settings->GetGeneralModel()->SetLanguageString(code);
        settings->Save();
    }
}
