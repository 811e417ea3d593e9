// The Windows probes over stand-ins for the platform calls whose failures
// Wine never shows: each probe checks what the calls answer, by Microsoft's
// pages, and neither blocks nor spins nor frees what the ICMP service may
// still write to. The real calls do everything else, against loopback and
// an address where nothing answers (topology.sh).
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <chrono>

#include "probes/win32/deviceprobe.h"
#include "probes/win32/icmpservice.h"
#include "probes/win32/pathprobe.h"
#include "probes/win32/portprobe.h"
#include "support/watchdog.h"

namespace {

const TAddressBytes Nobody = {10, 79, 0, 9};
const uint32_t NobodyNumber = 0x0A4F0009;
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
    SOCKET AskedForError = INVALID_SOCKET;
    int Waits = 0;
    int Sends = 0;
    HANDLE LastEvent = nullptr;
    bool EventOpenAtClose = false;
} seen;

HANDLE WINAPI NoEvent(LPSECURITY_ATTRIBUTES, BOOL, BOOL, LPCSTR)
{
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
        if (seen.FakeSocketError) {
            *reinterpret_cast<int*>(value) = seen.FakeSocketError;
            return 0;
        }
    }
    return getsockopt(s, level, name, value, length);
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

bool IsSocket(SOCKET s)
{
    int type = 0;
    int length = sizeof type;
    return getsockopt(s, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &length) == 0;
}

long MsSince(std::chrono::steady_clock::time_point start)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

class Win32Calls : public ::testing::Test {
protected:
    void SetUp() override { seen = TSeen(); }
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

// A request without an event is not sent (it would block); one the service
// refused at once is not waited for: no answer can come.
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
    EXPECT_EQ(TSendEnd::Sent, paths.Send(1, 64));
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

} // namespace
