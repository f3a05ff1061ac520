// The kernel's IP configuration: which program is asked what, and how the DNS and DHCP
// answers of systemd-resolved, resolv.conf and NetworkManager reach the records.
#include <gtest/gtest.h>

#include <fstream>

#include "fakes/scripted_runner.h"
#include "helpers/temp_dir.h"
#include "platform/linux/ip_config_linux.h"

namespace tovrin::platform {
namespace {

using testing::exited;
using Strings = std::vector<std::string>;

// Answer to `ip -j address`: a loopback link, enp3s0 whose address is marked dynamic, and wg0 with
// a static one; the tests expect only enp3s0 and wg0 back, in that order.
const char* ADDRESSES = R"([
  {"ifname":"lo","flags":["LOOPBACK","UP"],"link_type":"loopback","addr_info":[{"family":"inet","local":"127.0.0.1"}]},
  {"ifname":"enp3s0","flags":["UP"],"address":"52:54:00:12:34:56",
   "addr_info":[{"family":"inet","local":"192.168.1.20","dynamic":true}]},
  {"ifname":"wg0","flags":["UP"],"addr_info":[{"family":"inet","local":"10.8.0.2"}]}])";

// Each fixture has its own root with etc/resolv.conf holding two servers, one IPv6, plus scripted
// answers for the three ip calls; resolvectl and nmcli have no answer unless a test adds one.
struct KernelFixture {
    KernelFixture() {
        std::filesystem::create_directories(root.path() / "etc");
        std::ofstream(root.path() / "etc" / "resolv.conf") << "nameserver 192.168.1.1\nnameserver fd00::1\n";
        runner->on({"ip", "-j", "address"}, exited(0, ADDRESSES));
        runner->on({"ip", "-j", "-4", "route", "show", "default"},
                   exited(0, R"([{"dst":"default","gateway":"192.168.1.1","dev":"enp3s0"}])"));
        runner->on({"ip", "-j", "-6", "route", "show", "default"}, exited(0, "[]"));
    }
    // Builds a new source on every call, so an answer a test adds or replaces with on() is used by
    // the next read.
    std::vector<IpAdapter> read() { return KernelIpConfigSource(runner, root.path()).collect_ip_configuration(); }
    // The recorded calls reduced to their argument lists, in the order they were made.
    std::vector<Strings> argvs() const {
        std::vector<Strings> out;
        for (const auto& call : runner->calls()) out.push_back(call.argv);
        return out;
    }

    tovrin::testing::TempDir root{"ip_kernel"};
    std::shared_ptr<tovrin::testing::ScriptedRunner> runner = std::make_shared<tovrin::testing::ScriptedRunner>();
};

TEST(KernelIpConfig, WithoutResolvedOrNetworkManagerTheMachineFilesAndKernelFlagsAnswer) {
    KernelFixture f;  // resolvectl and nmcli are not installed
    const auto adapters = f.read();
    ASSERT_EQ(adapters.size(), 2u);
    EXPECT_EQ(adapters[0].description, "enp3s0");
    EXPECT_EQ(adapters[0].gateway, Strings{"192.168.1.1"});
    // With no NetworkManager answer, the kernel's dynamic mark decides: enp3s0 true, wg0 false.
    EXPECT_TRUE(adapters[0].dhcp);
    EXPECT_FALSE(adapters[1].dhcp);
    // Without resolvectl, every adapter takes the resolv.conf servers, IPv6 included.
    for (const auto& adapter : adapters) EXPECT_EQ(adapter.dns, (Strings{"192.168.1.1", "fd00::1"}));
    // nmcli is tried once: missing, it is not asked again for the next interface.
    EXPECT_EQ(f.argvs(), (std::vector<Strings>{{"ip", "-j", "address"},
                                               {"ip", "-j", "-4", "route", "show", "default"},
                                               {"ip", "-j", "-6", "route", "show", "default"},
                                               {"resolvectl", "dns"},
                                               {"nmcli", "-t", "-f", "DHCP4", "device", "show", "enp3s0"}}));
    // Every call, the ip calls included, carries a 5 second timeout.
    for (const auto& call : f.runner->calls()) EXPECT_EQ(call.options.timeout_seconds, 5.0);
}

TEST(KernelIpConfig, ResolvedServersPerLinkAndNetworkManagerLeases) {
    KernelFixture f;
    // Link 2 names its own server; Link 3 names none, so wg0 falls back to the Global one.
    f.runner->on({"resolvectl", "dns"}, exited(0, "Global: 9.9.9.9\nLink 2 (enp3s0): 192.168.1.1\nLink 3 (wg0):\n"));
    // A lease NetworkManager holds wins over the kernel; an interface it does not manage keeps
    // the kernel's flag.
    f.runner->on({"nmcli", "-t", "-f", "DHCP4", "device", "show", "enp3s0"}, exited(0, "DHCP4.OPTION[1]:a = b\n"));
    // Exit 10 with "not found": wg0 is not managed by NetworkManager and keeps the kernel's flag.
    f.runner->on({"nmcli", "-t", "-f", "DHCP4", "device", "show", "wg0"}, exited(10, "", "Error: Device 'wg0' not found."));
    const auto adapters = f.read();
    ASSERT_EQ(adapters.size(), 2u);
    EXPECT_EQ(adapters[0].dns, Strings{"192.168.1.1"});
    EXPECT_EQ(adapters[1].dns, Strings{"9.9.9.9"});
    EXPECT_TRUE(adapters[0].dhcp);
    EXPECT_FALSE(adapters[1].dhcp);

    // Replaces the enp3s0 answer for the next read with an empty DHCP4 section, so NetworkManager
    // holds no lease.
    f.runner->on({"nmcli", "-t", "-f", "DHCP4", "device", "show", "enp3s0"}, exited(0, "\n"));
    EXPECT_FALSE(f.read()[0].dhcp);  // a static address NetworkManager set, though marked dynamic
}

TEST(KernelIpConfig, AMissingOrFailingIpIsDescribed) {
    KernelFixture f;
    // ip not installed: the message names the program and its package and ends with the system's
    // error text.
    f.runner->on({"ip", "-j", "address"}, tovrin::testing::not_found());
    try {
        f.read();
        FAIL() << "no failure";
    } catch (const IpConfigError& e) {
        EXPECT_EQ(std::string(e.what()), "ip (iproute2) introuvable : No such file or directory");
    }
    // ip present but rejecting -j with exit 255, then ip timing out: each must throw the same
    // error type.
    f.runner->on({"ip", "-j", "address"}, exited(255, "", "Option \"-j\" is unknown\n"));
    EXPECT_THROW(f.read(), IpConfigError);
    f.runner->on({"ip", "-j", "address"}, tovrin::testing::timed_out());
    EXPECT_THROW(f.read(), IpConfigError);
}

}  // namespace
}  // namespace tovrin::platform
