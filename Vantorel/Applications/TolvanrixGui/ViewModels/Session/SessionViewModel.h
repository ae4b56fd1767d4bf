/*
 * Exposes one session to QML as a QObject whose eight child view models are plain members parented
 * to it, so they live and die with it and QML reaches them through pointer properties. The scalar
 * properties are declared CONSTANT except isReconnecting, which the root view model notifies
 * through IsReconnectingSignal; QML bindings therefore re-read only that one. C++ callers use the
 * typed accessors and QML uses the QObject* getters, and both point at the same members.
 */
#pragma once

#include "Pal/Guid.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/IMainViewModelDisplayTextChanged.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/QObjectThreadingHelper.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/Configuration/ConfigurationViewModel.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/FileBrowser/FileBrowserViewModel.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/History/HistoryViewModel.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/TransferReport/TransferReportViewModel.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/Transfers/TransfersViewModel.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/Welcome/WelcomeViewModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/ISessionModel.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session
{
    // The Qt face of one session, the local computer's included: the session's facts as read-only
    // properties, read from the model on every access, and the view models of the session's sub-models,
    // through which QML reaches every per-session view. Never keeps the session model alive.
    class SessionViewModel : public QObject
    {
        Q_OBJECT

        Q_PROPERTY(QObject* mainBrowser READ GetMainBrowser CONSTANT)
        Q_PROPERTY(QObject* altBrowser READ GetAltBrowser CONSTANT)
        Q_PROPERTY(QObject* altFolderOnlyBrowser READ GetAltFolderOnlyBrowser CONSTANT)
        Q_PROPERTY(QObject* transfers READ GetTransfers CONSTANT)
        Q_PROPERTY(QObject* transferReport READ GetTransferReport CONSTANT)
        Q_PROPERTY(QObject* historyData READ GetHistoryData CONSTANT)
        Q_PROPERTY(QObject* welcome READ GetWelcome CONSTANT)
        Q_PROPERTY(QObject* configuration READ GetConfiguration CONSTANT)
        Q_PROPERTY(QString clientID READ GetClientIDString CONSTANT)
        Q_PROPERTY(bool canClose READ GetCanClose CONSTANT)
        Q_PROPERTY(bool isSimulatedIO READ GetIsSimulatedIO CONSTANT)
        Q_PROPERTY(bool isLocal READ GetIsLocal CONSTANT)
        Q_PROPERTY(bool isRemote READ GetIsRemote CONSTANT)
        Q_PROPERTY(bool isReadOnly READ GetIsReadOnly CONSTANT)
        Q_PROPERTY(bool isConnected READ GetIsConnected CONSTANT)
        Q_PROPERTY(bool isReconnecting READ GetIsReconnecting NOTIFY IsReconnectingSignal)
        Q_PROPERTY(bool showUploadDownloadLimitValues READ GetShowUploadDownloadLimitValues CONSTANT)
        Q_PROPERTY(QString uploadBandwidthLimitAsString READ GetUploadBandwidthLimitAsString CONSTANT)
        Q_PROPERTY(QString downloadBandwidthLimitAsString READ GetDownloadBandwidthLimitAsString CONSTANT)
        Q_PROPERTY(QString operatingSystem READ GetOperatingSystem CONSTANT)
        Q_PROPERTY(bool showTransferReport READ GetShowTransferReport CONSTANT)
        Q_PROPERTY(bool canConfigureServer READ GetCanConfigureServer CONSTANT)
        Q_PROPERTY(QString versionAndDataChannelType READ GetVersionAndDataChannelType CONSTANT)
        Q_PROPERTY(QString serverVersionNumberAsString READ GetServerVersionNumberAsString CONSTANT)

    public:
        using ISessionModel = TolvanrixModel::Session::ISessionModel;

        // Builds every child from the session's sub-models. A failure unwinds what was built and
        // propagates.
        SessionViewModel(std::shared_ptr<ISessionModel> model, IMainViewModelDisplayTextChanged* messageSink);
        // Defaulted in the source file. The members are destroyed in reverse declaration order,
        // configuration_ first and threadingHelper_ last, and each removes itself from this
        // object's children before the QObject base runs, so Qt deletes none of them twice.
        ~SessionViewModel() override;

        // Not copyable: the children are members that name this object as their parent.
        SessionViewModel(const SessionViewModel&) = delete;
        SessionViewModel& operator=(const SessionViewModel&) = delete;

        // The session's client id; all zeros when the session model is gone or cannot answer.
        Pal::Guid GetClientID() const;
        // The session's first view, handed to the main browser's file manager.
        void InitializeFromTabData(const std::vector<Core::Types::IO::MountPointData>& mountPoints,
                                   const std::optional<std::int32_t>& selectedMountPointIndex,
                                   const std::wstring& relativeDirectory,
                                   const std::vector<Core::Types::IO::RelativeFileInformation>& rows,
                                   const std::optional<std::int64_t>& totalBytes,
                                   const std::optional<std::int64_t>& freeBytes);
        // Stops every notification of the session's view models from waiting for the GUI thread, so
        // that the program can join the model's threads (shutdown).
        void Shutdown();

        // Typed access for C++ callers; each reference stays valid for as long as this object
        // lives.
        FileBrowser::FileBrowserViewModel& GetMainBrowserViewModel() { return mainBrowser_; }
        FileBrowser::FileBrowserViewModel& GetAltBrowserViewModel() { return altBrowser_; }
        FileBrowser::FileBrowserViewModel& GetAltFolderOnlyBrowserViewModel() { return altFolderOnlyBrowser_; }
        Transfers::TransfersViewModel& GetTransfersViewModel() { return transfers_; }
        TransferReport::TransferReportViewModel& GetTransferReportViewModel() { return transferReport_; }
        History::HistoryViewModel& GetHistoryViewModel() { return history_; }
        Welcome::WelcomeViewModel& GetWelcomeViewModel() { return welcome_; }
        Configuration::ConfigurationViewModel& GetConfigurationViewModel() { return configuration_; }

        // The QML properties' getters return the same members as the typed accessors, as QObject
        // pointers owned by this object, which is why these properties are CONSTANT.
        QObject* GetMainBrowser() { return &mainBrowser_; }
        QObject* GetAltBrowser() { return &altBrowser_; }
        QObject* GetAltFolderOnlyBrowser() { return &altFolderOnlyBrowser_; }
        QObject* GetTransfers() { return &transfers_; }
        QObject* GetTransferReport() { return &transferReport_; }
        QObject* GetHistoryData() { return &history_; }
        QObject* GetWelcome() { return &welcome_; }
        QObject* GetConfiguration() { return &configuration_; }

        // Each getter reads the session model once per call and returns the fallback given in the
        // source file when that fails: empty text or false.
        QString GetClientIDString() const;
        // True exactly when GetIsRemote is.
        bool GetCanClose() const;
        bool GetIsSimulatedIO() const;
        bool GetIsLocal() const;
        bool GetIsRemote() const;
        bool GetIsReadOnly() const;
        // Derived from the reconnecting flag but declared CONSTANT, so a binding to isConnected is
        // not re-read when IsReconnectingSignal fires.
        bool GetIsConnected() const;
        bool GetIsReconnecting() const;
        bool GetShowUploadDownloadLimitValues() const;
        QString GetUploadBandwidthLimitAsString() const;
        QString GetDownloadBandwidthLimitAsString() const;
        QString GetOperatingSystem() const;
        bool GetShowTransferReport() const;
        bool GetCanConfigureServer() const;
        QString GetVersionAndDataChannelType() const;
        QString GetServerVersionNumberAsString() const;

    signals:
        // Emitted by the root view model when the model reports a change of the reconnecting state.
        void IsReconnectingSignal();

    private:
        // Private helper of every scalar getter; it is defined only in the source file, so only
        // code there can use it.
        template <typename T, typename Read>
        T ReadModel(T fallback, Read read) const;

        // Constructed without a parent; Shutdown blocks it directly rather than through a child
        // search.
        QObjectThreadingHelper threadingHelper_;
        // Const, so it names the same session for this object's whole life; every getter reads it
        // anew.
        const std::weak_ptr<ISessionModel> model_;
        // The only browser that is given tab data and whose context menu follows the read-only
        // flag.
        FileBrowser::FileBrowserViewModel mainBrowser_;
        FileBrowser::FileBrowserViewModel altBrowser_;
        FileBrowser::FileBrowserViewModel altFolderOnlyBrowser_;
        // Transfers, transfer report and history keep their threading helper as a direct Qt child,
        // which Shutdown finds by search.
        Transfers::TransfersViewModel transfers_;
        TransferReport::TransferReportViewModel transferReport_;
        History::HistoryViewModel history_;
        Welcome::WelcomeViewModel welcome_;
        // Stopped through its own Shutdown rather than through a threading helper.
        Configuration::ConfigurationViewModel configuration_;
    };
}
