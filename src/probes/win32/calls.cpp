#include "calls.h"

const TWin32Calls& SystemCalls()
{
    static const TWin32Calls calls = {::CreateEventA, ::WSACreateEvent, ::WSAEventSelect,         ::ioctlsocket,
                                      ::getsockopt,   ::WaitForMultipleObjects, ::IcmpSendEcho2, ::IcmpCloseHandle};
    return calls;
}
