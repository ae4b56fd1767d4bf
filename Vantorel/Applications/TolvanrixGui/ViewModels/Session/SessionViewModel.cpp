/*
 * Builds and drives one session's view models. The constructor turns each sub-model of the shared
 * session model into a child view model parented to this object, while the session itself is kept
 * only as a weak reference. Every property getter reads through ReadModel, either directly or
 * through GetIsRemote, so each read reaches the model anew and falls back to a fixed value when
 * that fails. Shutdown blocks the threading helpers of the session and of all its children: some
 * through their accessors, the others by searching their Qt children.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/SessionViewModel.h"

#include "Vantorel/Applications/TolvanrixGui/ViewModels/DisplayConversions.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/ModelCalls.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"

#include <QList>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session
{
    namespace
    {
        using TolvanrixModel::Session::ISessionModel;
        using FileBrowser::FileBrowserViewModel;

        // The view models written without an accessor for their threading helper keep it as their own
        // child; every such helper is blocked.
        void BlockOwnThreadingHelpers(QObject& viewModel)
        {
            // FindDirectChildrenOnly limits the search to helpers whose parent is the view model
            // itself. A helper created with no parent, with another parent, or nested inside a
            // grandchild is not found and stays unblocked.
            const QList<QObjectThreadingHelper*> helpers =
                viewModel.findChildren<QObjectThreadingHelper*>(QString(), Qt::FindDirectChildrenOnly);
            for (QObjectThreadingHelper* helper : helpers)
            {
                helper->Block();
            }
        }
    }

    // Each child gets its sub-model from the strong pointer passed in, not from model_. The
    // context-menu call runs only after every child exists. When the model cannot be read,
    // GetIsReadOnly falls back to false, so the menu is then offered.
    SessionViewModel::SessionViewModel(std::shared_ptr<ISessionModel> model,
                                       IMainViewModelDisplayTextChanged* messageSink)
        : QObject(nullptr),
          model_(model),
          mainBrowser_("Main file browser for left/right panes",
                       SubModel(model, &ISessionModel::GetMainFileManagerModel), messageSink,
                       FileBrowserViewModel::FilesAndFolders, this),
          altBrowser_("Alternative File/Folder Browser", SubModel(model, &ISessionModel::GetAltFileManagerModel),
                      messageSink, FileBrowserViewModel::FilesAndFolders, this),
          altFolderOnlyBrowser_("Alternative Folder-only Browser",
                                SubModel(model, &ISessionModel::GetAltFolderOnlyFileManagerModel), messageSink,
                                FileBrowserViewModel::FoldersOnly, this),
          transfers_(SubModel(model, &ISessionModel::GetTransfersModel), this),
          transferReport_(SubModel(model, &ISessionModel::GetTransferReportModel), this),
          history_(SubModel(model, &ISessionModel::GetHistoryModel), this),
          welcome_(SubModel(model, &ISessionModel::GetWelcomeModel), this),
          configuration_(SubModel(model, &ISessionModel::GetConfigurationModel), this)
    {
        // The file context menu is offered only where the user may change files.
        mainBrowser_.SetShouldDisplayContextMenu(!GetIsReadOnly());
    }

    SessionViewModel::~SessionViewModel() = default;

    // Defined here rather than in the header, so only this file's getters can instantiate it. The
    // fallback is moved into ReadFromModel together with the weak model_.
    template <typename T, typename Read>
    T SessionViewModel::ReadModel(T fallback, Read read) const
    {
        return ReadFromModel(model_, std::move(fallback), read);
    }

    Pal::Guid SessionViewModel::GetClientID() const
    {
        return ReadModel(Pal::Guid(), [](ISessionModel& model) { return model.GetClientID(); });
    }

    void SessionViewModel::InitializeFromTabData(const std::vector<Core::Types::IO::MountPointData>& mountPoints,
                                                 const std::optional<std::int32_t>& selectedMountPointIndex,
                                                 const std::wstring& relativeDirectory,
                                                 const std::vector<Core::Types::IO::RelativeFileInformation>& rows,
                                                 const std::optional<std::int64_t>& totalBytes,
                                                 const std::optional<std::int64_t>& freeBytes)
    {
        // Only the main browser receives the tab data; the two alternative browsers keep their own
        // state.
        mainBrowser_.InitializeFromTabData(mountPoints, selectedMountPointIndex, relativeDirectory, rows, totalBytes,
                                           freeBytes);
    }

    // The session's own helper goes first, then each child. The three browsers and the welcome
    // view expose their helper; transfers, transfer report and history are searched for theirs;
    // the configuration view model blocks through its own Shutdown.
    void SessionViewModel::Shutdown()
    {
        threadingHelper_.Block();
        mainBrowser_.GetThreadingHelper().Block();
        altBrowser_.GetThreadingHelper().Block();
        altFolderOnlyBrowser_.GetThreadingHelper().Block();
        BlockOwnThreadingHelpers(transfers_);
        BlockOwnThreadingHelpers(transferReport_);
        BlockOwnThreadingHelpers(history_);
        welcome_.GetThreadingHelper().Block();
        configuration_.Shutdown();
    }

    QString SessionViewModel::GetClientIDString() const
    {
        return ReadModel(QString(), [](ISessionModel& model) {
            // The raw id is wrapped as a session-tagged identifier and printed through that type's
            // ToString. A failed read gives an empty string.
            return QString::fromStdString(
                Core::Types::Identifiers::IDType<Core::Types::Identifiers::SessionIDTag>(model.GetClientID()).ToString());
        });
    }

    bool SessionViewModel::GetCanClose() const
    {
        // Only a remote session can be closed. For a local one, or once the model is gone,
        // GetIsRemote and therefore this return false.
        return GetIsRemote();
    }

    bool SessionViewModel::GetIsSimulatedIO() const
    {
        return ReadModel(false, [](ISessionModel& model) { return model.IsSimulatedIO(); });
    }

    bool SessionViewModel::GetIsLocal() const
    {
        return ReadModel(false, [](ISessionModel& model) { return model.IsLocal(); });
    }

    bool SessionViewModel::GetIsRemote() const
    {
        return ReadModel(false, [](ISessionModel& model) { return model.IsRemote(); });
    }

    bool SessionViewModel::GetIsReadOnly() const
    {
        return ReadModel(false, [](ISessionModel& model) { return model.IsReadOnly(); });
    }

    // Both this and GetIsReconnecting fall back to false, so a model that is gone reads as neither
    // connected nor reconnecting.
    bool SessionViewModel::GetIsConnected() const
    {
        // The session knows no other connection state than its reconnecting flag.
        return ReadModel(false, [](ISessionModel& model) { return !model.IsReconnecting(); });
    }

    bool SessionViewModel::GetIsReconnecting() const
    {
        return ReadModel(false, [](ISessionModel& model) { return model.IsReconnecting(); });
    }

    bool SessionViewModel::GetShowUploadDownloadLimitValues() const
    {
        return ReadModel(false, [](ISessionModel& model) { return model.GetShowUploadDownloadLimitValues(); });
    }

    QString SessionViewModel::GetUploadBandwidthLimitAsString() const
    {
        return ReadModel(QString(), [](ISessionModel& model) {
            // The show flag and the limit are read in the same call of the read lambda, so the
            // text is built from one model access; a failed read yields an empty string.
            return FormatBandwidthLimitText(model.GetShowUploadDownloadLimitValues(), model.GetUploadBandwidthLimit());
        });
    }

    QString SessionViewModel::GetDownloadBandwidthLimitAsString() const
    {
        return ReadModel(QString(), [](ISessionModel& model) {
            // Same as the upload text, with the download limit.
            return FormatBandwidthLimitText(model.GetShowUploadDownloadLimitValues(), model.GetDownloadBandwidthLimit());
        });
    }

    QString SessionViewModel::GetOperatingSystem() const
    {
        // QString::fromStdString reads the model's bytes as UTF-8.
        return ReadModel(QString(), [](ISessionModel& model) { return QString::fromStdString(model.GetOperatingSystem()); });
    }

    bool SessionViewModel::GetShowTransferReport() const
    {
        return ReadModel(false, [](ISessionModel& model) { return model.GetShowTransferReport(); });
    }

    bool SessionViewModel::GetCanConfigureServer() const
    {
        return ReadModel(false, [](ISessionModel& model) { return model.GetCanConfigureServer(); });
    }

    QString SessionViewModel::GetVersionAndDataChannelType() const
    {
        return ReadModel(QString(),
                         [](ISessionModel& model) { return QString::fromStdString(model.GetVersionAndDataChannelType()); });
    }

    QString SessionViewModel::GetServerVersionNumberAsString() const
    {
        return ReadModel(QString(), [](ISessionModel& model) {
            return QString::fromStdString(model.GetServerVersionNumberAsString());
        });
    }
}
