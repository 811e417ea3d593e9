// The common file dialog as an object that remembers the last name chosen.
#pragma once

#include <windows.h>

#include <string>

class TFileDialog {
public:
    // filter: "description|pattern|…"
    explicit TFileDialog(const std::string& filter) : filter_(filter) {}

    // Shows the save dialog. On a confirmed name: true, and the file name,
    // filter index and read-only state are taken over; otherwise false and
    // the file name is emptied.
    bool Execute();

    HWND Owner = nullptr;
    std::string FileName;
    DWORD FilterIndex = 0;
    bool ReadOnly = false;

private:
    std::string filter_;
};
