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
#include "helpers/system_info_print.h"
#include "platform/platform.h"

namespace tovrin {
namespace {

namespace fs = std::filesystem;
using platform::LinuxSystemInfoSource;

const fs::path FIXTURE = fs::path(TOVRIN_FIXTURES_DIR) / "linux_sysinfo";

platform::EnvironmentLookup env_of(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const std::string& name) -> std::optional<std::string> {
        const auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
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
    SystemInfo head = source.fetch_system_info_fast();
    head.disks.clear();
    const SystemInfo expected{
        .computer = "atelier",
        .user = "lea",
        .windows = "Debian GNU/Linux 12 (bookworm)",
        .build = "6.1.0-18-amd64",
        .cpu = "AMD Ryzen 7 5800X 8-Core Processor",
        .cpu_cores = 0,
        .cpu_threads = 4,
        .ram_bytes = 32768000ull * 1024,
        .ram_free_bytes = 20480000ull * 1024,
        .manufacturer = "Micro-Star International Co., Ltd.",
        .model = "MS-7C56",
        .board_manufacturer = "Micro-Star International Co., Ltd.",
        .board_product = "B550-A PRO (MS-7C56)",
        .bios = "1.20",
        // Cards in number order; connectors and render nodes are no adapters.
        .gpu = {{"amdgpu (1002:73bf)", 17163091968ull}, {"i915 (8086:4680)", 0}, {"simple-framebuffer", 0}},
    };
    EXPECT_EQ(head, expected);
}

TEST(LinuxSystemInfo, ListsEachLocalDiskFileSystemOnceRootFirst) {
    const std::vector<DiskInfo> disks = LinuxSystemInfoSource(FIXTURE, env_of({})).fetch_system_info_fast().disks;

    // Left out: pseudo, network and loop file systems, /var/lib/docker (the root's device
    // again), /mnt/gone (its mount point cannot be queried), the covered mount at /mnt/over.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"/", "debian"},          {"/boot/efi", ""},   {"/media/usb", "USB"},
        {"/mnt/My Data", "My Data"},  // label reached through /dev/mapper, name unescaped
        {"/mnt/over", "NEWER"},
    };
    ASSERT_EQ(disks.size(), expected.size()) << ::testing::PrintToString(disks);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const DiskInfo& disk = disks[i];
        EXPECT_EQ(disk.device_id, expected[i].first);
        EXPECT_EQ(disk.volume_name, expected[i].second) << expected[i].first;
        const Space space = statvfs_of(FIXTURE / fs::path(expected[i].first).relative_path());
        EXPECT_GT(space.size, 0u);
        EXPECT_EQ(disk.size, space.size) << expected[i].first;
        // Other programs may write meanwhile; the whole-volume free count (not the caller's
        // share) is what must come out.
        EXPECT_NEAR(static_cast<double>(disk.free_space), static_cast<double>(space.free), space.size / 500.0)
            << expected[i].first;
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

    const SystemInfo record =
        LinuxSystemInfoSource(root, env_of({{"HOSTNAME", "pi"}, {"LOGNAME", "pi-user"}})).fetch_system_info_fast();

    EXPECT_EQ(record.computer, "pi");
    EXPECT_EQ(record.user, "pi-user");
    EXPECT_EQ(record.windows, "Alpine Linux");
    EXPECT_EQ(record.build, "-");
    EXPECT_EQ(record.cpu, "-");
    EXPECT_EQ(record.cpu_threads, 5);
    EXPECT_EQ(record.ram_bytes, 1024000u);
    EXPECT_EQ(record.ram_free_bytes, 256000u);
    for (const std::string* field :
         {&record.manufacturer, &record.model, &record.board_manufacturer, &record.board_product, &record.bios}) {
        EXPECT_EQ(*field, "-");
    }
    EXPECT_EQ(record.gpu, (std::vector<GpuInfo>{{"-", 0}}));
    ASSERT_EQ(record.disks.size(), 1u);
    EXPECT_EQ(record.disks[0].device_id, "/");
    EXPECT_EQ(record.disks[0].volume_name, "");
}

TEST_F(SparseRoot, AnEmptyRootGivesTheStandInRecord) {
    const SystemInfo expected{
        .computer = "-", .user = "-", .windows = "Linux", .build = "-", .cpu = "-",
        .cpu_cores = 0, .cpu_threads = 0, .ram_bytes = 0, .ram_free_bytes = 0,
        .manufacturer = "-", .model = "-", .board_manufacturer = "-", .board_product = "-", .bios = "-",
        .gpu = {{"-", 0}}, .disks = {},
    };
    EXPECT_EQ(LinuxSystemInfoSource(root, env_of({})).fetch_system_info_fast(), expected);
}

TEST(LinuxSystemInfo, ThisMachine) {
    const SystemInfo record = platform::make_system_info_source()->fetch_system_info_fast();
    EXPECT_FALSE(is_system_info_error(record));
    EXPECT_GT(record.ram_bytes, 0u);
    EXPECT_LE(record.ram_free_bytes, record.ram_bytes);
    EXPECT_GT(record.cpu_threads, 0);
    const auto& disks = record.disks;
    EXPECT_TRUE(std::any_of(disks.begin(), disks.end(), [](const DiskInfo& d) { return d.device_id == "/"; }))
        << ::testing::PrintToString(disks);
}

}  // namespace
}  // namespace tovrin
