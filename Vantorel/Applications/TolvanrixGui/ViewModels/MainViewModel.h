#pragma once

#include "Pal/Guid.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Activity/ActivityViewModel.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Connect/ConnectViewModel.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Internationalization/InternationalizationViewModel.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/MainViewModelBase.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Orchestration/OrchestrationViewModel.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Scheduled/ScheduledViewModel.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/ISessionViewModels.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/SessionViewModel.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Settings/SettingsViewModel.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/WatchFolders/WatchFoldersViewModel.h"
#include "Vantorel/Applications/TolvanrixModel/IMainModel.h"
#include "Vantorel/Applications/TolvanrixModel/IMainModelChanged.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <map>
#include <memory>
#include <string>

namespace Vantorel::Applications::TolvanrixGui::ViewModels
{
    // The root of the QML user interface, published as "gl_main". Wraps the root model in properties,
    // invokables and signals, owns the view models of the areas that belong to no session and one view
    // model per open session, and turns the model's notifications into signals on the GUI thread. Drives
    // the 750 ms status poll once the main window has asked for the initial load.
    class MainViewModel : public MainViewModelBase,
                          public Session::ISessionViewModels,
                          public TolvanrixModel::IMainModelChanged
    {
        Q_OBJECT
        Q_PROPERTY(QString version READ GetVersion CONSTANT)
        Q_PROPERTY(QString versionForWebCheck READ GetVersionForWebCheck CONSTANT)
        Q_PROPERTY(QString logoPath READ GetLogoPath CONSTANT)
        // A date and time as wide as the lists show them, for sizing their date columns.
        Q_PROPERTY(QString sampleDateText READ GetSampleDateText CONSTANT)
        Q_PROPERTY(bool isDebug READ GetIsDebug CONSTANT)
        Q_PROPERTY(bool backgroundThreadLedState READ GetBackgroundThreadLedState NOTIFY
                       BackgroundThreadLedStateSignal)
        Q_PROPERTY(QObject* transferLimitUnits READ GetTransferLimitUnits CONSTANT)
        Q_PROPERTY(bool canCurrentlyStartAnUpload READ CanCurrentlyStartAnUpload NOTIFY
                       CanCurrentlyStartAnUploadSignal)
        Q_PROPERTY(bool canCurrentlyStartADownload READ CanCurrentlyStartADownload NOTIFY
                       CanCurrentlyStartADownloadSignal)
        Q_PROPERTY(QObject* activityData READ GetActivityData CONSTANT)
        Q_PROPERTY(bool canShowVantorelServerActivity READ CanShowVantorelServerActivity NOTIFY
                       CanShowVantorelServerActivitySignal)
        Q_PROPERTY(QObject* connectData READ GetConnectData NOTIFY ConnectDataSignal)
        Q_PROPERTY(bool hasActiveRemoteSession READ HasActiveRemoteSession NOTIFY HasActiveRemoteSessionSignal)
        Q_PROPERTY(QObject* activeRemoteSession READ GetActiveRemoteSession NOTIFY ActiveRemoteSessionSignal)
        Q_PROPERTY(QObject* internationalization READ GetInternationalization CONSTANT)
        Q_PROPERTY(QObject* orchestrationData READ GetOrchestrationData NOTIFY OrchestrationDataSignal)
        Q_PROPERTY(QObject* scheduledData READ GetScheduledData CONSTANT)
        Q_PROPERTY(QObject* watchFoldersData READ GetWatchFoldersData CONSTANT)
        Q_PROPERTY(bool canAddNewWatchFolder READ CanAddNewWatchFolder NOTIFY CanAddNewWatchFolderSignal)
        Q_PROPERTY(QObject* settingsData READ GetSettingsData CONSTANT)

    public:
        explicit MainViewModel(std::shared_ptr<TolvanrixModel::IMainModel> model, QObject* parent = nullptr);
        ~MainViewModel() override;

        MainViewModel(const MainViewModel&) = delete;
        MainViewModel& operator=(const MainViewModel&) = delete;

        // Blocks the threading objects of this view model and its children (the internationalization
        // view model's excepted), so that a model thread that notifies no longer waits for the GUI
        // thread. Called by the program's quit handler before the model's worker is joined.
        void Shutdown();

        // Properties.
        QString GetVersion();
        static QString GetSampleDateText();
        QString GetVersionForWebCheck();
        QString GetLogoPath() const;
        bool GetIsDebug() const { return false; }
        bool GetBackgroundThreadLedState();
        QObject* GetTransferLimitUnits() const;
        bool CanCurrentlyStartAnUpload();
        bool CanCurrentlyStartADownload();
        QObject* GetActivityData() { return &activity_; }
        bool CanShowVantorelServerActivity();
        QObject* GetConnectData() { return &connect_; }
        bool HasActiveRemoteSession() const { return activeRemoteSession_ != nullptr; }
        QObject* GetActiveRemoteSession() const { return activeRemoteSession_; }
        QObject* GetInternationalization() { return &internationalization_; }
        Internationalization::InternationalizationViewModel& GetInternationalizationViewModel()
        {
            return internationalization_;
        }
        QObject* GetOrchestrationData() { return &orchestration_; }
        QObject* GetScheduledData() { return &scheduled_; }
        QObject* GetWatchFoldersData() { return &watchFolders_; }
        bool CanAddNewWatchFolder();
        QObject* GetSettingsData() { return &settings_; }

        // ISessionViewModels
        Session::SessionViewModel* GetSessionViewModel(const Pal::Guid& clientId) override;

        // Invokables.
        Q_INVOKABLE void doTheInitialLoad();
        Q_INVOKABLE void writeDebugMessage(const QString& message);
        Q_INVOKABLE bool anyTransfersStillPending();
        Q_INVOKABLE QString getSuggestedTransferName(bool isUpload);
        Q_INVOKABLE QString getFullPathOfCurrentLeftFileOrFolder();
        Q_INVOKABLE QString getFullPathOfCurrentRightFileOrFolder();
        Q_INVOKABLE void transferSelectedFilesAndFolders(const QString& transferName, bool isUpload);
        Q_INVOKABLE void notifyActivatedFileBrowserTab(const QString& clientID);
        Q_INVOKABLE void notifyRemovedExistingFileBrowserTab(const QString& clientID);
        Q_INVOKABLE void removeOrCancelTransfer(int rowIndex);
        Q_INVOKABLE void addNewWatchFolderPart1of2();
        // The requests that wait for a server end now: a server that answers slowly, or not at all,
        // holds the program no longer than the user wants.
        Q_INVOKABLE void cancelServerRequestsInProgress();
        Q_INVOKABLE void addNewWatchFolderPart2of2(const QString& name, const QString& host, const QString& vantorelID,
                                                   const QString& username, const QString& connectionID,
                                                   const QString& source, const QString& destinationMountPoint,
                                                   const QString& destinationRelativePath,
                                                   const QString& destinationForDisplay, bool isUdp, bool isRecursive);
        Q_INVOKABLE bool startEditBandwithLimitsForCurrentTransfer();
        Q_INVOKABLE void setBandwithLimitsForTransfer(const QString& clientID, const QString& transferID,
                                                      bool isLimited, const QString& bitrateAsString,
                                                      int selectedBitrateIndex);

        // IMainModelChanged___Experimental
        void Experimental___FailedToConnectToRemoteVantorel(const std::string& message) override;
        void Experimental___NotifyOnlineStatusChanged() override;
        // IMainModelDebugChanged
        void DoneStatusPolling(std::uint32_t pollCounter) override;
        // IMainModelSessionStateChanged
        void AddedNewClient(const std::shared_ptr<TolvanrixModel::Session::ISessionModel>& session,
                            const TolvanrixModel::FileBrowserTabData& tabData) override;
        void NotifyNewActiveSession(const Pal::Guid& clientId) override;
        void NotifyDeadSession(const Pal::Guid& clientId) override;
        void NotifySelectedFilesAndFoldersChanged() override;
        void BandwithLimitForCurrentTransferChanged(const Pal::Guid& clientId,
                                                    const Core::Types::Identifiers::TransferID& transferId,
                                                    const Core::Types::Network::OptionalBandwidth& limit,
                                                    const std::string& limitText, std::int32_t unitIndex) override;
        void BandwithLimitRequestFailed(const Pal::Guid& clientId) override;
        void DisplayDialogToAddNewWatchfolder(const TolvanrixModel::WatchFolderProposal& proposal) override;
        void NotifySessionReconnectingStatusChanged(const Pal::Guid& clientId, bool isReconnecting) override;
        // IMainModelWelcomeChanged
        void RaiseWelcomeWindowForSession(const Pal::Guid& clientId) override;

        // The name the watch-folder dialog proposes for a source folder: its path with the separators
        // and drive colons turned into single underscores, or "New Watch Folder".
        static QString SuggestWatchFolderName(const std::string& source);
        // The destination as the watch-folder dialog shows it: mount point and folder with forward
        // slashes, beginning with one.
        static QString DestinationForDisplay(const std::wstring& mountPoint, const std::wstring& relativePath);
        // The limit the user typed: absent when not limited, the shown limit when text and unit are as
        // shown, else the number (read as std::stoll reads it) in megabits (index 0) or gigabits
        // (index 1) per second. Throws on anything else.
        static Core::Types::Network::OptionalBandwidth ParseBandwidthLimit(
            const Core::Types::Network::OptionalBandwidth& shown, bool isLimited, const QString& bitrate, int unitIndex);

    signals:
        void displayAddNewWatchfolderConfirmation(QString name, QString host, QString vantorelID, QString username,
                                                  QString connectionID, QString source,
                                                  QString destinationMountPoint, QString destinationRelativePath,
                                                  QString destinationForDisplay, bool isUdp);
        void showWelcomeScreen(QObject* session);
        void addNewFileBrowserTabMessage(QObject* session, QString sessionName, bool isSource);
        void removeOldFileBrowserTabMessage(QString clientID);
        void bandwithLimitDataForCurrentTransferReady(QString clientID, QString transferID, bool isLimited,
                                                      QString bitrateAsString, int selectedBitrateIndex);
        // The limit asked for could not be read; no bandwithLimitDataForCurrentTransferReady follows.
        void bandwithLimitRequestFailed(QString clientID);
        bool BackgroundThreadLedStateSignal();
        void CanCurrentlyStartAnUploadSignal();
        void CanCurrentlyStartADownloadSignal();
        void ConnectDataSignal();
        void HasActiveRemoteSessionSignal();
        void ActiveRemoteSessionSignal();
        void OrchestrationDataSignal();
        void CanAddNewWatchFolderSignal();
        void CanShowVantorelServerActivitySignal();

    private:
        void StartStatusPolling();
        void EmitSelectionSignals();
        void EmitActiveSessionSignals();
        void Deliver(const std::function<void()>& workItem, const char* notification);

        // Destroyed in the reverse order: the children before the model they watch.
        std::shared_ptr<TolvanrixModel::IMainModel> model_;
        Activity::ActivityViewModel activity_;
        Connect::ConnectViewModel connect_;
        Internationalization::InternationalizationViewModel internationalization_;
        Orchestration::OrchestrationViewModel orchestration_;
        Scheduled::ScheduledViewModel scheduled_;
        WatchFolders::WatchFoldersViewModel watchFolders_;
        Settings::SettingsViewModel settings_;
        // Keyed by the session's client id; written and read on the GUI thread only.
        std::map<Pal::Guid, std::unique_ptr<Session::SessionViewModel>> sessions_;
        // The session whose tab is active on the right side; not owned.
        Session::SessionViewModel* activeRemoteSession_ = nullptr;
        QTimer pollingTimer_;
        // The transfer whose limit the editor was last opened with, and that limit (GUI thread only).
        std::pair<QString, Core::Types::Network::OptionalBandwidth> shownBandwidthLimit_;
    };
}
