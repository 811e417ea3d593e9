// Controls, a pump and probes that stand in for the window and the system, so
// that a tool's run can be checked natively: every call is recorded and every
// answer is scripted.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli/console.h"
#include "core/pump.h"
#include "core/widgets.h"
#include "probes/connects.h"
#include "probes/echo.h"
#include "probes/hops.h"
#include "probes/lookup.h"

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
};

class TFakeResolver : public TLookupProbe {
public:
    bool FirstAddress(const std::string& name, TAddressBytes& address) override;
    std::string HostName(const std::string& ipText) override;

    std::map<std::string, TAddressBytes> Addresses;
    std::map<std::string, std::string> Names;
    std::vector<std::string> Asked;
};

class TFakePingProbe : public TPingProbe {
public:
    void Open() override { ++Opens; }
    void Close() override { ++Closes; }
    TEchoReply Echo(const TAddressBytes& destination, uint32_t dataSize, uint32_t timeoutMs, TPump& pump) override;

    TEchoReply Reply;  // every request's answer
    std::function<void(size_t request)> OnEcho;
    std::vector<TAddressBytes> Destinations;
    std::vector<uint32_t> Sizes, Timeouts;
    int Opens = 0, Closes = 0;
};

class TFakeTraceProbe : public TTraceProbe {
public:
    void Open(const std::string& target) override;
    void Close() override { ++Closes; }
    TReplyStatus Echo(int32_t ttl, int32_t timeoutMs, TPump& pump) override;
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

class TFakePortProbe : public TPortProbe {
public:
    void Open() override { ++Opens; }
    void Close() override { ++Closes; }
    std::vector<bool> ConnectBatch(const TAddressBytes& address, int firstPort, int count, int32_t waitMs,
                                   TPump& pump) override;
    std::string ServiceName(int port) override;

    std::set<int> OpenPorts;
    std::map<int, std::string> Services;
    struct TBatch {
        TAddressBytes Address;
        int First, Count;
        int32_t Wait;
    };
    std::vector<TBatch> Batches;
    std::function<void(size_t batch)> OnBatch;
    int Opens = 0, Closes = 0;
};

class TFakeConsole : public TConsole {
public:
    void WriteOut(const std::string& text) override { Out += text; }
    void WriteErr(const std::string& text) override { Err += text; }
    bool Interrupted() const override { return Interrupt; }
    bool ErrIsTerminal() const override { return Terminal; }
    std::string ToUtf8(const std::string& systemText) const override { return systemText; }
    const char* LineEnd() const override { return "\n"; }
    std::chrono::steady_clock::time_point Now() const override { return Clock; }

    std::string Out, Err;
    bool Interrupt = false;
    bool Terminal = false;
    std::chrono::steady_clock::time_point Clock;
};

// The lines of a text, without their line ends.
std::vector<std::string> SplitLines(const std::string& text);

// A reply of the kind from a source, as the echo client decodes one.
TReplyStatus Answer(TReplyKind kind, const std::string& source, uint8_t ttl);
