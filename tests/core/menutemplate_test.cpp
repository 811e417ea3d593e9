#include <gtest/gtest.h>

#include "core/menutemplate.h"

TEST(MenuTemplate, NumbersItemsInWalkOrderWithSubmenus)
{
    std::vector<TMenuEntry> entries =
        ParseMenuTemplate({"File", "(", "Autorun", "-", "Exit", ")", "Help", "(", "About", ")"}, 4096);
    const struct {
        const char* text;
        uint32_t id;
        int parent;
        bool separator, hasSubmenu;
    } expected[] = {
        {"File", 4096, -1, false, true},  {"Autorun", 4097, 0, false, false},
        {"-", 4098, 0, true, false},      {"Exit", 4099, 0, false, false},
        {"Help", 4100, -1, false, true},  {"About", 4101, 4, false, false},
    };
    ASSERT_EQ(std::size(expected), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].text, entries[i].text);
        EXPECT_EQ(expected[i].id, entries[i].id);
        EXPECT_EQ(expected[i].parent, entries[i].parent);
        EXPECT_EQ(expected[i].separator, entries[i].separator);
        EXPECT_EQ(expected[i].hasSubmenu, entries[i].hasSubmenu);
    }
}

TEST(MenuTemplate, NestedSubmenusCloseToTheRightLevel)
{
    std::vector<TMenuEntry> entries = ParseMenuTemplate({"A", "(", "B", "(", "C", ")", "D", ")", "E"}, 1);
    ASSERT_EQ(5u, entries.size());
    EXPECT_EQ(-1, entries[0].parent);
    EXPECT_EQ(0, entries[1].parent);
    EXPECT_EQ(1, entries[2].parent);
    EXPECT_EQ(0, entries[3].parent);
    EXPECT_EQ(-1, entries[4].parent);
    EXPECT_EQ(5u, entries[4].id);
}
