// Menu objects: a menu tree built from a flat template and the routing of
// menu commands to item handlers.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "core/menutemplate.h"

class TMenu {
public:
    explicit TMenu(const std::vector<std::string>& menuTemplate);
    ~TMenu();
    TMenu(const TMenu&) = delete;
    TMenu& operator=(const TMenu&) = delete;

    HMENU Handle() const { return bar_; }
    // Makes this the window's menu bar; the window then destroys it with itself.
    void AttachTo(HWND window);

    void SetHandler(int position, std::function<void()> handler);
    // Calls the handler of the item named by a menu command: a value of
    // 4096 or more is an identifier, a smaller one a position.
    void Command(UINT idOrPosition) const;

    static const UINT FirstId = 4096;

private:
    int Find(UINT idOrPosition) const;
    // The menu that holds the item at a walk position.
    HMENU OwnerOf(int position) const;

    HMENU bar_;
    bool attached_ = false;
    std::vector<TMenuEntry> entries_;
    std::vector<HMENU> submenus_;  // per entry; null for items without one
    std::vector<std::function<void()>> handlers_;
};
