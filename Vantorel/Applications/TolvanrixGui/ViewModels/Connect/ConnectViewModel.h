#pragma once

#include "Vantorel/Applications/TolvanrixGui/ViewModels/IMainViewModelDisplayTextChanged.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/QObjectThreadingHelper.h"
#include "Vantorel/Applications/TolvanrixModel/Connect/IConnectModel.h"

#include <QObject>
#include <QString>
#include <QStringListModel>

#include <initializer_list>
#include <memory>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Connect
{
    // The "New Connection" window's view of the connect model. Every property reads and writes the
    // model directly; the model's announcements come back as parameterless notify signals, on the GUI
    // thread, and QML reads the properties again.
    class ConnectViewModel : public QObject, public TolvanrixModel::Connect::IConnectChanged
    {
        Q_OBJECT

        Q_PROPERTY(bool isSource READ GetIsSource NOTIFY IsSourceSignal)
        Q_PROPERTY(QObject* bookmarksAsStrings READ GetBookmarksAsStrings NOTIFY BookmarksAsStringsSignal)
        Q_PROPERTY(int bookmarkSelected READ GetBookmarkSelected WRITE SetBookmarkSelected NOTIFY BookmarkSelectedSignal)
        Q_PROPERTY(QString title READ GetTitle WRITE SetTitle NOTIFY TitleSignal)
        Q_PROPERTY(QString server READ GetServer WRITE SetServer NOTIFY ServerSignal)
        Q_PROPERTY(QString username READ GetUsername WRITE SetUsername NOTIFY UsernameSignal)
        Q_PROPERTY(QString password READ GetPassword WRITE SetPassword NOTIFY PasswordSignal)
        Q_PROPERTY(bool autoSelected READ GetAutoSelected WRITE SetAutoSelected NOTIFY AutoSelectedSignal)
        Q_PROPERTY(bool udpSelected READ GetUdpSelected WRITE SetUdpSelected NOTIFY UdpSelectedSignal)
        Q_PROPERTY(bool tcpSelected READ GetTcpSelected WRITE SetTcpSelected NOTIFY TcpSelectedSignal)
        Q_PROPERTY(bool addToBookmarks READ GetAddToBookmarks WRITE SetAddToBookmarks NOTIFY AddToBookmarksSignal)
        Q_PROPERTY(bool canConnect READ GetCanConnect NOTIFY CanConnectSignal)
        Q_PROPERTY(bool showAdvancedOptions READ GetShowAdvancedOptions WRITE SetShowAdvancedOptions
                       NOTIFY ShowAdvancedOptionsSignal)
        Q_PROPERTY(bool simulatedIO READ GetSimulatedIO WRITE SetSimulatedIO NOTIFY SimulatedIOSignal)
        Q_PROPERTY(int bufferSizeSelected READ GetBufferSizeSelected WRITE SetBufferSizeSelected
                       NOTIFY BufferSizeSelectedSignal)
        Q_PROPERTY(QObject* bufferSizes READ GetBufferSizes CONSTANT)

    public:
        // display shows failures to the user; it is not owned and may be null.
        ConnectViewModel(const std::shared_ptr<TolvanrixModel::Connect::IConnectModel>& model,
                         IMainViewModelDisplayTextChanged* display, QObject* parent = nullptr);
        ~ConnectViewModel() override;

        ConnectViewModel(const ConnectViewModel&) = delete;
        ConnectViewModel& operator=(const ConnectViewModel&) = delete;

        // Blocked by the root view model when the program shuts down.
        QObjectThreadingHelper& GetThreadingHelper() { return threadingHelper_; }

        // Hands the request to the model; false when nothing was handed on.
        Q_INVOKABLE bool attemptConnection();
        // isSource: the window serves the left pane.
        Q_INVOKABLE void initialize(bool isSource);
        // Reads the bookmark list again, after the user has managed the bookmarks while the window is open.
        Q_INVOKABLE void refreshBookmarks();

        bool GetIsSource() const;
        QObject* GetBookmarksAsStrings();
        int GetBookmarkSelected() const;
        void SetBookmarkSelected(int value);
        QString GetTitle() const;
        void SetTitle(const QString& value);
        QString GetServer() const;
        void SetServer(const QString& value);
        QString GetUsername() const;
        void SetUsername(const QString& value);
        QString GetPassword() const;
        void SetPassword(const QString& value);
        // The three protocol choices are one optional preference: only writing true selects.
        bool GetAutoSelected() const;
        void SetAutoSelected(bool value);
        bool GetUdpSelected() const;
        void SetUdpSelected(bool value);
        bool GetTcpSelected() const;
        void SetTcpSelected(bool value);
        bool GetAddToBookmarks() const;
        void SetAddToBookmarks(bool value);
        bool GetCanConnect() const;
        bool GetShowAdvancedOptions() const;
        void SetShowAdvancedOptions(bool value);
        bool GetSimulatedIO() const;
        void SetSimulatedIO(bool value);
        int GetBufferSizeSelected() const;
        void SetBufferSizeSelected(int value);
        QObject* GetBufferSizes();

        // IConnectChanged: the values are read again through the properties.
        void IsSourceChanged(bool value) override;
        void BookmarksChanged(const std::vector<TolvanrixModel::Connect::BookmarksItem>& bookmarks) override;
        void BookmarkSelectedChanged(std::int32_t value) override;
        void TitleChanged(const std::string& value) override;
        void ServerChanged(const std::string& value) override;
        void UsernameChanged(const std::string& value) override;
        void PasswordChanged(const std::string& value) override;
        void CanConnectChanged(bool value) override;
        void DataChannelProtocolPreferenceChanged(
            const std::optional<Core::Common::Channel::ChannelType>& value) override;
        void AddToBookmarksChanged(bool value) override;
        void ShowAdvancedOptionsChanged(bool value) override;
        void SimulatedIOChanged(bool value) override;
        void BufferSizeSelectedChanged(std::int32_t value) override;

    signals:
        void BookmarkSelectedSignal();
        void TitleSignal();
        void ServerSignal();
        void UsernameSignal();
        void PasswordSignal();
        void AutoSelectedSignal();
        void UdpSelectedSignal();
        void TcpSelectedSignal();
        void AddToBookmarksSignal();
        void ShowAdvancedOptionsSignal();
        void SimulatedIOSignal();
        void BufferSizeSelectedSignal();
        void BookmarksAsStringsSignal();
        void CanConnectSignal();
        void IsSourceSignal();

    private:
        using Model = TolvanrixModel::Connect::IConnectModel;

        // Runs call on the model; the fallback when the model is gone or the call fails, a failure
        // being shown to the user only when it carries a user error.
        template <typename Result, typename Call>
        Result Read(Result fallback, Call call) const;
        template <typename Call>
        void Write(Call call) const;
        void ShowFailure() const;
        void Deliver(const char* operation, std::initializer_list<void (ConnectViewModel::*)()> signalsToEmit);

        QObjectThreadingHelper threadingHelper_;
        std::weak_ptr<Model> model_;
        IMainViewModelDisplayTextChanged* display_;
        QStringListModel bookmarkStrings_;
        QStringListModel bufferSizeLabels_;
    };
}
