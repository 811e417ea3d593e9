// The Windows probes over stand-ins for the platform calls whose failures
// Wine never shows: each probe checks what the calls answer, by Microsoft's
// pages, and neither blocks nor spins nor frees what the ICMP service may
// still write to. The real calls do everything else, against loopback and
// an address where nothing answers (topology.sh).
#include <gtest/gtest.h>

#include <winsock2.h>
#include <ws2tcpip.h>
#include <mstcpip.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "probes/win32/deviceprobe.h"
#include "probes/win32/icmperrorinfo.h"
#include "probes/win32/icmpservice.h"
#include "probes/win32/pathprobe.h"
#include "probes/win32/portprobe.h"
#include "probes/win32/tcppathprobe.h"
#include "support/support.h"
#include "support/watchdog.h"

namespace {

const TAddressBytes Nobody = {10, 79, 0, 9};
const uint32_t NobodyNumber = 0x0A4F0009;
const TAddressBytes Loopback = {127, 0, 0, 1};
const uint16_t ClosedPort = 1;
// A connect to nobody left blocking waits out the whole SYN timeout; an echo
// request sent synchronously waits out its whole wait: a call that returns
// within this never did.
const std::chrono::milliseconds AtOnce(3000);

// The service's completion routine is a FARPROC or a PIO_APC_ROUTINE, as the
// headers were told: the stand-ins take whichever it is.
template <typename>
struct TThirdParameter;
template <typename R, typename A, typename B, typename C, typename... Rest>
struct TThirdParameter<R(WINAPI*)(A, B, C, Rest...)> {
    using Type = C;
};
using TApcRoutine = TThirdParameter<decltype(&IcmpSendEcho2)>::Type;

class TNoPump : public TPump {
public:
    void Pump() override {}
    bool Ending() const override { return false; }
    void Flush() override {}
};

// What the stand-ins saw and are to answer, reset by each test.
struct TSeen {
    int FakeSocketError = 0;  // 0: the real SO_ERROR
    bool SocketErrorFails = false;
    SOCKET AskedForError = INVALID_SOCKET;
    int ErrorReads = 0;
    int Waits = 0;
    int Sends = 0;
    HANDLE LastEvent = nullptr;
    bool EventOpenAtClose = false;
    // The TCP trace's sockets and options.
    int RawSocketError = WSAEACCES;
    int StreamSocketError = 0;  // 0: stream sockets are made
    SOCKET LastStream = INVALID_SOCKET;
    SOCKET Raw = INVALID_SOCKET;
    std::vector<char> Datagram;  // what the raw socket reads next
    int RawReads = 0;
    bool FailOnIcmpTaken = true;
    std::set<SOCKET> FailingOnIcmp;
    bool IcmpErrorMet = false;
    ICMP_ERROR_INFO IcmpError = {};
    bool AskedForIcmpError = false;
    int RtoAsks = 0;
    bool RtoTaken = true;
    SOCKET RtoSocket = INVALID_SOCKET;
    UCHAR SynRetransmissions = 0xFF;
    u_int MostWatched = 0;
    // An echo request completed later, on a thread of the service's own.
    DWORD ReturnedWhilePending = 0;
    std::thread Completion;
} seen;

HANDLE WINAPI NoEvent(LPSECURITY_ATTRIBUTES, BOOL, BOOL, LPCSTR)
{
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

HANDLE WINAPI KeptEvent(LPSECURITY_ATTRIBUTES security, BOOL manual, BOOL initial, LPCSTR name)
{
    return seen.LastEvent = CreateEventA(security, manual, initial, name);
}

WSAEVENT WSAAPI NoSocketEvent()
{
    return WSA_INVALID_EVENT;
}

int WSAAPI RefusedSelect(SOCKET, WSAEVENT, long)
{
    WSASetLastError(WSAENOBUFS);
    return SOCKET_ERROR;
}

int WSAAPI RefusedIoctl(SOCKET, long, u_long*)
{
    WSASetLastError(WSAENOBUFS);
    return SOCKET_ERROR;
}

int WSAAPI ChosenSocketError(SOCKET s, int level, int name, char* value, int* length)
{
    if (level == SOL_SOCKET && name == SO_ERROR) {
        seen.AskedForError = s;
        ++seen.ErrorReads;
        if (seen.FakeSocketError) {
            *reinterpret_cast<int*>(value) = seen.FakeSocketError;
            return 0;
        }
    }
    return getsockopt(s, level, name, value, length);
}

int WSAAPI FailedSelect(int, fd_set*, fd_set*, fd_set*, PTIMEVAL)
{
    ++seen.Waits;
    WSASetLastError(WSAENETDOWN);
    return SOCKET_ERROR;
}

// select as its page has it called: "any non-null descriptor set must
// contain at least one handle to a socket", and at least one set is given;
// WSAEINVAL otherwise. Wine takes an empty set.
int WSAAPI StrictSelect(int count, fd_set* readable, fd_set* writable, fd_set* failed, PTIMEVAL timeout)
{
    bool given = false;
    for (const fd_set* set : {readable, writable, failed}) {
        if (set && set->fd_count == 0) {
            WSASetLastError(WSAEINVAL);
            return SOCKET_ERROR;
        }
        given = given || set;
    }
    if (!given) {
        WSASetLastError(WSAEINVAL);
        return SOCKET_ERROR;
    }
    return select(count, readable, writable, failed, timeout);
}

DWORD WINAPI FailedWait(DWORD, const HANDLE*, BOOL, DWORD)
{
    ++seen.Waits;
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
}

DWORD WINAPI RefusedEcho(HANDLE, HANDLE, TApcRoutine, PVOID, IPAddr, LPVOID, WORD, PIP_OPTION_INFORMATION, LPVOID,
                         DWORD, DWORD)
{
    ++seen.Sends;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
}

// A service that never ends a request by itself.
DWORD WINAPI EndlessEcho(HANDLE, HANDLE, TApcRoutine, PVOID, IPAddr, LPVOID, WORD, PIP_OPTION_INFORMATION, LPVOID,
                         DWORD, DWORD)
{
    ++seen.Sends;
    SetLastError(ERROR_IO_PENDING);
    return 0;
}

BOOL WINAPI CloseServiceSeeingEvent(HANDLE service)
{
    DWORD flags = 0;
    seen.EventOpenAtClose = seen.LastEvent && GetHandleInformation(seen.LastEvent, &flags);
    return IcmpCloseHandle(service);
}

long MsSince(std::chrono::steady_clock::time_point start)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// A raw socket refused as a user's is (seen.RawSocketError); the others
// made, unless stream sockets are refused too (seen.StreamSocketError), the
// last stream socket kept in sight.
SOCKET WSAAPI NoRawSocket(int family, int type, int protocol)
{
    int refused = type == SOCK_RAW ? seen.RawSocketError : type == SOCK_STREAM ? seen.StreamSocketError : 0;
    if (refused) {
        WSASetLastError(refused);
        return INVALID_SOCKET;
    }
    SOCKET s = socket(family, type, protocol);
    if (type == SOCK_STREAM)
        seen.LastStream = s;
    return s;
}

// TCP_FAIL_CONNECT_ON_ICMP_ERROR taken as Windows 10 version 2004 takes it,
// or refused as older systems and Wine do (WSAENOPROTOOPT).
int WSAAPI FailOnIcmpOption(SOCKET s, int level, int name, const char* value, int length)
{
    if (level != IPPROTO_TCP || name != TCP_FAIL_CONNECT_ON_ICMP_ERROR)
        return setsockopt(s, level, name, value, length);
    if (!seen.FailOnIcmpTaken) {
        WSASetLastError(WSAENOPROTOOPT);
        return SOCKET_ERROR;
    }
    DWORD on = 0;
    std::memcpy(&on, value, sizeof on);
    if (length == sizeof on && on)
        seen.FailingOnIcmp.insert(s);
    return 0;
}

// A connect that met an ICMP error, as the option's page says it fails:
// SO_ERROR is WSAEHOSTUNREACH, TCP_ICMP_ERROR_INFO names the error or, with
// none met, fails with WSANO_DATA.
int WSAAPI MetIcmpError(SOCKET s, int level, int name, char* value, int* length)
{
    if (level == SOL_SOCKET && name == SO_ERROR) {
        seen.AskedForError = s;
        if (seen.SocketErrorFails) {
            WSASetLastError(WSAENOBUFS);
            return SOCKET_ERROR;
        }
        *reinterpret_cast<int*>(value) = seen.FakeSocketError;
        *length = sizeof(int);
        return 0;
    }
    if (level == IPPROTO_TCP && name == TCP_ICMP_ERROR_INFO) {
        seen.AskedForIcmpError = true;
        if (!seen.IcmpErrorMet || *length < static_cast<int>(sizeof seen.IcmpError)) {
            WSASetLastError(WSANO_DATA);
            return SOCKET_ERROR;
        }
        std::memcpy(value, &seen.IcmpError, sizeof seen.IcmpError);
        *length = sizeof seen.IcmpError;
        return 0;
    }
    return getsockopt(s, level, name, value, length);
}

int WSAAPI SeenRtoIoctl(SOCKET s, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize, LPDWORD returned,
                        LPWSAOVERLAPPED overlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE routine)
{
    if (code != SIO_TCP_INITIAL_RTO)
        return WSAIoctl(s, code, in, inSize, out, outSize, returned, overlapped, routine);
    ++seen.RtoAsks;
    if (!seen.RtoTaken) {
        WSASetLastError(WSAEINVAL);
        return SOCKET_ERROR;
    }
    seen.RtoSocket = s;
    seen.SynRetransmissions = static_cast<const TCP_INITIAL_RTO_PARAMETERS*>(in)->MaxSynRetransmissions;
    return 0;
}

SOCKADDR_INET InetAddress(const TAddressBytes& address)
{
    SOCKADDR_INET inet = {};
    inet.Ipv4.sin_family = AF_INET;
    std::memcpy(&inet.Ipv4.sin_addr, address.data(), address.size());
    return inet;
}

// An administrator's raw socket, stood in for by a UDP socket (Wine gives
// none to a user), that a wait finds readable while seen.Datagram waits to
// be read.
SOCKET WSAAPI StandInRawSocket(int family, int type, int protocol)
{
    if (type != SOCK_RAW)
        return NoRawSocket(family, type, protocol);
    return seen.Raw = socket(family, SOCK_DGRAM, IPPROTO_UDP);
}

int WSAAPI RawReadable(int count, fd_set* readable, fd_set* writable, fd_set* failed, PTIMEVAL timeout)
{
    if (seen.Datagram.empty() || !readable)
        return select(count, readable, writable, failed, timeout);
    readable->fd_count = 1;
    readable->fd_array[0] = seen.Raw;
    if (writable)
        writable->fd_count = 0;
    if (failed)
        failed->fd_count = 0;
    return 1;
}

// The raw socket reads seen.Datagram once, from its IPv4 header's sender.
int WSAAPI QueuedDatagram(SOCKET s, char* buffer, int size, int flags, sockaddr* from, int* fromLength)
{
    if (s != seen.Raw || seen.Datagram.empty() || size < static_cast<int>(seen.Datagram.size()) ||
        *fromLength < static_cast<int>(sizeof(sockaddr_in)))
        return recvfrom(s, buffer, size, flags, from, fromLength);
    sockaddr_in sender = {};
    sender.sin_family = AF_INET;
    std::memcpy(&sender.sin_addr, seen.Datagram.data() + 12, 4);
    std::memcpy(from, &sender, sizeof sender);
    *fromLength = sizeof sender;
    std::memcpy(buffer, seen.Datagram.data(), seen.Datagram.size());
    int got = static_cast<int>(seen.Datagram.size());
    seen.Datagram.clear();
    return got;
}

// A host flooded with ICMP: the raw socket reads seen.Datagram again and
// again, and runs dry only after far more reads than any wait should make.
const int FloodReads = 100000;

int WSAAPI FloodedDatagram(SOCKET s, char* buffer, int size, int flags, sockaddr* from, int* fromLength)
{
    if (s != seen.Raw || seen.RawReads >= FloodReads)
        return recvfrom(s, buffer, size, flags, from, fromLength);
    ++seen.RawReads;
    sockaddr_in sender = {};
    sender.sin_family = AF_INET;
    std::memcpy(&sender.sin_addr, seen.Datagram.data() + 12, 4);
    std::memcpy(from, &sender, sizeof sender);
    *fromLength = sizeof sender;
    std::memcpy(buffer, seen.Datagram.data(), seen.Datagram.size());
    return static_cast<int>(seen.Datagram.size());
}

// An ICMPv4 error from `from` about the SYN from localPort to Nobody's port
// 80, as a raw socket reads it: the IPv4 header, then the message with its
// checksum, quoting the SYN's IPv4 header and first 8 bytes.
std::vector<char> IcmpErrorAboutSyn(uint16_t localPort, const TAddressBytes& from, uint8_t type, uint8_t code)
{
    std::vector<uint8_t> message = {type, code, 0, 0, 0, 0, 0, 0, 0x45, 0, 0, 40, 0, 0, 0, 0, 1, IPPROTO_TCP, 0, 0,
                                    10, 79, 0, 1};
    message.insert(message.end(), Nobody.begin(), Nobody.end());
    for (uint8_t byte : {uint8_t(localPort >> 8), uint8_t(localPort), uint8_t{0}, uint8_t{80}, uint8_t{0}, uint8_t{0},
                         uint8_t{0}, uint8_t{1}})
        message.push_back(byte);
    uint32_t sum = 0;
    for (size_t i = 0; i < message.size(); i += 2)
        sum += static_cast<uint32_t>(message[i] << 8 | message[i + 1]);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    message[2] = static_cast<uint8_t>(~sum >> 8);
    message[3] = static_cast<uint8_t>(~sum);
    std::vector<uint8_t> datagram = {0x45, 0, 0, static_cast<uint8_t>(20 + message.size()), 0, 0, 0, 0, 62,
                                     IPPROTO_ICMP, 0, 0};
    datagram.insert(datagram.end(), from.begin(), from.end());
    datagram.insert(datagram.end(), {10, 79, 0, 1});
    datagram.insert(datagram.end(), message.begin(), message.end());
    return std::vector<char>(datagram.begin(), datagram.end());
}

uint16_t LocalPort(SOCKET s)
{
    sockaddr_in local = {};
    int length = sizeof local;
    getsockname(s, reinterpret_cast<sockaddr*>(&local), &length);
    return ntohs(local.sin_port);
}

// The system's error number that a request's Send threw, or 0 when it
// returned.
int SendFailure(TPathProbe& probe)
{
    try {
        probe.Send(1, 64);
    } catch (const std::system_error& error) {
        return error.code().value();
    }
    return 0;
}

// The service answers 100 ms later, as a reply from Loopback, returning
// seen.ReturnedWhilePending meanwhile.
DWORD WINAPI LaterEcho(HANDLE, HANDLE event, TApcRoutine, PVOID, IPAddr, LPVOID, WORD, PIP_OPTION_INFORMATION,
                       LPVOID reply, DWORD, DWORD)
{
    ++seen.Sends;
    seen.Completion = std::thread([event, reply] {
        Sleep(100);
        auto* record = static_cast<ICMP_ECHO_REPLY*>(reply);
        std::memcpy(&record->Address, Loopback.data(), Loopback.size());
        record->Status = IP_SUCCESS;
        record->Reserved = 1;  // the replies IcmpParseReplies counts
        SetEvent(event);
    });
    SetLastError(ERROR_IO_PENDING);
    return seen.ReturnedWhilePending;
}

HANDLE WINAPI ServiceHandle()
{
    return IcmpCreateFile();
}

DWORD WINAPI EndlessEcho6(HANDLE, HANDLE, FARPROC, PVOID, sockaddr_in6*, sockaddr_in6*, LPVOID, WORD,
                          PIP_OPTION_INFORMATION, LPVOID, DWORD, DWORD)
{
    ++seen.Sends;
    SetLastError(ERROR_IO_PENDING);
    return 0;
}

DWORD WINAPI NoReplies(LPVOID, DWORD)
{
    SetLastError(IP_REQ_TIMED_OUT);
    return 0;
}

bool Stopped()
{
    return true;
}

class Win32Calls : public ::testing::Test {
protected:
    void SetUp() override { seen = TSeen(); }
    void TearDown() override
    {
        if (seen.Completion.joinable())
            seen.Completion.join();
    }
    TWin32Calls calls = SystemCalls();
    TNoPump pump;
};

// "connect function": a failed connect's socket may connect again after
// WSAECONNREFUSED, WSAENETUNREACH or WSAETIMEDOUT; after any other failure
// it is closed at once.
TEST_F(Win32Calls, AFailedConnectsSocketIsKeptOnlyAfterTheFailuresTheConnectPageNames)
{
    calls.GetSocketOption = ChosenSocketError;
    const struct {
        int fakeError;
        bool kept;
    } cases[] = {{0, true}, {WSAEACCES, false}, {WSAECONNRESET, false}, {WSAETIMEDOUT, true}};
    for (const auto& c : cases) {
        seen.FakeSocketError = c.fakeError;
        TWinPortProbe probe(calls);
        probe.Open();
        TConnectEnd endedAtOnce;
        ASSERT_TRUE(probe.Connect(TNetAddress::V4({127, 0, 0, 1}), 1, 0, endedAtOnce));
        std::vector<TConnectResult> ended;
        for (int look = 0; look < 20 && ended.empty(); ++look)
            ended = probe.Await(100);
        ASSERT_EQ(1u, ended.size()) << c.fakeError;
        EXPECT_EQ(TConnectEnd::Closed, ended[0].End);
        EXPECT_EQ(c.kept, IsSocket(seen.AskedForError)) << c.fakeError;
        probe.Close();
    }
}

// A failed connect's error is read until its host has refused one: a later
// failure to that host is a refusal, unread; a host whose connects fail for
// want of a route keeps its errors read, as does every other host, and a
// connect that succeeded needs none. The memory lasts one run.
TEST_F(Win32Calls, AHostsFailuresAreReadUntilItRefuses)
{
    calls.GetSocketOption = ChosenSocketError;
    TListener listener(1300);
    ASSERT_TRUE(listener.Listening());
    const TNetAddress host = TNetAddress::V4({127, 0, 0, 1}), other = TNetAddress::V4({127, 0, 0, 2});
    const struct {
        const char* what;
        const TNetAddress& address;
        int port;
        int fakeError;  // 0: the real one, a refusal
        TConnectEnd end;
        int reads;
    } cases[] = {{"no route", host, 1301, WSAENETUNREACH, TConnectEnd::NoRoute, 1},
                 {"no route again", host, 1302, WSAENETUNREACH, TConnectEnd::NoRoute, 2},
                 {"refused", host, 1303, 0, TConnectEnd::Closed, 3},
                 {"after the refusal", host, 1304, WSAENETUNREACH, TConnectEnd::Closed, 3},
                 {"accepted", host, 1300, WSAENETUNREACH, TConnectEnd::Open, 3},
                 {"another host", other, 1304, WSAENETUNREACH, TConnectEnd::NoRoute, 4}};
    TWinPortProbe probe(calls);
    for (int run = 0; run < 2; ++run) {
        seen.ErrorReads = 0;
        probe.Open();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", run " + std::to_string(run));
            seen.FakeSocketError = c.fakeError;
            TConnectEnd endedAtOnce;
            ASSERT_TRUE(probe.Connect(c.address, c.port, 0, endedAtOnce));
            std::vector<TConnectResult> ended;
            for (int look = 0; look < 20 && ended.empty(); ++look)
                ended = probe.Await(100);
            ASSERT_EQ(1u, ended.size());
            EXPECT_EQ(c.end, ended[0].End);
            EXPECT_EQ(c.reads, seen.ErrorReads);
        }
        probe.Close();
    }
}

