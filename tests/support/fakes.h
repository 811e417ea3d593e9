// Controls, a pump and probes that stand in for the window and the system, so
// that a tool's run can be checked natively: every call is recorded and every
// answer is scripted.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cli/console.h"
#include "cli/livescreen.h"
#include "support/screenmodel.h"
#include "support/watchdog.h"
#include "core/pump.h"
#include "core/widgets.h"
#include "probes/connects.h"
#include "probes/devices.h"
#include "probes/echo.h"
#include "probes/echofleet.h"
#include "probes/hops.h"
#include "probes/lookup.h"
#include "probes/names.h"
#include "probes/hoprequests.h"

class TFakeWidget : public TWidget {
public:
    explicit TFakeWidget(std::string text = "", bool enabled = true) : Text(std::move(text)), Enabled(enabled) {}
    std::string GetText() const override { return Text; }
    void SetText(const std::string& text) override;
    bool GetEnabled() const override { return Enabled; }
    void SetEnabled(bool enabled) override { Enabled = enabled; }

    std::string Text;
    bool Enabled;
    std::vector<std::string> Written;  // every text set
};

class TFakeProgress : public TProgressBar {
public:
    void ProgressPosition(int position) override { Positions.push_back(position); }
    void ProgressMaximum(int maximum) override { Maximum = maximum; }

    std::vector<int> Positions;
    int Maximum = -1;
};

class TFakeList : public TResultList {
public:
    void Clear() override;
    void Add(const TResultLine& line) override;
    std::vector<std::string> Texts() const;

    std::vector<TResultLine> Lines;
    int Current = -1;
    int Clears = 0;
};

class TFakePump : public TPump {
public:
    void Pump() override;
    bool Ending() const override { return Gone; }
    void Flush() override { ++Flushes; }

    int Pumps = 0;
    int Flushes = 0;
    bool Gone = false;
    std::function<void()> OnPump;  // runs inside each pump, as a click would
    // A run that would never end on its own: past Limit pumps (none when 0)
    // its host goes away and Overran says so.
    int Limit = 0;
    bool Overran = false;
};

// Answers from the lookups' worker threads: everything it keeps is guarded.
class TFakeResolver : public TLookupProbe {
public:
    bool FirstAddress(const std::string& name, TAddressBytes& address) override;
    std::string HostName(const std::string& ipText) override;
    // An address literal is itself; a name gives its IPv4 address, else
    // its IPv6 one, as the family chosen allows.
    bool Address(const std::string& text, TFamilyChoice choice, TNetAddress& address) override;
    std::string NameOf(const TNetAddress& address) override { return HostName(AddressText(address)); }

    // Set before the lookups begin.
    std::map<std::string, TAddressBytes> Addresses;
    std::map<std::string, TNetAddress> Addresses6;
    std::map<std::string, std::string> Names;  // by address text
    // The texts asked, in the order the lookups began.
    std::vector<std::string> Asked() const;
    void ClearAsked();
    // Lookups of these texts wait until Release(), or until Hold no longer
    // lists them.
    void Hold(const std::set<std::string>& texts);
    void Release();
    // A lookup of this text takes this long.
    std::map<std::string, int> DelayMs;
    // The most lookups that were under way at once.
    int MostAtOnce() const;
    // Changes a name while lookups may be beginning: empty text, no name.
    void SetName(const std::string& ipText, const std::string& name);
    // Waits until a lookup of this text has begun.
    void AwaitAsked(const std::string& text) const;

private:
    void Begin(std::unique_lock<std::mutex>& hold, const std::string& text);

    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::vector<std::string> asked_;
    std::set<std::string> held_;
    int busy_ = 0, mostAtOnce_ = 0;
};

class TFakePingProbe : public TPingProbe {
public:
    void Open() override { ++Opens; }
    void Close() override { ++Closes; }
    void Prepare(TFamily family) override;
    TEchoReply Echo(const TNetAddress& destination, uint32_t dataSize, uint32_t timeoutMs, TPump& pump) override;

