// An ICMP or ICMPv6 socket for echo requests: a raw socket where the system
// allows one, else Linux's unprivileged datagram socket, whose
// time-exceeded and unreachable answers arrive on its error queue
// (IP_RECVERR, IPV6_RECVERR) beside the request they answer.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <cstdint>
#include <vector>

#include "core/address.h"
#include "core/pump.h"

// Milliseconds and microseconds of a clock that only goes forward.
uint32_t MonotonicMs();
uint64_t MonotonicUs();

class TIcmpSocket {
public:
    TIcmpSocket() = default;
    ~TIcmpSocket() { Close(); }
    TIcmpSocket(const TIcmpSocket&) = delete;
    TIcmpSocket& operator=(const TIcmpSocket&) = delete;

    // Throws std::system_error, with the system's reason, when neither kind
    // of socket may be had.
    void Open(TFamily family);
    void Close();
    bool Raw() const { return raw_; }
    // The socket, for a poll that waits on others beside it; -1 when closed.
    int Handle() const { return socket_; }
    TFamily Family() const { return family_; }
    // The identifier our requests are known by: the process's on a raw
    // socket; a datagram socket's is the system's, which it writes itself.
    uint16_t Identifier() const;

    struct TAnswer {
        bool Arrived = false;  // false: the wait ran out
        uint8_t Type = 0;
        uint8_t Code = 0;
        uint16_t Sequence = 0;     // of the request answered
        TNetAddress Source;
        uint8_t Ttl = 0;           // the answer's own time-to-live (hop limit)
        size_t EchoedBytes = 0;    // the data of an echo reply
        bool NoRoute = false;      // the system refused the send: an unreachable Type and Code, at once
    };

    // Sends a request (from core/icmp's EchoRequest) to destination with
    // this time-to-live (0: the system's): 0, or sendto's errno.
    int Send(const TNetAddress& destination, const std::vector<uint8_t>& request, int ttl);
    // Reads one waiting message: false when none waits. answer.Arrived when
    // it answers one of our requests; other traffic is read and passed over.
    bool ReceiveOne(TAnswer& answer);
    // Waits up to ms for a message to read: false when none came.
    bool WaitReadable(int32_t ms);

    // Sends a request and waits up to timeoutMs for its answer, running the
    // pump a frame at a time, and no longer once the pump's host is ending.
    // A send refused for lack of a route is answered at once as unreachable.
    TAnswer Exchange(const TNetAddress& destination, const std::vector<uint8_t>& request, int ttl, int32_t timeoutMs,
                     TPump& pump);

private:
    // One message of the socket, or of its error queue, into the buffer,
    // with its sender and what the system says beside it.
    ssize_t ReceiveMessage(int flags, sockaddr_storage& peer, msghdr& message);
    bool ReceiveAnswer(TAnswer& answer);
    bool ReceiveError(TAnswer& answer);
    void SetTtl(int ttl);

    int socket_ = -1;
    TFamily family_ = TFamily::V4;
    bool raw_ = false;
    int ttl_ = 0;  // the time-to-live the socket sends with; 0: the system's
    std::vector<uint8_t> buffer_;
    iovec data_ = {};
    char control_[512] = {};
};

// The system's answer to a send it refused for lack of a route.
bool IsNoRoute(int error);
