// The main window driven from the keyboard, with real key input: Tab and
// Shift+Tab move the focus through the shown page's controls in their
// creation order, Ctrl+Tab and Ctrl+Shift+Tab switch pages, Enter in a
// tool's field presses its Start and Esc its Stop.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include "Unit1/Unit1.h"
#include "support/support.h"

namespace {

// Presses and releases the keys in order, the modifiers first, as the
// keyboard would; the window's queue takes them in.
void Press(std::initializer_list<WORD> keys)
{
    std::vector<INPUT> inputs;
    for (WORD key : keys) {
        INPUT down = {};
        down.type = INPUT_KEYBOARD;
        down.ki.wVk = key;
        inputs.push_back(down);
    }
    for (auto key = keys.end(); key != keys.begin();) {
        INPUT up = {};
        up.type = INPUT_KEYBOARD;
        up.ki.wVk = *--key;
        up.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(up);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    for (int i = 0; i < 5; ++i) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        ProcessMessages();
    }
}

class Keyboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = CreateForm1();
        HWND window = form->Window->Handle();
        ShowWindow(window, SW_SHOW);
        SetForegroundWindow(window);
        SetActiveWindow(window);
        ProcessMessages();
        f().PingHostEdit->SetText("127.0.0.1");
        SetFocus(f().PingHostEdit->Handle());
    }
    HWND Focus() const { return GetFocus(); }
    TForm1& f() { return *form; }
    std::unique_ptr<TForm1> form;
};

TEST_F(Keyboard, TabMovesThroughThePagesControlsInCreationOrder)
{
    TForm1& form = f();
    const std::vector<TControl*> order = {form.PingStartButton, form.PingBytesEdit, form.PingPacketsEdit,
                                          form.PingTimeoutEdit, form.PingSaveButton, form.PingList,
                                          form.PingHostEdit};
    for (TControl* next : order) {
        Press({VK_TAB});
        EXPECT_EQ(next->Handle(), Focus());
    }
    Press({VK_SHIFT, VK_TAB});
    EXPECT_EQ(form.PingList->Handle(), Focus());
    // A Tab never reaches a field's text.
    SetFocus(form.PingHostEdit->Handle());
    Press({VK_TAB});
    EXPECT_EQ("127.0.0.1", form.PingHostEdit->GetText());
}

TEST_F(Keyboard, CtrlTabSwitchesPagesAndTheFocusGoesAlong)
{
    TForm1& form = f();
    Press({VK_CONTROL, VK_TAB});
    EXPECT_EQ(1, SendMessageA(form.ToolTabs->Handle(), TCM_GETCURSEL, 0, 0));
    EXPECT_TRUE(IsWindowVisible(form.IPToHostEdit->Handle()));
    EXPECT_FALSE(IsWindowVisible(form.PingHostEdit->Handle()));
    EXPECT_EQ(form.IPToHostEdit->Handle(), Focus());
    Press({VK_CONTROL, VK_SHIFT, VK_TAB});
    Press({VK_CONTROL, VK_SHIFT, VK_TAB});
    EXPECT_EQ(4, SendMessageA(form.ToolTabs->Handle(), TCM_GETCURSEL, 0, 0));
    EXPECT_EQ(form.TraceHostEdit->Handle(), Focus());
    // Tab stays on the shown page.
    for (int i = 0; i < 8; ++i) {
        Press({VK_TAB});
        EXPECT_TRUE(IsChild(form.TraceHostEdit->Parent()->Handle(), Focus()));
    }
}

TEST_F(Keyboard, EnterInAFieldPressesItsStartAndEscItsStop)
{
    TForm1& form = f();
    form.PingPacketsEdit->SetText("2");
    SetFocus(form.PingPacketsEdit->Handle());
    Press({VK_RETURN});
    EXPECT_EQ(3, form.PingList->ListCount());
    // The field was disabled during the run; the focus is back in it.
    EXPECT_EQ(form.PingPacketsEdit->Handle(), Focus());

    form.HostToIPEdit->SetText("LocalHost");
    form.ToolTabs->SelectTab(1);
    SetFocus(form.HostToIPEdit->Handle());
    Press({VK_RETURN});
    EXPECT_EQ("127.0.0.1", form.IPResultEdit->GetText());
    // Enter never reaches the window as IDOK (which would be menu item 1, Autorun).
    EXPECT_FALSE(AutorunChecked());

    // Esc during a scan that waits on its lookups: the Stop of its page.
    form.ToolTabs->SelectTab(2);
    form.ScanIPLastEdit->SetText("-1");
    SetFocus(form.ScanIPLastEdit->Handle());
    PostMessageA(form.Window->Handle(), WM_NULL, 0, 0);
    INPUT keys[4] = {};
    for (INPUT& key : keys)
        key.type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = VK_RETURN;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    keys[2].ki.wVk = keys[3].ki.wVk = VK_ESCAPE;
    keys[3].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(4, keys, sizeof(INPUT));
    // Enter starts a scan with no end; Esc, taken in the scan's pump, stops it.
    Press({});
    EXPECT_TRUE(form.ScanIPStartButton->GetEnabled());
    EXPECT_FALSE(form.ScanIPStopButton->GetEnabled());
    EXPECT_EQ(form.ScanIPLastEdit->Handle(), Focus());
}

} // namespace