    TEchoReply Reply;  // every request's answer
    std::function<void(size_t request)> OnEcho;
    bool NoIcmp6 = false;  // Prepare refuses IPv6
    std::vector<TNetAddress> Destinations;
    std::vector<uint32_t> Sizes, Timeouts;
    int Opens = 0, Closes = 0;
};

class TFakeTraceProbe : public TTraceProbe {
public:
    void Open(const std::string& target) override;
    void Close() override { ++Closes; }
    TReplyStatus Echo(int32_t ttl, int32_t timeoutMs, TPump& pump, uint32_t& sentTick) override;
    uint32_t TickCount() override { return Ticks += 3; }

    // Hop n's answer is Replies[n - 1]; beyond them, a timeout.
    std::vector<TReplyStatus> Replies;
    bool RefuseToOpen = false;
    int FailAtHop = 0;  // Echo throws at this hop
    std::function<void(int32_t ttl)> OnEcho;
    std::string Target;
    std::vector<int32_t> Ttls, Timeouts;
    int Opens = 0, Closes = 0;
    uint32_t Ticks = 1000;
};

// Connection tests on a clock of its own: a wait passes at once, moving the
// clock on to the next answer due, or by the whole wait.
class TFakePortProbe : public TPortProbe {
public:
    void Open() override { ++Opens; }
    void Close() override;
    int MaxConnects() override { return Max; }
    bool Connect(const TNetAddress& address, int port, uint64_t tag, TConnectEnd& endedAtOnce) override;
    std::vector<TConnectResult> Await(int32_t waitMs) override;
    void Abandon(uint64_t tag) override;
    TNeighbourRoom Room() override { return NeighbourRoom; }
    uint32_t TickCount() override { return Now; }
    std::string ServiceName(int port) override;

    // How a port answers its connect: after so many ms, this way.
    struct TAnswer {
        uint32_t AfterMs;
        TConnectEnd End;
    };
    // The ports listed here answer as said; the others are open at once when
    // in OpenPorts, else refused at once, or never answer when Silent.
    std::map<int, TAnswer> Answers;
    std::set<int> OpenPorts;
    bool Silent = false;
    // When set, says how each host's port answers a connect made now
    // (nothing: never), before the rules above.
    std::function<std::optional<TAnswer>(const TNetAddress& host, int port, uint32_t now)> Respond;
    TNeighbourRoom NeighbourRoom;
    // Every connect fails at once, for lack of a route.
    bool NoRoute = false;
    std::map<int, std::string> Services;
    int Max = 100;
    uint32_t Now = 0;

    std::vector<int> Connects;  // ports, in the order connected
    std::vector<TNetAddress> ConnectedHosts;  // beside them
    std::map<int, uint32_t> ConnectedAt, AbandonedAt;  // by port, the latest
    std::map<uint64_t, uint32_t> TagConnectedAt, TagAbandonedAt;  // by tag, the latest
    struct TFlight {
        int Port;
        uint32_t Due;  // when its answer is due (or never)
        TConnectEnd End;
    };
    std::map<uint64_t, TFlight> InFlight;  // by tag
    size_t MostInFlight = 0;
    size_t InFlightAtClose = 0;
    std::function<void()> OnAwait;
    int Opens = 0, Closes = 0;
};

// A path's routers on a clock of its own: a wait passes at once, moving the
// clock on to the next answer due, or by the whole wait.
class TFakePathProbe : public TTcpPathProbe {
public:
    void UsePort(uint16_t port) override { Port = port; }
    void Open(const TNetAddress& target, int32_t longestWaitMs) override;
    void Close() override { ++Closes; }
    int MostInFlight() override { return Most; }
    TSendEnd Send(uint32_t probe, int ttl) override;
    void Forget(uint32_t probe) override;
    std::vector<THopAnswer> Await(int32_t waitMs) override;
    uint64_t NowUs() override { return Now; }
    // Runs once each wait has passed, as a key pressed during it.
    std::function<void()> OnAwait;

