// A menu tree read from a flat template.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One item of a menu tree, in the order of a walk of the whole tree: each
// item comes before the items of its submenu.
struct TMenuEntry {
    std::string text;
    uint32_t id;
    int parent;        // index of the entry whose submenu holds it; -1 for the bar
    bool separator;
    bool hasSubmenu;
};

// Reads a template in order: a text makes an item, "(" opens the submenu of
// the item just made, ")" closes it, "-" alone makes a separator. Every item
// takes the next identifier from firstId on, separators and submenu headers
// included.
std::vector<TMenuEntry> ParseMenuTemplate(const std::vector<std::string>& menuTemplate, uint32_t firstId);
