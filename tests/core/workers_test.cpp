#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

#include "core/app/workers.h"
#include "fakes/manual_scheduler.h"
#include "fakes/manual_task_runner.h"

namespace tovrin {
namespace {

using testing::ManualScheduler;
using testing::ManualTaskRunner;

TEST(Workers, RunThenHandsTheResultToTheSchedulersThread) {
    ManualScheduler scheduler;
    ThreadTaskRunner threads;
    Workers workers(scheduler, threads);
    const auto gui = std::this_thread::get_id();
    std::atomic<std::thread::id> worked_on{};
    std::thread::id delivered_on{};
    int result = 0;
    workers.run_then(
        [&] {
            worked_on = std::this_thread::get_id();
            return 42;
        },
        [&](int r) {
            delivered_on = std::this_thread::get_id();
            result = r;
        });
    ASSERT_TRUE(scheduler.wait_for_scheduled(1));
    EXPECT_EQ(result, 0);  // nothing runs before the GUI loop does
    scheduler.advance(0);
    EXPECT_EQ(result, 42);
    EXPECT_NE(worked_on.load(), gui);
    EXPECT_EQ(delivered_on, gui);
}

TEST(Workers, ACutLifelineDropsResultsAndTimers) {
    ManualScheduler scheduler;
    ManualTaskRunner tasks;
    auto workers = std::make_unique<Workers>(scheduler, tasks);
    int delivered = 0;
    workers->run_then([] { return 1; }, [&](int) { ++delivered; });
    workers->after(100, [&] { ++delivered; });
    tasks.run_all();                       // the worker finished and posted its result
    workers->lifeline()->cut();
    scheduler.advance(200);
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(workers->after(0, [&] { ++delivered; }), 0u);
    EXPECT_EQ(scheduler.pending(), 0u);
}

TEST(Workers, AWorkerFinishingAfterItsOwnerIsGoneDoesNothing) {
    ManualScheduler scheduler;
    ManualTaskRunner tasks;
    BusyFlag* busy = new BusyFlag;
    int delivered = 0;
    {
        Workers workers(scheduler, tasks);
        workers.run_then(*busy, [] { return 7; }, [&](int) { ++delivered; });
        workers.run_then([] {}, [&] { ++delivered; });
    }
    delete busy;  // the owner's state is freed before its worker ends
    EXPECT_EQ(tasks.run_all(), 2);
    scheduler.advance(0);
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(scheduler.scheduled().size(), 0u);  // the scheduler was not even called
}

TEST(Workers, BusyFlagDropsASecondRequestUntilTheFirstIsDelivered) {
    ManualScheduler scheduler;
    ManualTaskRunner tasks;
    Workers workers(scheduler, tasks);
    BusyFlag loading;
    std::vector<int> results;
    EXPECT_TRUE(workers.run_then(loading, [] { return 1; }, [&](int r) { results.push_back(r); }));
    EXPECT_FALSE(workers.run_then(loading, [] { return 2; }, [&](int r) { results.push_back(r); }));
    EXPECT_TRUE(loading.busy());
    EXPECT_EQ(tasks.run_all(), 1);
    EXPECT_TRUE(loading.busy());  // still set until the GUI thread takes the result
    scheduler.advance(0);
    EXPECT_FALSE(loading.busy());
    EXPECT_EQ(results, std::vector<int>{1});

    // A throwing work delivers nothing but frees the flag.
    EXPECT_TRUE(workers.run_then(loading, []() -> int { throw std::runtime_error("x"); },
                                 [&](int r) { results.push_back(r); }));
    tasks.run_all();
    scheduler.advance(0);
    EXPECT_FALSE(loading.busy());
    EXPECT_TRUE(workers.run_then(loading, [] { return 3; }, [&](int r) { results.push_back(r); }));
    tasks.run_all();
    scheduler.advance(0);
    EXPECT_EQ(results, (std::vector<int>{1, 3}));
}

}  // namespace
}  // namespace tovrin

namespace tovrin {
namespace {

bool wait_until(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

TEST(ThreadTaskRunner, ATaskNeverWaitsForAnotherAndAnIdleThreadIsUsedAgainThenEnds) {
    ThreadTaskRunner runner(1500);
    // The first task waits for the second: with one thread for both, neither would end.
    std::promise<void> second_ran;
    auto second = second_ran.get_future().share();
    std::atomic<int> ended{0};
    runner.run([&, second] {
        EXPECT_EQ(second.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        ++ended;
    });
    runner.run([&] {
        second_ran.set_value();
        ++ended;
    });
    ASSERT_TRUE(wait_until([&] { return ended == 2 && runner.idle_threads() == 2; }));
    // A later task takes a waiting thread rather than a new one: two wait again, not three.
    std::promise<void> later;
    runner.run([&] { later.set_value(); });
    EXPECT_EQ(later.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(wait_until([&] { return runner.idle_threads() == 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(runner.idle_threads(), 2);
    // Idle past its time, a thread ends.
    EXPECT_TRUE(wait_until([&] { return runner.idle_threads() == 0; }));
    // And a task after that still runs.
    std::promise<void> after;
    runner.run([&] { after.set_value(); });
    EXPECT_EQ(after.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

}  // namespace
}  // namespace tovrin
