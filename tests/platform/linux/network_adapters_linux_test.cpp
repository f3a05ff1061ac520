// The Internet switch's adapters on Linux: a stand-in nmcli named by its full path (it keeps
// the device states in a file, prints them the way nmcli's terse mode does, ':' and '\'
// escaped, and really changes them on connect and disconnect), and the kernel's links read
// from a made-up /sys/class/net when there is no nmcli or it refuses.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "core/app/workers.h"
#include "core/monitoring/dashboard.h"
#include "core/monitoring/internet_control.h"
#include "core/monitoring/internet_feature.h"
#include "fakes/fake_metrics_source.h"
#include "fakes/manual_scheduler.h"
#include "fakes/manual_task_runner.h"
#include "fakes/scripted_dialogs.h"
#include "fakes/scripted_runner.h"
#include "helpers/list_probe.h"
#include "helpers/temp_dir.h"
#include "platform/linux/net_links_linux.h"
#include "platform/linux/network_adapters_linux.h"
#include "platform/platform.h"

namespace tovrin::platform {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using testing::write_file;

// A made-up /sys/class/net: one folder a link with the attribute files the kernel gives; a
// carrier of none leaves the file out, as a link that is down refuses its read.
class SysfsTree {
public:
    explicit SysfsTree(fs::path root) : root_(std::move(root)) { fs::create_directories(root_); }
    void link(const std::string& name, const std::string& operstate, std::optional<std::string> carrier,
              const std::string& flags, const std::string& type) {
        write_file(root_ / name / "operstate", operstate + "\n");
        if (carrier) write_file(root_ / name / "carrier", *carrier + "\n");
        write_file(root_ / name / "flags", flags + "\n");
        write_file(root_ / name / "type", type + "\n");
    }
    // The machine this was seen on: eth0 up with its address, two links down, loopback.
    void typical() {
        link("eth0", "up", "1", "0x1003", "1");
        link("ifb0", "down", std::nullopt, "0x82", "1");
        link("lo", "unknown", "1", "0x9", "772");
        link("enp3s0", "down", "0", "0x1003", "1");  // up, no cable
    }
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

LinuxAdapterSources kernel_only(const fs::path& sysfs, std::set<std::string> addressed,
                                std::vector<fs::path> nmcli = {}) {
    LinuxAdapterSources sources;
    sources.nmcli_candidates = std::move(nmcli);
    sources.sysfs_net = sysfs;
    sources.addressed_links = [addressed] { return addressed; };
    return sources;
}

// An executable file where a candidate nmcli is looked for; the scripted runner answers it.
fs::path planted_program(const fs::path& file) {
    write_file(file, "#!/bin/sh\nexit 0\n");
    fs::permissions(file, fs::perms::owner_all);
    return file;
}

TEST(KernelLinks, EachLinksAttributesAreReadWithinBounds) {
    testing::TempDir dir;
    SysfsTree tree(dir.path() / "net");
    tree.typical();
    write_file(tree.root() / "bonding_masters", "bond0\n");          // a file beside the links
    write_file(tree.root() / "big0" / "operstate", std::string(100000, 'u'));
    write_file(tree.root() / "big0" / "flags", "0x1003 trailing\n");  // not a number: no flags
    fs::create_directories(tree.root() / "pipe0");
    ASSERT_EQ(::mkfifo((tree.root() / "pipe0" / "operstate").c_str(), 0600), 0);  // a read would block
    write_file(tree.root() / std::string(16, 'n') / "operstate", "up\n");  // past the kernel's name limit

    const auto links = read_links(tree.root());
    ASSERT_EQ(links.size(), 6u);
    Names names;
    for (const auto& link : links) names.push_back(link.name);
    EXPECT_EQ(names, (Names{"big0", "enp3s0", "eth0", "ifb0", "lo", "pipe0"}));
    EXPECT_LE(links[0].operstate.size(), 64u);
    EXPECT_EQ(links[0].flags, 0u);
    EXPECT_EQ(links[0].type, -1);
    EXPECT_EQ(links[2].operstate, "up");
    EXPECT_TRUE(links[2].carrier);
    EXPECT_EQ(links[2].flags, 0x1003u);
    EXPECT_EQ(links[2].type, 1);
    EXPECT_FALSE(links[3].carrier);  // no carrier file
    EXPECT_EQ(links[4].type, 772);
    EXPECT_EQ(links[5].operstate, "");

    EXPECT_EQ(active_links(tree.root(), {"eth0", "ifb0", "lo", "enp3s0", "big0", "pipe0"}), Names{"eth0"});
    EXPECT_EQ(active_links(tree.root(), {"ifb0", "lo"}), Names{});
    EXPECT_EQ(active_links(dir.path() / "none", {"eth0"}), Names{});
}

TEST(KernelLinks, StateRule) {
    struct Row {
        const char* situation;
        LinkFacts link;
        bool addressed;
        bool active;
    };
    const std::vector<Row> rows = {
        {"ethernet up with carrier and address", {"eth0", "up", true, 0x1003, 1}, true, true},
        {"same without an address", {"eth0", "up", true, 0x1003, 1}, false, false},
        {"up without carrier", {"eth0", "up", false, 0x1003, 1}, true, false},
        {"down, no cable", {"eth0", "down", false, 0x1003, 1}, true, false},
        {"down by the administrator", {"eth0", "down", false, 0x1002, 1}, true, false},
        {"tunnel: unknown, IFF_UP, carrier", {"tun0", "unknown", true, 0x10d1, 65534}, true, true},
        {"unknown without IFF_UP", {"tun0", "unknown", true, 0x1000, 65534}, true, false},
        {"unknown without carrier", {"tun0", "unknown", false, 0x1001, 65534}, true, false},
        {"wireless still associating", {"wlan0", "dormant", true, 0x1003, 1}, true, false},
        {"lower layer down", {"br0", "lowerlayerdown", true, 0x1003, 1}, true, false},
        {"loopback by its type", {"lo", "unknown", true, 0x1, 772}, true, false},
        {"loopback by its flag", {"lo2", "up", true, 0x9, 1}, true, false},
        {"nothing readable", {"x0", "", false, 0, -1}, true, false},
    };
    for (const auto& row : rows) EXPECT_EQ(link_is_active(row.link, row.addressed), row.active) << row.situation;
}

TEST(KernelLinks, OnlyAddressesBeyondTheLinkCount) {
    const std::vector<std::pair<const char*, bool>> rows = {
        {"192.0.2.2", true},  {"10.0.0.1", true},     {"127.0.0.1", false}, {"127.5.5.5", false},
        {"169.254.3.4", false}, {"0.0.0.0", false},   {"fd00::2", true},    {"2001:db8::1", true},
        {"fe80::fc:ff:fe00:1", false}, {"::1", false}, {"::", false},
    };
    for (const auto& [text, usable] : rows) {
        sockaddr_storage storage{};
        auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
        if (::inet_pton(AF_INET, text, &v4->sin_addr) == 1) {
            v4->sin_family = AF_INET;
        } else {
            ASSERT_EQ(::inet_pton(AF_INET6, text, &v6->sin6_addr), 1) << text;
            v6->sin6_family = AF_INET6;
        }
        EXPECT_EQ(is_usable_address(reinterpret_cast<const sockaddr*>(&storage)), usable) << text;
    }
    sockaddr other{};
    other.sa_family = AF_UNIX;
    EXPECT_FALSE(is_usable_address(&other));
    EXPECT_FALSE(is_usable_address(nullptr));
}

TEST(KernelLinks, OnThisSystemLoopbackNeverCounts) {
    const auto addressed = links_with_address();
    EXPECT_FALSE(addressed.contains("lo"));
    const Names active = active_links("/sys/class/net", addressed);
    for (const auto& name : active) {
        EXPECT_NE(name, "lo");
        EXPECT_TRUE(addressed.contains(name)) << name;
    }
    std::string shown;
    for (const auto& name : active) shown += " " + name;
    std::printf("this system's active links:%s\n", shown.empty() ? " none" : shown.c_str());
}

// One tab-separated line a device; every call logged with its arguments between '|'.
const char* FAKE_NMCLI = R"(#!/bin/sh
here=$(dirname "$0")
line=""
for a in "$@"; do line="$line|$a"; done
printf '%s\n' "$line" >> "$here/calls"
if [ "$1" = "-t" ] && [ "$2" = "-f" ] && [ "$3" = "DEVICE,TYPE,STATE" ] && [ "$4" = "device" ]; then
  sed -e 's/\\/\\\\/g' -e 's/:/\\:/g' -e 's/\t/:/g' "$here/devices"
  exit 0
fi
[ "$1" = "device" ] || exit 2
case "$2" in disconnect) new=disconnected ;; connect) new=connected ;; *) exit 2 ;; esac
DEV="$3" NEW="$new" awk -F '\t' -v OFS='\t' '$1 == ENVIRON["DEV"] { $3 = ENVIRON["NEW"]; found = 1 } { print }
  END { exit found ? 0 : 10 }' "$here/devices" > "$here/devices.new" || { rm -f "$here/devices.new"; exit 10; }