// "WSAEventSelect function" makes a socket non-blocking; without an event,
// "ioctlsocket function" does; a socket neither made non-blocking is not
// used (its connect would block for the whole SYN timeout).
TEST_F(Win32Calls, APortScansConnectsNeverBlock)
{
    const struct {
        const char* what;
        decltype(TWin32Calls::CreateSocketEvent) event;
        decltype(TWin32Calls::EventSelect) select;
        decltype(TWin32Calls::IoctlSocket) ioctl;
        bool inFlight;
    } cases[] = {{"no event", NoSocketEvent, WSAEventSelect, ioctlsocket, true},
                 {"event select refused", WSACreateEvent, RefusedSelect, ioctlsocket, false},
                 {"no event, ioctl refused", NoSocketEvent, WSAEventSelect, RefusedIoctl, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        calls.CreateSocketEvent = c.event;
        calls.EventSelect = c.select;
        calls.IoctlSocket = c.ioctl;
        TWinPortProbe probe(calls);
        probe.Open();
        TConnectEnd endedAtOnce;
        {
            TWatchdog watchdog(AtOnce, c.what);
            EXPECT_EQ(c.inFlight, probe.Connect(TNetAddress::V4(Nobody), 80, 0, endedAtOnce));
        }
        EXPECT_TRUE(probe.Await(0).empty());
        probe.Close();
    }
}

// Discovery asks nobody without blocking when the calls fail: without an
// event the ICMP service would answer synchronously, for the whole wait;
// a socket left blocking would connect for the whole SYN timeout.
TEST_F(Win32Calls, DiscoveryNeverBlocksOnAFailedCall)
{
    const struct {
        const char* what;
        decltype(TWin32Calls::NewEvent) event;
        decltype(TWin32Calls::IoctlSocket) ioctl;
        int32_t waitMs;
    } cases[] = {{"no event", NoEvent, ioctlsocket, 8000}, {"ioctl refused", CreateEventA, RefusedIoctl, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        calls.NewEvent = c.event;
        calls.IoctlSocket = c.ioctl;
        TWinDeviceProbe probe(calls);
        probe.Open(NobodyNumber, NobodyNumber, c.waitMs);
        {
            TWatchdog watchdog(AtOnce, c.what);
            probe.Ask(NobodyNumber, false);
        }
        probe.Forget(NobodyNumber);
        probe.Close();
    }
}

// "WaitForMultipleObjects function": a wait may fail (WAIT_FAILED); the
// probes then sleep out the slice instead of looking again at once.
TEST_F(Win32Calls, AFailedWaitDoesNotSpin)
{
    calls.WaitForMultiple = FailedWait;
    calls.IoctlSocket = RefusedIoctl;  // no connects: only the echo request waits
    TWinDeviceProbe devices(calls);
    devices.Open(NobodyNumber, NobodyNumber, 300);
    devices.Ask(NobodyNumber, false);
    EXPECT_TRUE(devices.Await(300).empty());
    EXPECT_GE(seen.Waits, 1);
    EXPECT_LT(seen.Waits, 40);  // a slice of at most a frame each
    devices.Forget(NobodyNumber);
    devices.Close();

    TWinPathProbe paths(calls);
    paths.Open(TNetAddress::V4(Nobody), 300);
    ASSERT_EQ(TSendEnd::Sent, paths.Send(1, 64));
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(paths.Await(300).empty());
    EXPECT_GE(MsSince(start), 250);
    paths.Close();

    // "select function": a port scan's wait may fail (WSAENETDOWN).
    calls.IoctlSocket = ioctlsocket;
    calls.SelectSockets = FailedSelect;
    TWinPortProbe ports(calls);
    ports.Open();
    TConnectEnd endedAtOnce;
    ASSERT_TRUE(ports.Connect(TNetAddress::V4(Nobody), 80, 0, endedAtOnce));
    seen.Waits = 0;
    start = std::chrono::steady_clock::now();
    EXPECT_TRUE(ports.Await(300).empty());
    EXPECT_EQ(1, seen.Waits);
    EXPECT_GE(MsSince(start), 250);
    ports.Close();
}

// "IcmpSendEcho2 function": the reply buffer is the service's to write until
// the request ends; "Icmp6SendEcho2 function": with an event the service does
// not use its timeout. A request is given up by the program's own deadline,
// and its event and buffer live until the service's handle is closed.
TEST_F(Win32Calls, RequestsEndByTheProgramsDeadlineAndTheirBuffersOutliveTheHandle)
{
    calls.SendEcho = EndlessEcho;
    calls.NewEvent = KeptEvent;
    calls.CloseService = CloseServiceSeeingEvent;
    TWinDeviceProbe devices(calls);
    devices.Open(NobodyNumber, NobodyNumber, 200);
    devices.Ask(NobodyNumber, false);
    EXPECT_TRUE(devices.Await(0).empty());
    devices.Forget(NobodyNumber);
    {
        TWatchdog watchdog(AtOnce, "closing a discovery whose request never ends");
        devices.Close();
    }
    EXPECT_EQ(1, seen.Sends);
    EXPECT_TRUE(seen.EventOpenAtClose);

    seen = TSeen();
    TIcmpService service(calls);
    service.Open();
    auto start = std::chrono::steady_clock::now();
    TIcmpAnswer answer;
    {
        TWatchdog watchdog(std::chrono::milliseconds(6000), "an echo request the service never ends");
        answer = service.Echo(Nobody, std::vector<char>(32, 0), 0, 300, pump);
    }
    EXPECT_EQ(uint32_t{IP_REQ_TIMED_OUT}, answer.Status);
    EXPECT_GE(MsSince(start), 300);
    service.Close();
}

// A request without an event is not sent (it would block): Ping's reads a
// general failure, and the trace's is an error of its run, with the
// system's reason, not a request lost. One the service refused at once is
// not waited for: no answer can come.
TEST_F(Win32Calls, ARequestNotUnderWayIsNotWaitedFor)
{
    calls.NewEvent = NoEvent;
    calls.SendEcho = EndlessEcho;
    TIcmpService service(calls);
    service.Open();
    TIcmpAnswer answer;
    {
        TWatchdog watchdog(AtOnce, "an echo request without an event");
        answer = service.Echo(Nobody, std::vector<char>(32, 0), 0, 8000, pump);
    }
    EXPECT_EQ(uint32_t{IP_GENERAL_FAILURE}, answer.Status);
    EXPECT_EQ(0, seen.Sends);
    service.Close();

    TWinPathProbe paths(calls);
    paths.Open(TNetAddress::V4(Nobody), 8000);
    EXPECT_EQ(ERROR_NOT_ENOUGH_MEMORY, SendFailure(paths));
    EXPECT_EQ(0, seen.Sends);
    paths.Close();

    calls.NewEvent = CreateEventA;
    calls.SendEcho = RefusedEcho;
    TWinPathProbe refused(calls);
    refused.Open(TNetAddress::V4(Nobody), 8000);
    EXPECT_EQ(TSendEnd::Sent, refused.Send(1, 64));
    EXPECT_EQ(1, seen.Sends);
    EXPECT_TRUE(refused.Await(0).empty());
    TWatchdog watchdog(AtOnce, "closing a trace whose request was refused at once");
    refused.Close();
}

// Awaits the probe's answers until the connect of seen.LastStream has been
// taken (its socket closed), for a few seconds at most.
std::vector<THopAnswer> AnswersUntilTaken(TPathProbe& probe)
{
    std::vector<THopAnswer> all;
    for (int look = 0; look < 30 && IsSocket(seen.LastStream); ++look)
        for (const THopAnswer& answer : probe.Await(100))
            all.push_back(answer);
    return all;
}

// A TCP trace where connects are told the routers' errors and no raw socket
// may be had (a user's on Windows 10 version 2004 and later).
class Win32TcpTrace : public Win32Calls {
protected:
    void SetUp() override
    {
        Win32Calls::SetUp();
        calls.OpenSocket = NoRawSocket;
        calls.SetSocketOption = FailOnIcmpOption;
        calls.GetSocketOption = MetIcmpError;
        calls.SelectSockets = StrictSelect;
    }
};

// "IPPROTO_TCP socket options": with TCP_FAIL_CONNECT_ON_ICMP_ERROR a
// connect fails on an ICMP error with WSAEHOSTUNREACH, and
// TCP_ICMP_ERROR_INFO names its sender, type and code ("ICMP_ERROR_INFO
// structure"); "WSAGetIcmpErrorInfo function": WSANO_DATA when none came.
// The target's own unreachable is its refusal: the path's end, reached,
// with its code. No administrator is needed: the raw socket is refused here.
TEST_F(Win32TcpTrace, EachConnectNamesTheIcmpErrorItMet)
{
    const TAddressBytes router = {10, 79, 0, 5};
    const struct {
        const char* what;
        bool met;
        TAddressBytes from;
        UINT8 type, code;
        size_t answers;
        TReplyKind kind;
        bool refused;
    } cases[] = {{"a router's time exceeded", true, router, 11, 0, 1, TReplyKind::ReplyTtlExceeded, false},
                 {"the target's port unreachable", true, Loopback, 3, 3, 1, TReplyKind::ReplyUnreachable, true},
                 {"the target's admin prohibited", true, Loopback, 3, 13, 1, TReplyKind::ReplyUnreachable, true},
                 {"a router's admin prohibited", true, router, 3, 13, 1, TReplyKind::ReplyUnreachable, false},
                 {"no error named", false, router, 0, 0, 0, TReplyKind::ReplyError, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        seen.FakeSocketError = WSAEHOSTUNREACH;
        seen.IcmpErrorMet = c.met;
        seen.IcmpError.srcaddress = InetAddress(c.from);
        seen.IcmpError.protocol = IPPROTO_ICMP;
        seen.IcmpError.type = c.type;
        seen.IcmpError.code = c.code;
        seen.AskedForIcmpError = false;
        TWinTcpPathProbe probe(calls);
        probe.UsePort(ClosedPort);
        ASSERT_NO_THROW(probe.Open(TNetAddress::V4(Loopback), 2000));
        ASSERT_EQ(TSendEnd::Sent, probe.Send(7, 3));
        EXPECT_EQ(1u, seen.FailingOnIcmp.count(seen.LastStream));
        std::vector<THopAnswer> answers = AnswersUntilTaken(probe);
        EXPECT_TRUE(seen.AskedForIcmpError);
        ASSERT_EQ(c.answers, answers.size());
        if (c.answers) {
            EXPECT_EQ(7u, answers[0].Probe);
            EXPECT_EQ(c.kind, answers[0].Kind);
            EXPECT_EQ(TNetAddress::V4(c.from), answers[0].Source);
            EXPECT_EQ(int{c.code}, int{answers[0].Code});
            EXPECT_EQ(c.refused, answers[0].Refused);
        }
        probe.Close();
    }
}

// "TCP/IP raw sockets": an administrator's raw socket reads each error
// about a connect, known by the ports it quotes (the only source on a
// Windows older than 10 version 2004). The target's own unreachable is its
// refusal, with its code; a router's is an unreachable, or its hop's time
// exceeded.
TEST_F(Win32TcpTrace, TheRawSocketReadsEachErrorWithItsCode)
{
    seen.FailOnIcmpTaken = false;
    calls.OpenSocket = StandInRawSocket;
    calls.SelectSockets = RawReadable;
    calls.ReceiveFrom = QueuedDatagram;
    const TAddressBytes router = {10, 79, 0, 2};
    const struct {
        const char* what;
        TAddressBytes from;
        uint8_t type, code;
        TReplyKind kind;
        bool refused;
    } cases[] = {{"the target's admin prohibited", Nobody, 3, 13, TReplyKind::ReplyUnreachable, true},
                 {"the target's port unreachable", Nobody, 3, 3, TReplyKind::ReplyUnreachable, true},
                 {"a router's host unreachable", router, 3, 1, TReplyKind::ReplyUnreachable, false},
                 {"a router's time exceeded", router, 11, 0, TReplyKind::ReplyTtlExceeded, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TWinTcpPathProbe probe(calls);
        probe.UsePort(80);
        ASSERT_NO_THROW(probe.Open(TNetAddress::V4(Nobody), 2000));
        ASSERT_EQ(TSendEnd::Sent, probe.Send(9, 2));
        seen.Datagram = IcmpErrorAboutSyn(LocalPort(seen.LastStream), c.from, c.type, c.code);
        std::vector<THopAnswer> answers = AnswersUntilTaken(probe);
        ASSERT_EQ(1u, answers.size());
        EXPECT_EQ(9u, answers[0].Probe);
        EXPECT_EQ(c.kind, answers[0].Kind);
        EXPECT_EQ(TNetAddress::V4(c.from), answers[0].Source);
        EXPECT_EQ(62, int{answers[0].Ttl});
        EXPECT_EQ(int{c.code}, int{answers[0].Code});
        EXPECT_EQ(c.refused, answers[0].Refused);
        probe.Close();
    }
}

// Every ICMP message the host receives reaches an administrator's raw
// socket ("TCP/IP raw sockets"), most of them about others' connects: a
// flood of them never holds a wait, nor Ctrl+C, for as long as it lasts.
TEST_F(Win32TcpTrace, AFloodOfIcmpNeverHoldsAWait)
{
    seen.FailOnIcmpTaken = false;
    calls.OpenSocket = StandInRawSocket;
    calls.SelectSockets = RawReadable;
    calls.ReceiveFrom = FloodedDatagram;
    TWinTcpPathProbe probe(calls);
    probe.UsePort(80);
    ASSERT_NO_THROW(probe.Open(TNetAddress::V4(Nobody), 2000));
    seen.Datagram = IcmpErrorAboutSyn(1, {10, 79, 0, 2}, 11, 0);
    EXPECT_TRUE(probe.Await(0).empty());
    EXPECT_GT(seen.RawReads, 0);
    EXPECT_LE(seen.RawReads, 256);
    probe.Close();
}

// A socket the system will not give (too many open, no buffer space), or
// one it will not make ready, is an error of the run with the system's
// reason: a request lost would read as a silent hop, run after run. No
// socket is left open.
TEST_F(Win32TcpTrace, ASocketThatCannotBeHadIsTheRunsError)
{
    const struct {
        const char* what;
        int streamSocketError;
        decltype(TWin32Calls::IoctlSocket) ioctl;
        int error;
    } cases[] = {{"no socket", WSAEMFILE, ioctlsocket, WSAEMFILE},
                 {"not made non-blocking", 0, RefusedIoctl, WSAENOBUFS}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        calls.IoctlSocket = c.ioctl;
        TWinTcpPathProbe probe(calls);
        probe.Open(TNetAddress::V4(Nobody), 2000);
        seen.StreamSocketError = c.streamSocketError;
        seen.LastStream = INVALID_SOCKET;
        EXPECT_EQ(c.error, SendFailure(probe));
        EXPECT_FALSE(IsSocket(seen.LastStream));
        seen.StreamSocketError = 0;
        probe.Close();
    }
}

// "getsockopt function": a failed call fills nothing: a connect whose
// SO_ERROR could not be read is no answer (it read as a reached target).
TEST_F(Win32TcpTrace, AnUnreadConnectIsNoAnswer)
{
    seen.SocketErrorFails = true;
    TWinTcpPathProbe probe(calls);
    probe.UsePort(ClosedPort);
    probe.Open(TNetAddress::V4(Loopback), 2000);
    ASSERT_EQ(TSendEnd::Sent, probe.Send(1, 64));
    EXPECT_TRUE(AnswersUntilTaken(probe).empty());
    EXPECT_EQ(seen.LastStream, seen.AskedForError);
    probe.Close();
}

// "TCP/IP raw sockets": only an administrator may open one (WSAEACCES). Where
// connects are not told the routers' errors either (older systems, Wine),
// the trace says why: an administrator is asked for only when the raw
// socket was refused for want of one; any other failure says its own.
TEST_F(Win32TcpTrace, WithoutEitherSourceTheTraceSaysWhy)
{
    seen.FailOnIcmpTaken = false;
    const struct {
        int error;
        bool administrator;
    } cases[] = {{WSAEACCES, true}, {WSAEPROTONOSUPPORT, false}, {WSAENOBUFS, false}};
    for (const auto& c : cases) {
        seen.RawSocketError = c.error;
        TWinTcpPathProbe probe(calls);
        std::string said;
        try {
            probe.Open(TNetAddress::V4(Loopback), 2000);
        } catch (const std::runtime_error& error) {
            said = error.what();
        }
        SCOPED_TRACE(said);
        EXPECT_EQ(c.administrator, said.find("needs an administrator") != std::string::npos);
        EXPECT_EQ(c.administrator, said.find("run it from an elevated prompt") != std::string::npos);
        if (!c.administrator) {
            EXPECT_NE(std::string::npos, said.find("error " + std::to_string(c.error)));
        }
    }
}

// "SIO_TCP_INITIAL_RTO control code": each connect asks for no SYN
// retransmission, as the port scan's do, so a refusal reads at once rather
// than after Windows' 2 s of resent SYNs; a system that refuses the call
// is not asked again that run.
TEST_F(Win32TcpTrace, ConnectsAskForNoSynRetransmission)
{
    calls.SocketIoctl = SeenRtoIoctl;
    TWinTcpPathProbe probe(calls);
    probe.UsePort(ClosedPort);
    probe.Open(TNetAddress::V4(Nobody), 2000);
    ASSERT_EQ(TSendEnd::Sent, probe.Send(1, 64));
    EXPECT_EQ(seen.LastStream, seen.RtoSocket);
    EXPECT_EQ(TCP_INITIAL_RTO_NO_SYN_RETRANSMISSIONS, seen.SynRetransmissions);
    probe.Close();

    seen.RtoAsks = 0;
    seen.RtoTaken = false;
    probe.Open(TNetAddress::V4(Nobody), 2000);
    probe.Send(1, 64);
    probe.Send(2, 64);
    EXPECT_EQ(1, seen.RtoAsks);
    probe.Close();
}

// A request the trace gives up lets its connect go at once: no socket held
// for the SYN timeout, none left in the sets.
TEST_F(Win32TcpTrace, AForgottenRequestsConnectIsClosedAtOnce)
{
    TWinTcpPathProbe probe(calls);
    probe.UsePort(80);
    probe.Open(TNetAddress::V4(Nobody), 2000);
    ASSERT_EQ(TSendEnd::Sent, probe.Send(5, 64));
    SOCKET connect = seen.LastStream;
    ASSERT_TRUE(IsSocket(connect));
    probe.Send(6, 64);
    probe.Forget(5);
    EXPECT_FALSE(IsSocket(connect));
    EXPECT_TRUE(IsSocket(seen.LastStream));
    probe.Close();
}

// The most sockets a wait watched for writing.
int WSAAPI CountingSelect(int count, fd_set* readable, fd_set* writable, fd_set* failed, PTIMEVAL timeout)
{
    seen.MostWatched = std::max(seen.MostWatched, writable ? writable->fd_count : 0);
    return select(count, readable, writable, failed, timeout);
}

// "select function": a set holds FD_SETSIZE sockets (64 by default) and a
// socket past it is not watched, silently. Every connect the probe keeps is
// watched: 100 connects in flight, 100 sockets in the wait's sets.
TEST_F(Win32Calls, ATcpTraceWatchesEveryConnectItKeeps)
{
    const u_int connects = 100;
    calls.SelectSockets = CountingSelect;
    TWinTcpPathProbe probe(calls);
    probe.Open(TNetAddress::V4(Nobody), 5000);
    for (uint32_t request = 1; request <= connects; ++request)
        ASSERT_EQ(TSendEnd::Sent, probe.Send(request, 64));
    EXPECT_TRUE(probe.Await(0).empty());
    EXPECT_EQ(connects, seen.MostWatched);
    probe.Close();
}

// "Icmp6SendEcho2 function": the service does not use the timeout of a
// request given an event, so it may never end one: an IPv6 trace ends
// without waiting for its requests, and so does any trace being stopped
// (Ctrl+C), where it would otherwise wait up to its longest wait and 1 s.
TEST_F(Win32Calls, ATraceEndsAtOnceWithoutWaitingForRequestsTheServiceMayNeverEnd)
{
    calls.Icmp6Create = ServiceHandle;
    calls.Icmp6Send = EndlessEcho6;
    calls.Icmp6Parse = NoReplies;
    TWinPathProbe v6(calls);
    TNetAddress target;
    ASSERT_TRUE(ParseAddressLiteral("fd00:79::9", target));
    v6.Open(target, 8000);
    ASSERT_EQ(TSendEnd::Sent, v6.Send(1, 1));
    EXPECT_TRUE(v6.Await(0).empty());
    {
        TWatchdog watchdog(AtOnce, "closing an IPv6 trace whose request never ends");
        v6.Close();
    }
    EXPECT_EQ(1, seen.Sends);

    calls.SendEcho = EndlessEcho;
    TWinPathProbe stopped(calls, Stopped);
    stopped.Open(TNetAddress::V4(Nobody), 8000);
    ASSERT_EQ(TSendEnd::Sent, stopped.Send(1, 1));
    TWatchdog watchdog(AtOnce, "closing a trace stopped by Ctrl+C");
    stopped.Close();
}

// "IcmpSendEcho2 function": called with an event, it returns
// ERROR_IO_PENDING while the request is under way, as its value or as 0
// with GetLastError: either way the reply is read once the event is
// signalled, not before.
TEST_F(Win32Calls, AnEchoRequestUnderWayIsReadInEitherFormOfTheReturn)
{
    calls.SendEcho = LaterEcho;
    for (DWORD returned : {DWORD{ERROR_IO_PENDING}, DWORD{0}}) {
        SCOPED_TRACE(returned);
        seen.ReturnedWhilePending = returned;
        TIcmpService service(calls);
        service.Open();
        TIcmpAnswer answer = service.Echo(Nobody, std::vector<char>(32, 0), 0, 2000, pump);
        EXPECT_EQ(uint32_t{IP_SUCCESS}, answer.Status);
        EXPECT_EQ(Loopback, answer.Address);
        seen.Completion.join();
        service.Close();
    }
}

} // namespace
