// What every tool's run does with its tab: the running state, number fields
// with their limits, and its probe opened for the run.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/pump.h"
#include "core/widgets.h"

// The running state of a tab for the life of the object: Start and the
// fields disabled, Stop (when the tab has one) enabled. On every way out of
// the run the tab is idle again and everything the run changed is shown.
class TRunningTab {
public:
    TRunningTab(TWidget& start, TWidget* stop, std::initializer_list<TWidget*> fields, TPump& pump);
    ~TRunningTab();
    TRunningTab(const TRunningTab&) = delete;
    TRunningTab& operator=(const TRunningTab&) = delete;

private:
    TWidget& start_;
    TWidget* stop_;
    std::vector<TWidget*> fields_;
    TPump& pump_;
};

// A number field's accepted range; a value outside it becomes Max.
struct TLimit {
    int32_t Min;
    int32_t Max;
};
const int32_t NoLowerLimit = INT32_MIN;

// The field read by the text-to-number rule; a value outside the limit
// becomes the limit's maximum, which is written back into the field.
int32_t ReadNumberField(TWidget& field, TLimit limit);

// A probe opened for one run and closed on every way out of it.
template <typename TProbe>
class TProbeSession {
public:
    template <typename... TArgs>
    explicit TProbeSession(TProbe& probe, const TArgs&... args) : probe_(probe)
    {
        probe_.Open(args...);
    }
    ~TProbeSession() { probe_.Close(); }
    TProbeSession(const TProbeSession&) = delete;
    TProbeSession& operator=(const TProbeSession&) = delete;

private:
    TProbe& probe_;
};
