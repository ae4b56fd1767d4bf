#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/Transfers/TransfersViewModel.h"

#include "Pal/Logging/Logging.h"
#include "Pal/Text/Format.h"
#include "Pal/Text/Utf8.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/DisplayConversions.h"
#include "Vantorel/Core/Types/Network/BitRateText.h"

#include <QStringList>

#include <cmath>
#include <exception>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::Transfers
{
    using TolvanrixModel::Session::Transfers::ITransfersModel;
    using TolvanrixModel::Session::Transfers::TransfersItem;
    using TolvanrixModel::Session::Transfers::TransferState;

    TransfersViewModel::TransfersViewModel(std::shared_ptr<ITransfersModel> model, QObject* parent)
        : QObject(parent), threadingHelper_(this), model_(model), transfersList_(this)
    {
        if (model)
        {
            model->SetTransfersChanged(this);
        }
    }

    TransfersViewModel::~TransfersViewModel()
    {
        if (const auto model = LockModel())
        {
            model->SetTransfersChanged(nullptr);
        }
    }

    QObject* TransfersViewModel::GetTransfersList()
    {
        return &transfersList_;
    }

    double TransfersViewModel::GetPercentDone() const
    {
        try
        {
            if (const auto model = LockModel())
            {
                return model->GetPercentDone();
            }
        }
        catch (const std::exception&)
        {
        }
        return 0;
    }

    QString TransfersViewModel::GetPercentDoneString() const
    {
        try
        {
            if (const auto model = LockModel())
            {
                const double percent = model->GetPercentDone();
                if (percent > 99)
                {
                    return tr("Finalizing...");
                }
                return QString::number(static_cast<int>(percent)) + QStringLiteral("%");
            }
        }
        catch (const std::exception&)
        {
        }
        return QString();
    }

    double TransfersViewModel::GetSpeedNormalizedForDial() const
    {
        try
        {
            if (const auto model = LockModel())
            {
                return model->GetSpeedNormalizedForDial();
            }
        }
        catch (const std::exception&)
        {
        }
        return 0;
    }

    TransfersViewModel::SpeedTexts TransfersViewModel::FormatSpeedForDial(double bytesPerSecond)
    {
        SpeedTexts texts;
        if (!(bytesPerSecond > 0))
        {
            return texts;
        }
        const QStringList parts =
            QString::fromStdString(Pal::FormatByteCount(WholeBytes(bytesPerSecond))).split(QLatin1Char(' '));
        if (parts.size() >= 2)
        {
            texts.number = parts[0];
            texts.units = parts[1].isEmpty() ? QString() : parts[1] + QStringLiteral("/sec");
        }
        return texts;
    }

    QString TransfersViewModel::GetRawSpeedForDialString() const
    {
        try
        {
            if (const auto model = LockModel())
            {
                return FormatSpeedForDial(model->GetRawSpeed().value_or(0)).number;
            }
        }
        catch (const std::exception&)
        {
        }
        return QString();
    }

    QString TransfersViewModel::GetRawSpeedForDialStringUnits() const
    {
        try
        {
            if (const auto model = LockModel())
            {
                return FormatSpeedForDial(model->GetRawSpeed().value_or(0)).units;
            }
        }
        catch (const std::exception&)
        {
        }
        return QString();
    }

    QString TransfersViewModel::FormatElapsedTime(std::int64_t seconds)
    {
        if (seconds <= 0)
        {
            return QString();
        }
        const std::int64_t hours = seconds / 3600;
        if (hours < 24)
        {
            return TwoDigits(hours) + QLatin1Char(':') + TwoDigits((seconds % 3600) / 60) + QLatin1Char(':') +
                   TwoDigits(seconds % 60);
        }
        return QString::number(seconds / 86400) + QStringLiteral(" days");
    }

    QString TransfersViewModel::GetElapsedTimeString() const
    {
        try
        {
            if (const auto model = LockModel())
            {
                return FormatElapsedTime(model->GetElapsedTime().value_or(0));
            }
        }
        catch (const std::exception&)
        {
        }
        return QString();
    }

    qint64 TransfersViewModel::GetBytesTransferred() const
    {
        try
        {
            if (const auto model = LockModel())
            {
                return model->GetBytesTransferred().value_or(0);
            }
        }
        catch (const std::exception&)
        {
        }
        return 0;
    }

    qint64 TransfersViewModel::GetTotalBytes() const
    {
        try
        {
            if (const auto model = LockModel())
            {
                return model->GetTotalBytes().value_or(0);
            }
        }
        catch (const std::exception&)
        {
        }
        return 0;
    }

    QString TransfersViewModel::GetBytesTransferredOfTotalString() const
    {
        try
        {
            if (const auto model = LockModel())
            {
                const std::int64_t transferred = model->GetBytesTransferred().value_or(0);
                const std::int64_t total = model->GetTotalBytes().value_or(0);
                if (transferred > 0 && total > 0)
                {
                    return QString::fromStdString(Pal::FormatByteCount(transferred) + " of " +
                                                  Pal::FormatByteCount(total));
                }
            }
        }
        catch (const std::exception&)
        {
        }
        return QString();
    }

    QString TransfersViewModel::GetSourceString() const
    {
        try
        {
            if (const auto model = LockModel())
            {
                return QString::fromStdString(Pal::ToUtf8(model->GetSourceString()));
            }
        }
        catch (const std::exception&)
        {
        }
        return QString();
    }

    QString TransfersViewModel::GetDestinationString() const
    {
        try
        {
            if (const auto model = LockModel())
            {
                return QString::fromStdString(Pal::ToUtf8(model->GetDestinationString()));
            }
        }
        catch (const std::exception&)
        {
        }
        return QString();
    }

    QString TransfersViewModel::GetCopyOptionsString() const
    {
        try
        {
            if (const auto model = LockModel())
            {
                if (const auto limit = model->GetCopyOptions())
                {
                    return tr("Bandwidth: ") + QString::fromStdString(Core::Types::Network::FormatBitRate(*limit));
                }
            }
        }
        catch (const std::exception&)
        {
        }
        return QString();
    }

    int TransfersViewModel::GetCurrentTransferItemOneBased() const
    {
        try
        {
            if (const auto model = LockModel())
            {
                return model->GetCurrentTransferItemOneBased().value_or(0);
            }
        }
        catch (const std::exception&)
        {
        }
        return 0;
    }

    int TransfersViewModel::GetTotalTransferItems() const
    {
        try
        {
            if (const auto model = LockModel())
            {
                return model->GetTotalTransferItems().value_or(0);
            }
        }
        catch (const std::exception&)
        {
        }
        return 0;
    }

    QString TransfersViewModel::GetCompletedItemsTallyString() const
    {
        try
        {
            if (const auto model = LockModel())
            {
                const int current = model->GetCurrentTransferItemOneBased().value_or(0);
                const int total = model->GetTotalTransferItems().value_or(0);
                if (current > 0 && total > 0)
                {
                    return tr("Copying ") + QString::number(current) + tr(" of ") + QString::number(total);
                }
            }
        }
        catch (const std::exception&)
        {
        }
        return QString();
    }

    int TransfersViewModel::GetTransferSelected() const
    {
        try
        {
            if (const auto model = LockModel())
            {
                return model->GetTransferSelected();
            }
        }
        catch (const std::exception&)
        {
        }
        // No selection.
        return -1;
    }

    void TransfersViewModel::SetTransferSelected(int index)
    {
        try
        {
            if (const auto model = LockModel())
            {
                model->SetTransferSelected(index);
            }
        }
        catch (const std::exception&)
        {
        }
    }

    void TransfersViewModel::cancelTransfer(int index)
    {
        try
        {
            if (const auto model = LockModel())
            {
                model->CancelTransfer(index);
            }
        }
        catch (const std::exception& e)
        {
            PAL_LOG(Pal::Logging::Info, "Cancel transfer failure: " << e.what());
        }
    }

    void TransfersViewModel::TransferStateChanged(const std::optional<TransferState>&)
    {
        // The getters read the state from the model while the worker waits for this work item.
        threadingHelper_.InvokeNoThrowConst(
            [this] {
                emit PercentDoneSignal();
                emit PercentDoneStringSignal();
                emit SpeedNormalizedForDialSignal();
                emit RawSpeedForDialStringSignal();
                emit RawSpeedForDialStringUnitsSignal();
                emit BytesTransferredSignal();
                emit TotalBytesSignal();
                emit BytesTransferredOfTotalStringSignal();
                emit ElapsedTimeStringSignal();
                emit SourceStringSignal();
                emit DestinationStringSignal();
                emit CopyOptionsStringSignal();
                emit CurrentTransferItemOneBasedSignal();
                emit TotalTransferItemsSignal();
                emit CompletedItemsTallyStringSignal();
            },
            "TransfersViewModel::TransferStateChanged");
    }

    void TransfersViewModel::TransfersChanged(const std::vector<TransfersItem>& rows, int changeCount)
    {
        threadingHelper_.InvokeNoThrowConst(
            [this, rows, changeCount] {
                try
                {
                    if (transfersList_.Update(rows, changeCount))
                    {
                        emit TransfersListSignal();
                    }
                }
                catch (const std::exception& e)
                {
                    PAL_LOG(Pal::Logging::Info, "Set transfers failure: " << e.what());
                }
            },
            "TransfersViewModel::TransfersChanged");
    }

    void TransfersViewModel::TransferSelectedChanged(int)
    {
        threadingHelper_.InvokeNoThrowConst([this] { emit TransferSelectedSignal(); },
                                            "TransfersViewModel::TransferSelectedChanged");
    }
}
