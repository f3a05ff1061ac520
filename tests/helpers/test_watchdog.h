#pragma once
// Under Wine a test program runs many tests in one process, so ctest's time-out would only
// name the program. This ends the program as soon as one test runs too long, naming it.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tovrin::test {

class TestWatchdog : public ::testing::EmptyTestEventListener {
public:
    explicit TestWatchdog(std::chrono::seconds limit) : limit_(limit), thread_([this] { watch(); }) {}

    ~TestWatchdog() override {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void OnTestStart(const ::testing::TestInfo& info) override {
        std::lock_guard lock(mutex_);
        name_ = std::string(info.test_suite_name()) + "." + info.name();
        started_ = std::chrono::steady_clock::now();
        running_ = true;
    }

    void OnTestEnd(const ::testing::TestInfo&) override {
        std::lock_guard lock(mutex_);
        running_ = false;
    }

private:
    void watch() {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            wake_.wait_for(lock, std::chrono::milliseconds(500));
            if (running_ && std::chrono::steady_clock::now() - started_ > limit_) {
                std::fflush(stdout);
                std::fprintf(stderr, "\n[ TIMEOUT  ] %s did not end within %lld s\n", name_.c_str(),
                             static_cast<long long>(limit_.count()));
                std::fflush(stderr);
                // The test's thread may hold any lock: no exit handler must run.
#ifdef _WIN32
                TerminateProcess(GetCurrentProcess(), 124);
#endif
                std::_Exit(124);
            }
        }
    }

    const std::chrono::seconds limit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string name_;
    std::chrono::steady_clock::time_point started_;
    bool running_ = false;
    bool stop_ = false;
    std::thread thread_;  // last: starts once the rest is ready
};

// Seconds one test may run: TOVRIN_TEST_TIMEOUT, else 120.
inline std::chrono::seconds test_time_limit() {
    const char* text = std::getenv("TOVRIN_TEST_TIMEOUT");
    const long value = text ? std::strtol(text, nullptr, 10) : 0;
    return std::chrono::seconds(value > 0 ? value : 120);
}

// RUN_ALL_TESTS() with the watchdog listening.
inline int run_all_tests_watched() {
    TestWatchdog watchdog(test_time_limit());
    auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
    listeners.Append(&watchdog);
    const int status = RUN_ALL_TESTS();
    listeners.Release(&watchdog);
    return status;
}

}  // namespace tovrin::test
