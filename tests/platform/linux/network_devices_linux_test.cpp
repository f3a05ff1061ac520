// The network devices window's discovery on this machine: ip's JSON through the real runner.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "core/tools/network_devices.h"
#include "platform/platform.h"

namespace tovrin {
namespace {

TEST(LinuxNeighbours, ThisMachinesCacheAsRows) {
    const auto runner = platform::make_process_runner();
    const auto rows = extra_tools::discover_devices(*runner, Host::linux);
    // Whatever the cache holds now: IPv4 addresses with hyphenated link-layer addresses.
    for (const auto& row : rows) {
        EXPECT_EQ(std::count(row.ip.begin(), row.ip.end(), '.'), 3) << row.ip;
        EXPECT_EQ(row.mac.size(), 17u) << row.mac;
        EXPECT_EQ(row.mac.find(':'), std::string::npos) << row.mac;
        EXPECT_EQ(row.state, "Détecté");
    }
    // The kernel's own table knows the same complete entries.
    std::ifstream in("/proc/net/arp");
    const std::string table((std::istreambuf_iterator<char>(in)), {});
    auto ips = [](std::vector<extra_tools::DeviceRow> list) {
        std::vector<std::string> out;
        for (const auto& r : list) out.push_back(r.ip + " " + r.mac);
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(ips(rows), ips(extra_tools::parse_proc_net_arp(table)));
}

}  // namespace
}  // namespace tovrin
