#pragma once

#include <memory>
#include <string>

namespace Vantorel::Applications::TolvanrixModel::Session::Configuration::Shares
{
    class SharesItem;

    // Told of every edit of a row (the list that holds it).
    class ISharesItemParentCallbacks
    {
    public:
        virtual ~ISharesItemParentCallbacks() = default;
        virtual void OnSharesItemChanged(SharesItem& row) = 0;
    };

    // Whether two share paths name the same folder: compared component by component, with "/" and "\"
    // both separating, so "C:\data\in" and "C:/data//in" are the same and "C:/data/" is not "C:/data".
    bool SameSharePath(const std::wstring& a, const std::wstring& b);

    // One share being edited: the values as loaded from the server beside the values as edited.
    class SharesItem
    {
    public:
        // An empty row: no name, no path, not buffered, no type, no parent.
        SharesItem() = default;
        // Loaded and edited values both take the given ones.
        SharesItem(std::weak_ptr<ISharesItemParentCallbacks> parent, std::wstring name, std::wstring path,
                   bool isBuffered, std::string type);

        const std::wstring& GetName() const { return edited_.name; }
        const std::wstring& GetPath() const { return edited_.path; }
        bool GetIsBuffered() const { return edited_.isBuffered; }
        const std::string& GetType() const { return edited_.type; }

        // Each stores a different value among the edited ones and then tells the parent; an equal
        // value (a name compared exactly, a path as a path) does nothing.
        void SetName(const std::wstring& name);
        void SetPath(const std::wstring& path);
        void SetIsBuffered(bool isBuffered);
        void SetType(const std::string& type);

        // The edited values differ from the loaded ones.
        bool IsModified() const;

        // Both the loaded and the edited values are exactly the same.
        friend bool operator==(const SharesItem& a, const SharesItem& b);
        friend bool operator!=(const SharesItem& a, const SharesItem& b) { return !(a == b); }

    private:
        friend class SharesItems;

        struct Values
        {
            std::wstring name;
            std::wstring path;
            bool isBuffered = false;
            std::string type;

            bool operator==(const Values& other) const;
        };

        // Store a different value without telling anyone; true when it changed.
        bool AssignName(const std::wstring& name);
        bool AssignPath(const std::wstring& path);
        void NotifyParent();

        std::weak_ptr<ISharesItemParentCallbacks> parent_;
        Values loaded_;
        Values edited_;
    };
}
