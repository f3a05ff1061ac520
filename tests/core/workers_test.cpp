#include <gtest/gtest.h>

#include <atomic>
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
