// The network devices window's discovery through a fake arp.exe that prints canned output.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/tools/network_devices.h"
#include "platform/platform.h"
#include "platform/windows/win_test_support.h"

namespace tovrin {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<extra_tools::DeviceRow>;

// The fake lies in the working folder and answers from it; the runner reaches it by full path.
class FakeArp : public ::testing::Test {
protected:
    // Copies the fake tool in as arp.exe and makes the test folder current; TearDown puts the
    // previous working folder back.
    void SetUp() override {
        previous_ = fs::current_path();
        fs::copy_file(test::test_program_dir() / L"tovrin_fake_tool.exe", dir_.path() / L"arp.exe");
        fs::current_path(dir_.path());
    }
    void TearDown() override { fs::current_path(previous_); }
    // Writes a file the fake answers from, such as arp.out.out for output or arp.out.code for an
    // exit code.
    void answer(const std::string& file, const std::string& text) {
        std::ofstream(dir_.path() / file, std::ios::binary) << text;
    }
    // Reads the arp.args file the fake leaves, one argument per line.
    std::string arguments() const {
        std::ifstream in(dir_.path() / "arp.args", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    testing::TempDir dir_;
    fs::path previous_;
    test::FakeProgramsRunner runner_{dir_.path(), {"arp"}};
};

// French arp -a output over two interfaces: interface and header lines are skipped and every
// address row, broadcast included, becomes a device in order; the fake was called with -a alone.
TEST_F(FakeArp, FrenchOutputWithTwoInterfaces) {
    answer("arp.out.out",
           "\r\nInterface : 192.168.0.14 --- 0x7\r\n"
           "  Adresse Internet      Adresse physique      Type\r\n"
           "  192.168.0.254         e4-9e-12-aa-bb-cc     dynamique\r\n"
           "  192.168.0.255         ff-ff-ff-ff-ff-ff     statique\r\n"
           "\r\nInterface : 10.8.0.2 --- 0x12\r\n"
           "  Adresse Internet      Adresse physique      Type\r\n"
           "  10.8.0.1              00-ff-6a-10-20-30     dynamique\r\n");
    EXPECT_EQ(extra_tools::discover_devices(runner_, Host::windows),
              (Rows{{"192.168.0.254", "e4-9e-12-aa-bb-cc"}, {"192.168.0.255", "ff-ff-ff-ff-ff-ff"}, {"10.8.0.1", "00-ff-6a-10-20-30"}}));
    EXPECT_EQ(arguments(), "-a\n");
}

// An error exit with the no-entries message in the console code page yields no devices.
TEST_F(FakeArp, EmptyCacheWithAnErrorCodeListsNothing) {
    answer("arp.out.out", "Aucune entr\x82" "e ARP trouv\x82" "e.\r\n");  // OEM code page bytes
    answer("arp.out.code", "1");
    EXPECT_TRUE(extra_tools::discover_devices(runner_, Host::windows).empty());
}

}  // namespace
}  // namespace tovrin
