#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "helpers/temp_dir.h"
#include "platform/linux/system_info_linux.h"
#include "platform/platform.h"

namespace tovrin {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using platform::LinuxSystemInfoSource;

const fs::path FIXTURE = fs::path(TOVRIN_FIXTURES_DIR) / "linux_sysinfo";

platform::EnvironmentLookup env_of(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const std::string& name) -> std::optional<std::string> {
        const auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

std::vector<std::string> keys_of(const ordered_json& record) {
    std::vector<std::string> keys;
    for (const auto& item : record.items()) keys.push_back(item.key());
    return keys;
}

struct Space {
    std::uint64_t size, free;
};

// Whole-volume figures, the same definition Windows uses for FreeSpace.
Space statvfs_of(const fs::path& path) {
    struct statvfs s {};
    EXPECT_EQ(::statvfs(path.c_str(), &s), 0) << path;
    return {static_cast<std::uint64_t>(s.f_blocks) * s.f_frsize, static_cast<std::uint64_t>(s.f_bfree) * s.f_frsize};
}

TEST(LinuxSystemInfo, ReadsTheFixtureMachine) {
    const LinuxSystemInfoSource source(FIXTURE, env_of({{"USER", "lea"}, {"HOSTNAME", "not-this-one"}}));
    const ordered_json record = source.fetch_system_info_fast();

    EXPECT_EQ(keys_of(record), system_info_keys());
    ordered_json head = record;
    head.erase("Disks");
    const ordered_json expected = {
        {"Computer", "atelier"},
        {"User", "lea"},
        {"Windows", "Debian GNU/Linux 12 (bookworm)"},
        {"Build", "6.1.0-18-amd64"},
        {"Cpu", "AMD Ryzen 7 5800X 8-Core Processor"},
        {"CpuCores", "-"},
        {"CpuThreads", 4},
        {"RamBytes", 32768000ull * 1024},
        {"RamFreeBytes", 20480000ull * 1024},
        {"Manufacturer", "Micro-Star International Co., Ltd."},
        {"Model", "MS-7C56"},
        {"BoardManufacturer", "Micro-Star International Co., Ltd."},
        {"BoardProduct", "B550-A PRO (MS-7C56)"},
        {"Bios", "1.20"},
        // Cards in number order; connectors and render nodes are no adapters.
        {"Gpu",
         {{{"Name", "amdgpu (1002:73bf)"}, {"AdapterRAM", 17163091968ull}},
          {{"Name", "i915 (8086:4680)"}, {"AdapterRAM", 0}},
          {{"Name", "simple-framebuffer"}, {"AdapterRAM", 0}}}},
    };
    EXPECT_EQ(head, expected) << head.dump(1);
}

TEST(LinuxSystemInfo, ListsEachLocalDiskFileSystemOnceRootFirst) {
    const ordered_json disks = LinuxSystemInfoSource(FIXTURE, env_of({})).fetch_system_info_fast()["Disks"];

    // Left out: pseudo, network and loop file systems, /var/lib/docker (the root's device
    // again), /mnt/gone (its mount point cannot be queried), the covered mount at /mnt/over.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"/", "debian"},          {"/boot/efi", ""},   {"/media/usb", "USB"},
        {"/mnt/My Data", "My Data"},  // label reached through /dev/mapper, name unescaped
        {"/mnt/over", "NEWER"},
    };
    ASSERT_EQ(disks.size(), expected.size()) << disks.dump(1);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ordered_json& disk = disks[i];
        EXPECT_EQ(keys_of(disk), (std::vector<std::string>{"DeviceID", "Size", "FreeSpace", "VolumeName"}));
        EXPECT_EQ(disk["DeviceID"], expected[i].first);
        EXPECT_EQ(disk["VolumeName"], expected[i].second) << expected[i].first;
        const Space space = statvfs_of(FIXTURE / fs::path(expected[i].first).relative_path());
        EXPECT_GT(space.size, 0u);
        EXPECT_EQ(disk["Size"], space.size) << expected[i].first;
        // Other programs may write meanwhile; the whole-volume free count (not the caller's
        // share) is what must come out.
        const auto free = disk["FreeSpace"].get<std::uint64_t>();
        EXPECT_NEAR(static_cast<double>(free), static_cast<double>(space.free), space.size / 500.0) << expected[i].first;
    }
}

