/*
 * Exercises platform::replace_file, which moves a finished temporary file over a target, against
 * real Windows file handles. A Holder opens the target with read and write sharing but no delete
 * sharing, so a rename over it fails while the handle is open. The tests check that replace_file
 * waits for a holder that lets go, gives up on one that never does while keeping both files, fails
 * at once when a folder is in the way, and reports a read-only target with READ_ONLY_REASON. The
 * last test runs many ConfigStore saves against a reader holding the file and checks that no save
 * fails, no read is torn and no temporary file is left.
 */
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "core/settings/config.h"
#include "helpers/concurrent_saves.h"
#include "helpers/temp_dir.h"
#include "platform/platform.h"

namespace tovrin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Binary mode adds no CR before LF, so the bytes read back are the bytes given.
void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Holds a file open the way antivirus and backup tools do: others may read and write it,
// but not delete or rename it.
class Holder {
public:
    // Without FILE_SHARE_DELETE no one else may rename or delete the file while this handle is
    // open, which is what a replace needs. A failed open leaves INVALID_HANDLE_VALUE, which
    // holding() reports as false.
    explicit Holder(const fs::path& p)
        : handle_(CreateFileW(p.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    // Not copyable, so the one handle is closed only once.
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    ~Holder() { release(); }
    bool holding() const { return handle_ != INVALID_HANDLE_VALUE; }
    // After the first call handle_ is INVALID_HANDLE_VALUE, so the destructor after an explicit
    // release closes nothing.
    void release() {
        if (holding()) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

// Each test gets a fresh folder with a non-ASCII name so the wide-path calls are exercised; temp
// is the file moved in and target the one it replaces.
class WinReplaceFile : public ::testing::Test {
protected:
    testing::TempDir dir{L"replace \u00E9t\u00E9"};
    const fs::path temp = dir / L"config.json.tmp1";
    const fs::path target = dir / L"config.json";
};

// Runs twice in the same folder, first with no target and then over the file the first pass made;
// after each success temp is gone, so it was moved, not copied.
TEST_F(WinReplaceFile, PutsTheNewFileInPlaceWhetherOrNotTheTargetExists) {
    for (const bool target_exists : {false, true}) {
        if (target_exists) write(target, "old");
        write(temp, target_exists ? "new" : "first");
        EXPECT_EQ(platform::replace_file(temp, target), std::nullopt) << target_exists;
        EXPECT_EQ(read(target), target_exists ? "new" : "first");
        EXPECT_FALSE(fs::exists(temp));
    }
}

// A plain rename is first shown to fail under the holder; the holder then lets go after 400 ms on
// another thread, and replace_file must wait across that gap and succeed.
TEST_F(WinReplaceFile, WaitsForAHolderThatLetsGo) {
    write(target, "old");
    write(temp, "new");
    Holder holder(target);
    ASSERT_TRUE(holder.holding());
    // Without waiting, the holder makes the replacement fail.
    ASSERT_NE(rename_replace_file(temp, target), std::nullopt);

    std::thread let_go([&] {
        std::this_thread::sleep_for(400ms);
        holder.release();
    });
    const auto error = platform::replace_file(temp, target);
    let_go.join();
    // The streamed *error is evaluated only when the check fails, which is when error holds a
    // value.
    EXPECT_EQ(error, std::nullopt) << *error;
    EXPECT_EQ(read(target), "new");
    EXPECT_FALSE(fs::exists(temp));
}

// The holder stays open for the whole call, so replace_file must return a non-empty message after
// its wait; the target keeps its old text and temp stays for the caller.
TEST_F(WinReplaceFile, GivesUpOnAHolderThatNeverLetsGoAndKeepsBothFiles) {
    write(target, "old");
    write(temp, "new");
    Holder holder(target);
    ASSERT_TRUE(holder.holding());
    const auto error = platform::replace_file(temp, target);
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->empty());
    holder.release();
    EXPECT_EQ(read(target), "old");
    EXPECT_EQ(read(temp), "new");
}

// A folder with contents under the target's name is not a passing lock, so the error comes back
// quickly and the folder is left in place.
TEST_F(WinReplaceFile, AFolderInTheWayFailsWithoutWaiting) {
    fs::create_directories(target / L"child");
    write(temp, "new");
    const auto start = std::chrono::steady_clock::now();
    const auto error = platform::replace_file(temp, target);
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->empty());
    // Well below the few seconds a holder is waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_TRUE(fs::is_directory(target));
}

// A read-only target is refused with exactly READ_ONLY_REASON and both files keep their contents;
// temp is then removed so the folder holds only the target.
TEST_F(WinReplaceFile, ARefusedReadOnlyFileIsReportedToTheSave) {
    write(target, R"({"language": "en"})");
    write(temp, "new");
    ASSERT_TRUE(SetFileAttributesW(target.wstring().c_str(), FILE_ATTRIBUTE_READONLY));
    const auto refused = platform::replace_file(temp, target);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(*refused, READ_ONLY_REASON);
    EXPECT_EQ(read(target), R"({"language": "en"})");
    EXPECT_EQ(read(temp), "new");
    fs::remove(temp);

    // The store is given replace_file to put its saves in place. Its save must fail with
    // READ_ONLY_REASON in the message, leave the target unchanged, and the count of 1 shows it
    // left no temporary file in the folder.
    ConfigStore store({target, {}}, platform::replace_file);
    const auto error = store.update_and_save([](ConfigData& d) { d["theme"] = "light"; });
    ASSERT_TRUE(error.has_value());
    EXPECT_THAT(*error, ::testing::HasSubstr(READ_ONLY_REASON));
    EXPECT_EQ(read(target), R"({"language": "en"})");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    // Clears the read-only attribute so the target is an ordinary file again when the test folder
    // is cleaned up.
    SetFileAttributesW(target.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
}

// run_concurrent_saves runs ROUNDS saves, with 2 as its other count, while the reader opens the
// config, keeps it 2 ms past the read and pauses 3 ms before the next; a file that can't be opened
// gives no text.
TEST(WinConfigSaves, ConcurrentSavesWaitForReadersHoldingTheFile) {
    const testing::TempDir dir;
    ConfigStore store({dir / "base" / "config.json", dir / "src" / "config.json"}, platform::replace_file);
    constexpr int ROUNDS = 50;
    const auto run = testing::run_concurrent_saves(store, ROUNDS, 2, [](const fs::path& p) -> std::optional<std::string> {
        std::optional<std::string> text;
        {
            std::ifstream in(p, std::ios::binary);
            if (in) {
                std::ostringstream ss;
                ss << in.rdbuf();
                text = ss.str();
                // A scan keeps the file a little longer than the read takes.
                std::this_thread::sleep_for(2ms);
            }
        }
        std::this_thread::sleep_for(3ms);
        return text;
    });
    // No save may fail, at least one read must succeed, none may see a partial file, and emails
    // and adapters must each reach ROUNDS.
    EXPECT_THAT(run.save_errors, ::testing::IsEmpty());
    EXPECT_GT(run.reads, 0);
    EXPECT_EQ(run.torn_reads, 0);
    EXPECT_EQ(run.emails, static_cast<std::size_t>(ROUNDS));
    EXPECT_EQ(run.adapters, static_cast<std::size_t>(ROUNDS));
    // Neither a refused attempt nor a success leaves a temporary file of ours. (Wine's
    // ReplaceFileW leaves empty rf*.tmp files of its own when a reader refuses it.)
    std::vector<std::string> ours;
    // rfind with position 0 tests for a prefix, so any entry named after config.json, such as
    // config.json.tmp1, counts as ours; only the config itself may remain.
    for (const auto& e : fs::directory_iterator(dir / "base")) {
        const std::string name = e.path().filename().string();
        if (name.rfind("config.json", 0) == 0) ours.push_back(name);
    }
    EXPECT_THAT(ours, ::testing::ElementsAre("config.json"));
}

}  // namespace
}  // namespace tovrin