mv "$here/devices.new" "$here/devices"
)";

class FakeNmcli : public ::testing::Test {
protected:
    void SetUp() override {
        {
            std::ofstream script(dir_.path() / "nmcli");
            script << FAKE_NMCLI;
        }
        fs::permissions(dir_.path() / "nmcli", fs::perms::owner_all);
        std::ofstream devices(dir_.path() / "devices");
        devices << "enp3s0\tethernet\tconnected\n"
                   "wl:an\\0\twifi\tconnected\n"
                   "usb $(touch pwned) 'x'\tethernet\tconnected (externally)\n"
                   "hci0\tbt\tconnected\n"
                   "wlp2s0\twifi\tdisconnected\n"
                   "enp4s0\tethernet\tconnecting (getting IP configuration)\n"
                   "lo\tloopback\tconnected (externally)\n"
                   "docker0\tbridge\tconnected\n";
        // The kernel sees a link up that nmcli leaves out: nmcli's answer is the one taken.
        SysfsTree(dir_.path() / "net").typical();
    }

    std::vector<std::string> calls() {
        std::ifstream in(dir_.path() / "calls");
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

    testing::TempDir dir_;
    // Only by its full path: the folder is on no search path.
    NmcliAdapterPort port_{std::shared_ptr<ProcessRunner>(make_process_runner()),
                           kernel_only(dir_.path() / "net", {"eth0"},
                                       {dir_.path() / "missing" / "nmcli", "nmcli", dir_.path() / "nmcli"})};
};

TEST_F(FakeNmcli, ConnectedWiredAndWirelessDevicesAreCutAndRestored) {
    EXPECT_EQ(port_.control().state, AdapterControl::State::available);
    const Names up = {"enp3s0", "wl:an\\0", "usb $(touch pwned) 'x'"};
    EXPECT_EQ(port_.active_adapters(), up);
    EXPECT_EQ(calls(), (std::vector<std::string>{"|-t|-f|DEVICE,TYPE,STATE|device", "|-t|-f|DEVICE,TYPE,STATE|device"}));

    EXPECT_TRUE(port_.cut(up));
    EXPECT_EQ(port_.active_adapters(), Names{});
    const auto after_cut = calls();
    ASSERT_EQ(after_cut.size(), 6u);
    EXPECT_EQ(after_cut[2], "|device|disconnect|enp3s0");
    EXPECT_EQ(after_cut[3], "|device|disconnect|wl:an\\0");
    EXPECT_EQ(after_cut[4], "|device|disconnect|usb $(touch pwned) 'x'");
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));  // names are arguments, never shell text

    // One device that came back is a restore; a device that is gone is not.
    EXPECT_TRUE(port_.restore({"gone0", "wl:an\\0"}));
    EXPECT_EQ(port_.active_adapters(), Names{"wl:an\\0"});
    EXPECT_FALSE(port_.restore({"gone0"}));
    EXPECT_FALSE(port_.cut({"enp3s0", "gone0"}));  // one device could not be disconnected
    EXPECT_EQ(port_.active_adapters(), Names{"wl:an\\0"});
}

