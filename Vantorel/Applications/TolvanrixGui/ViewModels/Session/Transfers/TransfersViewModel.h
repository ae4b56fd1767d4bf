/*
 * Declares the view model behind the transfers tab. It is a QObject that exposes read-only
 * progress properties, the queue list and a writable selection, and it implements the model's
 * ITransfersChanged. The listener methods emit each property's NOTIFY signal. Two static helpers
 * format the dial's speed and the elapsed time without touching the model. The threading helper is
 * the first member, so it is destroyed after the list and the model reference.
 */
#pragma once

#include "Vantorel/Applications/TolvanrixGui/ViewModels/QObjectThreadingHelper.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/Transfers/TransfersItemViewModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Transfers/ITransfersModel.h"

#include <QObject>
#include <QString>

#include <memory>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::Transfers
{
    // One session's transfer queue and the progress of its current transfer, for the transfers tab and
    // its dial. Every value is read from the model when QML asks; the model's notifications arrive as
    // parameterless signals on the GUI thread.
    class TransfersViewModel : public QObject, public TolvanrixModel::Session::Transfers::ITransfersChanged
    {
        Q_OBJECT

        Q_PROPERTY(QObject* transfersList READ GetTransfersList NOTIFY TransfersListSignal)
        Q_PROPERTY(double percentDone READ GetPercentDone NOTIFY PercentDoneSignal)
        Q_PROPERTY(QString percentDoneString READ GetPercentDoneString NOTIFY PercentDoneStringSignal)
        Q_PROPERTY(double speedNormalizedForDial READ GetSpeedNormalizedForDial NOTIFY SpeedNormalizedForDialSignal)
        Q_PROPERTY(QString rawSpeedForDialString READ GetRawSpeedForDialString NOTIFY RawSpeedForDialStringSignal)
        Q_PROPERTY(QString rawSpeedForDialStringUnits READ GetRawSpeedForDialStringUnits NOTIFY
                       RawSpeedForDialStringUnitsSignal)
        Q_PROPERTY(QString elapsedTimeString READ GetElapsedTimeString NOTIFY ElapsedTimeStringSignal)
        Q_PROPERTY(qint64 bytesTransferred READ GetBytesTransferred NOTIFY BytesTransferredSignal)
        Q_PROPERTY(qint64 totalBytes READ GetTotalBytes NOTIFY TotalBytesSignal)
        Q_PROPERTY(QString bytesTransferredOfTotalString READ GetBytesTransferredOfTotalString NOTIFY
                       BytesTransferredOfTotalStringSignal)
        Q_PROPERTY(QString sourceString READ GetSourceString NOTIFY SourceStringSignal)
        Q_PROPERTY(QString destinationString READ GetDestinationString NOTIFY DestinationStringSignal)
        Q_PROPERTY(QString copyOptionsString READ GetCopyOptionsString NOTIFY CopyOptionsStringSignal)
        Q_PROPERTY(int currentTransferItemOneBased READ GetCurrentTransferItemOneBased NOTIFY
                       CurrentTransferItemOneBasedSignal)
        Q_PROPERTY(int totalTransferItems READ GetTotalTransferItems NOTIFY TotalTransferItemsSignal)
        Q_PROPERTY(QString completedItemsTallyString READ GetCompletedItemsTallyString NOTIFY
                       CompletedItemsTallyStringSignal)
        Q_PROPERTY(int transferSelected READ GetTransferSelected WRITE SetTransferSelected NOTIFY TransferSelectedSignal)

    public:
        // Takes the model as a shared_ptr but stores only a weak reference to it.
        TransfersViewModel(std::shared_ptr<TolvanrixModel::Session::Transfers::ITransfersModel> model,
                           QObject* parent = nullptr);
        // Detaches the listener from the model.
        ~TransfersViewModel() override;

        // Not copyable: the constructor registers this object's address with the model, and
        // QObject cannot be copied either.
        TransfersViewModel(const TransfersViewModel&) = delete;
        TransfersViewModel& operator=(const TransfersViewModel&) = delete;

        // Blocked by the session view model when the program shuts down.
        QObjectThreadingHelper& GetThreadingHelper() { return threadingHelper_; }

        // Points at the member list, which this object owns; the caller must not delete it.
        QObject* GetTransfersList();
        // Each getter below reads the model when it is called and caches nothing between calls.
        double GetPercentDone() const;
        QString GetPercentDoneString() const;
        double GetSpeedNormalizedForDial() const;
        QString GetRawSpeedForDialString() const;
        QString GetRawSpeedForDialStringUnits() const;
        QString GetElapsedTimeString() const;
        qint64 GetBytesTransferred() const;
        qint64 GetTotalBytes() const;
        QString GetBytesTransferredOfTotalString() const;
        QString GetSourceString() const;
        QString GetDestinationString() const;
        QString GetCopyOptionsString() const;
        int GetCurrentTransferItemOneBased() const;
        int GetTotalTransferItems() const;
        QString GetCompletedItemsTallyString() const;
        int GetTransferSelected() const;
        void SetTransferSelected(int index);

        // Asks for the row to be removed, or cancelled when it is running.
        Q_INVOKABLE void cancelTransfer(int index);

        // ITransfersChanged: called on the model's worker; each waits until the GUI thread has taken it.
        void TransferStateChanged(
            const std::optional<TolvanrixModel::Session::Transfers::TransferState>& state) override;
        // changeCount lets the list skip a set of rows it already holds.
        void TransfersChanged(const std::vector<TolvanrixModel::Session::Transfers::TransfersItem>& rows,
                              int changeCount) override;
        // The index is ignored; only the signal is forwarded.
        void TransferSelectedChanged(int index) override;

        // The speed as the dial shows it, number and unit apart ("12.3", "MB/sec"); both empty while
        // nothing moves.
        struct SpeedTexts
        {
            QString number;
            QString units;
        };
        // Any speed that is not above zero, NaN included, gives empty texts.
        static SpeedTexts FormatSpeedForDial(double bytesPerSecond);
        // "hh:mm:ss" below a day, then whole days ("1 days"); empty for no time.
        static QString FormatElapsedTime(std::int64_t seconds);

    signals:
        // Every signal is parameterless; QML reads the matching property again once it fires.
        void CopyOptionsStringSignal();
        void CurrentTransferItemOneBasedSignal();
        void TotalTransferItemsSignal();
        void CompletedItemsTallyStringSignal();
        void BytesTransferredSignal();
        void TotalBytesSignal();
        void BytesTransferredOfTotalStringSignal();
        void PercentDoneSignal();
        void PercentDoneStringSignal();
        void TransferSelectedSignal();
        void SpeedNormalizedForDialSignal();
        void RawSpeedForDialStringSignal();
        void RawSpeedForDialStringUnitsSignal();
        void TransfersListSignal();
        void ElapsedTimeStringSignal();
        void SourceStringSignal();
        void DestinationStringSignal();

    private:
        // Null once the model has been destroyed.
        std::shared_ptr<TolvanrixModel::Session::Transfers::ITransfersModel> LockModel() const
        {
            return model_.lock();
        }

        // Constructed with this object; as the first member it is destroyed last.
        QObjectThreadingHelper threadingHelper_;
        // Weak, so the view model never extends the model's lifetime.
        std::weak_ptr<TolvanrixModel::Session::Transfers::ITransfersModel> model_;
        // A member whose Qt parent is this object: it is destroyed as a member before QObject's
        // destructor runs, and it removes itself from its parent's children then, so it is not
        // deleted a second time.
        TransfersItemViewModel transfersList_;
    };
}
