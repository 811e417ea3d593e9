#include <gtest/gtest.h>

#include "core/liveframe.h"
#include "support/screenmodel.h"

namespace {

// Three columns: "Hop" (3), "  Address" to 13, "   Loss" to 20.
const TLiveTable Table = {{"Hop  Address    Loss", "  1  10.0.0.1    0.0", "  2  ???       100.0"}, {3, 13, 20}};

TEST(FrameLines, CutsWholeColumnsFromTheRightAndNeverReachesTheLastColumn)
{
    const struct {
        size_t width;
        std::vector<std::string> lines;
    } cases[] = {
        {80, {"Hop  Address    Loss", "  1  10.0.0.1    0.0", "  2  ???       100.0"}},
        {21, {"Hop  Address    Loss", "  1  10.0.0.1    0.0", "  2  ???       100.0"}},
        // 20 characters want a window of 21: the last column goes whole.
        {20, {"Hop  Address", "  1  10.0.0.1", "  2  ???"}},
        {14, {"Hop  Address", "  1  10.0.0.1", "  2  ???"}},
        {13, {"Hop", "  1", "  2"}},
        // Not even the first column fits: the text is cut at the width.
        {3, {"Ho", "", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.lines, FrameLines(Table, {c.width, 24})) << "width " << c.width;
}

TEST(FrameLines, KeepsTheFirstLinesAndALineBelowThemForTheCursor)
{
    EXPECT_EQ(3u, FrameLines(Table, {80, 4}).size());
    EXPECT_EQ((std::vector<std::string>{"Hop  Address    Loss", "  1  10.0.0.1    0.0"}), FrameLines(Table, {80, 3}));
    EXPECT_TRUE(FrameLines(Table, {80, 1}).empty());
}

// A screen showing before (drawn from its top row), then redrawn to after,
// shows after with the cursor below it, whatever changed.
TEST(RedrawText, TurnsTheScreenFromOneFrameIntoTheNext)
{
    using TLines = std::vector<std::string>;
    const struct {
        TLines before, after;
    } cases[] = {
        {{}, {"a", "b"}},
        {{"a", "b", "c"}, {"a", "B", "c"}},
        {{"a", "b", "c"}, {"A", "b", "C"}},
        {{"a", "b"}, {"a", "b", "c", "d"}},
        {{"a", "b", "c", "d"}, {"a", "x"}},
        {{"a", "b", "c", "d"}, {"a", "b"}},
        {{"long line", "b"}, {"short", "b"}},
        {{"a", "b"}, {}},
    };
    for (const auto& c : cases) {
        TScreenModel screen(20, 8);
        screen.Write(RedrawText({}, c.before));
        screen.Write(RedrawText(c.before, c.after));
        TLines shown = screen.Rows();
        shown.resize(c.after.size());
        EXPECT_EQ(c.after, shown);
        for (size_t row = c.after.size(); row < 8; ++row)
            EXPECT_EQ("", screen.Rows()[row]) << "row " << row << " left over";
        EXPECT_EQ(c.after.size(), screen.CursorRow());
        EXPECT_EQ(0u, screen.CursorColumn());
    }
}

TEST(RedrawText, WritesOnlyTheLinesThatChanged)
{
    std::vector<std::string> before = {"Hop  Address  Loss", "  1  10.0.0.1   0.0", "  2  10.0.0.2   0.0"};
    std::vector<std::string> after = before;
    EXPECT_EQ("", RedrawText(before, after));
    after[1] = "  1  10.0.0.1  50.0";
    std::string text = RedrawText(before, after);
    EXPECT_NE(std::string::npos, text.find(after[1]));
    EXPECT_EQ(std::string::npos, text.find(before[0]));
    EXPECT_EQ(std::string::npos, text.find(before[2]));
}

TEST(RedrawText, GrowsAFrameDrawnAtTheScreensBottomByScrolling)
{
    TScreenModel screen(20, 3);
    screen.Write("x\r\n");
    screen.Write(RedrawText({}, {"a"}));
    screen.Write(RedrawText({"a"}, {"a", "b"}));
    EXPECT_EQ((std::vector<std::string>{"a", "b", ""}), screen.Rows());
}

TEST(WholeFrameText, DrawsFromTheTopAndClearsWhatWasThere)
{
    TScreenModel screen(20, 6);
    screen.Write("old 1\r\nold 2\r\nold 3\r\nold 4\r\n");
    screen.Write(WholeFrameText({"new"}));
    EXPECT_EQ((std::vector<std::string>{"new", "", "", "", "", ""}), screen.Rows());
    EXPECT_EQ(1u, screen.CursorRow());
}

TEST(LiveKeyOf, QuitsPausesAndResets)
{
    const struct {
        int key;
        TLiveKey action;
    } cases[] = {{'q', TLiveKey::Quit}, {'Q', TLiveKey::Quit},   {3, TLiveKey::Quit},     {'p', TLiveKey::Pause},
                 {'P', TLiveKey::Pause}, {'r', TLiveKey::Reset}, {'R', TLiveKey::Reset}, {'x', TLiveKey::None},
                 {'\r', TLiveKey::None}, {27, TLiveKey::None}};
    for (const auto& c : cases)
        EXPECT_EQ(c.action, LiveKeyOf(c.key)) << c.key;
}

} // namespace
