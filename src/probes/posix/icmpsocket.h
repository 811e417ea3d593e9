// An ICMP socket for echo requests: a raw socket where the system allows
// one, else Linux's unprivileged ICMP datagram socket, whose time-exceeded
// and unreachable answers arrive through IP_RECVERR on its error queue.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <cstdint>
#include <vector>

#include "core/pump.h"
#include "core/textrules.h"

// Milliseconds of a clock that only goes forward.
uint32_t MonotonicMs();

class TIcmpSocket {
public:
    TIcmpSocket() = default;
    ~TIcmpSocket() { Close(); }
    TIcmpSocket(const TIcmpSocket&) = delete;
    TIcmpSocket& operator=(const TIcmpSocket&) = delete;

    // Throws std::system_error, with the system's reason, when neither kind
    // of socket may be had.
    void Open();
    void Close();
    bool Raw() const { return raw_; }

    struct TAnswer {
        bool Arrived = false;  // false: the wait ran out
        uint8_t Type = 0;
        uint8_t Code = 0;
        TAddressBytes Source = {0, 0, 0, 0};
        uint8_t Ttl = 0;           // the answer's own time-to-live
        size_t EchoedBytes = 0;    // the data of an echo reply
        bool NoRoute = false;      // the system refused the send: an unreachable Type and Code, at once
    };

    // Sends an echo request (its identifier and sequence, little-endian at
    // bytes 4 and 6, are what its answer is known by) to destination with
    // this time-to-live (0: the system's), and waits up to timeoutMs for the
    // answer, running the pump a frame at a time, and no longer once the
    // pump's host is ending. Other traffic, our own request looping back and
    // receive errors are passed over.
    TAnswer Exchange(const TAddressBytes& destination, const std::vector<uint8_t>& request, int ttl,
                     int32_t timeoutMs, TPump& pump);

private:
    // sendto's result; 0 when sent, else its errno.
    int Send(const TAddressBytes& destination, const std::vector<uint8_t>& request, int ttl);
    // Reads one waiting datagram, or error: false when nothing was waiting.
    // The answer has Arrived when it was the one to our request.
    bool ReceiveAny(short& events, const std::vector<uint8_t>& request, TAnswer& answer);
    // One message of the socket, or of its error queue, into the buffer,
    // with its sender and what the system says beside it.
    ssize_t ReceiveMessage(int flags, sockaddr_in& peer, msghdr& message);
    bool ReceiveRaw(uint16_t identifier, uint16_t sequence, TAnswer& answer);
    bool ReceiveDatagram(uint16_t sequence, TAnswer& answer);
    bool ReceiveError(uint16_t sequence, TAnswer& answer);

    int socket_ = -1;
    bool raw_ = false;
    int ttl_ = 0;  // the time-to-live the socket sends with; 0: the system's
    std::vector<uint8_t> buffer_;
    iovec data_ = {};
    char control_[512] = {};
};

// An echo request of the window's ping: type 8, our identifier and
// sequence, then dataSize zero bytes; the checksum filled in.
std::vector<uint8_t> PingRequest(uint16_t identifier, uint16_t sequence, uint32_t dataSize);
