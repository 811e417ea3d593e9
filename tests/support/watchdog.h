// A bounded wait for tests, natively and under Wine.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Ends the test program with a failure when it is still alive limit after
// it was made: a wait the program promised to end that hangs instead fails
// at once, naming what hung, not at the test runner's limit.
class TWatchdog {
public:
    TWatchdog(std::chrono::milliseconds limit, std::string what);
    ~TWatchdog();
    TWatchdog(const TWatchdog&) = delete;
    TWatchdog& operator=(const TWatchdog&) = delete;

private:
    std::mutex lock_;
    std::condition_variable done_;
    bool ended_ = false;
    std::thread thread_;
};
