#include "support/watchdog.h"

#include <cstdio>
#include <cstdlib>

TWatchdog::TWatchdog(std::chrono::milliseconds limit, std::string what)
    : thread_([this, limit, what] {
          std::unique_lock<std::mutex> hold(lock_);
          if (done_.wait_for(hold, limit, [this] { return ended_; }))
              return;
          std::fprintf(stderr, "%s did not end within %lld ms\n", what.c_str(),
                       static_cast<long long>(limit.count()));
          std::fflush(stderr);
          std::_Exit(1);
      })
{
}

TWatchdog::~TWatchdog()
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        ended_ = true;
    }
    done_.notify_all();
    thread_.join();
}
