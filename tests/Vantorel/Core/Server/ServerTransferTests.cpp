/*
 * Checks the path a ServerTransfer takes when its data connection is refused. The test keeps a
 * file list's charge in a KeptListLedger, moves it into a record and prepares the transfer with
 * that record. It then calls EndRefused, first with a handshake for another transfer id and then
 * with the matching one. The ledger and KeptBytes show where the charge sits at each step, and a
 * second Prepare shows what the transfer reports afterwards.
 */
#include "Vantorel/Core/Server/ServerTransfer.h"

#include "Vantorel/Core/Server/KeptListLedger.h"

#include "Vantorel/Core/Common/Channel/TributaryHandshake.h"
#include "Vantorel/Core/Types/Transfer/TransferPhase.h"
#include "Vantorel/Core/Types/Transfer/TransferStatus.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

using namespace Vantorel::Core;

namespace
{
    // Only the id and the name are filled; the name comes back as status.transferName after the
    // refusal.
    std::unique_ptr<Server::PendingTransferRecord> RecordOf(const Pal::Guid& transferId)
    {
        auto record = std::make_unique<Server::PendingTransferRecord>();
        record->transferId = Types::Identifiers::TransferID(transferId);
        record->transferName = "upload";
        return record;
    }
}

// A transfer whose data connection was refused for want of room ends at once: its status says so,
// no later connection runs it, its file list's charge goes, and the next transfer starts afresh.
TEST(ServerTransfer, ATransferWhoseConnectionWasRefusedEndsAndSaysSo)
{
    const Pal::Guid sessionId = Pal::Guid::NewGuid();
    const Pal::Guid transferId = Pal::Guid::NewGuid();
    const Common::Channel::TributaryHandshake handshake(sessionId, transferId);
    // A budget of 1 << 20, that is 1,048,576 bytes, leaves room for the 1000 bytes kept below.
    Server::KeptListLedger ledger(1 << 20);
    std::string reason;
    // On failure Keep returns an empty optional and writes why into reason, which the assertion
    // prints.
    std::optional<Server::KeptList> kept = ledger.Keep("anna", 1000, 0, reason);
    ASSERT_TRUE(kept) << reason;
    auto record = RecordOf(transferId);
    record->keptList = std::move(*kept);
    Server::ServerTransfer transfer;
    Server::ServerTransfer::RetiredChannel none = transfer.Prepare("anna", "", std::move(record));
    // The record's 1000 bytes now count against the transfer.
    EXPECT_EQ(1000u, transfer.KeptBytes());
    Types::Transfer::TransferStatus status;
    EXPECT_FALSE(transfer.GetStatus(status)) << "a prepared transfer without a channel reports nothing";

    // A handshake naming another transfer changes nothing.
    transfer.EndRefused(Common::Channel::TributaryHandshake(sessionId, Pal::Guid::NewGuid()));
    EXPECT_FALSE(transfer.GetStatus(status));
    EXPECT_NO_THROW(transfer.CheckTransferId(handshake));

    transfer.EndRefused(handshake);
    ASSERT_TRUE(transfer.GetStatus(status));
    EXPECT_EQ(Types::Identifiers::TransferID(transferId), status.guidId);
    EXPECT_EQ("upload", status.transferName);
    EXPECT_EQ(Types::Transfer::TransferPhase::AbortedOrCancelled, status.transferState);
    EXPECT_THROW(transfer.CheckTransferId(handshake), std::exception);
    // Ending the refused transfer gives the charge back, so the transfer and the ledger both drop
    // from 1000 to 0.
    EXPECT_EQ(0u, transfer.KeptBytes());
    EXPECT_EQ(0u, ledger.Kept());

    const Pal::Guid nextId = Pal::Guid::NewGuid();
    // A fresh record after the refusal leaves no status behind, and the transfer accepts the new
    // id.
    Server::ServerTransfer::RetiredChannel earlier = transfer.Prepare("anna", "", RecordOf(nextId));
    EXPECT_FALSE(transfer.GetStatus(status));
    EXPECT_NO_THROW(transfer.CheckTransferId(Common::Channel::TributaryHandshake(sessionId, nextId)));
}
