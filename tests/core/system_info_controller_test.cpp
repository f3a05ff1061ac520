#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/sysinfo/system_info_controller.h"
#include "fakes/manual_scheduler.h"
#include "helpers/system_info_print.h"

namespace tovrin {
namespace {

using testing::ManualScheduler;
using Readings = std::vector<TemperatureReading>;

// Holds a worker until the test lets it go.
class Gate {
public:
    void open() { promise_.set_value(); }
    void wait() const { future_.wait(); }

private:
    std::promise<void> promise_;
    std::shared_future<void> future_ = promise_.get_future().share();
};

// Each call answers a record naming the call, or throws when told to.
class CountingSource : public SystemInfoSource {
public:
    SystemInfo fetch_system_info_fast() const override {
        const int n = ++calls;
        if (fail) throw std::runtime_error("collection failed");
        return SystemInfo{.computer = "call " + std::to_string(n)};
    }
    mutable std::atomic<int> calls{0};
    std::atomic<bool> fail{false};
};

struct Answer {
    Readings readings;
    int number;
};

class SystemInfoControllerTest : public ::testing::Test {
protected:
    // Lets the workers hand over `count` more callbacks, then runs what is due now.
    void deliver(std::size_t count) {
        handed_over_ += count;
        ASSERT_TRUE(scheduler.wait_for_scheduled(handed_over_));
        scheduler.advance(0);
    }

    // A temperature request whose read waits for the gate, then answers `readings`.
    int request(const std::shared_ptr<Gate>& gate, Readings readings) {
        ++handed_over_;  // its time-out
        return controller->issue_temperature_request(
            [gate, readings] {
                gate->wait();
                return readings;
            },
            [this](const Readings& r, int number) { answers.push_back({r, number}); },
            [this](int number) { timeouts.push_back(number); });
    }

    ManualScheduler scheduler;  // outlives the controller
    ThreadTaskRunner threads;
    Workers workers{scheduler, threads};
    std::shared_ptr<CountingSource> source = std::make_shared<CountingSource>();
    std::unique_ptr<SystemInfoController> controller = std::make_unique<SystemInfoController>(workers, source);
    std::vector<Answer> answers;
    std::vector<int> timeouts;
    std::size_t handed_over_ = 0;
};

const Readings CPU_47 = {{"CPU", "CPU Package", "47 °C"}};
const Readings GPU_52 = {{"GPU", "NVIDIA GeForce RTX 3070", "52 °C"}};

TEST_F(SystemInfoControllerTest, EveryRefreshCollectsOnItsOwnWorkerAndEachResultIsStored) {
    int waiting = 0;
    std::vector<SystemInfo> drawn;
    const auto on_result = [&](const SystemInfo& record) {
        EXPECT_EQ(controller->system_info_data, record);  // stored before it is drawn
        drawn.push_back(record);
    };
    EXPECT_FALSE(controller->system_info_data);

    controller->refresh_system_info_async([&] { ++waiting; }, on_result);
    EXPECT_EQ(waiting, 1);  // at once, before any result
    controller->refresh_system_info_async([&] { ++waiting; }, on_result);
    EXPECT_EQ(waiting, 2);
    EXPECT_TRUE(drawn.empty());  // only the GUI-thread hand-over draws

    deliver(2);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(source->calls, 2);
    EXPECT_NE(drawn[0], drawn[1]);
    EXPECT_EQ(controller->system_info_data, drawn[1]);
    for (const auto& s : scheduler.scheduled()) EXPECT_EQ(s.delay_ms, 0);

    source->fail = true;
    controller->refresh_system_info_async({}, on_result);
    deliver(1);
    EXPECT_EQ(controller->system_info_data, SystemInfo{.error = "collection failed"});
}

TEST_F(SystemInfoControllerTest, OnlyThePendingRequestIsAnsweredAndNumbersStartAgainOnceAnswered) {
    auto first = std::make_shared<Gate>();
    auto second = std::make_shared<Gate>();
    EXPECT_EQ(request(first, CPU_47), 1);
    EXPECT_EQ(controller->temperature_request_id(), 1);
    EXPECT_EQ(request(second, GPU_52), 2);  // the first is still pending
    EXPECT_EQ(controller->temperature_request_id(), 2);

    first->open();
    deliver(1);
    EXPECT_TRUE(answers.empty());  // superseded
    EXPECT_EQ(controller->temperature_request_id(), 2);

    second->open();
    deliver(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].number, 2);
    EXPECT_EQ(answers[0].readings, GPU_52);
    EXPECT_FALSE(controller->temperature_request_id());

