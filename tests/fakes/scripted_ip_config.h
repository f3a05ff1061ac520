/*
 * Fake IpConfigSource. answer() sets the adapter list and clears any failure, and fail() makes
 * every later read throw IpConfigError until answer() is called again.
 */
#pragma once
// IP configuration for tests: the records or the failure the next reads give, reads counted.
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/ports/ip_config_source.h"

namespace tovrin::testing {

class ScriptedIpConfig : public IpConfigSource {
public:
    void answer(std::vector<IpAdapter> adapters) {
        std::lock_guard lock(mutex_);
        adapters_ = std::move(adapters);
        error_.reset();
    }
    void fail(std::string text) {
        std::lock_guard lock(mutex_);
        error_ = std::move(text);
    }
    std::vector<IpAdapter> collect_ip_configuration() override {
        // The read is counted before the lock and before any throw, so failed reads count too.
        // reads is atomic so tests can check it without the mutex.
        ++reads;
        std::lock_guard lock(mutex_);
        if (error_) throw IpConfigError(*error_);
        return adapters_;
    }
    std::atomic<int> reads{0};

private:
    std::mutex mutex_;
    std::vector<IpAdapter> adapters_;
    std::optional<std::string> error_;
};

}  // namespace tovrin::testing
