#include "Vantorel/Applications/TolvanrixModel/Session/Welcome/WelcomeModel.h"

#include "Pal/IO/File.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/Logging/Logging.h"
#include "Pal/Text/Utf8.h"
#include "Vantorel/Applications/TolvanrixModel/FailureReason.h"
#include "Vantorel/Applications/TolvanrixModel/IRunTaskOnBackgroundThread.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/IConfigurationModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Shares/ISharesModel.h"
#include "Vantorel/Core/Paths.h"
#include "Vantorel/Core/Types/Exceptions/UserException.h"
#include "Vantorel/Core/Types/IO/ShareListRules.h"
#include "Vantorel/Core/Types/LoginWhitespace.h"
#include "Vantorel/Engine/IClientConnection.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>

namespace Vantorel::Applications::TolvanrixModel::Session::Welcome
{
    namespace
    {
        // No defined user error: a failure shows the text for an unknown error.
        constexpr int WelcomeErrorCode = 0;
        // "Cannot save shares.", as the configuration reports a share list the host would refuse.
        constexpr int CannotSaveSharesError = 22;

        template <typename Value, typename Notify>
        void Assign(Value& stored, const Value& value, IWelcomeChanged* listener, Notify notify)
        {
            if (stored == value)
                return;
            stored = value;
            if (listener)
                (listener->*notify)(value);
        }
    }

    bool WelcomeCompletedFileExists()
    {
        return Pal::IO::Exists(Core::Paths::GetWelcomeCompletedFilePath());
    }

    bool ServerConfigFileExists()
    {
        return Pal::IO::Exists(Core::Paths::GetConfigFilePath());
    }

    std::optional<std::string> WriteWelcomeCompletedFile()
    {
        try
        {
            Pal::IO::WriteAllText(Core::Paths::GetWelcomeCompletedFilePath(), std::string());
            return std::nullopt;
        }
        catch (const std::exception& e)
        {
            PAL_LOG(Pal::Logging::Warning, "Cannot write the welcome marker: " << e.what());
            return std::string(e.what());
        }
    }

    WelcomeModel::WelcomeModel(std::weak_ptr<IRunTaskOnBackgroundThread> runner, std::string userName)
        : runner_(std::move(runner)), userName_(std::move(userName))
    {
    }

    std::shared_ptr<WelcomeModel> WelcomeModel::Create(std::weak_ptr<IRunTaskOnBackgroundThread> runner,
                                                       const Engine::IClientConnection& client)
    {
        return std::make_shared<WelcomeModel>(std::move(runner), client.GetUsername());
    }

    void WelcomeModel::SetConfigurationModel(std::weak_ptr<Configuration::IConfigurationModel> configuration)
    {
        configuration_ = std::move(configuration);
    }

    void WelcomeModel::SetParentCallbacks(std::weak_ptr<IWelcomeParentCallbacks> parent)
    {
        parent_ = std::move(parent);
    }

    std::string WelcomeModel::GetAdminPassword() { return adminPassword_; }

    void WelcomeModel::SetAdminPassword(const std::string& value)
    {
        Assign(adminPassword_, value, listener_.load(), &IWelcomeChanged::AdminPasswordChanged);
    }

    void WelcomeModel::SetWelcomeChanged(IWelcomeChanged* listener) { listener_ = listener; }

    std::string WelcomeModel::GetAdminPasswordConfirm() { return adminPasswordConfirm_; }

    void WelcomeModel::SetAdminPasswordConfirm(const std::string& value)
    {
        Assign(adminPasswordConfirm_, value, listener_.load(), &IWelcomeChanged::AdminPasswordConfirmChanged);
    }

    bool WelcomeModel::GetAdminPasswordsValid()
    {
        return !adminPassword_.empty() && adminPassword_ == adminPasswordConfirm_ &&
               !Core::Types::ContainsLoginWhitespace(adminPassword_);
    }

    std::wstring WelcomeModel::GetShareFullPath() { return shareFullPath_; }

    void WelcomeModel::SetShareFullPath(const std::wstring& value)
    {
        Assign(shareFullPath_, value, listener_.load(), &IWelcomeChanged::ShareFullPathChanged);
    }

    std::wstring WelcomeModel::GetShareName() { return shareName_; }

    void WelcomeModel::SetShareName(const std::wstring& value)
    {
        Assign(shareName_, value, listener_.load(), &IWelcomeChanged::ShareNameChanged);
    }

    bool WelcomeModel::GetShareDetailsValid()
    {
        return !shareFullPath_.empty() && !shareName_.empty() &&
               GetShareDetailsProblem() == Core::Types::IO::ShareProblem::None;
    }

    Core::Types::IO::ShareProblem WelcomeModel::GetShareDetailsProblem()
    {
        using Core::Types::IO::ShareProblem;
        if (shareFullPath_.empty() || shareName_.empty())
            return ShareProblem::None;
        // The host's own rule, so that the window never offers a share the server would refuse.
        const ShareProblem problem =
            Core::Types::IO::FindShareProblem({Core::Types::IO::MountPointInformation(shareName_, shareFullPath_, false)})
                .problem;
        if (problem != ShareProblem::None)
            return problem;
        // Adding a share replaces one of the same name: the welcome adds a new share, it never moves
        // one the server already has.
        const std::shared_ptr<Configuration::IConfigurationModel> configuration = configuration_.lock();
        const std::shared_ptr<Configuration::Shares::ISharesModel> shares =
            configuration ? configuration->GetSharesModel() : nullptr;
        if (shares && shares->FindShareByName(shareName_))
            return ShareProblem::NameUsedTwice;
        return ShareProblem::None;
    }

