#include "menutemplate.h"

std::vector<TMenuEntry> ParseMenuTemplate(const std::vector<std::string>& menuTemplate, uint32_t firstId)
{
    std::vector<TMenuEntry> entries;
    std::vector<int> open = {-1};
    uint32_t nextId = firstId;
    for (const std::string& word : menuTemplate) {
        if (word == "(") {
            if (!entries.empty()) {
                entries.back().hasSubmenu = true;
                open.push_back(static_cast<int>(entries.size()) - 1);
            }
        } else if (word == ")") {
            if (open.size() > 1)
                open.pop_back();
        } else {
            entries.push_back({word, nextId++, open.back(), word == "-", false});
        }
    }
    return entries;
}
