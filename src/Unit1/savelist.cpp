// Save List: a result list written to a text file.
#include "Unit1.h"

namespace {

const char LineEnd[] = "\r\n";

bool WriteWholeFile(const std::string& name, const std::string& text)
{
    HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    BOOL ok = text.empty() || WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == text.size();
}

} // namespace

void SaveResultList(TControl& list)
{
    if (!Form1->SaveListDialog->Execute())
        return;
    std::string text;
    for (int i = 0; i < list.ListCount(); ++i)
        text += list.ListLineText(i) + LineEnd;
    WriteWholeFile(ForceTxtExtension(Form1->SaveListDialog->FileName), text);
}
