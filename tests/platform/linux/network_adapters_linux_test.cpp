// The Internet switch's adapters through a stand-in nmcli first on PATH: it keeps the device
// states in a file, prints them the way nmcli's terse mode does (':' and '\' escaped), and
// really changes them on connect and disconnect.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/monitoring/internet_control.h"
#include "fakes/scripted_runner.h"
#include "helpers/temp_dir.h"
#include "platform/linux/network_adapters_linux.h"
#include "platform/platform.h"

namespace tovrin::platform {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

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
        const char* path = std::getenv("PATH");
        old_path_ = path ? path : "";
        ::setenv("PATH", (dir_.path().string() + ":" + old_path_).c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", old_path_.c_str(), 1); }

    std::vector<std::string> calls() {
        std::ifstream in(dir_.path() / "calls");
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

    testing::TempDir dir_;
    std::string old_path_;
    NmcliAdapterPort port_{std::shared_ptr<ProcessRunner>(make_process_runner())};
};

TEST_F(FakeNmcli, ConnectedWiredAndWirelessDevicesAreCutAndRestored) {
    const Names up = {"enp3s0", "wl:an\\0", "usb $(touch pwned) 'x'"};
    EXPECT_EQ(port_.active_adapters(), up);
    EXPECT_EQ(calls(), std::vector<std::string>{"|-t|-f|DEVICE,TYPE,STATE|device"});

    EXPECT_TRUE(port_.cut(up));
    EXPECT_EQ(port_.active_adapters(), Names{});
    const auto after_cut = calls();
    ASSERT_EQ(after_cut.size(), 5u);
    EXPECT_EQ(after_cut[1], "|device|disconnect|enp3s0");
    EXPECT_EQ(after_cut[2], "|device|disconnect|wl:an\\0");
    EXPECT_EQ(after_cut[3], "|device|disconnect|usb $(touch pwned) 'x'");
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));  // names are arguments, never shell text

    // One device that came back is a restore; a device that is gone is not.
    EXPECT_TRUE(port_.restore({"gone0", "wl:an\\0"}));
    EXPECT_EQ(port_.active_adapters(), Names{"wl:an\\0"});
    EXPECT_FALSE(port_.restore({"gone0"}));
    EXPECT_FALSE(port_.cut({"enp3s0", "gone0"}));  // one device could not be disconnected
    EXPECT_EQ(port_.active_adapters(), Names{"wl:an\\0"});
}

TEST_F(FakeNmcli, WithoutNmcliNoAdapterIsFound) {
    ::setenv("PATH", (dir_.path() / "empty").string().c_str(), 1);
    EXPECT_EQ(port_.active_adapters(), Names{});
    EXPECT_FALSE(port_.cut({"enp3s0"}));
    EXPECT_FALSE(port_.restore({"enp3s0"}));
}

// An nmcli that hangs is killed at its time-out and counts as a failure, so the switch that
// waits on it is put back.
TEST(NmcliPort, EveryCallIsBoundedAndATimeOutIsAFailure) {
    auto runner = std::make_shared<testing::ScriptedRunner>();
    const std::vector<std::string> list = {"nmcli", "-t", "-f", "DEVICE,TYPE,STATE", "device"};
    runner->on(list, testing::timed_out());
    runner->on({"nmcli", "device", "disconnect", "enp3s0"}, testing::timed_out());
    runner->on({"nmcli", "device", "connect", "enp3s0"}, testing::timed_out());
    NmcliAdapterPort port(runner);
    EXPECT_EQ(port.active_adapters(), Names{});
    EXPECT_FALSE(port.cut({"enp3s0"}));
    EXPECT_FALSE(port.restore({"enp3s0"}));
    const auto calls = runner->calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].options.timeout_seconds, ADAPTER_READ_TIMEOUT_S);
    EXPECT_EQ(calls[1].options.timeout_seconds, ADAPTER_CHANGE_TIMEOUT_S);
    EXPECT_EQ(calls[2].options.timeout_seconds, ADAPTER_CHANGE_TIMEOUT_S);
}

TEST(NmcliTerse, EscapedSeparatorsAndBackslashes) {
    EXPECT_EQ(nmcli_terse_fields("a\\:b:wifi:connected"), (Names{"a:b", "wifi", "connected"}));
    EXPECT_EQ(nmcli_terse_fields("a\\\\:b"), (Names{"a\\", "b"}));
    EXPECT_EQ(nmcli_terse_fields("::"), (Names{"", "", ""}));
    EXPECT_EQ(nmcli_terse_fields("trailing\\"), Names{"trailing\\"});
}

}  // namespace
}  // namespace tovrin::platform
