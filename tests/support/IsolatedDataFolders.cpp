// Compiled into every test program: each test starts with the per-user and machine-wide data folders
// pointed at a fresh temporary folder of its own, so that nothing a test does (a pinned server
// certificate, an application identity, a settings file) reaches the real folders or the next test.
// A test that needs particular folders points them elsewhere itself.

#include "support/EnvironmentOverride.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    class IsolatedDataFolders : public ::testing::EmptyTestEventListener
    {
    public:
        void OnTestStart(const ::testing::TestInfo& /*test*/) override
        {
            root_ = std::make_unique<TestSupport::TemporaryFolder>();
            folders_ = std::make_unique<TestSupport::DataFolderOverride>(*root_);
        }

        void OnTestEnd(const ::testing::TestInfo& /*test*/) override
        {
            folders_.reset();
            root_.reset();
        }

    private:
        std::unique_ptr<TestSupport::TemporaryFolder> root_;
        std::unique_ptr<TestSupport::DataFolderOverride> folders_;
    };

    const bool registered = [] {
        // The listener list owns what is appended to it.
        ::testing::UnitTest::GetInstance()->listeners().Append(std::make_unique<IsolatedDataFolders>().release());
        return true;
    }();
}
