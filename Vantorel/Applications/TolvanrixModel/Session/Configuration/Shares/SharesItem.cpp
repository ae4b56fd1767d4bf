/*
 * Keeps a share row's loaded values beside its edited ones and compares share paths component by
 * component. The setters change the edited values and tell the parent only on a real change. The
 * private Assign methods change a row silently, so the owning list can notify afterwards. A path
 * that differs only in its separators counts as unchanged and keeps its stored spelling.
 */
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Shares/SharesItem.h"

#include "Pal/Text/PathText.h"

#include <utility>
#include <vector>

namespace Vantorel::Applications::TolvanrixModel::Session::Configuration::Shares
{
    namespace
    {
        // The components of a path as a file-system path iterates them: a leading separator is the
        // root, repeated separators count once, and a trailing one adds a final ".". Servers on
        // Windows send either separator, so both separate here whatever the local rules.
        std::vector<std::wstring> PathElements(const std::wstring& path)
        {
            std::vector<std::wstring> elements;
            const auto isSeparator = [](wchar_t c) { return c == Pal::IO::SlashSeparatorWide || c == Pal::IO::BackslashSeparatorWide; };
            std::size_t position = 0;
            if (!path.empty() && isSeparator(path.front()))
            {
                // A leading run of either separator becomes one "/" root, so "\data" and "//data"
                // both give ["/", "data"].
                elements.emplace_back(1, Pal::IO::SlashSeparatorWide);
                while (position < path.size() && isSeparator(path[position]))
                    ++position;
            }
            while (position < path.size())
            {
                std::size_t end = position;
                while (end < path.size() && !isSeparator(path[end]))
                    ++end;
                elements.push_back(path.substr(position, end - position));
                if (end == path.size())
                    break;
                while (end < path.size() && isSeparator(path[end]))
                    ++end;
                // A trailing run adds ".", so "C:/data/" gives ["C:", "data", "."], which differs
                // from "C:/data".
                if (end == path.size())
                    elements.emplace_back(L".");
                position = end;
            }
            return elements;
        }
    }

    bool SameSharePath(const std::wstring& a, const std::wstring& b)
    {
        // Equal strings skip the split; "" and "." still differ, giving [] and ["."].
        return a == b || PathElements(a) == PathElements(b);
    }

    // edited_ copies loaded_, which is already built only because loaded_ is declared before it.
    SharesItem::SharesItem(std::weak_ptr<ISharesItemParentCallbacks> parent, std::wstring name, std::wstring path,
                           bool isBuffered, std::string type)
        : parent_(std::move(parent))
        , loaded_{std::move(name), std::move(path), isBuffered, std::move(type)}
        , edited_(loaded_)
    {
    }

    bool SharesItem::Values::operator==(const Values& other) const
    {
        return name == other.name && path == other.path && isBuffered == other.isBuffered && type == other.type;
    }

    void SharesItem::SetName(const std::wstring& name)
    {
        if (AssignName(name))
            NotifyParent();
    }

    void SharesItem::SetPath(const std::wstring& path)
    {
        if (AssignPath(path))
            NotifyParent();
    }

    void SharesItem::SetIsBuffered(bool isBuffered)
    {
        if (edited_.isBuffered == isBuffered)
            return;
        edited_.isBuffered = isBuffered;
        NotifyParent();
    }

    void SharesItem::SetType(const std::string& type)
    {
        if (edited_.type == type)
            return;
        edited_.type = type;
        NotifyParent();
    }

    bool SharesItem::IsModified() const
    {
        // A name changed only in letter case counts as modified; an edited "C:\data" against a
        // loaded "C:/data" does not.
        return edited_.name != loaded_.name || !SameSharePath(edited_.path, loaded_.path) ||
               edited_.isBuffered != loaded_.isBuffered || edited_.type != loaded_.type;
    }

    bool operator==(const SharesItem& a, const SharesItem& b)
    {
        // Paths compare as strings here and the parent is ignored; SharesItems::Load uses this to
        // skip a reload that changes nothing.
        return a.loaded_ == b.loaded_ && a.edited_ == b.edited_;
    }

    bool SharesItem::AssignName(const std::wstring& name)
    {
        if (edited_.name == name)
            return false;
        edited_.name = name;
        return true;
    }

    bool SharesItem::AssignPath(const std::wstring& path)
    {
        // When the folder is the same, the old spelling stays and false is returned.
        if (SameSharePath(edited_.path, path))
            return false;
        edited_.path = path;
        return true;
    }

    void SharesItem::NotifyParent()
    {
        // A row with no live parent, such as a default-built one, tells nobody.
        if (const auto parent = parent_.lock())
            parent->OnSharesItemChanged(*this);
    }
}