    // The next drawing after a completed read: nothing pending, so number 1 again.
    auto third = std::make_shared<Gate>();
    EXPECT_EQ(request(third, CPU_47), 1);
    third->open();
    deliver(1);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].number, 1);
    EXPECT_EQ(answers[1].readings, CPU_47);

    scheduler.advance(20000);
    EXPECT_TRUE(timeouts.empty());  // every request was answered or superseded in time
}

TEST_F(SystemInfoControllerTest, TheTimeOutActsAfterNineSecondsWhilePendingAndALateResultStillArrives) {
    auto slow = std::make_shared<Gate>();
    request(slow, CPU_47);
    ASSERT_EQ(scheduler.scheduled().back().delay_ms, 9000);

    scheduler.advance(8999);
    EXPECT_TRUE(timeouts.empty());
    scheduler.advance(1);
    EXPECT_EQ(timeouts, std::vector<int>{1});
    EXPECT_EQ(controller->temperature_request_id(), 1);  // stays pending

    slow->open();
    deliver(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].number, 1);
    EXPECT_EQ(answers[0].readings, CPU_47);
    EXPECT_FALSE(controller->temperature_request_id());
}

TEST_F(SystemInfoControllerTest, TheTimeOutOfASupersededOrAnsweredRequestDoesNothing) {
    auto first = std::make_shared<Gate>();
    auto second = std::make_shared<Gate>();
    request(first, CPU_47);
    scheduler.advance(1000);
    request(second, GPU_52);
    scheduler.advance(8000);  // the first's time-out: not pending any more
    EXPECT_TRUE(timeouts.empty());
    scheduler.advance(1000);
    EXPECT_EQ(timeouts, std::vector<int>{2});

    second->open();
    deliver(1);
    first->open();
    deliver(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].number, 2);

    // Answered at 2 s; a new request reuses number 1 at 3 s. The answered one's time-out must
    // not cut the new one short at 9 s.
    auto quick = std::make_shared<Gate>();
    auto next = std::make_shared<Gate>();
    timeouts.clear();
    request(quick, CPU_47);
    scheduler.advance(2000);
    quick->open();
    deliver(1);
    scheduler.advance(1000);
    EXPECT_EQ(request(next, GPU_52), 1);
    scheduler.advance(8999);
    EXPECT_TRUE(timeouts.empty());
    scheduler.advance(1);
    EXPECT_EQ(timeouts, std::vector<int>{1});
    next->open();
    deliver(1);
    EXPECT_EQ(answers.back().readings, GPU_52);
}

TEST_F(SystemInfoControllerTest, AFailingReadAnswersWithNoReadings) {
    ++handed_over_;
    controller->issue_temperature_request([]() -> Readings { throw std::runtime_error("no sensor tool"); },
                                          [this](const Readings& r, int n) { answers.push_back({r, n}); },
                                          [this](int n) { timeouts.push_back(n); });
    deliver(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].readings.empty());
    EXPECT_EQ(answers[0].number, 1);
}

TEST_F(SystemInfoControllerTest, ResultsArrivingAfterTheControllerIsGoneAreDropped) {
    auto gate = std::make_shared<Gate>();
    std::weak_ptr<Gate> worker_alive = gate;
    request(gate, CPU_47);
    controller->refresh_system_info_async({}, [this](const SystemInfo&) { answers.push_back({}); });
    ASSERT_TRUE(scheduler.wait_for_scheduled(2));  // the record is handed over, not yet run

    controller.reset();
    EXPECT_EQ(scheduler.cancelled().size(), 1u);  // the time-out
    gate->open();
    gate.reset();
    // The worker drops its copy of the gate only once it has finished, hand-over included.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!worker_alive.expired() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(worker_alive.expired());

    EXPECT_EQ(scheduler.scheduled().size(), 2u);  // the finished read handed nothing over
    scheduler.advance(20000);
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(timeouts.empty());
}

}  // namespace
}  // namespace tovrin
