// The full runtime pack's batch file, started by the real runner and the real cmd.exe from an
// install folder whose name cmd would misread on a command line: '&' ends a command, '^'
// escapes, parentheses group, %PATH% expands and a lone '%' eats what follows.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "core/diagnostic/diagnostic_feature.h"
#include "fakes/manual_scheduler.h"
#include "fakes/manual_task_runner.h"
#include "fakes/scripted_dialogs.h"
#include "helpers/temp_dir.h"
#include "platform/platform.h"

namespace tovrin {
namespace {

namespace fs = std::filesystem;

TEST(DiagnosticBatch, RunsInItsOwnFolderWhateverTheFolderIsCalled) {
    testing::TempDir dir;
    const fs::path folder = dir.path() / L"Tovrin & Co ^ (x86) %PATH% 100%" / L"runtimes";
    fs::create_directories(folder);
    // The marker is written where the batch says it lives (%~dp0), holding that folder as it
    // saw it. Taken through a for variable: Wine's cmd expands the text %~dp0 gives once more,
    // %PATH% in it included, where Windows' cmd does not; %%~dpF is the same folder without
    // that second pass.
    std::ofstream(folder / L"install_all.bat", std::ios::binary)
        << "@echo off\r\nfor %%F in (%0) do echo \"%%~dpF\">\"%%~dpFmarker.txt\"\r\n";

    testing::ManualScheduler scheduler;
    testing::ManualTaskRunner tasks;
    Workers workers(scheduler, tasks);
    testing::ScriptedDialogs dialogs;
    const std::shared_ptr<ProcessRunner> runner = platform::make_process_runner();
    DiagnosticServices services;
    services.runner = runner.get();
    services.dialogs = &dialogs;
    services.runtime_pack_folder = folder;
    services.system_root = platform::make_elevation_host().system_root;
    DiagnosticFeature feature(workers, std::move(services));
    feature.run_vc_all_in_one();
    EXPECT_TRUE(dialogs.shown.empty());

    const fs::path marker = folder / L"marker.txt";
    for (int i = 0; i < 200 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(marker)) << "the batch did not run from its folder";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the echo may still be writing
    std::ifstream in(marker, std::ios::binary);
    std::string seen((std::istreambuf_iterator<char>(in)), {});
    while (!seen.empty() && (seen.back() == '\n' || seen.back() == '\r' || seen.back() == ' ')) seen.pop_back();
    ASSERT_GE(seen.size(), 2u);
    ASSERT_EQ(seen.front(), '"');
    ASSERT_EQ(seen.back(), '"');
    std::string text = seen.substr(1, seen.size() - 2);
    if (!text.empty() && text.back() == '\\') text.pop_back();
    // Nothing expanded and nothing cut: the folder the batch saw is this one, by name.
    EXPECT_EQ(fs::path(text).wstring(), folder.wstring()) << text;
}

}  // namespace
}  // namespace tovrin
