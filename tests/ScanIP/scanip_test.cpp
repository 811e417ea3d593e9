// The Scan IP tab against the sandbox's own hosts file, which names three
// addresses of 127.0.0.0/24; every other reverse lookup fails at once.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <commctrl.h>

#include "ScanIP/ScanIP.h"
#include "Unit1/Unit1.h"
#include "support/support.h"

namespace {

class ScanIPTab : public ::testing::Test {
protected:
    void SetUp() override { form = CreateForm1(); }

    std::vector<std::string> Scan(const char* prefix, const char* first, const char* last)
    {
        f().ScanIPPrefixEdit->SetText(prefix);
        f().ScanIPFirstEdit->SetText(first);
        f().ScanIPLastEdit->SetText(last);
        Click(*f().ScanIPStartButton);
        return Lines(*f().ScanIPList);
    }
    LRESULT Progress() { return SendMessageA(f().ScanIPProgress->Handle(), PBM_GETPOS, 0, 0); }
    LRESULT ProgressMaximum() { return SendMessageA(f().ScanIPProgress->Handle(), PBM_GETRANGE, FALSE, 0); }
    void ExpectIdle()
    {
        EXPECT_TRUE(f().ScanIPStartButton->GetEnabled());
        EXPECT_FALSE(f().ScanIPStopButton->GetEnabled());
        for (TControl* field : {f().ScanIPPrefixEdit, f().ScanIPFirstEdit, f().ScanIPLastEdit})
            EXPECT_TRUE(field->GetEnabled());
    }

    TForm1& f() { return *form; }
    std::unique_ptr<TForm1> form;
};

TEST_F(ScanIPTab, DefaultsListTheNamedAddressesWithTheirPads)
{
    Click(*f().ScanIPStartButton);
    EXPECT_EQ((std::vector<std::string>{"127.0.0.1     localhost", "127.0.0.10    ten.lanwick.test",
                                        "127.0.0.200   twohundred.lanwick.test"}),
              Lines(*f().ScanIPList));
    EXPECT_EQ(255, ProgressMaximum());
    EXPECT_EQ(255, Progress());
    EXPECT_EQ("Current IP: 127.0.0.255", f().ScanIPCurrentLabel->GetText());
    EXPECT_EQ(2, SendMessageA(f().ScanIPList->Handle(), LB_GETCURSEL, 0, 0));
    ExpectIdle();
}

TEST_F(ScanIPTab, OneAddressWhenFirstEqualsLast)
{
    EXPECT_EQ(std::vector<std::string>{"127.0.0.10    ten.lanwick.test"}, Scan("127.0.0", "10", "10"));
    EXPECT_EQ(0, ProgressMaximum());
    EXPECT_EQ("Current IP: 127.0.0.10", f().ScanIPCurrentLabel->GetText());
}

TEST_F(ScanIPTab, FirstAboveLastClearsTheListAndLooksNothingUp)
{
    Scan("127.0.0", "1", "1");
    ASSERT_EQ(1, f().ScanIPList->ListCount());
    EXPECT_TRUE(Scan("127.0.0", "20", "5").empty());
    EXPECT_EQ("Current IP: 127.0.0.1", f().ScanIPCurrentLabel->GetText());
    ExpectIdle();
}

TEST_F(ScanIPTab, FieldsReadByTheNumberRule)
{
    EXPECT_EQ(std::vector<std::string>{"127.0.0.10    ten.lanwick.test"}, Scan("127.0.0", "9abc", "12x"));
    EXPECT_EQ("Current IP: 127.0.0.12", f().ScanIPCurrentLabel->GetText());
    EXPECT_EQ(std::vector<std::string>{"127.0.0.1     localhost"}, Scan("127.0.0", "", "1"));
}

TEST_F(ScanIPTab, StopEndsTheScanAfterTheCurrentAddress)
{
    PostMessageA(f().ScanIPStopButton->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(std::vector<std::string>{"127.0.0.1     localhost"}, Scan("127.0.0", "1", "255"));
    EXPECT_EQ("Current IP: 127.0.0.1", f().ScanIPCurrentLabel->GetText());
    EXPECT_EQ(0, Progress());
    ExpectIdle();
}

// With -1 as the last number the range ends at 4294967295: the scan goes on
// past 255 until Stop, which a timer clicks once the label shows 300.
TEST_F(ScanIPTab, MinusOneAsLastScansUntilStop)
{
    static TForm1* scanning;
    scanning = form.get();
    UINT_PTR timer = SetTimer(nullptr, 0, 5, [](HWND, UINT, UINT_PTR, DWORD) {
        std::string label = scanning->ScanIPCurrentLabel->GetText();
        size_t dot = label.rfind('.');
        if (dot != std::string::npos && std::atoi(label.c_str() + dot + 1) >= 300)
            SendMessageA(scanning->ScanIPStopButton->Handle(), BM_CLICK, 0, 0);
    });
    std::vector<std::string> lines = Scan("127.0.0", "0", "-1");
    KillTimer(nullptr, timer);
    std::string label = f().ScanIPCurrentLabel->GetText();
    EXPECT_GE(std::atoi(label.c_str() + label.rfind('.') + 1), 300) << label;
    EXPECT_EQ(3u, lines.size());
    ExpectIdle();
}

TEST_F(ScanIPTab, ClosingTheWindowEndsTheScanAfterTheCurrentAddress)
{
    ShowWindow(f().Window->Handle(), SW_SHOW);
    PostMessageA(f().Window->Handle(), WM_CLOSE, 0, 0);
    Scan("127.0.0", "0", "255");
    EXPECT_TRUE(AppTerminated());
    EXPECT_EQ(0u, IPScanFirst);
    EXPECT_EQ(255u, IPScanLast);
}

} // namespace