    // How hop ttl answers, after so long; a hop not listed stays silent.
    struct THop {
        uint64_t AfterUs;
        TReplyKind Kind;
        std::string Source;
        uint8_t Ttl;
        uint8_t Code = 0;
        bool Refused = false;
    };
    std::map<int, THop> Hops;
    // The nth request (from 1) to hop ttl goes unanswered when this says so.
    std::function<bool(int ttl, int nth)> Drops;
    // Each answer comes twice.
    bool Twice = false;
    // The program is kept from running this long (a busy machine): the next
    // wait that finds no answer due returns nothing at once, and the clock
    // jumps on, past answers that meanwhile came.
    uint64_t StallUs = 0;
    bool RefuseToOpen = false;
    bool NoRoute = false;
    // A request holds a socket until it is answered or forgotten; with so
    // many held, Send fails as the system's does (EMFILE). 0: no limit.
    size_t MostHeld = 0;
    int Most = 64;
    uint64_t Now = 0;

    struct TSent {
        uint32_t Probe;
        int Ttl;
        uint64_t AtUs;
    };
    std::vector<TSent> Sent;
    std::map<int, int> SentTo;  // requests by hop
    TNetAddress Target;
    int32_t LongestWaitMs = 0;
    uint16_t Port = 0;  // as a TCP trace's probe
    int Opens = 0, Closes = 0;
    struct TForgotten {
        uint32_t Probe;
        uint64_t AtUs;
    };
    std::vector<TForgotten> Forgotten;
    // The requests neither answered nor forgotten: what a real probe still
    // holds.
    std::set<uint32_t> Held;

private:
    std::multimap<uint64_t, THopAnswer> due_;
};

// Devices that answer some ways after so long; time passes only in Await.
class TFakeDeviceProbe : public TDeviceProbe {
public:
    void Open(uint32_t first, uint32_t last, int32_t waitMs) override;
    void Close() override { ++Closes; }
    int MostInFlight() override { return Most; }
    TDevicePace Pace() override { return Paced; }
    void Ask(uint32_t address, bool again) override;
    std::vector<TSighting> Await(int32_t waitMs) override;
    void Forget(uint32_t address) override { Forgotten.push_back({address, Now}); }
    std::vector<TSighting> Neighbours() override;
    uint64_t NowUs() override { return Now; }
    // Runs once each wait has passed, as a key pressed during it.
    std::function<void()> OnAwait;
    // Marks each sighting as it is handed over.
    std::function<void(TSighting&)> Stamp;

    // One way an address answers, so long after it is asked.
    struct TAnswer {
        TSeenBy By;
        uint64_t AfterUs;
        TMac Mac = {};
    };
    std::map<uint32_t, std::vector<TAnswer>> Answers;
    std::set<uint32_t> DropsFirst;  // the first request to these is lost
    std::vector<TSighting> Table;   // the neighbour table
    bool RefuseToOpen = false;
    int Most = 256;
    TDevicePace Paced;
    uint64_t Now = 0;

    struct TEvent {
        uint32_t Address;
        uint64_t AtUs;
        bool Again = false;
    };
    std::vector<TEvent> Asked, Forgotten;
    uint32_t First = 0, Last = 0;
    int32_t WaitMs = 0;
    int Opens = 0, Closes = 0, NeighbourReads = 0;

private:
    std::multimap<uint64_t, TSighting> due_;
};

// Devices that name themselves some ways after so long; time passes only
// in Await.
class TFakeNameProbe : public TNameProbe {
public:
    void Open() override;
    void Close() override { ++Closes; }
    bool Ask(uint32_t address) override;
    std::vector<TOwnName> Await(int32_t waitMs) override;
    uint64_t NowUs() override { return *Clock; }

