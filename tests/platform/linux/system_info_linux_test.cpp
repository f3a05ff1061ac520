#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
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

platform::AccountLookup account_of(std::optional<std::string> name) {
    return [name] { return name; };
}

struct Space {
    std::uint64_t size, free, used;
};

// The figures df shows: free is what an ordinary user may still write.
Space statvfs_of(const fs::path& path) {
    struct statvfs s {};
    EXPECT_EQ(::statvfs(path.c_str(), &s), 0) << path;
    return {static_cast<std::uint64_t>(s.f_blocks) * s.f_frsize, static_cast<std::uint64_t>(s.f_bavail) * s.f_frsize,
            static_cast<std::uint64_t>(s.f_blocks - s.f_bfree) * s.f_frsize};
}

TEST(LinuxSystemInfo, ReadsTheFixtureMachine) {
    const LinuxSystemInfoSource source(FIXTURE, env_of({{"USER", "not-lea"}, {"HOSTNAME", "not-this-one"}}),
                                       account_of("lea"));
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
        // Other programs may write meanwhile; what a user may still write, without the
        // reserved blocks, is what must come out.
        EXPECT_NEAR(static_cast<double>(disk.free_space), static_cast<double>(space.free), space.size / 500.0)
            << expected[i].first;
        ASSERT_TRUE(disk.used) << expected[i].first;
        EXPECT_NEAR(static_cast<double>(*disk.used), static_cast<double>(space.used), space.size / 500.0)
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

    const SystemInfo record = LinuxSystemInfoSource(root, env_of({{"HOSTNAME", "pi"}, {"LOGNAME", "pi-user"}}),
                                                    account_of(std::nullopt))
                                  .fetch_system_info_fast();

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
    EXPECT_EQ(LinuxSystemInfoSource(root, env_of({}), account_of(std::nullopt)).fetch_system_info_fast(), expected);
}

TEST_F(SparseRoot, TheAccountComesFromTheUserIdBeforeTheEnvironment) {
    struct Case {
        std::optional<std::string> account;
        std::map<std::string, std::string> env;
        const char* expected;
    };
    const Case cases[] = {
        {"lea", {{"USER", "someone-else"}, {"LOGNAME", "other"}}, "lea"},
        {"lea", {}, "lea"},  // a service or cron job has no $USER
        {std::nullopt, {{"USER", "from-env"}, {"LOGNAME", "other"}}, "from-env"},
        {"", {{"LOGNAME", "from-logname"}}, "from-logname"},
        {std::nullopt, {}, "-"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LinuxSystemInfoSource(root, env_of(c.env), account_of(c.account)).fetch_system_info_fast().user,
                  c.expected);
    }
}

