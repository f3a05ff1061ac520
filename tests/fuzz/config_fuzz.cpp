// Any bytes as config.json: loading never crashes, and what a save writes loads back as the
// same record.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/settings/config.h"

namespace fs = std::filesystem;

namespace {

fs::path scratch() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("tovrin-fuzz-config-" + std::to_string(::getpid()));
        fs::create_directories(d / "first");
        fs::create_directories(d / "second");
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path dir = scratch();
    const tovrin::ConfigPaths first{dir / "first" / "config.json", dir / "first" / "none.json"};
    const tovrin::ConfigPaths second{dir / "second" / "config.json", dir / "second" / "none.json"};
    {
        std::ofstream out(first.config_path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const tovrin::ConfigData loaded = tovrin::load_config(first);
    if (tovrin::save_config(second, loaded)) std::abort();  // a save to a fresh folder must work
    const tovrin::ConfigData again = tovrin::load_config(second);
    if (again != loaded) std::abort();
    if (tovrin::dump_config(again) != tovrin::dump_config(loaded)) std::abort();
    // A save over an unreadable file may move it aside; start each input from scratch.
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(dir / "first", ignored)) fs::remove(entry.path(), ignored);
    return 0;
}
