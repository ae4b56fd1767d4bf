/*
 * Turns the transfers model's state into the values that the transfers tab and its dial bind to.
 * Each getter reads or formats one value through ReadFromModel, with a fallback of zero, -1 or
 * empty text for when the model cannot be read. Selection and cancel go through WriteToModel. The
 * model's worker calls the ITransfersChanged methods, which pass lambdas to the threading helper;
 * these emit the parameterless notify signals, so QML reads again through the getters. Only row
 * changes carry data, and that data is copied into the item list. The listener is attached in the
 * constructor and detached in the destructor.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/Transfers/TransfersViewModel.h"

#include "Pal/Logging/Logging.h"
#include "Pal/Text/Format.h"
#include "Pal/Text/Utf8.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/DisplayConversions.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/ModelCalls.h"
#include "Vantorel/Core/Types/Network/BitRateText.h"

#include <QStringList>

#include <cmath>
#include <exception>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::Transfers
{
    using TolvanrixModel::Session::Transfers::ITransfersModel;
    using TolvanrixModel::Session::Transfers::TransfersItem;
    using TolvanrixModel::Session::Transfers::TransferState;

    // Registers this object as the model's ITransfersChanged listener; model_ keeps only a weak
    // reference, so the view model does not keep the model alive.
    TransfersViewModel::TransfersViewModel(std::shared_ptr<ITransfersModel> model, QObject* parent)
        : QObject(parent), threadingHelper_(this), model_(model), transfersList_(this)
    {
        AttachListener(model, &ITransfersModel::SetTransfersChanged, this);
    }

    TransfersViewModel::~TransfersViewModel()
    {
        // Unregisters in the destructor body, before any member is destroyed, so the model no
        // longer holds this object as its listener once teardown begins.
        DetachListener(model_, &ITransfersModel::SetTransfersChanged);
    }

    QObject* TransfersViewModel::GetTransfersList()
    {
        // The list is a member with this object as its parent; QML gets a pointer it does not own.
        return &transfersList_;
    }

    double TransfersViewModel::GetPercentDone() const
    {
        return ReadFromModel(model_, 0.0, [](ITransfersModel& model) -> double {
            return model.GetPercentDone();
        });
    }

    QString TransfersViewModel::GetPercentDoneString() const
    {
        return ReadFromModel(model_, QString(), [](ITransfersModel& model) -> QString {
            const double percent = model.GetPercentDone();
            // Above 99 the transfer counts as finishing: 99.5 shows "Finalizing...", while 42.7 is
            // truncated by the int cast to "42%" instead of being rounded to 43.
            if (percent > 99)
            {
                return tr("Finalizing...");
            }
            return QString::number(static_cast<int>(percent)) + QStringLiteral("%");
        });
    }

    double TransfersViewModel::GetSpeedNormalizedForDial() const
    {
        return ReadFromModel(model_, 0.0, [](ITransfersModel& model) -> double {
            return model.GetSpeedNormalizedForDial();
        });
    }

    TransfersViewModel::SpeedTexts TransfersViewModel::FormatSpeedForDial(double bytesPerSecond)
    {
        SpeedTexts texts;
        // Written as a negated comparison so that 0, negative speeds and NaN all return the empty
        // texts.
        if (!(bytesPerSecond > 0))
        {
            return texts;
        }
        const QStringList parts =
            QString::fromStdString(Pal::FormatByteCount(WholeBytes(bytesPerSecond))).split(QLatin1Char(' '));
        // A number and a unit separated by a space are needed; text without a space leaves both
        // fields empty, and any parts after the second are ignored.
        if (parts.size() >= 2)
        {
            texts.number = parts[0];
            // A trailing space gives an empty second part; the number is then kept, but no "/sec"
            // unit is shown.
            texts.units = parts[1].isEmpty() ? QString() : parts[1] + QStringLiteral("/sec");
        }
        return texts;
    }

    QString TransfersViewModel::GetRawSpeedForDialString() const
    {
        return ReadFromModel(model_, QString(), [](ITransfersModel& model) -> QString {
            // An unknown speed counts as 0, so the dial shows no number.
            return FormatSpeedForDial(model.GetRawSpeed().value_or(0)).number;
        });
    }

    QString TransfersViewModel::GetRawSpeedForDialStringUnits() const
    {
        return ReadFromModel(model_, QString(), [](ITransfersModel& model) -> QString {
            return FormatSpeedForDial(model.GetRawSpeed().value_or(0)).units;
        });
    }

    QString TransfersViewModel::FormatElapsedTime(std::int64_t seconds)
    {
        // Zero and negative durations show nothing.
        if (seconds <= 0)
        {
            return QString();
        }
        const std::int64_t hours = seconds / 3600;
        // For example, 3725 seconds gives 1 hour, (3725 % 3600) / 60 = 2 minutes and 3725 % 60 = 5
        // seconds, so "01:02:05"; 86399 is the largest value shown this way, as "23:59:59".
        if (hours < 24)
        {
            return TwoDigits(hours) + QLatin1Char(':') + TwoDigits((seconds % 3600) / 60) + QLatin1Char(':') +
                   TwoDigits(seconds % 60);
        }
        // Whole days, truncated: 90000 seconds gives 90000 / 86400 = 1, so "1 days".
        return QString::number(seconds / 86400) + QStringLiteral(" days");
    }

    QString TransfersViewModel::GetElapsedTimeString() const
    {
        return ReadFromModel(model_, QString(), [](ITransfersModel& model) -> QString {
            // An unknown elapsed time counts as 0, which shows nothing.
            return FormatElapsedTime(model.GetElapsedTime().value_or(0));
        });
    }

    qint64 TransfersViewModel::GetBytesTransferred() const
    {
        return ReadFromModel(model_, qint64(0), [](ITransfersModel& model) -> qint64 {
            return model.GetBytesTransferred().value_or(0);
        });
    }

    qint64 TransfersViewModel::GetTotalBytes() const
    {
        return ReadFromModel(model_, qint64(0), [](ITransfersModel& model) -> qint64 {
            return model.GetTotalBytes().value_or(0);
        });
    }

    QString TransfersViewModel::GetBytesTransferredOfTotalString() const
    {
        return ReadFromModel(model_, QString(), [](ITransfersModel& model) -> QString {
            const std::int64_t transferred = model.GetBytesTransferred().value_or(0);
            const std::int64_t total = model.GetTotalBytes().value_or(0);
            // The text stays empty before the first byte has moved or while the total is unknown,
            // instead of showing a zero count.
            if (transferred > 0 && total > 0)
            {
                return QString::fromStdString(Pal::FormatByteCount(transferred)) + tr(" of ") +
                       QString::fromStdString(Pal::FormatByteCount(total));
            }
            return QString();
        });
    }

    QString TransfersViewModel::GetSourceString() const
    {
        return ReadFromModel(model_, QString(), [](ITransfersModel& model) -> QString {
            return QString::fromStdString(Pal::ToUtf8(model.GetSourceString()));
        });
    }

    QString TransfersViewModel::GetDestinationString() const
    {
        return ReadFromModel(model_, QString(), [](ITransfersModel& model) -> QString {
            return QString::fromStdString(Pal::ToUtf8(model.GetDestinationString()));
        });
    }

    QString TransfersViewModel::GetCopyOptionsString() const
    {
        return ReadFromModel(model_, QString(), [](ITransfersModel& model) -> QString {
            // Without a limit the text is empty; a limit is formatted by FormatBitRate behind the
            // translated label.
            if (const auto limit = model.GetCopyOptions())
            {
                return tr("Bandwidth: ") + QString::fromStdString(Core::Types::Network::FormatBitRate(*limit));
            }
            return QString();
        });
    }

    int TransfersViewModel::GetCurrentTransferItemOneBased() const
    {
        return ReadFromModel(model_, 0, [](ITransfersModel& model) -> int {
            return model.GetCurrentTransferItemOneBased().value_or(0);
        });
    }

    int TransfersViewModel::GetTotalTransferItems() const
    {
        return ReadFromModel(model_, 0, [](ITransfersModel& model) -> int {
            return model.GetTotalTransferItems().value_or(0);
        });
    }

    QString TransfersViewModel::GetCompletedItemsTallyString() const
    {
        return ReadFromModel(model_, QString(), [](ITransfersModel& model) -> QString {
            const int current = model.GetCurrentTransferItemOneBased().value_or(0);
            const int total = model.GetTotalTransferItems().value_or(0);
            // Both counts must be known and positive; a one-based current item of 3 with 10 items
            // gives "Copying 3 of 10".
            if (current > 0 && total > 0)
            {
                return tr("Copying ") + QString::number(current) + tr(" of ") + QString::number(total);
            }
            return QString();
        });
    }

    int TransfersViewModel::GetTransferSelected() const
    {
        // No selection.
        return ReadFromModel(model_, -1, [](ITransfersModel& model) -> int {
            return model.GetTransferSelected();
        });
    }

    void TransfersViewModel::SetTransferSelected(int index)
    {
        // QML's new value is only passed on; the property is notified when the model reports back
        // through TransferSelectedChanged.
        WriteToModel(model_, [index](ITransfersModel& model) { model.SetTransferSelected(index); });
    }

    void TransfersViewModel::cancelTransfer(int index)
    {
        // A failure of the cancel reaches the third argument and is logged at Info instead of
        // reaching QML.
        WriteToModel(
            model_, [index](ITransfersModel& model) { model.CancelTransfer(index); },
            [](const std::exception& e) { PAL_LOG(Pal::Logging::Info, "Cancel transfer failure: " << e.what()); });
    }

    // The state argument is ignored: one state change emits all fifteen progress signals, and each
    // getter reads its value from the model again. The list and selection signals are left to
    // their own notifications.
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
        // rows is captured by value, so the work item holds its own copy of the vector and does
        // not depend on the caller's.
        threadingHelper_.InvokeNoThrowConst(
            [this, rows, changeCount] {
                try
                {
                    // Update returns false when changeCount matches that of the rows already held,
                    // so an unchanged list emits no signal.
                    if (transfersList_.Update(rows, changeCount))
                    {
                        emit TransfersListSignal();
                    }
                }
                catch (const std::exception& e)
                {
                    // A failed update is logged and goes no further than this work item.
                    PAL_LOG(Pal::Logging::Info, "Set transfers failure: " << e.what());
                }
            },
            "TransfersViewModel::TransfersChanged");
    }

    void TransfersViewModel::TransferSelectedChanged(int)
    {
        // The index is not forwarded; QML reads it back through GetTransferSelected.
        threadingHelper_.InvokeNoThrowConst([this] { emit TransferSelectedSignal(); },
                                            "TransfersViewModel::TransferSelectedChanged");
    }
}
