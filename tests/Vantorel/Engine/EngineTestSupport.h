/*
 * Helpers for engine tests. FailureText runs a callable and returns the text of the std::exception
 * it throws. TemporaryHome creates a temporary folder with a "home" subfolder and points the HOME
 * environment variable at it while the object lives. RecordingTransfer implements ITransfer by
 * logging each upload or download name under a lock and answering with a fresh transfer identifier
 * in one fixed session. MakeUpload wraps a name and such a transfer into an UploadData job.
 */
#pragma once

#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Types/Job/ITransfer.h"
#include "Vantorel/Core/Types/Job/UploadData.h"
#include "support/EnvironmentOverride.h"
#include "support/TemporaryFolder.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace EngineTests
{
    // The text of the std::exception the call throws, or a marker when it throws none.
    template <typename Call>
    std::string FailureText(Call&& call)
    {
        // Only std::exception and its subclasses are caught here; any other thrown type passes on
        // to the caller.
        try
        {
            call();
        }
        catch (const std::exception& e)
        {
            return e.what();
        }
        return "(no exception)";
    }

    // The local computer with a home folder of the test's own, which the local client shows as the
    // place "Home".
    class TemporaryHome
    {
    public:
        // The initialisers rely on declaration order: root_ is built before home_ is derived from
        // its path, and home_ exists before homeOverride_ takes its string. Reordering the fields
        // would hand them unbuilt values.
        TemporaryHome() : home_(root_.Path() / "home"), homeOverride_("HOME", home_.string())
        {
            std::filesystem::create_directories(home_);
        }

        const std::filesystem::path& Path() const { return home_; }
        void WriteFile(const std::string& relativePath, const std::string& content) const
        {
            // The "home/" prefix makes files land under Path(): "a/b.txt" is written to
            // <root>/home/a/b.txt.
            root_.WriteFile("home/" + relativePath, content);
        }

    private:
        TestSupport::TemporaryFolder root_;
        std::filesystem::path home_;
        TestSupport::EnvironmentOverride homeOverride_;
    };

    // Answers every upload with a new transfer identifier and the given session, and records the
    // names of the transfers it started, in order.
    class RecordingTransfer : public Vantorel::Core::Types::Job::ITransfer
    {
    public:
        explicit RecordingTransfer(const Pal::Guid& sessionId = Pal::Guid::NewGuid()) : sessionId_(sessionId) {}

        Vantorel::Core::Types::Job::TransferAndSessionIDs Upload(
            const std::string& name, const std::wstring&, const std::wstring&, const std::vector<std::wstring>&,
            const std::wstring&, const std::wstring&, const Vantorel::Core::Types::Network::OptionalBandwidth&,
            bool) override
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            started_.push_back(name);
            // Each call gets a new transfer Guid but the same sessionId_, so MatchesSessionId is
            // true for every transfer this object started.
            return {Pal::Guid::NewGuid(), sessionId_};
        }
        Vantorel::Core::Types::Job::TransferAndSessionIDs Download(
            const std::string& name, const std::wstring&, const std::wstring&, const std::wstring&,
            const std::vector<std::wstring>&, const std::wstring&,
            const Vantorel::Core::Types::Network::OptionalBandwidth&, bool) override
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            started_.push_back(name);
            return {Pal::Guid::NewGuid(), sessionId_};
        }
        bool CancelTransfer(const Pal::Guid&) override { return false; }
        bool MatchesSessionId(const Pal::Guid& sessionId) override { return sessionId == sessionId_; }
        void SetDynamicBandwidth(const Vantorel::Core::Types::Network::OptionalBandwidth&) override {}
        Vantorel::Core::Types::Network::OptionalBandwidth GetDynamicBandwidth() override { return std::nullopt; }
        std::optional<std::int32_t> GetMaximumUdpSegmentSize() override { return std::nullopt; }
        void SetMaximumUdpSegmentSize(std::int32_t) override {}

        // Returns a copy taken under the lock, so callers can inspect it while other threads keep
        // recording.
        std::vector<std::string> Started() const
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            return started_;
        }

    private:
        const Pal::Guid sessionId_;
        // Mutable so that the const Started() can still lock it.
        mutable std::mutex mutex_;
        std::vector<std::string> started_;
    };

    // An upload job named name that runs on the given transfer interface.
    inline std::unique_ptr<Vantorel::Core::Types::Job::IUploadDownload> MakeUpload(
        const std::string& name, const std::shared_ptr<Vantorel::Core::Types::Job::ITransfer>& transfer)
    {
        // The single item is "/tmp/" plus the name, with each char widened on its own: the name
        // "a" gives L"/tmp/a".
        return std::make_unique<Vantorel::Core::Types::Job::UploadData>(
            Pal::Guid::NewGuid(), Pal::Guid::NewGuid(), name, L"Local", L"Server", L"Home", L"Data", 1, transfer,
            std::vector<std::wstring>{L"/tmp/" + std::wstring(name.begin(), name.end())}, L"incoming", std::nullopt,
            false);
    }
}
