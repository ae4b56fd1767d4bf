#pragma once

#include "Vantorel/Applications/TolvanrixModel/Session/Transfers/ITransfersModel.h"

#include <string>
#include <vector>

namespace GuiTests
{
    // What the session model hears of its transfers model: the rows the user asked to remove or cancel.
    class RecordingTransfersParent
        : public Vantorel::Applications::TolvanrixModel::Session::Transfers::ITransfersParentCallbacks
    {
    public:
        void BandwithLimitForCurrentTransferChanged(const Vantorel::Core::Types::Identifiers::TransferID&,
                                                    Vantorel::Core::Types::Network::OptionalBandwidth,
                                                    const std::string&, int) override
        {
        }
        void BandwithLimitRequestFailed() override {}
        void RemoveOrCancelTransfer(int index) override { removedOrCancelled.push_back(index); }

        std::vector<int> removedOrCancelled;
    };
}
