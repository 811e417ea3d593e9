// Menu objects: a menu tree built from a flat template and the routing of
// menu commands to item handlers.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// One item of a menu tree, in the order of a walk of the whole tree: each
// item comes before the items of its submenu.
struct TMenuEntry {
    std::string text;
    UINT id;
    int parent;        // index of the entry whose submenu holds it; -1 for the bar
    bool separator;
    bool hasSubmenu;
};

// Reads a template in order: a text makes an item, "(" opens the submenu of
// the item just made, ")" closes it, "-" alone makes a separator. Every item
// takes the next identifier from firstId on, separators and submenu headers
// included.
std::vector<TMenuEntry> ParseMenuTemplate(const std::vector<std::string>& menuTemplate, UINT firstId);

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