    struct TAnswer {
        TNameWay Way;
        std::string Name;
        uint64_t AfterUs;
    };
    std::map<uint32_t, std::vector<TAnswer>> Answers;
    std::set<uint32_t> DropsFirst;  // the first question to these is lost
    int FailSends = 0;              // so many asks fail to go, from the first
    // How many answers the socket holds between two reads: the system drops
    // the ones that come when it is full.
    size_t Holds = SIZE_MAX;
    bool RefuseToOpen = false;
    uint64_t Now = 0;
    uint64_t* Clock = &Now;  // another fake's, to share its time
    std::vector<uint32_t> Asked;  // each question that went
    int Opens = 0, Closes = 0;

private:
    std::multimap<uint64_t, TOwnName> due_;
};

// Hosts that answer after so long, on a clock of their own: a wait passes
// at once, moving the clock on to the next answer due, or by the whole wait.
class TFakeEchoFleetProbe : public TEchoFleetProbe {
public:
    void Open(int32_t longestWaitMs) override { LongestWaitMs = longestWaitMs, ++Opens; }
    void Close() override { ++Closes; }
    int MostInFlight() override { return Most; }
    TEchoSend Send(uint32_t probe, const TNetAddress& target, uint32_t dataSize) override;
    std::vector<TEchoAnswer> Await(int32_t waitMs) override;
    uint64_t NowUs() override { return Now; }
    // Runs once each wait has passed, as a key pressed during it.
    std::function<void()> OnAwait;

    // How a host (by its address's text) answers; a host not listed stays
    // silent.
    struct THost {
        uint64_t AfterUs;
        uint32_t Status = IpStatus::Success;
    };
    std::map<std::string, THost> Hosts;
    // The nth request (from 1) to a host goes unanswered when this says so.
    std::function<bool(const std::string& host, int nth)> Drops;
    bool RefuseV6 = false;  // nothing sends to IPv6 hosts
    int FullSends = 0;      // the next sends find the system full
    int Most = 4096;
    uint64_t Now = 0;

    struct TSent {
        uint32_t Probe;
        std::string Host;
        uint64_t AtUs;
        uint32_t DataSize;
    };
    std::vector<TSent> Sent;
    std::map<std::string, int> SentTo;
    int32_t LongestWaitMs = 0;
    int Opens = 0, Closes = 0;

private:
    std::multimap<uint64_t, TEchoAnswer> due_;
};

// A terminal whose screen is kept as the frames' text leaves it; keys are
// pressed by the test.
class TFakeLiveTerminal : public TLiveTerminal {
public:
    void Begin() override { ++Begins; }
    void End() override { ++Ends; }
    TScreenSize Size() override { return Window; }
    int Key() override;
    size_t Draw(const std::vector<std::string>& before, const std::vector<std::string>& after, bool whole) override;

    TScreenSize Window = {100, 30};
    std::string Keys;  // pressed, not yet read
    TScreenModel Screen{200, 60};
    std::vector<std::string> Writes;  // each draw's text
    int Begins = 0, Ends = 0;
};

class TFakeConsole : public TConsole {
public:
    void WriteOut(const std::string& text) override { Out += text; }
    void WriteErr(const std::string& text) override { Err += text; }
    bool FlushOut(std::string& failure) override
    {
        failure = OutFailure;
        return OutFailure.empty();
    }
    bool Interrupted() const override { return Interrupt; }
    bool ErrIsTerminal() const override { return Terminal; }
    std::string ToUtf8(const std::string& systemText) const override { return systemText; }
    bool TextIsUtf8() const override { return true; }
    const char* LineEnd() const override { return "\n"; }
    std::chrono::steady_clock::time_point Now() const override { return Clock; }
    TLiveTerminal* LiveTerminal() override { return Live; }

    TLiveTerminal* Live = nullptr;  // standard output is this terminal
    std::string Out, Err;
    std::string OutFailure;  // set: standard output cannot be written
    bool Interrupt = false;
    bool Terminal = false;
    std::chrono::steady_clock::time_point Clock;
};

// The lines of a text, without their line ends.
std::vector<std::string> SplitLines(const std::string& text);

// A reply of the kind from a source, as the echo client decodes one.
TReplyStatus Answer(TReplyKind kind, const std::string& source, uint8_t ttl);