TEST_F(SparseRoot, PhysicalCoresFromCpuinfoOrTheTopology) {
    // Two sockets of two cores with two threads each: core ids repeat on each socket and the
    // "cpu cores" line gives one socket's count.
    std::string two_sockets;
    for (int cpu = 0; cpu < 8; ++cpu) {
        two_sockets += "processor\t: " + std::to_string(cpu) + "\nmodel name\t: Xeon\nphysical id\t: " +
                       std::to_string(cpu / 4) + "\nsiblings\t: 4\ncore id\t\t: " + std::to_string(cpu % 4 / 2) +
                       "\ncpu cores\t: 2\n\n";
    }
    write("proc/cpuinfo", two_sockets);
    const auto cores = [&] {
        const SystemInfo record = LinuxSystemInfoSource(root, env_of({}), account_of(std::nullopt)).fetch_system_info_fast();
        return std::pair{record.cpu_cores, record.cpu_threads};
    };
    EXPECT_EQ(cores(), std::pair(4, 8));

    // An entry without its core id: cpuinfo does not tell, and neither does a missing topology.
    write("proc/cpuinfo", "processor\t: 0\nphysical id\t: 0\ncore id\t: 0\n\nprocessor\t: 1\nphysical id\t: 0\n");
    EXPECT_EQ(cores(), std::pair(0, 2));

    // ARM writes neither id; the topology pairs the threads of each core. cpu4 is offline
    // (no topology), cpufreq is no processor.
    write("proc/cpuinfo", "processor\t: 0\nprocessor\t: 1\nprocessor\t: 2\nprocessor\t: 3\n");
    const std::string cpus = "sys/devices/system/cpu/";
    for (int cpu = 0; cpu < 4; ++cpu) {
        const std::string topology = cpus + "cpu" + std::to_string(cpu) + "/topology/";
        write(topology + "physical_package_id", "0\n");
        write(topology + "core_id", "0\n");  // repeated across clusters on some boards
        write(topology + "core_cpus_list", cpu < 2 ? "0-1\n" : "2-3\n");
    }
    write(cpus + "cpu4/online", "0\n");
    write(cpus + "cpufreq/policy0/related_cpus", "0-3\n");
    EXPECT_EQ(cores(), std::pair(2, 4));

    // Kernels before 5.7 name the list thread_siblings_list; without any list, the core ids.
    for (int cpu = 0; cpu < 4; ++cpu) {
        const std::string topology = cpus + "cpu" + std::to_string(cpu) + "/topology/";
        fs::remove(root / (topology + "core_cpus_list"));
        write(topology + "thread_siblings_list", cpu == 3 ? "3\n" : cpu == 2 ? "2\n" : "0-1\n");
    }
    EXPECT_EQ(cores(), std::pair(3, 4));
    for (int cpu = 0; cpu < 4; ++cpu) {
        const std::string topology = cpus + "cpu" + std::to_string(cpu) + "/topology/";
        fs::remove(root / (topology + "thread_siblings_list"));
        write(topology + "core_id", std::to_string(cpu) + "\n");
    }
    EXPECT_EQ(cores(), std::pair(4, 4));
    write(cpus + "cpu1/topology/core_id", "");
    EXPECT_EQ(cores(), std::pair(0, 4));
}

TEST(LinuxSystemInfo, DiskFiguresAsDfShowsThem) {
    struct Case {
        platform::VolumeBlocks blocks;
        std::uint64_t size, free, used;
    };
    const Case cases[] = {
        // This machine's root at the time of writing: df -B1 gives 25231863808 used and
        // 77513416704 available, where f_bfree alone counts 245321310208 free.
        {{66053021, 59892898, 18924174, 4096}, 270553174016, 77513416704, 25231863808},
        {{1000, 600, 550, 1024}, 1024000, 563200, 409600},  // the usual 5 % kept for root
        {{1000, 50, 0, 4096}, 4096000, 0, 3891200},         // full for users, root's reserve left
        {{1000, 1000, 1000, 512}, 512000, 512000, 0},
        {{10, 12, 12, 4096}, 40960, 49152, 0},  // a driver's inconsistent counts give no wrapped figure
        {{}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const DiskInfo disk = platform::disk_space_of(c.blocks);
        EXPECT_EQ(disk.size, c.size) << c.size;
        EXPECT_EQ(disk.free_space, c.free) << c.size;
        EXPECT_EQ(disk.used, c.used) << c.size;
    }
}

TEST(LinuxSystemInfo, ThisMachine) {
    const SystemInfo record = platform::make_system_info_source()->fetch_system_info_fast();
    EXPECT_FALSE(is_system_info_error(record));
    EXPECT_GT(record.ram_bytes, 0u);
    EXPECT_LE(record.ram_free_bytes, record.ram_bytes);
    EXPECT_GT(record.cpu_threads, 0);
    EXPECT_LE(record.cpu_cores, record.cpu_threads);
    // Neither $USER nor $LOGNAME needs to be set: the name is the user id's.
    const std::optional<std::string> account = platform::process_account();
    ASSERT_TRUE(account);
    EXPECT_EQ(record.user, *account);
    const struct passwd* entry = ::getpwnam(account->c_str());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->pw_uid, ::getuid());
    const auto& disks = record.disks;
    EXPECT_TRUE(std::any_of(disks.begin(), disks.end(), [](const DiskInfo& d) { return d.device_id == "/"; }))
        << ::testing::PrintToString(disks);
}

}  // namespace
}  // namespace tovrin
