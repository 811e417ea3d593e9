// Connects that read a refusal as soon as it comes.
#pragma once

#include <winsock2.h>
#include <mstcpip.h>

#include "calls.h"

// "SIO_TCP_INITIAL_RTO Control Code": by default Windows sends the SYN again
// after a refusal (RST) for about two seconds, so a closed port would read as
// silent for the whole timeout. Asked for no retransmission, a refused
// connect fails at once. Windows 8 and later; older systems and Wine refuse
// the call: false, and the run stops asking.
inline bool NoSynRetransmissions(const TWin32Calls& calls, SOCKET s)
{
    TCP_INITIAL_RTO_PARAMETERS parameters = {TCP_INITIAL_RTO_UNSPECIFIED_RTT, TCP_INITIAL_RTO_NO_SYN_RETRANSMISSIONS};
    DWORD returned = 0;
    return calls.SocketIoctl(s, SIO_TCP_INITIAL_RTO, &parameters, sizeof parameters, nullptr, 0, &returned, nullptr,
                             nullptr) == 0;
}
