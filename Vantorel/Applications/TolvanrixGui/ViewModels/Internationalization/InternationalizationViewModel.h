#pragma once

#include "Vantorel/Applications/TolvanrixGui/ViewModels/QObjectThreadingHelper.h"
#include "Vantorel/Applications/TolvanrixModel/Settings/ISettingsModel.h"

#include <QObject>
#include <QString>
#include <QTranslator>

#include <memory>
#include <string>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Internationalization
{
    // Switches the interface language at run time: owns the program's one translator, loads it from the
    // compiled-in translations (":/de", ":/fr", ...), installs or removes it and stores the chosen code in
    // the general settings, which are saved at once. English is the source text: choosing it removes the
    // translator. QML appends the always empty "hack" to every translated text so that the text is
    // evaluated again when languageChangedSignal announces a new language.
    class InternationalizationViewModel : public QObject
    {
        Q_OBJECT
        Q_PROPERTY(QString hack READ GetHack NOTIFY languageChangedSignal)
        Q_PROPERTY(bool transfersTabStringsEnable READ GetTransfersTabStringsEnable WRITE
                       SetTransfersTabStringsEnable NOTIFY TransfersTabEnableStringsSignal)
        Q_PROPERTY(bool isEnglish READ IsEnglish NOTIFY IsEnglishSignal)
        Q_PROPERTY(bool isKorean READ IsKorean NOTIFY IsKoreanSignal)
        Q_PROPERTY(bool isFrench READ IsFrench NOTIFY IsFrenchSignal)
        Q_PROPERTY(bool isJapanese READ IsJapanese NOTIFY IsJapaneseSignal)
        Q_PROPERTY(bool isEspanol READ IsEspanol NOTIFY IsEspanolSignal)
        Q_PROPERTY(bool isGerman READ IsGerman NOTIFY IsGermanSignal)

    public:
        // Reads "vantorel.settings" through the settings model and applies the stored language.
        InternationalizationViewModel(const std::shared_ptr<TolvanrixModel::Settings::ISettingsModel>& settings,
                                      QObject* parent = nullptr);
        ~InternationalizationViewModel() override;

        InternationalizationViewModel(const InternationalizationViewModel&) = delete;
        InternationalizationViewModel& operator=(const InternationalizationViewModel&) = delete;

        // Carries nothing; kept so that the program's shutdown treats every view model alike.
        QObjectThreadingHelper& GetThreadingHelper() { return threadingHelper_; }

        // "en", "ko", "fr", "ja", "es" or "de"; anything else, the code in force, or a translation that
        // cannot be loaded changes nothing and emits nothing.
        Q_INVOKABLE void changeLanguage(const QString& language);

        QString GetHack() const { return QString(); }
        bool GetTransfersTabStringsEnable() const { return transfersTabStringsEnable_; }
        void SetTransfersTabStringsEnable(bool value);
        bool IsEnglish() const { return languageCode_ == "en"; }
        bool IsKorean() const { return languageCode_ == "ko"; }
        bool IsFrench() const { return languageCode_ == "fr"; }
        bool IsJapanese() const { return languageCode_ == "ja"; }
        bool IsEspanol() const { return languageCode_ == "es"; }
        bool IsGerman() const { return languageCode_ == "de"; }

    signals:
        void languageChangedSignal();
        void TransfersTabEnableStringsSignal();
        void IsEnglishSignal();
        void IsKoreanSignal();
        void IsFrenchSignal();
        void IsJapaneseSignal();
        void IsEspanolSignal();
        void IsGermanSignal();

    private:
        bool SwitchTranslation(const std::string& code);
        void StoreInSettings(const std::string& code);

        QObjectThreadingHelper threadingHelper_;
        std::string languageCode_;
        bool transfersTabStringsEnable_ = true;
        // The translation in force when installed; a child of this object, deleted first by the destructor.
        QTranslator* translator_;
        std::weak_ptr<TolvanrixModel::Settings::ISettingsModel> settings_;
    };
}
