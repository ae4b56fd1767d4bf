/*
 * In-memory fakes of the configuration model interfaces, used by the view model tests. Each fake
 * stores the listener passed to its SetXChanged call in a public field, so tests can check
 * registration and call the listener directly. Each also has a public failing flag that makes its
 * checked calls throw through Pal::Throw. The users and advanced fakes notify their listener
 * themselves, synchronously on the calling thread, when a test changes their state.
 * FakeConfigurationModel creates the three child fakes up front, returns them from its getters,
 * and records save and load calls as strings.
 */
#pragma once

#include "Pal/RuntimeException.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/IConfigurationModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ConfigurationTests
{
    using namespace Vantorel::Applications::TolvanrixModel::Session::Configuration;
    using Vantorel::Core::Common::Channel::ChannelType;
    using Vantorel::Core::Common::User::UserAccountData;

    class FakeAdvancedModel : public Advanced::IAdvancedModel
    {
    public:
        // The last listener registered: null until the view model registers, and null again after
        // it detaches.
        Advanced::IAdvancedChanged* listener = nullptr;
        Advanced::DataChannelProtocolPreference preference;
        // Counts every setter call, equal values included, so a test can tell that the view model
        // never called the setter.
        int writes = 0;
        bool failing = false;

        void SetAdvancedChanged(Advanced::IAdvancedChanged* value) override { listener = value; }
        Vantorel::Core::Types::Network::ConnectionConfiguration GetConnectionConfiguration() const override
        {
            return {};
        }
        Advanced::DataChannelProtocolPreference GetDataChannelProtocolPreference() const override
        {
            if (failing)
                Pal::Throw("advanced failure");
            return preference;
        }
        // Like the real model: a change is told, an equal value is not.
        void SetDataChannelProtocolPreference(Advanced::DataChannelProtocolPreference value) override
        {
            ++writes;
            if (value == preference)
                return;
            preference = value;
            // The notification runs synchronously on the caller's thread, which in the shutdown
            // test is a worker thread.
            if (listener)
                listener->AdvancedChanged();
        }
    };

    class FakeSharesModel : public Shares::ISharesModel
    {
    public:
        Shares::ISharesChanged* listener = nullptr;
        std::vector<std::string> calls;
        // The value GetUsersDependentOnShare returns for index 0; every other index gets an empty
        // string.
        std::string dependentUsers;
        bool failing = false;

        void SetSharesChanged(Shares::ISharesChanged* value) override { listener = value; }
        std::vector<Shares::SharesItem> GetShares(std::uint32_t*) const override { return {}; }
        bool GetShareAt(int, Shares::SharesItem&) const override { return false; }
        std::optional<int> FindShareByName(const std::wstring&) const override { return std::nullopt; }
        void AddShare(const std::wstring& name, const std::wstring& path) override
        {
            Record("AddShare " + Narrow(name) + " " + Narrow(path));
        }
        std::string GetUsersDependentOnShare(int index) const override
        {
            if (failing)
                Pal::Throw("shares failure");
            return index == 0 ? dependentUsers : std::string();
        }
        void RemoveShareAt(int index) override { Record("RemoveShareAt " + std::to_string(index)); }
        void EditShare(int index, const std::wstring& name, const std::wstring& path) override
        {
            Record("EditShare " + std::to_string(index) + " " + Narrow(name) + " " + Narrow(path));
        }

    private:
        // Copies each wide character into a char, so recorded calls compare equal to narrow
        // literals such as "AddShare Data /srv/data".
        static std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }
        // Throws before recording, so a failed call leaves calls unchanged.
        void Record(const std::string& call)
        {
            if (failing)
                Pal::Throw("shares failure");
            calls.push_back(call);
        }
    };

    // Rows of real user items over accounts; the selection and the operations as the test needs them.
    class FakeUsersModel : public Users::IUsersModel
    {
    public:
        Users::IUsersChanged* listener = nullptr;
        std::vector<std::shared_ptr<Users::UsersItem>> rows;
        // The change counter sent with each Announce. It is 0 until the first announcement, which
        // sends 1.
        std::uint32_t counter = 0;
        // -1 means no selection. Tests may also set this field directly, in which case no
        // notification is sent.
        int selected = -1;
        bool failing = false;
        std::vector<std::string> calls;

        // Appends a user item with no parent callbacks, no shares model and a fixed password. It
        // does not notify; Announce sends the rows.
        void AddRow(const std::string& name, bool administrator = false)
        {
            rows.push_back(std::make_shared<Users::UsersItem>(
                std::weak_ptr<Users::IUsersItemParentCallbacks>(), std::weak_ptr<Shares::ISharesModel>(),
                UserAccountData::Create(name, "secret", administrator, L"")));
        }
        // Increments counter before notifying, so each announcement carries a new counter and is
        // not skipped by a view model that ignores counters it has already applied.
        void Announce()
        {
            ++counter;
            if (listener)
                listener->UsersChanged(rows, counter);
        }

        void SetUsersChanged(Users::IUsersChanged* value) override { listener = value; }
        std::vector<UserAccountData> GetUserAccounts() const override { return {}; }
        void SetUserAccounts(const std::vector<UserAccountData>&) override {}
        // Behaves like a real add: it rejects an empty or duplicate name, appends the row,
        // announces the list, then selects and returns the new index. With two rows, adding one
        // returns 2.
        int AddNewUser(const std::string& userName, const std::string& password) override
        {
            Check();
            if (userName.empty())
                Pal::Throw("Object is not expected to be empty: name");
            for (const auto& row : rows)
                if (row->GetUserName() == userName)
                    Pal::Throw("A user with that name already exists.");
            calls.push_back("AddNewUser " + userName + " " + password);
            AddRow(userName);
            Announce();
            Select(static_cast<int>(rows.size()) - 1);
            return selected;
        }
        int AddNewUserBasedOnPropertiesOfCurrentlySelectedItem(const std::string& userName,
                                                               const std::string& password) override
        {
            Check();
            // Requires a selection. The new user is then added exactly as by AddNewUser, without
            // copying any properties.
            if (selected < 0)
                Pal::Throw("No user selected.");
            return AddNewUser(userName, password);
        }
        void ResetPassword(int index, const std::string& password) override
        {
            Check();
            if (index < 0 || index >= static_cast<int>(rows.size()))
                Pal::Throw("Users index out of range.");
            calls.push_back("ResetPassword " + std::to_string(index) + " " + password);
        }
        // Answers only whether the row is an administrator, not whether it is the last one.
        bool IsTheLastAdministrativeAccount(int index) override
        {
            Check();
            if (index < 0 || index >= static_cast<int>(rows.size()))
                Pal::Throw("Users index out of range.");
            return rows[static_cast<std::size_t>(index)]->GetIsAdministrator();
        }
        int RemoveUserAt(int index) override
        {
            Check();
            // An out-of-range index changes nothing and returns the current selection. Otherwise
            // the row is removed, the list is announced, and the first row (or -1 when none
            // remain) is selected. For example, removing index 3 of four rows returns 0.
            if (index >= 0 && index < static_cast<int>(rows.size()))
            {
                rows.erase(rows.begin() + index);
                Announce();
                Select(rows.empty() ? -1 : 0);
            }
            return selected;
        }
        int GetSelectedUserIndex() const override
        {
            Check();
            return selected;
        }
        void SetSelectedUserIndex(int index) override
        {
            Check();
            Select(index);
        }
        void SetPasswordForUser(const std::string&, const std::string&) override {}
        std::string GetUsersDependentOnShare(int) const override { return {}; }

        // Notifies on every call, even for the index already selected or for -1. Tests call it
        // directly to drive SelectedItemChanged.
        void Select(int index)
        {
            selected = index;
            if (listener)
                listener->SelectedItemChanged(index);
        }

    private:
        void Check() const
        {
            if (failing)
                Pal::Throw("users failure");
        }
    };

    class FakeConfigurationModel : public IConfigurationModel
    {
    public:
        IConfigurationChanged* listener = nullptr;
        // The child fakes are created with the parent and shared through the getters, so tests can
        // reach them as model->advanced, model->shares and model->users.
        std::shared_ptr<FakeAdvancedModel> advanced = std::make_shared<FakeAdvancedModel>();
        std::shared_ptr<FakeSharesModel> shares = std::make_shared<FakeSharesModel>();
        std::shared_ptr<FakeUsersModel> users = std::make_shared<FakeUsersModel>();
        bool advancedDirty = false;
        bool sharesDirty = false;
        bool usersDirty = false;
        bool showAdvancedTab = true;
        bool failing = false;
        std::vector<std::string> calls;

        void SetConfigurationChanged(IConfigurationChanged* value) override { listener = value; }
        void SaveAsync() override
        {
            Check();
            calls.push_back("SaveAsync");
        }
        void LoadAsync(bool selectFirstRowAfterLoad) override
        {
            Check();
            calls.push_back(std::string("LoadAsync ") + (selectFirstRowAfterLoad ? "true" : "false"));
        }
        // The synchronous Load and Save are recorded under different names from the asynchronous
        // ones, so a test can tell which one the view model used.
        void Load(bool selectFirstRowAfterLoad) override
        {
            Check();
            calls.push_back(std::string("Load ") + (selectFirstRowAfterLoad ? "true" : "false"));
        }
        void Save() override
        {
            Check();
            calls.push_back("Save");
        }
        // Runs the callback only after Save returns. When Save throws, the callback is not run.
        void SaveWithUserAccountsCheckpoint(const std::function<void()>& userAccountsSaved) override
        {
            Save();
            if (userAccountsSaved)
                userAccountsSaved();
        }
        std::shared_ptr<Advanced::IAdvancedModel> GetAdvancedModel() override { return advanced; }
        std::shared_ptr<Shares::ISharesModel> GetSharesModel() override { return shares; }
        std::shared_ptr<Users::IUsersModel> GetUsersModel() override { return users; }
        // Reports dirty when any of the three tabs is dirty. When failing is set, every one of
        // these answers throws instead.
        bool IsDirty() override { return Answer(advancedDirty || sharesDirty || usersDirty); }
        bool IsAdvancedDirty() override { return Answer(advancedDirty); }
        bool IsSharesDirty() override { return Answer(sharesDirty); }
        bool IsUsersDirty() override { return Answer(usersDirty); }
        bool GetShowAdvancedTab() override { return Answer(showAdvancedTab); }
        void SetUserPassword(const std::string&, const std::string&) override {}
        void AddShare(const std::wstring&, const std::wstring&) override {}

    private:
        void Check() const
        {
            if (failing)
                Pal::Throw("configuration failure");
        }
        bool Answer(bool value) const
        {
            Check();
            return value;
        }
    };
}
