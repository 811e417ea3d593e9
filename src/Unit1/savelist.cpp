// Save List: a result list written to a text file, never at the cost of a
// file the user did not choose or of the file's old contents.
#include "Unit1.h"

namespace {

const char LineEnd[] = "\r\n";
const char ReplaceCaption[] = "Confirm Save As";
const char ReplaceQuestion[] = " already exists.\nDo you want to replace it?";
const char FailureCaption[] = "Save List";
const char FailureText[] = " could not be saved:\n";
const char TemporaryPrefix[] = "lwk";

std::string ListText(TControl& list)
{
    std::string text;
    for (int i = 0; i < list.ListCount(); ++i)
        text += list.ListLineText(i) + LineEnd;
    return text;
}

DWORD Attributes(const std::string& path)
{
    return GetFileAttributesA(path.c_str());
}

std::string FolderOf(const std::string& path)
{
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

std::string SystemReason(DWORD error)
{
    char text[512] = {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                  text, sizeof text, nullptr);
    return length ? std::string(text, length) : "Error " + std::to_string(error);
}

bool WriteWholeFile(const std::string& name, const std::string& text)
{
    HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    BOOL ok = text.empty() || WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    DWORD error = GetLastError();
    ok = ok && written == text.size() && FlushFileBuffers(file);
    if (!ok && error == ERROR_SUCCESS)
        error = ERROR_WRITE_FAULT;
    CloseHandle(file);
    SetLastError(error);
    return ok;
}

// The whole text goes to a temporary file beside the target, which then
// takes the target's place in one move: a failure anywhere leaves the target
// as it was. Windows refuses to replace a read-only file; so does this,
// wherever the move itself would not.
bool ReplaceFile(const std::string& name, const std::string& text)
{
    DWORD target = Attributes(name);
    if (target != INVALID_FILE_ATTRIBUTES && (target & FILE_ATTRIBUTE_READONLY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    char temporary[MAX_PATH] = {};
    if (!GetTempFileNameA(FolderOf(name).c_str(), TemporaryPrefix, 0, temporary))
        return false;
    if (WriteWholeFile(temporary, text) &&
        MoveFileExA(temporary, name.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DWORD error = GetLastError();
    DeleteFileA(temporary);
    SetLastError(error);
    return false;
}

// The ".txt" rule may name a file the dialog never asked about.
bool MayWrite(const std::string& name, const std::string& approved)
{
    if (name == approved || Attributes(name) == INVALID_FILE_ATTRIBUTES)
        return true;
    std::string question = name + ReplaceQuestion;
    return MessageBoxA(Form1->Window->Handle(), question.c_str(), ReplaceCaption, MB_YESNO | MB_ICONWARNING) == IDYES;
}

void ReportFailure(const std::string& name, DWORD error)
{
    std::string message = name + FailureText + SystemReason(error);
    MessageBoxA(Form1->Window->Handle(), message.c_str(), FailureCaption, MB_OK | MB_ICONERROR);
}

} // namespace

void SaveResultList(TControl& list)
{
    TFileDialog& dialog = *Form1->SaveListDialog;
    if (!dialog.Execute())
        return;
    std::string text = ListText(list);
    std::string name = ForceTxtExtension(dialog.FileName);
    if (!MayWrite(name, dialog.FileName))
        return;
    if (!ReplaceFile(name, text))
        ReportFailure(name, GetLastError());
}
