// An ICMP or ICMPv6 socket for echo requests: a raw socket where the system
// allows one, else Linux's unprivileged datagram socket, whose
// time-exceeded and unreachable answers arrive on its error queue
// (IP_RECVERR, IPV6_RECVERR) beside the request they answer.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <cstdint>
#include <deque>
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
    // The identifier our requests are known by: on a raw socket one chosen
    // at random when it opened (two processes' ids can share their low 16
    // bits: two containers each running this as process 1); a datagram
    // socket's is the system's, which it writes itself.
    uint16_t Identifier() const;

    struct TAnswer {
        bool Arrived = false;  // false: the wait ran out
        uint8_t Type = 0;
        uint8_t Code = 0;
        uint16_t Sequence = 0;     // of the request answered
        TNetAddress RequestedAddress;  // where the request answered went
        TNetAddress Source;
        uint8_t Ttl = 0;           // the answer's own time-to-live (hop limit)
        size_t EchoedBytes = 0;    // the data of an echo reply
        bool NoRoute = false;      // the system refused the send: an unreachable Type and Code, at once
    };

    // Sends a request (from core/icmp's EchoRequest) to destination with
    // this time-to-live (0: the system's): 0, or sendto's errno. flags are
    // sendto's (MSG_DONTWAIT: EAGAIN rather than wait for room).
    int Send(const TNetAddress& destination, const std::vector<uint8_t>& request, int ttl, int flags = 0);
    // Reads one waiting message: false when none waits. answer.Arrived when
    // it answers one of our requests; other traffic, and advice such as a
    // redirect, is read and passed over.
    bool ReceiveOne(TAnswer& answer);
    // Answers taken off the error queue while sending, which ReceiveOne
    // gives before anything the socket holds.
    bool HoldsAnswers() const { return !drained_.empty(); }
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
    // The answers of the error queue, kept for ReceiveOne: a datagram
    // socket's pending error fails the next send or read, and the errors
    // queued are read before anything is sent again.
    void DrainErrors();
    void SetTtl(int ttl);

    int socket_ = -1;
    TFamily family_ = TFamily::V4;
    bool raw_ = false;
    int ttl_ = 0;  // the time-to-live the socket sends with; 0: the system's
    uint16_t rawIdentifier_ = 0;
    std::deque<TAnswer> drained_;
    std::vector<uint8_t> buffer_;
    iovec data_ = {};
    char control_[512] = {};
};

// The system's answer to a send it refused for lack of a route.
bool IsNoRoute(int error);
// The same address, whatever zone the system wrote beside it.
bool SameAddress(const TNetAddress& a, const TNetAddress& b);
