// Autorun: the user's Run value that starts the program in the tray at logon.
#include "Unit1.h"

namespace {

const char RunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const char ValueName[] = "OsLanwick";
const DWORD ModulePathSize = 261;

// The Run key opened with the given access; null when it cannot be opened,
// and every value operation on a null key fails. The key is never created.
class TRunKey {
public:
    explicit TRunKey(REGSAM access)
    {
        if (RegOpenKeyExA(HKEY_CURRENT_USER, RunKey, 0, access, &key_) != ERROR_SUCCESS)
            key_ = nullptr;
    }
    ~TRunKey()
    {
        if (key_)
            RegCloseKey(key_);
    }
    TRunKey(const TRunKey&) = delete;
    TRunKey& operator=(const TRunKey&) = delete;

    bool HasValue() const
    {
        return key_ && RegQueryValueExA(key_, ValueName, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    }
    void Write(const std::string& data) const
    {
        if (key_)
            RegSetValueExA(key_, ValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                           static_cast<DWORD>(data.size() + 1));
    }
    void Delete() const
    {
        if (key_)
            RegDeleteValueA(key_, ValueName);
    }

private:
    HKEY key_ = nullptr;
};

std::string ProgramPath()
{
    char path[ModulePathSize] = {};
    GetModuleFileNameA(nullptr, path, ModulePathSize);
    return path;
}

// The Autorun item: the first item under the first item of the menu bar.
HMENU AutorunMenu()
{
    return GetSubMenu(Form1->MainMenu->Handle(), 0);
}

MENUITEMINFOA AutorunItemState()
{
    MENUITEMINFOA item = {};
    item.cbSize = sizeof item;
    item.fMask = MIIM_STATE;
    GetMenuItemInfoA(AutorunMenu(), 0, TRUE, &item);
    return item;
}

void SetAutorunChecked(bool checked)
{
    MENUITEMINFOA item = AutorunItemState();
    item.fState = checked ? (item.fState | MFS_CHECKED) : (item.fState & ~MFS_CHECKED);
    SetMenuItemInfoA(AutorunMenu(), 0, TRUE, &item);
}

} // namespace

bool AutorunChecked()
{
    return (AutorunItemState().fState & MFS_CHECKED) != 0;
}

void ReadAutorunState()
{
    if (TRunKey(KEY_READ).HasValue())
        SetAutorunChecked(true);
}

void ToggleAutorun()
{
    TRunKey key(KEY_READ | KEY_WRITE);
    bool checked = !AutorunChecked();
    SetAutorunChecked(checked);
    if (checked)
        key.Write(AutorunCommand(ProgramPath()));
    else
        key.Delete();
}
