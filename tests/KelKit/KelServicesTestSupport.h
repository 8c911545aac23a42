#pragma once
// Helpers for the kit-service tests: a temporary folder per test, file reading and writing, an
// environment variable set for one test, and a main loop that tells a waiting test when a
// background thread posted to it.

#include "Platform/ManualMainLoop.h"
#include "support/TestFiles.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace kel::servicetest {

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

// Sets (or, with nothing, unsets) a variable and restores the previous value when it goes.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) previous_ = old;
        apply(value);
    }
    ~ScopedEnvironmentVariable() { apply(previous_); }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    void apply(const std::optional<std::string>& value) {
        if (value)
            ::setenv(name_.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    std::string name_;
    std::optional<std::string> previous_;
};

// A manual loop whose post() may come from another thread and wakes a waiting test.
class SignallingLoop final : public platform::MainLoop {
public:
    double now() const override { return loop_.now(); }
    void post(Task fn) override {
        loop_.post(std::move(fn));
        std::lock_guard lock(mutex_);
        ++posts_;
        cv_.notify_all();
    }
    platform::LoopHandle after(double s, Task fn) override { return loop_.after(s, std::move(fn)); }
    platform::LoopHandle every(double s, Task fn) override { return loop_.every(s, std::move(fn)); }
    platform::LoopHandle watchReadable(int fd, Task fn) override {
        return loop_.watchReadable(fd, std::move(fn));
    }
    platform::LoopHandle addBeforeSleepHook(Task fn) override {
        return loop_.addBeforeSleepHook(std::move(fn));
    }

    // Waits (at most `bound`) until `count` posts arrived in total; false on time-out.
    bool waitForPosts(int count, std::chrono::seconds bound = std::chrono::seconds(20)) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, bound, [&] { return posts_ >= count; });
    }
    void runPending() { loop_.runPending(); }

private:
    platform::ManualMainLoop loop_;
    std::mutex mutex_;
    std::condition_variable cv_;
    int posts_ = 0;
};

} // namespace kel::servicetest
