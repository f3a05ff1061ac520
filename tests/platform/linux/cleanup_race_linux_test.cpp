// The cleanup against another process swapping a sub-folder for a link while it runs: a
// folder checked and then entered by path could be a link by the time it is entered, or by
// the time a file in it is unlinked. The canary beside the temporary folder must survive.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "core/tools/cleanup.h"
#include "helpers/temp_dir.h"
#include "platform/platform.h"

namespace tovrin::extra_tools {
namespace {

namespace fs = std::filesystem;

constexpr int FILES = 100;

std::string file_name(int i) { return "f" + std::to_string(i); }

// The same names in the swapped folder and in the canary, as someone who can read the
// temporary folder would plant them: a removal by path through the link hits the canary.
void fill(const fs::path& folder) {
    fs::create_directories(folder / "inner");
    for (int i = 0; i < FILES; ++i) {
        std::ofstream(folder / file_name(i)) << "x";
        std::ofstream(folder / "inner" / file_name(i)) << "x";
    }
}

int missing_in(const fs::path& canary) {
    int missing = 0;
    for (int i = 0; i < FILES; ++i) {
        missing += !fs::exists(canary / file_name(i));
        missing += !fs::exists(canary / "inner" / file_name(i));
    }
    return missing;
}

// Puts a link to the canary in the folder's place and the folder back, over and over. The
// link waits at spare, outside the temporary folder; the two are exchanged in one step where
// the file system can (renameat2), so the folder's name is never missing, which would only
// stop the cleanup, else renamed away with the link put in its place.
class Swapper {
public:
    Swapper(const fs::path& sub, const fs::path& spare, const fs::path& canary)
        : sub_(sub.string()), spare_(spare.string()), canary_(canary.string()) {
        fs::create_directory_symlink(canary, spare);
        thread_ = std::thread([this] { run(); });
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (swaps_.load() == 0 && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
    }
    ~Swapper() {
        stop_ = true;
        thread_.join();
    }
    long swaps() const { return swaps_.load(); }

private:
    void run() {
        bool exchange = true;
        while (!stop_) {
            if (exchange) {
                if (::renameat2(AT_FDCWD, spare_.c_str(), AT_FDCWD, sub_.c_str(), RENAME_EXCHANGE) == 0) {
                    ++swaps_;
                    hold();
                    continue;
                }
                if (errno == EINVAL) exchange = false;
                std::this_thread::yield();  // the cleanup took the folder or the link
                continue;
            }
            ::unlink(spare_.c_str());
            if (::rename(sub_.c_str(), spare_.c_str()) != 0) {
                std::this_thread::yield();
                continue;
            }
            if (::symlink(canary_.c_str(), sub_.c_str()) == 0) ++swaps_;
            hold();
            ::unlink(sub_.c_str());  // only ever a link: unlink refuses a folder
            ::rename(spare_.c_str(), sub_.c_str());
            hold();
        }
    }

    // Long enough for the cleanup to take a step or two in each state.
    static void hold() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(30);
        while (std::chrono::steady_clock::now() < until) {
        }
    }

    const std::string sub_, spare_, canary_;
    std::atomic<bool> stop_{false};
    std::atomic<long> swaps_{0};
    std::thread thread_;
};

TEST(CleanupRace, AFolderSwappedForALinkNeverLeadsOutside) {
    testing::TempDir dir;
    const fs::path canary = dir / "canary";
    const fs::path temp = dir / "temp";
    fill(canary);
    const auto tree = platform::make_file_tree();

    constexpr int MAX_ROUNDS = 200;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int rounds = 0, rounds_reaching = 0, files_lost = 0;
    long swaps = 0;
    while (rounds < MAX_ROUNDS && std::chrono::steady_clock::now() < deadline) {
        fs::remove_all(temp);  // never follows a link
        fs::remove_all(dir / "spare");
        fill(temp / "sub");
        std::ofstream(temp / "plain.tmp") << "x";
        {
            Swapper swapper(temp / "sub", dir / "spare", canary);
            _clear_directory(*tree, temp);
            swaps += swapper.swaps();
        }
        ++rounds;
        if (const int lost = missing_in(canary)) {
            ++rounds_reaching;
            files_lost += lost;
            fill(canary);  // so every round is counted on its own
        }
    }
    std::printf("[ race     ] %d rounds, %ld swaps, %d rounds reached the canary (%d files)\n", rounds, swaps,
                rounds_reaching, files_lost);
    EXPECT_GE(rounds, 20);
    EXPECT_GE(swaps, rounds);  // every round met the swapping
    EXPECT_EQ(rounds_reaching, 0) << files_lost << " canary files deleted in " << rounds << " rounds";
    EXPECT_FALSE(fs::exists(temp / "plain.tmp"));  // the cleanup did run
}

}  // namespace
}  // namespace tovrin::extra_tools