// The fault this guards against: without nmcli the list was empty, so the Home page said
// offline with eth0 up. An nmcli on PATH is not taken either.
TEST_F(FakeNmcli, WithoutNmcliTheKernelsLinksAreReadAndNothingIsRun) {
    const char* path = std::getenv("PATH");
    const std::string old_path = path ? path : "";
    ::setenv("PATH", (dir_.path().string() + ":" + old_path).c_str(), 1);
    NmcliAdapterPort port(std::shared_ptr<ProcessRunner>(make_process_runner()),
                          kernel_only(dir_.path() / "net", {"eth0", "lo", "enp3s0"}, {dir_.path() / "gone" / "nmcli"}));
    EXPECT_EQ(port.active_adapters(), Names{"eth0"});
    const AdapterControl control = port.control();
    EXPECT_EQ(control.state, AdapterControl::State::program_missing);
    EXPECT_EQ(control.program, "nmcli");
    EXPECT_EQ(control.service, "NetworkManager");
    EXPECT_FALSE(port.cut({"eth0"}));
    EXPECT_FALSE(port.restore({"eth0"}));
    ::setenv("PATH", old_path.c_str(), 1);
    EXPECT_EQ(calls(), std::vector<std::string>{});
}

// NetworkManager not running: nmcli answers with an error, the kernel says what is up, and
// the switch is told nmcli refuses.
TEST(NmcliPort, AnNmcliThatRefusesLeavesTheReadToTheKernel) {
    testing::TempDir dir;
    SysfsTree(dir.path() / "net").typical();
    const std::string nmcli = planted_program(dir.path() / "bin" / "nmcli").string();
    auto runner = std::make_shared<testing::ScriptedRunner>();
    runner->on({nmcli, "-t", "-f", "DEVICE,TYPE,STATE", "device"},
               testing::exited(8, "", "Error: NetworkManager is not running.\n"));
    NmcliAdapterPort port(runner, kernel_only(dir.path() / "net", {"eth0"}, {nmcli}));
    EXPECT_EQ(port.active_adapters(), Names{"eth0"});
    EXPECT_EQ(port.control().state, AdapterControl::State::program_refused);
    EXPECT_EQ(runner->calls().size(), 2u);
}

