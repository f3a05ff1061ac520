/*
 * Checks the logging path from text cleaning to the file on disk. clean_log_text masks e-mail
 * addresses, removes control characters and bounds the length in bytes. log_line and log_exception
 * pass cleaned lines to whichever sink is installed, and a throwing job run through Workers is
 * reported the same way. FileLogSink writes lines stamped in UTC, moves a full file aside to a
 * ".1" file, and keeps each line whole when many threads write at once. RecordingSink collects
 * lines in memory for the assertions.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/app/log.h"
#include "core/app/log_file.h"
#include "core/app/workers.h"
#include "fakes/manual_scheduler.h"
#include "fakes/manual_task_runner.h"
#include "helpers/temp_dir.h"

namespace tovrin {
namespace {

using testing::TempDir;

// Stores each line as "LEVEL where: what" so tests can compare whole strings; the mutex serializes
// appends when several threads write.
class RecordingSink final : public LogSink {
public:
    void write(LogLevel level, std::string_view where, std::string_view what) override {
        std::lock_guard lock(mutex);
        lines.push_back(std::string(log_level_name(level)) + " " + std::string(where) + ": " + std::string(what));
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

// The sink is process-wide: none is left behind for the next test.
class Log : public ::testing::Test {
protected:
    void TearDown() override { uninstall_log_sink(); }
};

std::string read_log_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Splits on LF only, so a CR would stay inside a line. Text after the last LF fails the check,
// since every written line must end in a newline.
std::vector<std::string> file_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    EXPECT_EQ(start, text.size()) << "the file ends inside a line";
    return lines;
}

TEST(LogText, MasksAddressesDropsControlsAndBoundsTheLength) {
    struct Case {
        std::string in;
        std::size_t max;
        std::string out;
    };
    // An address keeps the first character of its local part, which may be multibyte, then "***"
    // and the domain. CR, LF, tab and the C1 code in the sixth case each become one space; other
    // controls and direction-format characters are dropped, and an invalid byte becomes U+FFFD.
    // Bounds count bytes, and the ellipsis takes 3 of them: 20 'a' at 10 leaves 7 + 3. "éééééé" at
    // 8 leaves two 2-byte é plus 3, which is 7, since a third é would make 9.
    const std::vector<Case> cases = {
        {"send to john.smith@example.com failed", 100, "send to j***@example.com failed"},
        {"<x_y+tag@mail.example.org>, a@b.fr.", 100, "<x***@mail.example.org>, a***@b.fr."},
        {"Élodie.Martin@exemple.fr", 100, "É***@exemple.fr"},
        // No address: nothing before or after the @.
        {"Get-X @params; user@ ; @home", 100, "Get-X @params; user@ ; @home"},
        {"line one\r\nline two\tend", 100, "line one  line two end"},
        {"bell\x07 esc\x1b[31m del\x7f c1\xc2\x85x", 100, "bell esc[31m del c1 x"},
        {"file\u202Egnp.exe \u2066x\u2069", 100, "filegnp.exe x"},
        {"bad \xff byte", 100, "bad \uFFFD byte"},
        {std::string(20, 'a'), 10, "aaaaaaa…"},
        {"éééééé", 8, "éé…"},  // cut at a character, never inside one
        // Masked before the cut, so a cut never leaves a whole address.
        {"xx jean.dupont@example.com", 12, "xx j***@e…"},
    };
    for (const Case& c : cases) {
        const std::string out = clean_log_text(c.in, c.max);
        EXPECT_EQ(out, c.out) << c.in;
        // The bound holds with the ellipsis included.
        EXPECT_LE(out.size(), c.max) << c.in;
    }
}

// The line written before install and everything after uninstall, the exception included, are
// dropped. The sink holds only the one line written while it was installed, with the warning level
// printed as WARN.
TEST_F(Log, WithoutASinkNothingHappensAndNothingIsKept) {
    log_line(LogLevel::error, "before", "no sink yet");
    auto sink = std::make_shared<RecordingSink>();
    install_log_sink(sink);
    log_line(LogLevel::warning, "firewall", "read failed");
    uninstall_log_sink();
    log_line(LogLevel::error, "after", "sink gone");
    try {
        throw std::runtime_error("also gone");
    } catch (...) {
        log_exception(LogLevel::error, "after", "job");
    }
    EXPECT_EQ(sink->lines, std::vector<std::string>{"WARN firewall: read failed"});
}

TEST_F(Log, LinesReachTheSinkCleanedWithTheExceptionsText) {
    auto sink = std::make_shared<RecordingSink>();
    install_log_sink(sink);
    // The LF inside the where part and the one ending the text both become spaces, hence "emails
    // save" and the trailing space. The address is masked too.
    log_line(LogLevel::info, "emails\nsave", "saved for ann@example.com\n");
    try {
        throw std::runtime_error("PowerShell answered no JSON");
    } catch (...) {
        log_exception(LogLevel::error, "firewall", "rule read");
    }
    try {
        // A thrown value that is not a std::exception gets a fixed text, because it has no message
        // of its own.
        throw 42;
    } catch (...) {
        log_exception(LogLevel::warning, "tasks", "listing");
    }
    log_line(LogLevel::info, std::string(200, 'w'), std::string(5000, 'x'));
    ASSERT_EQ(sink->lines.size(), 4u);
    EXPECT_EQ(sink->lines[0], "INFO emails save: saved for a***@example.com ");
    EXPECT_EQ(sink->lines[1], "ERROR firewall: rule read: PowerShell answered no JSON");
    EXPECT_EQ(sink->lines[2], "WARN tasks: listing: an exception that is no std::exception");
    // Each part is cut to its own bound, so the whole line is at most the "INFO : " frame plus the
    // two limits.
    EXPECT_LE(sink->lines[3].size(), std::string("INFO : ").size() + MAX_LOG_WHERE_BYTES + MAX_LOG_TEXT_BYTES);
}

TEST_F(Log, AThrowingBackgroundJobIsLogged) {
    auto sink = std::make_shared<RecordingSink>();
    install_log_sink(sink);
    testing::ManualScheduler scheduler;
    testing::ManualTaskRunner tasks;
    Workers workers(scheduler, tasks);
    BusyFlag loading;
    bool delivered = false;
    // The job runs on the task runner, and its result would be handed back through the scheduler.
    // Because the job throws, the continuation never runs, yet the busy flag is cleared and the
    // failure is logged under "workers".
    workers.run_then(
        loading, []() -> int { throw std::runtime_error("Get-NetFirewallRule: access denied"); },
        [&](int) { delivered = true; });
    tasks.run_all();
    scheduler.advance(0);
    EXPECT_FALSE(delivered);
    EXPECT_FALSE(loading.busy());
    EXPECT_EQ(sink->lines,
              std::vector<std::string>{"ERROR workers: background job failed: Get-NetFirewallRule: access denied"});
}

TEST(LogFile, WritesUtcStampedLinesBesideTheSettings) {
    TempDir dir;
    // The log sits in the settings file's folder under a fixed name.
    const auto file = log_file_path(dir / "settings" / "config.json");
    EXPECT_EQ(file, dir / "settings" / "tovrin.log");
    // 2024-02-29 23:59:59 UTC, a leap day's last second.
    const auto when = std::chrono::system_clock::time_point(std::chrono::seconds(1709251199));
    {
        // The clock is injected so the stamp is known in advance.
        FileLogSink sink(file, MAX_LOG_FILE_BYTES, [when] { return when; });
        sink.write(LogLevel::error, "firewall", "read failed");
    }
    // A second sink on the same path appends rather than truncating. Its time, 00:00:00.5, is
    // stamped 00:00:00, so only whole seconds are shown.
    FileLogSink again(file, MAX_LOG_FILE_BYTES, [when] { return when + std::chrono::milliseconds(1500); });
    again.write(LogLevel::info, "workers", "second run");
    EXPECT_EQ(read_log_file(file),
              "2024-02-29T23:59:59Z ERROR firewall: read failed\n"
              "2024-03-01T00:00:00Z INFO workers: second run\n");
    EXPECT_EQ(utc_time_stamp(std::chrono::system_clock::time_point{}), "1970-01-01T00:00:00Z");
}

TEST(LogFile, PastTheBoundTheFileBecomesTheOlderOneAndANewOneBegins) {
    TempDir dir;
    const auto file = dir / "tovrin.log";
    const auto older = dir / "tovrin.log.1";
    const std::string text(MAX_LOG_TEXT_BYTES, 'a');
    int count = 0;
    {
        FileLogSink sink(file);
        // Each line is slightly longer than MAX_LOG_TEXT_BYTES, so the bound is reached after a
        // finite number of writes. The 2000 limit ends the loop if the file is never moved aside.
        while (!std::filesystem::exists(older)) {
            ASSERT_LT(count, 2000) << "never moved aside";
            sink.write(LogLevel::info, "t", text + std::to_string(count++));
        }
        sink.write(LogLevel::info, "t", "kept");
    }
    const auto full = std::filesystem::file_size(older);
    EXPECT_LE(full, MAX_LOG_FILE_BYTES);
    // The moved file is within the bound and short of it by less than two lines' worth.
    EXPECT_GT(full, MAX_LOG_FILE_BYTES - 2 * text.size());
    // The line that would have crossed the bound went to the new file. The older file therefore
    // holds every loop line but the last, and the new file holds that last line and "kept".
    EXPECT_EQ(file_lines(read_log_file(older)).size(), static_cast<std::size_t>(count - 1));
    const auto fresh = file_lines(read_log_file(file));
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_TRUE(fresh[0].ends_with(text + std::to_string(count - 1)));

    // A file left large by an earlier run is moved aside at the first line, replacing the
    // older one.
    std::ofstream(file, std::ios::binary | std::ios::app) << std::string(MAX_LOG_FILE_BYTES, 'z');
    FileLogSink next(file);
    next.write(LogLevel::warning, "t", "after restart");
    const std::string moved = read_log_file(older);
    // The older file now holds the previous current file, ending with "kept", and no longer the
    // first rotation's lines.
    EXPECT_NE(moved.find(" t: kept\n"), std::string::npos);
    EXPECT_EQ(moved.find(text + "0"), std::string::npos);
    const auto now = file_lines(read_log_file(file));
    ASSERT_EQ(now.size(), 1u);
    EXPECT_TRUE(now[0].ends_with(" WARN t: after restart"));
}

TEST_F(Log, ConcurrentWritersNeverShareALine) {
    TempDir dir;
    const auto file = dir / "tovrin.log";
    install_log_sink(std::make_shared<FileLogSink>(file));
    constexpr int THREADS = 8;
    constexpr int LINES = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < THREADS; ++t) {
        writers.emplace_back([t] {
            const std::string text(600, static_cast<char>('a' + t));
            for (int i = 0; i < LINES; ++i) log_line(LogLevel::info, "w" + std::to_string(t), text);
        });
    }
    for (auto& w : writers) w.join();
    uninstall_log_sink();
    const auto lines = file_lines(read_log_file(file));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(THREADS * LINES));
    std::vector<int> per_thread(THREADS, 0);
    for (const std::string& line : lines) {
        const std::size_t at = line.find(" INFO w");
        // The stamp is 20 characters long, so " INFO w" starts at 20. The digit after its 7
        // characters names the writing thread, and an interleaved line would fail the position or
        // content check.
        ASSERT_EQ(at, std::string("2024-01-01T00:00:00Z").size()) << line;
        const int t = line[at + 7] - '0';
        ASSERT_TRUE(t >= 0 && t < THREADS) << line;
        EXPECT_EQ(line.substr(at + 8), ": " + std::string(600, static_cast<char>('a' + t))) << line;
        ++per_thread[t];
    }
    // Every thread's 200 lines arrived, none lost or merged.
    EXPECT_EQ(per_thread, std::vector<int>(THREADS, LINES));
}

}  // namespace
}  // namespace tovrin
