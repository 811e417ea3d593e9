#include "IdStack.h"

#include <windows.h>

#include "IdGlobal.h"
#include "controls/textrules.h"

TIdStack* SocketStack = nullptr;

bool IsDottedAddress(const std::string& text)
{
    std::string rest = text;
    int32_t fields[4];
    for (int i = 0; i < 3; ++i)
        fields[i] = TextToInt(Fetch(rest));
    fields[3] = TextToInt(rest);
    for (int32_t field : fields)
        if (field < 0 || field > 255)
            return false;
    return true;
}

TAddressBytes TextToAddress(const std::string& text)
{
    std::string rest = text;
    TAddressBytes bytes;
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(TextToInt(Fetch(rest)) & 0xFF);
    return bytes;
}

std::string AddressToText(const TAddressBytes& bytes)
{
    return AddressText(bytes.data());
}

bool WaitTimeValue(int32_t milliseconds, timeval& value)
{
    if (milliseconds == -2)
        return false;
    value.tv_sec = milliseconds / 1000;
    value.tv_usec = (milliseconds % 1000) * 1000;
    return true;
}

static bool IsLocalHostName(const std::string& text)
{
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, text.c_str(), -1, "LOCALHOST", -1) ==
           CSTR_EQUAL;
}

std::string TIdStack::ResolveHost(const std::string& text)
{
    if (IsLocalHostName(text))
        return "127.0.0.1";
    if (IsDottedAddress(text))
        return text;
    TAddressBytes address;
    if (LookUp(text, address))
        return AddressToText(address);
    CheckSocketResult(SOCKET_ERROR);
    return "";
}

bool TIdStack::CheckSocketResult(int result, std::initializer_list<int> ignored)
{
    if (result != SOCKET_ERROR)
        return false;
    int error = LastError();
    for (int code : ignored)
        if (code == error)
            return true;
    return false;
}