// An nmcli that hangs is killed at its time-out and counts as a failure, so the switch that
// waits on it is put back.
TEST(NmcliPort, EveryCallIsBoundedAndATimeOutIsAFailure) {
    testing::TempDir dir;
    const std::string nmcli = planted_program(dir.path() / "nmcli").string();
    auto runner = std::make_shared<testing::ScriptedRunner>();
    const std::vector<std::string> list = {nmcli, "-t", "-f", "DEVICE,TYPE,STATE", "device"};
    runner->on(list, testing::timed_out());
    runner->on({nmcli, "device", "disconnect", "enp3s0"}, testing::timed_out());
    runner->on({nmcli, "device", "connect", "enp3s0"}, testing::timed_out());
    NmcliAdapterPort port(runner, kernel_only(dir.path() / "net", {}, {nmcli}));
    EXPECT_EQ(port.active_adapters(), Names{});
    EXPECT_FALSE(port.cut({"enp3s0"}));
    EXPECT_FALSE(port.restore({"enp3s0"}));
    const auto calls = runner->calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].options.timeout_seconds, ADAPTER_READ_TIMEOUT_S);
    EXPECT_EQ(calls[1].options.timeout_seconds, ADAPTER_CHANGE_TIMEOUT_S);
    EXPECT_EQ(calls[2].options.timeout_seconds, ADAPTER_CHANGE_TIMEOUT_S);
}

// The Home page over the port as the program builds it, on a machine without nmcli: the
// Internet card, the network card and the switch follow the kernel's eth0, and a press says
// what it needs.
TEST(NmcliPort, WithoutNmcliTheHomePageShowsTheLinkAndThePressSaysWhatItNeeds) {
    testing::TempDir dir;
    SysfsTree(dir.path() / "net").typical();
    testing::ManualScheduler scheduler;
    testing::ManualTaskRunner tasks;
    Workers workers{scheduler, tasks};
    DashboardFeature dashboard{workers, {std::make_shared<testing::FakeMetricsSource>()}};
    testing::ScriptedDialogs dialogs;
    auto runner = std::make_shared<testing::ScriptedRunner>();
    InternetServices services;
    services.adapters = std::make_shared<NmcliAdapterPort>(
        runner, kernel_only(dir.path() / "net", {"eth0"}, {dir.path() / "gone" / "nmcli"}));
    services.dialogs = &dialogs;
    services.dashboard = &dashboard;
    services.sleep = [](int) {};
    InternetFeature internet(workers, services);
    const auto settle = [&] {
        do scheduler.advance(0);
        while (tasks.run_all() > 0);
        scheduler.advance(0);
    };
    const auto card_texts = [&](Language lang) {
        draw::DisplayList list;
        NetworkCardState card;
        card.active = dashboard.state().internet_switch_online;
        draw_network_card(list, {&DARK_COLORS, lang}, 204, 136, card);
        return std::make_pair(testing::first_tagged<draw::Text>(list, "status")->text,
                              testing::first_tagged<draw::Text>(list, "switch_text")->text);
    };

    internet.startup_job("refresh_network_status_async")();
    settle();
    EXPECT_EQ(card_texts(Language::fr), std::make_pair(std::string("ACTIF"), std::string("ON")));
    EXPECT_NE(metric_card_value("network", dashboard.dashboard_figures(), Language::fr).detail, "Hors ligne");

    ASSERT_TRUE(dashboard.press_internet_switch());
    settle();
    EXPECT_EQ(card_texts(Language::fr), std::make_pair(std::string("ACTIF"), std::string("ON")));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message,
              "Couper ou rétablir la connexion demande nmcli de NetworkManager, absent de ce système.");
    EXPECT_TRUE(runner->calls().empty());

    // The link goes down: the next read says so.
    SysfsTree(dir.path() / "net").link("eth0", "down", "0", "0x1003", "1");
    internet.refresh_network_status_async();
    settle();
    EXPECT_EQ(card_texts(Language::en), std::make_pair(std::string("INACTIVE"), std::string("OFF")));
    EXPECT_EQ(metric_card_value("network", dashboard.dashboard_figures(), Language::en).detail, "Offline");
}

TEST(NmcliTerse, EscapedSeparatorsAndBackslashes) {
    EXPECT_EQ(nmcli_terse_fields("a\\:b:wifi:connected"), (Names{"a:b", "wifi", "connected"}));
    EXPECT_EQ(nmcli_terse_fields("a\\\\:b"), (Names{"a\\", "b"}));
    EXPECT_EQ(nmcli_terse_fields("::"), (Names{"", "", ""}));
    EXPECT_EQ(nmcli_terse_fields("trailing\\"), Names{"trailing\\"});
}

}  // namespace
}  // namespace tovrin::platform
