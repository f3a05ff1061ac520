#pragma once
// Two writers saving through one ConfigStore while readers keep reading the file, as the
// GUI thread, a worker and an outside program would. Everything that goes wrong on the
// threads is collected and handed back, for the test to check on its own thread.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/settings/config.h"

namespace tovrin::testing {

struct ConcurrentSaveRun {
    std::vector<std::string> save_errors;
    int reads = 0;       // reads that got a text
    int torn_reads = 0;  // ... whose text was not a whole settings file
    std::size_t emails = 0;    // entries in the file afterwards
    std::size_t adapters = 0;
};

// The whole file, or nullopt when it could not be opened at that moment.
using SettingsReader = std::function<std::optional<std::string>(const std::filesystem::path&)>;

// Each writer appends `rounds` entries to its own list, one save per entry.
inline ConcurrentSaveRun run_concurrent_saves(ConfigStore& store, int rounds, int readers,
                                              const SettingsReader& read) {
    ConcurrentSaveRun run;
    std::mutex errors_mutex;
    // The file exists before anyone reads, and writing starts once every reader has read it.
    if (auto error = store.update_and_save([](ConfigData&) {})) {
        run.save_errors.push_back("first save: " + *error);
        return run;
    }
    // Polled rather than a std::latch: the MinGW standard library's atomic wait can miss
    // the wake-up and hang.
    std::atomic<int> readers_in{0};
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0}, torn{0};
    std::vector<std::thread> reading;
    for (int r = 0; r < readers; ++r) {
        reading.emplace_back([&] {
            bool counted_in = false;
            while (!stop || !counted_in) {
                if (auto text = read(store.paths().config_path)) {
                    ++reads;
                    if (ConfigData::parse(*text, nullptr, false).is_discarded()) ++torn;
                }
                if (!counted_in) {
                    ++readers_in;
                    counted_in = true;
                }
            }
        });
    }
    auto writer = [&](const char* key, const std::string& prefix) {
        while (readers_in < readers) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (int i = 0; i < rounds; ++i) {
            auto error = store.update_and_save([&](ConfigData& d) { d[key].push_back(prefix + std::to_string(i)); });
            if (error) {
                std::lock_guard lock(errors_mutex);
                run.save_errors.push_back(prefix + std::to_string(i) + ": " + *error);
            }
        }
    };
    std::thread a(writer, "emails", "mail");
    std::thread b(writer, "last_disabled_adapters", "adapter");
    a.join();
    b.join();
    stop = true;
    for (auto& t : reading) t.join();
    run.reads = reads;
    run.torn_reads = torn;
    const ConfigData final_data = load_config(store.paths());
    run.emails = final_data["emails"].size();
    run.adapters = final_data["last_disabled_adapters"].size();
    return run;
}

}  // namespace tovrin::testing
