#include "filedialog.h"

#include <commdlg.h>

#include <vector>

namespace {

const size_t FileBufferSize = 262;

// Each "|" becomes NUL and one more NUL ends the list.
std::string FilterList(const std::string& filter)
{
    std::string list = filter;
    for (char& ch : list)
        if (ch == '|')
            ch = '\0';
    list.push_back('\0');
    return list;
}

} // namespace

bool TFileDialog::Execute()
{
    std::string filter = FilterList(filter_);
    std::vector<char> file(FileBufferSize, '\0');
    FileName.copy(file.data(), FileBufferSize - 1);

    OPENFILENAMEA dialog = {};
    dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    dialog.hwndOwner = Owner;
    dialog.hInstance = GetModuleHandleA(nullptr);
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = FilterIndex;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = FileBufferSize;
    // A new name must be accepted: no OFN_FILEMUSTEXIST on a save dialog.
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOVALIDATE | OFN_PATHMUSTEXIST | OFN_EXPLORER |
                   OFN_LONGNAMES | OFN_ENABLESIZING;
    dialog.lpstrDefExt = "";
    dialog.lCustData = reinterpret_cast<LPARAM>(this);

    if (!GetSaveFileNameA(&dialog)) {
        FileName.clear();
        return false;
    }
    FileName = file.data();
    FilterIndex = dialog.nFilterIndex;
    ReadOnly = (dialog.Flags & OFN_READONLY) != 0;
    return true;
}
