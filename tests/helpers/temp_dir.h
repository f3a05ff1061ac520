#pragma once
// Scratch folders for tests. The name holds the process id, a per-process count and the
// running test's name, so two test processes (two build trees, or ctest running tests side
// by side) never share one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace tovrin::testing {

// file with text in it, its folders made first.
inline void write_file(const std::filesystem::path& file, const std::string& text = "x") {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// The whole of file, as bytes; empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TempDir {
public:
    // A fresh, empty folder under the system's temporary folder. label, when given, ends the
    // name (it may hold blanks and non-ASCII letters).
    explicit TempDir(const std::filesystem::path& label = {}) {
        std::filesystem::path name = "tovrin-" + std::to_string(process_id()) + "-" +
                                     std::to_string(++counter()) + "-" + test_name();
        if (!label.empty()) {
            name += " ";
            name += label;
        }
        path_ = std::filesystem::temp_directory_path() / name;
        // Left over by a process that ended early and had this id.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // Removes the folder with everything in it.
    ~TempDir() {
        // On Windows a program just started from here may still hold its file for a moment.
        for (int attempt = 0; attempt < 30; ++attempt) {
            std::error_code error;
            std::filesystem::remove_all(path_, error);
            if (!error) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }

private:
    static long process_id() {
#ifdef _WIN32
        return _getpid();
#else
        return static_cast<long>(::getpid());
#endif
    }
    static std::atomic<int>& counter() {
        static std::atomic<int> count{0};
        return count;
    }
    // Suite and test, shortened and reduced to characters every file system takes; the
    // process id and the count alone keep the name unique.
    static std::string test_name() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "no-test";
        if (name.size() > 48) name.resize(48);
        for (char& c : name) {
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                               c == '.' || c == '-' || c == '_';
            if (!plain) c = '_';
        }
        return name;
    }

    std::filesystem::path path_;
};

}  // namespace tovrin::testing
