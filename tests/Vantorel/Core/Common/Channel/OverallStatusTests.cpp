/*
 * Checks OverallStatus, the per-session summary of identity, user, disks, mount-points version,
 * transfer and pending jobs. Its accessors return what the constructor was given, and copies hand
 * out the same TransferStatus pointer. Equality compares the connection time as an instant, the
 * transfer status by value and the user name, but not the mount-points version.
 */
#include "Vantorel/Core/Common/Channel/OverallStatus.h"

#include "Vantorel/Core/Common/Rpc/Messages/MessageTestSupport.h"

#include <gtest/gtest.h>

namespace Vantorel::Core::Common::Channel
{
    using Rpc::Testing::SampleOverallStatus;
    using Rpc::Testing::SampleTransferStatus;
    using Rpc::Testing::ServerId;
    using Rpc::Testing::SessionId;

    namespace
    {
        // Fixes every field but the version, the transfer and the connection time, so each
        // comparison below differs only in those.
        OverallStatus StatusWith(const std::optional<std::int32_t>& version, std::unique_ptr<Types::Transfer::TransferStatus> transfer,
                                 const Pal::DateTime& connectionTime = Pal::DateTime::FromComponents(2020, 1, 1, 12, 0, 0, 0))
        {
            return OverallStatus(Types::Identifiers::SessionID(SessionId), connectionTime, "bob",
                                 Types::Identifiers::ServerApplicationID(ServerId), "local", "remote",
                                 {Types::IO::DiskStatus(L"A", 2, 1)}, version, std::move(transfer), {});
        }
    }

    TEST(OverallStatusTests, AccessorsGiveTheConstructedFields)
    {
        const OverallStatus status = SampleOverallStatus("carol");
        EXPECT_EQ(Types::Identifiers::SessionID(SessionId), status.SessionID());
        EXPECT_EQ(Types::Identifiers::ServerApplicationID(ServerId), status.VantorelID());
        EXPECT_EQ("carol", status.UserName());
        EXPECT_EQ(std::optional<std::int32_t>(42), status.MountPointsVersion());
        ASSERT_NE(nullptr, status.TransferStatus());
        EXPECT_EQ(SampleTransferStatus(), *status.TransferStatus());
        EXPECT_EQ(4u, status.PendingJobsSnapshots().size());

        // Copies share one state.
        const OverallStatus copy = status;
        // Pointer equality: the copy holds the same TransferStatus object, not a duplicate.
        EXPECT_EQ(status.TransferStatus(), copy.TransferStatus());
        EXPECT_EQ(nullptr, StatusWith(1, nullptr).TransferStatus());
    }

    TEST(OverallStatusTests, EqualityIgnoresTheShareListVersion)
    {
        // Only the mount-points version differs, yet the two compare equal.
        EXPECT_TRUE(StatusWith(1, nullptr) == StatusWith(std::nullopt, nullptr));
        // The same instant in another offset.
        EXPECT_TRUE(StatusWith(1, nullptr) ==
                    StatusWith(1, nullptr, Pal::DateTime::FromComponents(2020, 1, 1, 13, 0, 0, 60)));
        // One second later at the same offset is a different instant, so the comparison allows no
        // tolerance.
        EXPECT_FALSE(StatusWith(1, nullptr) ==
                     StatusWith(1, nullptr, Pal::DateTime::FromComponents(2020, 1, 1, 12, 0, 1, 0)));

        const auto transfer = [] { return std::make_unique<Types::Transfer::TransferStatus>(SampleTransferStatus()); };
        // Two separate but equal TransferStatus objects compare equal, so the comparison looks
        // through the pointers.
        EXPECT_TRUE(StatusWith(1, transfer()) == StatusWith(2, transfer()));
        // A transfer on one side and none on the other makes them differ, whichever side holds it.
        EXPECT_FALSE(StatusWith(1, transfer()) == StatusWith(1, nullptr));
        EXPECT_FALSE(StatusWith(1, nullptr) == StatusWith(1, transfer()));
        auto changed = transfer();
        changed->bytesTransferred += 1;
        // A single byte more in bytesTransferred is enough to make them differ.
        EXPECT_TRUE(StatusWith(1, transfer()) != StatusWith(1, std::move(changed)));
        // Everything but the user name matches here.
        EXPECT_FALSE(SampleOverallStatus("a") == SampleOverallStatus("b"));
    }
}
