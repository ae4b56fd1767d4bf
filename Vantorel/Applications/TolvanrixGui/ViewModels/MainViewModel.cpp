/*
 * Roots the GUI's view models. It owns the child view models and one session view model per client
 * id, runs the model's background polling on a timer, and turns QML calls into model calls,
 * showing a failure text when a call throws. Model notifications go through Deliver as named work
 * items for the threading helper. Those work items change the sessions map and the active remote
 * session, then emit signals so that QML reads the properties again. Construction makes this
 * object the model's change and error sink. doTheInitialLoad starts the model and the polling, and
 * destruction blocks every delivery, stops the timer, detaches the sinks and stops the model.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/MainViewModel.h"

#include "Pal/IO/FileSystem.h"
#include "Pal/IO/Path.h"
#include "Pal/IO/SpecialFolders.h"
#include "Pal/Logging/Logging.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/Utf8.h"
#include "Vantorel/Applications/TolvanrixGui/MetaTypes.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/ModelCalls.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/TransferLimitUnits.h"
#include "Vantorel/Applications/TolvanrixModel/DateTimeDisplay.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Users/BitRateValue.h"
#include "Vantorel/Core/Paths.h"

#include <QQmlEngine>
#include <QUrl>

#include <algorithm>
#include <cstdint>
#include <exception>

namespace Vantorel::Applications::TolvanrixGui::ViewModels
{
    namespace
    {
        // Milliseconds between timer timeouts, each of which asks the model for one background
        // poll. The LED property is read again only when DoneStatusPolling arrives.
        constexpr int StatusPollingIntervalMilliseconds = 750;
        // The bundled logo, returned when neither logo file exists or when looking for them
        // throws.
        constexpr const char* DefaultLogoPath = "/Images/VantorelIcon.png";

        // Client, transfer, server and connection ids come from QML as text. Every caller runs
        // this inside a try block, so a text that makes the check or the parse throw ends in that
        // caller's failure message.
        Pal::Guid ParseGuidText(const QString& text)
        {
            const std::string utf8 = text.toStdString();
            Pal::Guid::CheckString(utf8);
            return Pal::Guid::Parse(utf8);
        }

        QString ToQString(const std::string& utf8)
        {
            return QString::fromStdString(utf8);
        }

        // The search resumes after the inserted text, so the replacement is never scanned again.
        // One pass over "____" replacing "__" with "_" matches at 0 and then at 1 and leaves "__",
        // which is why SuggestWatchFolderName repeats until no "__" is left.
        void ReplaceAll(std::string& text, const std::string& search, const std::string& replacement)
        {
            for (std::size_t at = text.find(search); at != std::string::npos;
                 at = text.find(search, at + replacement.size()))
            {
                text.replace(at, search.size(), replacement);
            }
        }
    }

    // A null model throws from the initializer. The children take their models from model_, so
    // model_ must be initialized before them. connect_ gets this object as the display that shows
    // its failures.
    MainViewModel::MainViewModel(std::shared_ptr<TolvanrixModel::IMainModel> model, QObject* parent)
        : MainViewModelBase(parent),
          model_(model ? std::move(model) : throw Pal::RuntimeException("The main view model needs a model.")),
          // The children are members, so they never get a QObject parent that would delete them again.
          activity_(model_->GetActivityModel()),
          connect_(model_->GetConnectModel(), this),
          internationalization_(model_->GetSettingsModel()),
          orchestration_(model_->GetOrchestrationModel(), nullptr),
          scheduled_(model_->GetScheduledModel(), nullptr),
          watchFolders_(model_->GetWatchFoldersModel(), nullptr),
          settings_(model_->GetSettingsModel())
    {
        // The meta types are registered before this object becomes the model's sinks, so they
        // exist before the first notification can be delivered.
        RegisterMetaTypes();
        model_->SetMainModelChanged(this);
        model_->SetMainModelNotifyErrors(this);
    }

    MainViewModel::~MainViewModel()
    {
        // Shutdown comes first, so every threading helper is blocked before the timer and the
        // model's sinks are taken down.
        Shutdown();
        // The timer is stopped and disconnected before the model is stopped, so this object
        // requests no further poll from it.
        pollingTimer_.stop();
        pollingTimer_.disconnect(this);
        if (model_)
        {
            // Both sinks are detached before Stop, so nothing the model reports while stopping
            // reaches this object.
            model_->SetMainModelChanged(nullptr);
            // The error sink is this object too; nothing may report to it once it is gone.
            model_->SetMainModelNotifyErrors(nullptr);
            model_->Stop();
        }
    }

    // Blocks this object's own helper and each child's, and blocks each session's through
    // SessionViewModel::Shutdown. The settings view model's general and bookmarks children have
    // helpers of their own and are blocked one by one.
    void MainViewModel::Shutdown()
    {
        // The internationalization view model delivers nothing, so it stays open.
        GetThreadingHelper().Block();
        activity_.GetThreadingHelper().Block();
        connect_.GetThreadingHelper().Block();
        for (auto& session : sessions_)
            session.second->Shutdown();
        orchestration_.GetThreadingHelper().Block();
        scheduled_.GetThreadingHelper().Block();
        watchFolders_.GetThreadingHelper().Block();
        settings_.GetThreadingHelper().Block();
        settings_.GetGeneralViewModel().GetThreadingHelper().Block();
        settings_.GetBookmarksViewModel().GetThreadingHelper().Block();
    }

    // Every model notification goes through here. The method name, prefixed with
    // "MainViewModel::", only labels the log line of a work item that fails.
    void MainViewModel::Deliver(const std::function<void()>& workItem, const char* notification)
    {
        GetThreadingHelper().InvokeNoThrowConst(workItem, std::string("MainViewModel::") + notification);
    }

    // Throws for an unknown client id. Inside a work item that throw ends the work item, as in
    // NotifyNewActiveSession and NotifyDeadSession.
    Session::SessionViewModel* MainViewModel::GetSessionViewModel(const Pal::Guid& clientId)
    {
        const auto found = sessions_.find(clientId);
        if (found == sessions_.end())
            throw Pal::RuntimeException("No session view model available");
        return found->second.get();
    }

    // Properties

    QString MainViewModel::GetSampleDateText()
    {
        // Two-digit day, month and hour, in whatever order and with whatever separators the locale writes.
        try
        {
            // A fixed time whose day is above 12 and whose hour is above 12, so the sample shows
            // which field is the day and whether the clock runs to 24 hours.
            return ToQString(TolvanrixModel::FormatLocalDateTime(Pal::UtcDateTime::FromComponents(2026, 12, 28, 22, 58, 0)));
        }
        catch (const std::exception&)
        {
            // When formatting throws, the fallback is day/month/year with a 24-hour clock.
            return QStringLiteral("28/12/2026 22:58");
        }
    }

    QString MainViewModel::GetVersion()
    {
        try
        {
            return ToQString(model_->GetVersion());
        }
        catch (const std::exception&)
        {
            ShowExceptionToUser(tr("Cannot get version string."));
            return QString();
        }
    }

    QString MainViewModel::GetVersionForWebCheck()
    {
        try
        {
            return ToQString(model_->GetVersionForWebCheck());
        }
        catch (const std::exception&)
        {
            ShowExceptionToUser(tr("Cannot get version for web string."));
            return QString();
        }
    }

    QString MainViewModel::GetLogoPath() const
    {
        try
        {
            // A logo beside the program wins over one in the user's data folder.
            const std::wstring candidates[] = {
                Pal::IO::Combine(Pal::IO::GetExecutableDirectory(), L"logo.png"),
                Pal::IO::Combine(Core::Paths::GetUserDataFolder(), L"/Images/logo.png")};
            for (const auto& candidate : candidates)
            {
                // The first file that exists wins and is returned as a file URL.
                if (Pal::IO::Exists(candidate))
                    return QUrl::fromLocalFile(QString::fromStdWString(candidate)).toString();
            }
        }
        catch (const std::exception& e)
        {
            // A throwing lookup is only logged, and the bundled logo is still returned.
            PAL_LOG(Pal::Logging::Info, "Cannot get logo path: " << e.what());
        }
        return QString::fromLatin1(DefaultLogoPath);
    }

    bool MainViewModel::GetBackgroundThreadLedState()
    {
        try
        {
            // A failure reads as off, without a message to the user.
            return model_->GetBackgroundThreadLedState();
        }
        catch (const std::exception&)
        {
            return false;
        }
    }

    QObject* MainViewModel::GetTransferLimitUnits() const
    {
        return GetTransferLimitUnitsModel();
    }

    bool MainViewModel::CanCurrentlyStartAnUpload()
    {
        try
        {
            // ShowExceptionToUser is called from inside the handler, so a user error's own text is
            // shown instead of this fallback.
            return model_->CanCurrentlyStartAnUpload();
        }
        catch (const std::exception&)
        {
            ShowExceptionToUser(tr("Cannot determine if we can start a new upload."));
            return false;
        }
    }

    bool MainViewModel::CanCurrentlyStartADownload()
    {
        try
        {
            return model_->CanCurrentlyStartADownload();
        }
        catch (const std::exception&)
        {
            ShowExceptionToUser(tr("Cannot determine if we can start a new download."));
            return false;
        }
    }

    bool MainViewModel::CanShowVantorelServerActivity()
    {
        try
        {
            // Unlike the upload and download checks, a failure here and in CanAddNewWatchFolder is
            // only logged, and the user sees no message.
            return model_->CanShowVantorelServerActivity();
        }
        catch (const std::exception& e)
        {
            PAL_LOG(Pal::Logging::Info,
                    "Cannot determine whether we can display the server activity tab at the moment: " << e.what());
            return false;
        }
    }

    bool MainViewModel::CanAddNewWatchFolder()
    {
        try
        {
            return model_->CanAddNewWatchFolder();
        }
        catch (const std::exception& e)
        {
            PAL_LOG(Pal::Logging::Info,
                    "Cannot determine whether a new watch folder can be added at the moment: " << e.what());
            return false;
        }
    }

    // Invokables

    void MainViewModel::doTheInitialLoad()
    {
        try
        {
            // Start comes before the polling and the initial load. If Start throws, the timer is
            // never started and only the one message is shown.
            model_->Start();
            StartStatusPolling();
            model_->DoTheInitialLoad();
        }
        catch (const std::exception&)
        {
            ShowExceptionToUser(tr("Unable to load main window."));
        }
    }

    void MainViewModel::StartStatusPolling()
    {
        // The timer lambda holds only a weak pointer, so it never keeps the model alive.
        // WriteToModel gets the poll call and a handler that logs the exception.
        std::weak_ptr<TolvanrixModel::IMainModel> weakModel = model_;
        connect(&pollingTimer_, &QTimer::timeout, this, [weakModel] {
            WriteToModel(
                weakModel, [](TolvanrixModel::IMainModel& model) { model.RunBackgroundPolling(); },
                [](const std::exception& e) { PAL_LOG(Pal::Logging::Info, "Exception in polling timer: " << e.what()); });
        });
        pollingTimer_.start(StatusPollingIntervalMilliseconds);
    }

    void MainViewModel::writeDebugMessage(const QString& message)
    {
        PAL_LOG(Pal::Logging::Info, message.toStdString());
    }

    bool MainViewModel::anyTransfersStillPending()
    {
        try
        {
            // Any failure counts as nothing pending, and no message is shown.
            return model_->AnyTransfersStillPending();
        }
        catch (const std::exception&)
        {
            return false;
        }
    }

    QString MainViewModel::getSuggestedTransferName(bool isUpload)
    {
        try
        {
            return QString::fromStdWString(model_->GetSuggestedTransferName(isUpload));
        }
        catch (const std::exception&)
        {
            ShowExceptionToUser(tr("Cannot determine suggested name for a new transfer."));
            return QString();
        }
    }

    QString MainViewModel::getFullPathOfCurrentLeftFileOrFolder()
    {
        try
        {
            return QString::fromStdWString(model_->GetFullPathOfCurrentLeftFileOrFolder());
        }
        catch (const std::exception&)
        {
            ShowExceptionToUser(tr("Cannot determine suggested name for a new transfer."));
            return QString();
        }
    }

    QString MainViewModel::getFullPathOfCurrentRightFileOrFolder()
    {
        try
        {
            return QString::fromStdWString(model_->GetFullPathOfCurrentRightFileOrFolder());
        }
        catch (const std::exception&)
        {
            ShowExceptionToUser(tr("Cannot determine suggested name for a new transfer."));
            return QString();
        }
    }

    void MainViewModel::transferSelectedFilesAndFolders(const QString& transferName, bool isUpload)
    {
        try
        {
            model_->TransferSelectedFilesAndFolders(transferName.toStdString(), isUpload);
        }
        catch (const std::exception&)
        {
            ShowExceptionToUser(tr("Cannot submit file/folder items for transfer."));
        }
    }

    void MainViewModel::notifyActivatedFileBrowserTab(const QString& clientID)
    {
        try
        {
            // The Async calls hand the work to the model, and only a failure thrown during this
            // call is shown here.
            model_->NotifyActivatedFileBrowserTabAsync(ParseGuidText(clientID));
        }
        catch (const std::exception&)
        {
            ShowExceptionToUser(tr("New File Tab Activation Notification failed."));
        }
    }

    void MainViewModel::notifyRemovedExistingFileBrowserTab(const QString& clientID)
    {
        try
        {
            model_->NotifyRemovedExistinFileBrowserTabAsync(ParseGuidText(clientID));
        }
        catch (const std::exception&)
        {
            ShowExceptionToUser(tr("Attempt to notify the removal of an existing file browser tab failed."));
        }
    }

    void MainViewModel::removeOrCancelTransfer(int rowIndex)
    {
        try
        {
            model_->RemoveOrCancelTransferAsync(rowIndex);
        }
        catch (const std::exception&)
        {
            ShowExceptionToUser(tr("Cannot remove or cancel transfer."));
        }
    }

    void MainViewModel::cancelServerRequestsInProgress()
    {
        try
        {
            model_->CancelServerRequestsInProgress();
        }
        catch (const std::exception&)
        {
            ShowExceptionToUser(tr("Cannot cancel the server requests in progress."));
        }
    }

    void MainViewModel::addNewWatchFolderPart1of2()
    {
        try
        {
            model_->RequestNewWatchFolderAsync();
        }
        catch (const std::exception&)
        {
            ShowExceptionToUser(tr("Cannot add new Watch Folder."));
        }
    }

    // Takes the values that displayAddNewWatchfolderConfirmation handed to QML, in the same order,
    // plus isRecursive. Both ids are parsed before the model is called, so a malformed id means no
    // model call.
    void MainViewModel::addNewWatchFolderPart2of2(const QString& name, const QString& host, const QString& vantorelID,
                                                  const QString& username, const QString& connectionID,
                                                  const QString& source, const QString& destinationMountPoint,
                                                  const QString& destinationRelativePath,
                                                  const QString& /*destinationForDisplay*/, bool isUdp,
                                                  bool isRecursive)
    {
        try
        {
            const Core::Types::Identifiers::ServerApplicationID serverId(ParseGuidText(vantorelID));
            const Core::Types::Identifiers::ConnectionID connection(ParseGuidText(connectionID));
            model_->AddNewWatchFolder(name.toStdString(), host.toStdString(), serverId, username.toStdString(),
                                      connection, source.toStdWString(), destinationMountPoint.toStdWString(),
                                      destinationRelativePath.toStdWString(), isUdp, isRecursive);
        }
        catch (const std::exception&)
        {
            ShowExceptionToUser(tr("Cannot add new Watch Folder."));
        }
    }

    bool MainViewModel::startEditBandwithLimitsForCurrentTransfer()
    {
        try
        {
            return model_->StartEditBandwithLimitsForCurrentTransfer();
        }
        catch (const std::exception&)
        {
            ShowExceptionToUser(tr("Cannot request new transfer rate."));
            return false;
        }
    }

    void MainViewModel::setBandwithLimitsForTransfer(const QString& clientID, const QString& transferID,
                                                     bool isLimited, const QString& bitrateAsString,
                                                     int selectedBitrateIndex)
    {
        try
        {
            // The limit the editor was opened with, when it is this transfer's, comes back exactly
            // unless the user changed it.
            const Core::Types::Network::OptionalBandwidth shown =
                shownBandwidthLimit_.first == transferID ? shownBandwidthLimit_.second : std::nullopt;
            // The limit is parsed before the ids, and all three before the model call, so any
            // throw means no model call and shows one message.
            const auto limit = ParseBandwidthLimit(shown, isLimited, bitrateAsString, selectedBitrateIndex);
            const Core::Types::Identifiers::TransferID transfer(ParseGuidText(transferID));
            const Pal::Guid client = ParseGuidText(clientID);
            model_->SetBandwithLimitsForTransferAsync(client, transfer, limit);
        }
        catch (const std::exception&)
        {
            ShowExceptionToUser(tr("Cannot set new transfer rate."));
        }
    }

    Core::Types::Network::OptionalBandwidth MainViewModel::ParseBandwidthLimit(
        const Core::Types::Network::OptionalBandwidth& shown, bool isLimited, const QString& bitrate, int unitIndex)
    {
        // Zero is refused: an absent limit, not zero, means unlimited.
        return TolvanrixModel::BitRateValue::FromEditor(shown, isLimited, bitrate.toStdString(), unitIndex);
    }

    // Model notifications

    void MainViewModel::Experimental___FailedToConnectToRemoteVantorel(const std::string& /*message*/)
    {
        // The reason is shown with the connection's error, which the model reports next.
        Deliver([] {}, "Experimental___FailedToConnectToRemoteVantorel");
    }

    // The work item does nothing and emits no signal.
    void MainViewModel::Experimental___NotifyOnlineStatusChanged()
    {
        Deliver([] {}, "Experimental___NotifyOnlineStatusChanged");
    }

    void MainViewModel::DoneStatusPolling(std::uint32_t /*pollCounter*/)
    {
        // Only re-announces the LED property, so that QML calls GetBackgroundThreadLedState again.
        Deliver([this] { emit BackgroundThreadLedStateSignal(); }, "DoneStatusPolling");
    }

    void MainViewModel::AddedNewClient(const std::shared_ptr<TolvanrixModel::Session::ISessionModel>& session,
                                       const TolvanrixModel::FileBrowserTabData& tabData)
    {
        Deliver(
            [this, session, tabData] {
                // The view model is built before the duplicate check. On a duplicate client id the
                // throw ends the work item, and the unique_ptr deletes the new view model.
                auto created = std::make_unique<Session::SessionViewModel>(session, this);
                const Pal::Guid clientId = created->GetClientID();
                if (sessions_.count(clientId) != 0)
                    throw Pal::RuntimeException("A session view model already exists for the session.");
                Session::SessionViewModel* sessionViewModel = created.get();
                // QML receives it through signals and properties but must never delete it.
                QQmlEngine::setObjectOwnership(sessionViewModel, QQmlEngine::CppOwnership);
                // Stored before the tab is announced, so a later notification for this client id
                // finds it.
                sessions_.emplace(clientId, std::move(created));

                const bool isSource = session->IsLocal();
                const QString sessionName = ToQString(session->GetSessionName());
                // A nested Deliver inside the work item. Its lambda captures the locals by
                // reference, so it must have run before this work item goes on.
                Deliver([&] { emit addNewFileBrowserTabMessage(sessionViewModel, sessionName, isSource); },
                        "DoAddNewFileBrowserTabMessage");
                // Filled only after the tab has been announced, so QML holds the view model before
                // it is given the mount points, rows and byte counts.
                sessionViewModel->InitializeFromTabData(tabData.GetMountPoints(), tabData.GetSelectedMountPointIndex(),
                                                        tabData.GetRelativeDirectory(), tabData.GetRows(),
                                                        tabData.GetTotalBytes(), tabData.GetFreeBytes());
            },
            "AddedNewClient");
    }

    void MainViewModel::NotifyNewActiveSession(const Pal::Guid& clientId)
    {
        // clientId is captured by reference, so the work item must run before this method returns.
        Deliver(
            [this, &clientId] {
                Session::SessionViewModel* session = GetSessionViewModel(clientId);
                // The active-session signals fire only when the session changes, while the three
                // selection signals fire every time.
                if (session != activeRemoteSession_)
                {
                    activeRemoteSession_ = session;
                    EmitActiveSessionSignals();
                }
                EmitSelectionSignals();
            },
            "NotifyNewActiveSession");
    }

    void MainViewModel::NotifyDeadSession(const Pal::Guid& clientId)
    {
        Deliver(
            [this, &clientId] {
                // The tab goes first, then the active session, then the session's view model.
                Deliver([&] { emit removeOldFileBrowserTabMessage(ToQString(clientId.ToString())); },
                        "DoRemoveOldFileBrowserTabMessage");
                // An unknown id throws here, after the tab removal has already been emitted.
                Session::SessionViewModel* session = GetSessionViewModel(clientId);
                if (session == activeRemoteSession_)
                {
                    // Cleared before the erase below, so activeRemoteSession_ never points at a
                    // deleted view model.
                    activeRemoteSession_ = nullptr;
                    EmitActiveSessionSignals();
                }
                sessions_.erase(clientId);
                EmitSelectionSignals();
            },
            "NotifyDeadSession");
    }

    // Emitted together whenever activeRemoteSession_ changes, in NotifyNewActiveSession and
    // NotifyDeadSession.
    void MainViewModel::EmitActiveSessionSignals()
    {
        emit HasActiveRemoteSessionSignal();
        emit ActiveRemoteSessionSignal();
        emit CanShowVantorelServerActivitySignal();
    }

    void MainViewModel::NotifySelectedFilesAndFoldersChanged()
    {
        Deliver([this] { EmitSelectionSignals(); }, "NotifySelectedFilesAndFoldersChanged");
    }

    // Emitted after a selection change and after each active-session or dead-session notification.
    void MainViewModel::EmitSelectionSignals()
    {
        emit CanAddNewWatchFolderSignal();
        emit CanCurrentlyStartAnUploadSignal();
        emit CanCurrentlyStartADownloadSignal();
    }

    void MainViewModel::BandwithLimitForCurrentTransferChanged(const Pal::Guid& clientId,
                                                               const Core::Types::Identifiers::TransferID& transferId,
                                                               const Core::Types::Network::OptionalBandwidth& limit,
                                                               const std::string& limitText, std::int32_t unitIndex)
    {
        Deliver(
            [&] {
                // Remembered under the transfer id's text, so setBandwithLimitsForTransfer can
                // hand the same limit back for this transfer. A newer notification replaces it.
                shownBandwidthLimit_ = {ToQString(transferId.ToString()), limit};
                // isLimited reaches QML as whether the optional limit holds a value.
                emit bandwithLimitDataForCurrentTransferReady(ToQString(clientId.ToString()),
                                                              ToQString(transferId.ToString()), limit.has_value(),
                                                              ToQString(limitText), unitIndex);
            },
            "BandwithLimitForCurrentTransferChanged");
    }

    void MainViewModel::BandwithLimitRequestFailed(const Pal::Guid& clientId)
    {
        Deliver([&] { emit bandwithLimitRequestFailed(ToQString(clientId.ToString())); }, "BandwithLimitRequestFailed");
    }

    void MainViewModel::DisplayDialogToAddNewWatchfolder(const TolvanrixModel::WatchFolderProposal& proposal)
    {
        Deliver(
            [&] {
                // The source is converted to UTF-8 once and serves both the suggested name and the
                // source text.
                const std::string source = Pal::ToUtf8(proposal.GetSource());
                emit displayAddNewWatchfolderConfirmation(
                    SuggestWatchFolderName(source), ToQString(proposal.GetHost()),
                    ToQString(proposal.GetVantorelID().ToString()), ToQString(proposal.GetUser()),
                    ToQString(proposal.GetConnectionID().ToString()), ToQString(source),
                    ToQString(Pal::ToUtf8(proposal.GetDestinationMountPoint())),
                    ToQString(Pal::ToUtf8(proposal.GetDestinationRelativePath())),
                    DestinationForDisplay(proposal.GetDestinationMountPoint(), proposal.GetDestinationRelativePath()),
                    proposal.GetChannelType() == 1);
            },
            "DisplayDialogToAddNewWatchfolder");
    }

    void MainViewModel::NotifySessionReconnectingStatusChanged(const Pal::Guid& clientId, bool /*isReconnecting*/)
    {
        // The reconnecting flag is not passed on; QML reads it again from the session's property.
        // An unknown client id throws inside the work item.
        Deliver([this, &clientId] { emit GetSessionViewModel(clientId)->IsReconnectingSignal(); },
                "NotifySessionReconnectingStatusChanged");
    }

    void MainViewModel::RaiseWelcomeWindowForSession(const Pal::Guid& clientId)
    {
        Deliver(
            [this, &clientId] {
                // Unlike the other notifications, an unknown client id is ignored here instead of
                // throwing.
                const auto found = sessions_.find(clientId);
                if (found != sessions_.end())
                    emit showWelcomeScreen(found->second.get());
            },
            "RaiseWelcomeWindowForSession");
    }

    // "/data/photos" loses its leading "/" and becomes "data_photos". "C:\Data\" becomes
    // "C__Data_" after the replacements and then "C_Data_".
    QString MainViewModel::SuggestWatchFolderName(const std::string& source)
    {
        const std::size_t first = source.find_first_not_of("/\\");
        std::string name = first == std::string::npos ? std::string() : source.substr(first);
        std::replace(name.begin(), name.end(), '/', '_');
        std::replace(name.begin(), name.end(), '\\', '_');
        std::replace(name.begin(), name.end(), ':', '_');
        while (name.find("__") != std::string::npos)
            ReplaceAll(name, "__", "_");
        // A source that is empty or made only of separators leaves nothing, and gets the default
        // name.
        if (name.empty())
            return QStringLiteral("New Watch Folder");
        return ToQString(name);
    }

    // Joins with Pal::IO::JoinPaths, turns backslashes into slashes and adds a leading slash when
    // one is missing. A join giving "Share\a" shows as "/Share/a", and an empty join shows as "/".
    QString MainViewModel::DestinationForDisplay(const std::wstring& mountPoint, const std::wstring& relativePath)
    {
        std::string display = Pal::ToUtf8(Pal::IO::JoinPaths(mountPoint, relativePath));
        std::replace(display.begin(), display.end(), '\\', '/');
        if (display.empty() || display.front() != '/')
            display.insert(display.begin(), '/');
        return ToQString(display);
    }
}
