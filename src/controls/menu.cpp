#include "menu.h"

TMenu::TMenu(const std::vector<std::string>& menuTemplate)
    : bar_(CreateMenu()), entries_(ParseMenuTemplate(menuTemplate, FirstId)),
      submenus_(entries_.size(), nullptr), handlers_(entries_.size())
{
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].hasSubmenu)
            submenus_[i] = CreatePopupMenu();
    // Submenus are complete before their header goes in, so each header is
    // inserted with its submenu handle; a submenu's items follow its header in
    // walk order, hence the insertion from the back.
    for (size_t i = entries_.size(); i-- > 0;) {
        const TMenuEntry& entry = entries_[i];
        HMENU owner = OwnerOf(static_cast<int>(i));
        MENUITEMINFOA item = {};
        item.cbSize = sizeof item;
        item.fMask = MIIM_TYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STATE;
        item.fType = entry.separator ? MFT_SEPARATOR : MFT_STRING;
        item.fState = entry.separator ? MFS_DISABLED : MFS_ENABLED;
        item.wID = entry.id;
        item.hSubMenu = submenus_[i];
        item.dwTypeData = entry.separator ? nullptr : const_cast<char*>(entry.text.c_str());
        InsertMenuItemA(owner, 0, TRUE, &item);
    }
}

TMenu::~TMenu()
{
    if (!attached_)
        DestroyMenu(bar_);
}

void TMenu::AttachTo(HWND window)
{
    SetMenu(window, bar_);
    attached_ = true;
}

HMENU TMenu::OwnerOf(int position) const
{
    int parent = entries_[position].parent;
    return parent < 0 ? bar_ : submenus_[parent];
}

void TMenu::SetHandler(int position, std::function<void()> handler)
{
    handlers_[position] = std::move(handler);
}

int TMenu::Find(UINT idOrPosition) const
{
    if (idOrPosition < FirstId)
        return idOrPosition < entries_.size() ? static_cast<int>(idOrPosition) : -1;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].id == idOrPosition)
            return static_cast<int>(i);
    return -1;
}

void TMenu::Command(UINT idOrPosition) const
{
    int position = Find(idOrPosition);
    if (position >= 0 && handlers_[position]) {
        std::function<void()> handler = handlers_[position];
        handler();
    }
}