    bool WelcomeModel::GetShareScreenSkipped() { return shareScreenSkipped_; }

    void WelcomeModel::SetShareScreenSkipped(bool value)
    {
        Assign(shareScreenSkipped_, value, listener_.load(), &IWelcomeChanged::ShareScreenSkippedChanged);
    }

    void WelcomeModel::LoadUsersAndShares()
    {
        PostToModel(runner_, weak_from_this(), [](WelcomeModel& self) { self.LoadOnWorker(); }, "LoadUsersAndShares",
                    WelcomeErrorCode);
    }

    void WelcomeModel::DoCompleteWelcome()
    {
        if (!loaded_.load())
            return;
        if (!PostToModel(runner_, weak_from_this(), [](WelcomeModel& self) { self.CompleteOnWorker(); },
                         "DoCompleteWelcome", WelcomeErrorCode))
            return;
        if (auto parent = parent_.lock())
            parent->WelcomeFinished();
    }

    void WelcomeModel::LoadOnWorker()
    {
        auto configuration = configuration_.lock();
        if (!configuration)
            return;
        // Read here rather than posted, so that the welcome counts as loaded only once the server's
        // lists are really in the working copy: a save of lists that were never read would replace
        // the server's accounts.
        configuration->Load(false);
        loaded_.exchange(true);
        if (IWelcomeChanged* listener = listener_.load())
            listener->ServerSharesLoaded();
    }

    void WelcomeModel::CompleteOnWorker()
    {
        auto configuration = configuration_.lock();
        if (!configuration)
            return;
        const bool shareTyped = !shareScreenSkipped_ && !shareName_.empty() && !shareFullPath_.empty();
        // Judged against the server's list, which may have arrived after the window last judged the
        // name: a share the server would refuse, or one of a name it has (adding it would move that
        // share's folder), is not sent; the password still is.
        const Core::Types::IO::ShareProblem shareProblem =
            shareTyped ? GetShareDetailsProblem() : Core::Types::IO::ShareProblem::None;
        const bool addShare = shareTyped && shareProblem == Core::Types::IO::ShareProblem::None;
        const std::optional<FailureReason> shareRefusal =
            shareTyped && !addShare
                ? std::optional<FailureReason>(FailureReason{
                      FailureKind::WelcomeShareNotAdded,
                      {Pal::ToUtf8(shareName_), std::to_string(static_cast<int>(shareProblem))},
                      "The share '" + Pal::ToUtf8(shareName_) + "' was not added: the server would refuse it"})
                : std::nullopt;
        const bool changePassword = !adminPassword_.empty();
        if (changePassword)
        {
            // The login refuses it, so the administrator would be locked out.
            Core::Types::CheckNoLoginWhitespace(adminPassword_);
            configuration->SetUserPassword(userName_, adminPassword_);
        }
        if (addShare)
            configuration->AddShare(shareName_, shareFullPath_);

        // Once the server holds the new password, the default one no longer logs in, so the marker
        // must be there whatever fails after it: without it every later start would log in with the
        // default password and be refused. A marker that cannot be written still lets the share be
        // sent; its failure is reported then, with the code of a later failure when there is one, since
        // the window shows one message at a time. Without a new password the welcome comes again.
        std::optional<FailureReason> markerFailure;
        const auto writeMarker = [&markerFailure, changePassword] {
            if (const std::optional<std::string> failure = WriteWelcomeCompletedFile())
                markerFailure = FailureReason{changePassword ? FailureKind::WelcomeMarkerNotWritten
                                                             : FailureKind::WelcomeMarkerNotWrittenNoPassword,
                                              {*failure}, *failure};
        };
        try
        {
            if (changePassword)
            {
                configuration->SaveWithUserAccountsCheckpoint(writeMarker);
            }
            else if (addShare)
            {
                // Without a new password the default one still logs in: a failed save leaves no marker,
                // so the welcome comes again at the next start.
                configuration->Save();
                writeMarker();
            }
            else if (!shareRefusal)
            {
                writeMarker();
            }
            // With nothing applied, a refused share leaves no marker either: the welcome comes again
            // and offers the share step once more.
        }
        catch (const Core::Types::Exceptions::UserException& e)
        {
            if (markerFailure)
                throw ReasonedFailure(static_cast<int>(e.GetCode()), *markerFailure);
            throw;
        }
        catch (const std::exception&)
        {
            if (markerFailure)
                throw ReasonedFailure(std::nullopt, *markerFailure);
            throw;
        }
        // The share the user named is what failed; a marker that could not be written is in the log.
        if (shareRefusal)
        {
            PAL_LOG(Pal::Logging::Warning, shareRefusal->text);
            throw ReasonedFailure(CannotSaveSharesError, *shareRefusal);
        }
        if (markerFailure)
            throw ReasonedFailure(std::nullopt, *markerFailure);
    }
}
