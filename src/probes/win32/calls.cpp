#include "calls.h"

namespace {

template <typename TCall>
TCall Bound(HMODULE library, const char* name)
{
    return library ? reinterpret_cast<TCall>(reinterpret_cast<void (*)()>(GetProcAddress(library, name))) : nullptr;
}

} // namespace

const TWin32Calls& SystemCalls()
{
    static const TWin32Calls calls = [] {
        HMODULE helper = GetModuleHandleA("iphlpapi.dll");
        return TWin32Calls{::CreateEventA,
                           ::WSACreateEvent,
                           ::WSAEventSelect,
                           ::ioctlsocket,
                           ::getsockopt,
                           ::WaitForMultipleObjects,
                           ::IcmpSendEcho2,
                           ::IcmpCloseHandle,
                           ::socket,
                           ::setsockopt,
                           ::WSAIoctl,
                           ::select,
                           ::recvfrom,
                           Bound<TIcmp6Create>(helper, "Icmp6CreateFile"),
                           Bound<TIcmp6SendEcho2>(helper, "Icmp6SendEcho2"),
                           Bound<TIcmp6ParseReplies>(helper, "Icmp6ParseReplies")};
    }();
    return calls;
}
