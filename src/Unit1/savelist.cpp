// Save List: a result list written to a text file.
#include "Unit1.h"

namespace {

const char LineEnd[] = "\r\n";
const char TextExtension[] = ".txt";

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

std::string ForceTxtExtension(const std::string& path)
{
    // The extension is looked for in the file's own name, not in its folders.
    size_t nameStart = path.find_last_of("\\/");
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    size_t dot = path.rfind('.');
    std::string base = dot != std::string::npos && dot >= nameStart ? path.substr(0, dot) : path;
    return base + TextExtension;
}

void SaveResultList(TControl& list)
{
    if (!Form1->SaveListDialog->Execute())
        return;
    std::string text;
    for (int i = 0; i < list.ListCount(); ++i)
        text += list.ListLineText(i) + LineEnd;
    WriteWholeFile(ForceTxtExtension(Form1->SaveListDialog->FileName), text);
}
