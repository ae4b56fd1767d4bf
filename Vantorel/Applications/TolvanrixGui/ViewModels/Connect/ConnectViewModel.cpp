/*
 * Exposes the connect dialog's model to QML as properties. Getters and setters go through Read and
 * Write, which hand the weak model pointer to ReadFromModel and WriteToModel with a fallback value
 * and ShowFailure as the exception handler. The model's change callbacks are turned by Deliver
 * into the matching property signals, emitted on the GUI thread. The values the callbacks carry
 * are ignored, so QML re-reads the getters, which ask the model again. The three protocol
 * properties are one stored preference seen as three radio-style choices.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Connect/ConnectViewModel.h"

#include "Pal/Logging/Logging.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/ModelCalls.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/SignalDelivery.h"

#include <QStringList>

#include <exception>
#include <string>
#include <vector>

namespace Vantorel::Applications::TolvanrixGui::ViewModels::Connect
{
    using Core::Common::Channel::ChannelType;
    using TolvanrixModel::Connect::BookmarksItem;

    namespace
    {
        // Qt strings and the model's std::string are both treated as UTF-8 in both directions.
        std::string ToUtf8(const QString& text)
        {
            return text.toStdString();
        }

        QString FromUtf8(const std::string& text)
        {
            return QString::fromStdString(text);
        }

        QStringList ToStringList(const std::vector<std::string>& texts)
        {
            QStringList list;
            list.reserve(static_cast<int>(texts.size()));
            for (const auto& text : texts)
            {
                list.append(FromUtf8(text));
            }
            return list;
        }

        // Replacing the rows resets every view on the list (a combo box loses its current row), so an
        // unchanged list is left alone.
        void SetRows(QStringListModel& listModel, const QStringList& rows)
        {
            if (listModel.stringList() != rows)
            {
                listModel.setStringList(rows);
            }
        }
    }

    ConnectViewModel::ConnectViewModel(const std::shared_ptr<Model>& model, IMainViewModelDisplayTextChanged* display,
                                       QObject* parent)
        : QObject(parent), threadingHelper_(parent), model_(model), display_(display)
    {
        // Registers this object as the model's listener so the change callbacks below start
        // arriving. The destructor detaches it again.
        AttachListener(model, &Model::SetConnectChanged, this);
    }

    ConnectViewModel::~ConnectViewModel()
    {
        DetachListener(model_, &Model::SetConnectChanged);
    }

    template <typename Result, typename Call>
    Result ConnectViewModel::Read(Result fallback, Call call) const
    {
        // A std::exception from the model calls ShowFailure and yields the fallback. For example,
        // GetTitle then returns an empty QString.
        return ReadFromModel(model_, std::move(fallback), call, [this](const std::exception&) { ShowFailure(); });
    }

    template <typename Call>
    void ConnectViewModel::Write(Call call) const
    {
        WriteToModel(model_, call, [this](const std::exception&) { ShowFailure(); });
    }

    void ConnectViewModel::ShowFailure() const
    {
        // No fallback text: a property access has no sentence of its own, only a user error's text shows.
        if (display_)
        {
            // Without a display, failures are silent.
            display_->ShowExceptionToUser(QString());
        }
    }

    // Unlike the property calls, a failed connect is logged and shows its own message instead of
    // the generic failure.
    bool ConnectViewModel::attemptConnection()
    {
        const auto model = model_.lock();
        if (!model)
        {
            // With no model left there is nothing to connect, so the answer is false.
            return false;
        }
        try
        {
            return model->AttemptConnection();
        }
        catch (const std::exception& e)
        {
            PAL_LOG(Pal::Logging::Info, "Connect failure: " << e.what());
            if (display_)
            {
                display_->ShowMessageToUser(tr("Could not connect."));
            }
            return false;
        }
    }

    void ConnectViewModel::initialize(bool isSource)
    {
        Write([isSource](Model& model) { model.Initialize(isSource); });
    }

    void ConnectViewModel::refreshBookmarks()
    {
        Write([](Model& model) { model.RefreshBookmarks(); });
    }

    bool ConnectViewModel::GetIsSource() const
    {
        return Read(false, [](const Model& model) { return model.GetIsSource(); });
    }

    // Rebuilt from the model on each read, one row per bookmark holding its username-at-server
    // text. The same list object is always returned.
    QObject* ConnectViewModel::GetBookmarksAsStrings()
    {
        const auto model = model_.lock();
        if (model)
        {
            try
            {
                QStringList rows;
                for (const BookmarksItem& bookmark : model->GetBookmarks())
                {
                    rows.append(FromUtf8(bookmark.GetUsernameAtServer()));
                }
                SetRows(bookmarkStrings_, rows);
            }
            catch (const std::exception&)
            {
                ShowFailure();
            }
        }
        // Returned even when the model is gone or threw; the list then keeps its previous rows.
        return &bookmarkStrings_;
    }

    int ConnectViewModel::GetBookmarkSelected() const
    {
        // The fallback -1 is the index a combo box treats as no selection.
        return Read(-1, [](const Model& model) { return static_cast<int>(model.GetBookmarkSelected()); });
    }

    void ConnectViewModel::SetBookmarkSelected(int value)
    {
        Write([value](Model& model) { model.SetBookmarkSelected(value); });
    }

    QString ConnectViewModel::GetTitle() const
    {
        return Read(QString(), [](const Model& model) { return FromUtf8(model.GetTitle()); });
    }

    void ConnectViewModel::SetTitle(const QString& value)
    {
        Write([&value](Model& model) { model.SetTitle(ToUtf8(value)); });
    }

    QString ConnectViewModel::GetServer() const
    {
        return Read(QString(), [](const Model& model) { return FromUtf8(model.GetServer()); });
    }

    void ConnectViewModel::SetServer(const QString& value)
    {
        Write([&value](Model& model) { model.SetServer(ToUtf8(value)); });
    }

    QString ConnectViewModel::GetUsername() const
    {
        return Read(QString(), [](const Model& model) { return FromUtf8(model.GetUsername()); });
    }

    void ConnectViewModel::SetUsername(const QString& value)
    {
        Write([&value](Model& model) { model.SetUsername(ToUtf8(value)); });
    }

    QString ConnectViewModel::GetPassword() const
    {
        return Read(QString(), [](const Model& model) { return FromUtf8(model.GetPassword()); });
    }

    void ConnectViewModel::SetPassword(const QString& value)
    {
        Write([&value](Model& model) { model.SetPassword(ToUtf8(value)); });
    }

    bool ConnectViewModel::GetAutoSelected() const
    {
        // Auto means no stored preference (nullopt). The UDP property compares against
        // ChannelType::Udt.
        return Read(false, [](const Model& model) { return !model.GetDataChannelProtocolPreference().has_value(); });
    }

    void ConnectViewModel::SetAutoSelected(bool value)
    {
        // A false is ignored. The preference changes only when one of the three choices is turned
        // on, so clearing one never leaves none set.
        if (value)
        {
            Write([](Model& model) { model.SetDataChannelProtocolPreference(std::nullopt); });
        }
    }

    bool ConnectViewModel::GetUdpSelected() const
    {
        return Read(false, [](const Model& model) {
            return model.GetDataChannelProtocolPreference() == std::optional<ChannelType>(ChannelType::Udt);
        });
    }

    void ConnectViewModel::SetUdpSelected(bool value)
    {
        if (value)
        {
            // Like the other two setters, a true replaces whichever preference was stored before.
            Write([](Model& model) { model.SetDataChannelProtocolPreference(ChannelType::Udt); });
        }
    }

    bool ConnectViewModel::GetTcpSelected() const
    {
        return Read(false, [](const Model& model) {
            return model.GetDataChannelProtocolPreference() == std::optional<ChannelType>(ChannelType::Tcp);
        });
    }

    void ConnectViewModel::SetTcpSelected(bool value)
    {
        if (value)
        {
            Write([](Model& model) { model.SetDataChannelProtocolPreference(ChannelType::Tcp); });
        }
    }

    bool ConnectViewModel::GetAddToBookmarks() const
    {
        return Read(false, [](const Model& model) { return model.GetAddToBookmarks(); });
    }

    void ConnectViewModel::SetAddToBookmarks(bool value)
    {
        Write([value](Model& model) { model.SetAddToBookmarks(value); });
    }

    bool ConnectViewModel::GetCanConnect() const
    {
        return Read(false, [](const Model& model) { return model.GetCanConnect(); });
    }

    bool ConnectViewModel::GetShowAdvancedOptions() const
    {
        return Read(false, [](const Model& model) { return model.GetShowAdvancedOptions(); });
    }

    void ConnectViewModel::SetShowAdvancedOptions(bool value)
    {
        Write([value](Model& model) { model.SetShowAdvancedOptions(value); });
    }

    bool ConnectViewModel::GetSimulatedIO() const
    {
        return Read(false, [](const Model& model) { return model.GetSimulatedIO(); });
    }

    void ConnectViewModel::SetSimulatedIO(bool value)
    {
        Write([value](Model& model) { model.SetSimulatedIO(value); });
    }

    int ConnectViewModel::GetBufferSizeSelected() const
    {
        return Read(0, [](const Model& model) { return static_cast<int>(model.GetBufferSizeSelected()); });
    }

    void ConnectViewModel::SetBufferSizeSelected(int value)
    {
        Write([value](Model& model) { model.SetBufferSizeSelected(value); });
    }

    QObject* ConnectViewModel::GetBufferSizes()
    {
        const auto model = model_.lock();
        if (model)
        {
            try
            {
                // SetRows leaves the list untouched when the labels match, so the combo box keeps
                // its current row.
                SetRows(bufferSizeLabels_, ToStringList(model->GetBufferSizes()));
            }
            catch (const std::exception&)
            {
                ShowFailure();
            }
        }
        return &bufferSizeLabels_;
    }

    void ConnectViewModel::Deliver(const char* operation, std::initializer_list<void (ConnectViewModel::*)()> signalsToEmit)
    {
        // The class name is prefixed to label the work item, for example
        // "ConnectViewModel::TitleChanged".
        EmitOnGuiThread(threadingHelper_, *this, signalsToEmit, std::string("ConnectViewModel::") + operation);
    }

    // The model's new value is dropped. The signal only makes QML call the getter again, which
    // reads the model.
    void ConnectViewModel::IsSourceChanged(bool)
    {
        Deliver("IsSourceChanged", {&ConnectViewModel::IsSourceSignal});
    }

    void ConnectViewModel::BookmarksChanged(const std::vector<BookmarksItem>&)
    {
        // The bookmarks passed in are not used. Re-reading GetBookmarksAsStrings rebuilds the rows
        // from the model.
        Deliver("BookmarksChanged", {&ConnectViewModel::BookmarksAsStringsSignal});
    }

    void ConnectViewModel::BookmarkSelectedChanged(std::int32_t)
    {
        Deliver("BookmarkSelectedChanged", {&ConnectViewModel::BookmarkSelectedSignal});
    }

    void ConnectViewModel::TitleChanged(const std::string&)
    {
        Deliver("TitleChanged", {&ConnectViewModel::TitleSignal});
    }

    void ConnectViewModel::ServerChanged(const std::string&)
    {
        Deliver("ServerChanged", {&ConnectViewModel::ServerSignal});
    }

    void ConnectViewModel::UsernameChanged(const std::string&)
    {
        Deliver("UsernameChanged", {&ConnectViewModel::UsernameSignal});
    }

    void ConnectViewModel::PasswordChanged(const std::string&)
    {
        Deliver("PasswordChanged", {&ConnectViewModel::PasswordSignal});
    }

    void ConnectViewModel::CanConnectChanged(bool)
    {
        Deliver("CanConnectChanged", {&ConnectViewModel::CanConnectSignal});
    }

    void ConnectViewModel::DataChannelProtocolPreferenceChanged(const std::optional<ChannelType>&)
    {
        // One stored preference backs three properties, so all three signals fire and each choice
        // re-reads whether it is now the selected one.
        Deliver("DataChannelProtocolPreferenceChanged",
                {&ConnectViewModel::AutoSelectedSignal, &ConnectViewModel::UdpSelectedSignal,
                 &ConnectViewModel::TcpSelectedSignal});
    }

    void ConnectViewModel::AddToBookmarksChanged(bool)
    {
        Deliver("AddToBookmarksChanged", {&ConnectViewModel::AddToBookmarksSignal});
    }

    void ConnectViewModel::ShowAdvancedOptionsChanged(bool)
    {
        Deliver("ShowAdvancedOptionsChanged", {&ConnectViewModel::ShowAdvancedOptionsSignal});
    }

    void ConnectViewModel::SimulatedIOChanged(bool)
    {
        Deliver("SimulatedIOChanged", {&ConnectViewModel::SimulatedIOSignal});
    }

    // As with every callback here, the index sent is unused. BufferSizeSelectedSignal makes QML
    // call GetBufferSizeSelected, which asks the model.
    void ConnectViewModel::BufferSizeSelectedChanged(std::int32_t)
    {
        Deliver("BufferSizeSelectedChanged", {&ConnectViewModel::BufferSizeSelectedSignal});
    }
}