// A scratch root with only the files a test writes.
class SparseRoot : public ::testing::Test {
protected:
    void write(const std::string& relative, const std::string& text) {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << text;
    }
    tovrin::testing::TempDir scratch;
    const fs::path root = scratch.path();
};

TEST_F(SparseRoot, MissingSourcesFallBackFieldByField) {
    write("etc/os-release", "PRETTY_NAME=\"\"\nNAME='Alpine Linux'\n");
    write("proc/cpuinfo", "Hardware\t: BCM2835\n");  // no processor entries, no model name
    write("sys/devices/system/cpu/present", "0-3,6\n");
    write("proc/meminfo", "MemTotal: 1000 kB\nMemFree: 250 kB\n");  // a kernel without MemAvailable
    write("sys/class/dmi/id/sys_vendor", "  \n");
    write("proc/mounts", "/dev/sda1 / ext4 rw 0 0\n");  // proc/self/mounts absent

    const ordered_json record =
        LinuxSystemInfoSource(root, env_of({{"HOSTNAME", "pi"}, {"LOGNAME", "pi-user"}})).fetch_system_info_fast();

    EXPECT_EQ(keys_of(record), system_info_keys());
    EXPECT_EQ(record["Computer"], "pi");
    EXPECT_EQ(record["User"], "pi-user");
    EXPECT_EQ(record["Windows"], "Alpine Linux");
    EXPECT_EQ(record["Build"], "-");
    EXPECT_EQ(record["Cpu"], "-");
    EXPECT_EQ(record["CpuThreads"], 5);
    EXPECT_EQ(record["RamBytes"], 1024000);
    EXPECT_EQ(record["RamFreeBytes"], 256000);
    for (const char* key : {"Manufacturer", "Model", "BoardManufacturer", "BoardProduct", "Bios"}) {
        EXPECT_EQ(record[key], "-") << key;
    }
    EXPECT_EQ(record["Gpu"], (ordered_json{{{"Name", "-"}, {"AdapterRAM", 0}}}));
    ASSERT_EQ(record["Disks"].size(), 1u);
    EXPECT_EQ(record["Disks"][0]["DeviceID"], "/");
    EXPECT_EQ(record["Disks"][0]["VolumeName"], "");
}

TEST_F(SparseRoot, AnEmptyRootGivesTheStandInRecord) {
    const ordered_json record = LinuxSystemInfoSource(root, env_of({})).fetch_system_info_fast();
    const ordered_json expected = {
        {"Computer", "-"},     {"User", "-"},         {"Windows", "Linux"}, {"Build", "-"},
        {"Cpu", "-"},          {"CpuCores", "-"},     {"CpuThreads", "-"},  {"RamBytes", 0},
        {"RamFreeBytes", 0},   {"Manufacturer", "-"}, {"Model", "-"},       {"BoardManufacturer", "-"},
        {"BoardProduct", "-"}, {"Bios", "-"},         {"Gpu", {{{"Name", "-"}, {"AdapterRAM", 0}}}},
        {"Disks", ordered_json::array()},
    };
    EXPECT_EQ(record, expected) << record.dump(1);
}

TEST(LinuxSystemInfo, ThisMachine) {
    const ordered_json record = platform::make_system_info_source()->fetch_system_info_fast();
    EXPECT_EQ(keys_of(record), system_info_keys());
    EXPECT_GT(record["RamBytes"].get<std::uint64_t>(), 0u);
    EXPECT_LE(record["RamFreeBytes"].get<std::uint64_t>(), record["RamBytes"].get<std::uint64_t>());
    ASSERT_TRUE(record["Disks"].is_array());
    const auto& disks = record["Disks"];
    EXPECT_TRUE(std::any_of(disks.begin(), disks.end(), [](const auto& d) { return d["DeviceID"] == "/"; }))
        << disks.dump(1);
}

}  // namespace
}  // namespace tovrin
