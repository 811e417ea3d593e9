#include "IdStack.h"

#include "IdGlobal.h"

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

std::string TIdStack::ResolveHost(const std::string& text)
{
    if (IsLocalHostName(text))
        return "127.0.0.1";
    if (IsDottedAddress(text))
        return text;
    TAddressBytes address;
    if (LookUp(text, address))
        return AddressToText(address);
    CheckSocketResult(SocketError);
    return "";
}

bool TIdStack::CheckSocketResult(int result, std::initializer_list<int> ignored)
{
    if (result != SocketError)
        return false;
    int error = LastError();
    for (int code : ignored)
        if (code == error)
            return true;
    return false;
}
