/*
 * Tests for collecting the system record from a fake registry and fake system facts: reading one
 * registry value, building the Windows line, filling each field or its dash fallback, the JSON key
 * order, enumerating display adapters, listing fixed disks, reading memory, and turning exceptions
 * into an error record. FakeRegistry and FakeSystemFacts are filled with plain values, so each
 * case shows what the collection code does with one source present, malformed or absent.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/sysinfo/system_info.h"
#include "fakes/fake_registry.h"
#include "fakes/fake_system_facts.h"
#include "helpers/system_info_print.h"

namespace tovrin {
namespace {

using nlohmann::ordered_json;
using testing::FakeRegistry;
using testing::FakeSystemFacts;
using Strings = std::vector<std::string>;

// The registry paths the collection reads. Values set under these paths feed the Windows, CPU and
// board fields.
const std::string CURRENT_VERSION = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
const std::string BIOS = "HARDWARE\\DESCRIPTION\\System\\BIOS";
const std::string CPU0 = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
// Adapters are looked up as subkeys of the display class key, for example DISPLAY + "\\0000".
const std::string DISPLAY(DISPLAY_CLASS_KEY);
constexpr auto HKLM = RegistryHive::local_machine;

// ordered_json keeps keys in insertion order, so the list returned here shows the order to_json
// wrote them in.
std::vector<std::string> keys_of(const ordered_json& record) {
    std::vector<std::string> keys;
    for (const auto& item : record.items()) keys.push_back(item.key());
    return keys;
}

TEST(RegistryValue, GivesTextFormsAndTheDefaultOnFailure) {
    FakeRegistry reg;
    // Each set call returns the fake, so calls chain. The value's type picks the registry type:
    // string, list of strings or 64-bit number.
    reg.set("K", "padded", std::string("  Intel(R) Core(TM) i7 \t\r\n"))
        .set("K", "bios", Strings{"ALASKA - 1072", "", "1.20"})
        .set("K", "blank items", Strings{"", "", ""})
        .set("K", "number", std::uint64_t{4294967296})
        .set("K", "empty", std::string());
    reg.set("K", "only32", std::string("seen by 32-bit programs"), HKLM, RegistryView::view_32);
    reg.set("K", "user", std::string("per user"), RegistryHive::current_user);

    // The cases show that values are trimmed, including tab, CR and LF. A string list is joined
    // with single spaces and its empty items skipped; a list of only empty items gives "", not the
    // fallback. A number is written in decimal, even past 32 bits. Paths and names match whatever
    // their case. The fallback is used only when the key or value is missing, or stored only in
    // the 32-bit view or another hive.
    const struct {
        std::string path, name, fallback, expected;
    } cases[] = {
        {"K", "padded", "", "Intel(R) Core(TM) i7"},
        {"K", "bios", "", "ALASKA - 1072 1.20"},
        {"K", "blank items", "x", ""},
        {"K", "number", "", "4294967296"},
        {"k", "EMPTY", "x", ""},  // read fine, so not the default
        {"K", "missing", "", ""},
        {"K", "missing", "fallback", "fallback"},
        {"No\\Such\\Key", "padded", "fallback", "fallback"},
        {"K", "only32", "fallback", "fallback"},  // the 64-bit view only
        {"K", "user", "fallback", "fallback"},    // the hive asked for only
    };
    for (const auto& c : cases) {
        // The stream output names the failing case, since the loop alone would not show which one
        // failed.
        EXPECT_EQ(registry_value(reg, HKLM, c.path, c.name, c.fallback), c.expected) << c.path << " " << c.name;
    }
}

TEST(SystemInfoRecord, WindowsIsTheProductNameThenTheDisplayVersion) {
    // Each part is optional, to tell an absent value apart from an empty one.
    const struct {
        std::optional<std::string> product, display_version;
        std::string expected;
    } cases[] = {
        {"Windows 10 Pro", "23H2", "Windows 10 Pro 23H2"},
        {"Windows 10 Pro", "", "Windows 10 Pro"},
        {"Windows 10 Pro", std::nullopt, "Windows 10 Pro"},
        {std::nullopt, "23H2", "Windows 23H2"},
        {std::nullopt, std::nullopt, "Windows"},
        {"  Windows 11 Home ", " 24H2 ", "Windows 11 Home 24H2"},
        {"   ", "   ", "Windows"},
    };
    // Each part is trimmed first. A missing or blank product becomes "Windows", and the version is
    // added after one space only when it is not blank, so "   ", "   " gives just "Windows".
    for (const auto& c : cases) {
        FakeRegistry reg;
        if (c.product) reg.set(CURRENT_VERSION, "ProductName", *c.product);
        if (c.display_version) reg.set(CURRENT_VERSION, "DisplayVersion", *c.display_version);
        EXPECT_EQ(fetch_system_info_fast(reg, FakeSystemFacts{}).windows, c.expected) << c.expected;
    }
}

// A machine where every source answers.
struct FullMachine {
    // The CPU name carries trailing spaces and the BIOS version is a string list with an empty
    // item. The expected record shows both being trimmed and joined.
    FullMachine() {
        reg->set(CURRENT_VERSION, "ProductName", std::string("Windows 10 Pro"))
            .set(CURRENT_VERSION, "DisplayVersion", std::string("23H2"))
            .set(CURRENT_VERSION, "CurrentBuildNumber", std::string("19045"))
            .set(CPU0, "ProcessorNameString", std::string("AMD Ryzen 7 5800X 8-Core Processor           "))
            .set(BIOS, "SystemManufacturer", std::string("Micro-Star International Co., Ltd."))
            .set(BIOS, "SystemProductName", std::string("MS-7C56"))
            .set(BIOS, "BaseBoardManufacturer", std::string("Micro-Star International Co., Ltd."))
            .set(BIOS, "BaseBoardProduct", std::string("B550-A PRO (MS-7C56)"))
            .set(BIOS, "BIOSVersion", Strings{"ALASKA - 1072", "", "1.20"})
            .set(DISPLAY + "\\0000", "DriverDesc", std::string("AMD Radeon RX 6800 XT"))
            .set(DISPLAY + "\\0000", "HardwareInformation.qwMemorySize", std::uint64_t{17163091968});
        // COMPUTERNAME and USERNAME from the environment become the computer and user fields.
        facts->env = {{"COMPUTERNAME", "DESKTOP-LEA"}, {"USERNAME", "Léa"}};
        // MemoryStatus holds the total bytes, then the available bytes.
        facts->memory = MemoryStatus{34281857024, 20000000000};
        // The processor count becomes cpu_threads. cpu_cores stays 0 in the expected record,
        // because nothing here sets it.
        facts->processors = 16;
        // Each drive holds its type, its size and free bytes, and its label.
        facts->drives['C'] = {DRIVE_TYPE_FIXED, DiskSpace{1000202039296, 400000000000}, std::string("Système")};
    }
    // Held by shared_ptr because RegistrySystemInfoSource takes both sources that way.
    std::shared_ptr<FakeRegistry> reg = std::make_shared<FakeRegistry>();
    std::shared_ptr<FakeSystemFacts> facts = std::make_shared<FakeSystemFacts>();
};

TEST(SystemInfoRecord, ReadsEveryField) {
    const FullMachine machine;
    // Going through the source class must give the same record as the free fetch_system_info_fast.
    const SystemInfo record = RegistrySystemInfoSource(machine.reg, machine.facts).fetch_system_info_fast();

    const SystemInfo expected{
        .computer = "DESKTOP-LEA",
        .user = "Léa",
        .windows = "Windows 10 Pro 23H2",
        .build = "19045",
        .cpu = "AMD Ryzen 7 5800X 8-Core Processor",
        .cpu_cores = 0,
        .cpu_threads = 16,
        .ram_bytes = 34281857024,
        .ram_free_bytes = 20000000000,
        .manufacturer = "Micro-Star International Co., Ltd.",
        .model = "MS-7C56",
        .board_manufacturer = "Micro-Star International Co., Ltd.",
        .board_product = "B550-A PRO (MS-7C56)",
        .bios = "ALASKA - 1072 1.20",
        .gpu = {{"AMD Radeon RX 6800 XT", 17163091968}},
        .disks = {{"C:", 1000202039296, 400000000000, "Système"}},
    };
    EXPECT_EQ(record, expected);
}

TEST(SystemInfoRecord, NothingReadableGivesEveryStandIn) {
    FakeRegistry reg;
    FakeSystemFacts facts;
    // An environment variable that is set but empty is treated like an absent one, so the computer
    // field is "-".
    facts.env = {{"COMPUTERNAME", ""}};  // set but empty counts as missing
    facts.processors = 0;

    // Text fields fall back to "-" and counts to 0. The GPU list falls back to one {"-", 0} entry,
    // while the disk list stays empty.
    const SystemInfo expected{
        .computer = "-", .user = "-", .windows = "Windows", .build = "-", .cpu = "-",
        .cpu_cores = 0, .cpu_threads = 0, .ram_bytes = 0, .ram_free_bytes = 0,
        .manufacturer = "-", .model = "-", .board_manufacturer = "-", .board_product = "-", .bios = "-",
        .gpu = {{"-", 0}}, .disks = {},
    };
    EXPECT_EQ(fetch_system_info_fast(reg, facts), expected);
    // A refused processor count and a count of 0 must give the same record.
    facts.processors = std::nullopt;  // refused, not zero
    EXPECT_EQ(fetch_system_info_fast(reg, facts), expected);
}

// In JSON a core or thread count of 0 is written as "-", while memory and disk byte counts stay
// numbers.
TEST(SystemInfoJson, KeepsTheFixedKeyOrderAndShowsUnknownCountsAsADash) {
    const FullMachine machine;
    const ordered_json record = to_json(fetch_system_info_fast(*machine.reg, *machine.facts));

    const ordered_json expected = {
        {"Computer", "DESKTOP-LEA"},
        {"User", "Léa"},
        {"Windows", "Windows 10 Pro 23H2"},
        {"Build", "19045"},
        {"Cpu", "AMD Ryzen 7 5800X 8-Core Processor"},
        {"CpuCores", "-"},
        {"CpuThreads", 16},
        {"RamBytes", 34281857024},
        {"RamFreeBytes", 20000000000},
        {"Manufacturer", "Micro-Star International Co., Ltd."},
        {"Model", "MS-7C56"},
        {"BoardManufacturer", "Micro-Star International Co., Ltd."},
        {"BoardProduct", "B550-A PRO (MS-7C56)"},
        {"Bios", "ALASKA - 1072 1.20"},
        {"Gpu", {{{"Name", "AMD Radeon RX 6800 XT"}, {"AdapterRAM", 17163091968}}}},
        {"Disks",
         {{{"DeviceID", "C:"}, {"Size", 1000202039296}, {"FreeSpace", 400000000000}, {"VolumeName", "Système"}}}},
    };
    EXPECT_EQ(record, expected) << record.dump(1);
    EXPECT_EQ(keys_of(record), system_info_keys());
    // Nested entries keep a fixed key order too: Name then AdapterRAM for adapters, and DeviceID,
    // Size, FreeSpace, VolumeName for disks.
    EXPECT_EQ(keys_of(record["Gpu"][0]), (Strings{"Name", "AdapterRAM"}));
    EXPECT_EQ(keys_of(record["Disks"][0]), (Strings{"DeviceID", "Size", "FreeSpace", "VolumeName"}));

    // With nothing readable, CpuThreads also turns into "-", RAM stays 0, and Disks is an empty
    // array rather than missing.
    const ordered_json stand_ins = to_json(fetch_system_info_fast(FakeRegistry{}, FakeSystemFacts{}));
    const ordered_json expected_stand_ins = {
        {"Computer", "-"},     {"User", "-"},         {"Windows", "Windows"},   {"Build", "-"},
        {"Cpu", "-"},          {"CpuCores", "-"},     {"CpuThreads", "-"},      {"RamBytes", 0},
        {"RamFreeBytes", 0},   {"Manufacturer", "-"}, {"Model", "-"},           {"BoardManufacturer", "-"},
        {"BoardProduct", "-"}, {"Bios", "-"},         {"Gpu", {{{"Name", "-"}, {"AdapterRAM", 0}}}},
        {"Disks", ordered_json::array()},
    };
    EXPECT_EQ(stand_ins, expected_stand_ins) << stand_ins.dump(1);
    EXPECT_EQ(keys_of(stand_ins), system_info_keys());

    // An error record serialises to only its error key, with none of the usual keys.
    EXPECT_EQ(to_json(system_info_error_record("registry exploded")), (ordered_json{{"Erreur", "registry exploded"}}));
}

// Only subkeys made of digits and with a non-blank DriverDesc count. That skips 0001 (no
// description), Properties and 00a4 (not all digits) and 0003 (blank).
TEST(DisplayAdapters, TakesDigitSubkeysWithADescriptionInEnumerationOrder) {
    FakeRegistry reg;
    reg.set(DISPLAY + "\\0000", "DriverDesc", std::string("NVIDIA GeForce RTX 3070"))
        .set(DISPLAY + "\\0000", "HardwareInformation.qwMemorySize", std::uint64_t{8589934592})
        .set(DISPLAY + "\\0001", "DriverData", std::string("no description here"))
        .set(DISPLAY + "\\Properties", "DriverDesc", std::string("not an adapter"))
        .set(DISPLAY + "\\0003", "DriverDesc", std::string("  "))
        .set(DISPLAY + "\\0002", "DriverDesc", std::string("Microsoft Basic Display Adapter"))
        .set(DISPLAY + "\\0002", "HardwareInformation.qwMemorySize", std::string("1024"))
        .set(DISPLAY + "\\00a4", "DriverDesc", std::string("not digits only"))
        .set(DISPLAY + "\\0004", "DriverDesc", std::string("Intel(R) UHD Graphics 770"));

    // The memory size counts only when stored as a number. The string "1024" gives 0, the same as
    // an absent value.
    const std::vector<GpuInfo> expected = {
        {"NVIDIA GeForce RTX 3070", 8589934592},
        {"Microsoft Basic Display Adapter", 0},  // not stored as a number
        {"Intel(R) UHD Graphics 770", 0},        // not stored at all
    };
    EXPECT_EQ(read_display_adapters(reg), expected);
}

// The single dash record stands for "no adapter found", whether the class key is missing or none
// of its subkeys qualifies.
TEST(DisplayAdapters, NoUsableSubkeyGivesTheSingleDashRecord) {
    const std::vector<GpuInfo> dash = {{"-", 0}};

    FakeRegistry no_class_key;
    EXPECT_EQ(read_display_adapters(no_class_key), dash);

    FakeRegistry only_properties;
    only_properties.set(DISPLAY + "\\Properties", "DriverDesc", std::string("x"))
        .set(DISPLAY + "\\0000", "ProviderName", std::string("Microsoft"));
    EXPECT_EQ(read_display_adapters(only_properties), dash);
}

// Only fixed drives whose space can be read are kept. The CD drive, the removable and the remote
// drives are dropped, and so is F, whose space is refused. X is kept with an empty label.
TEST(FixedDisks, KeepsFixedDrivesWithTheirSpaceInLetterOrder) {
    FakeSystemFacts facts;
    facts.drives['E'] = {DRIVE_TYPE_FIXED, DiskSpace{2000, 500}, std::string("Data")};
    facts.drives['C'] = {DRIVE_TYPE_FIXED, DiskSpace{1000, 250}, std::string("")};
    facts.drives['D'] = {DRIVE_TYPE_CDROM, DiskSpace{700, 0}, std::string("DVD")};
    facts.drives['F'] = {DRIVE_TYPE_FIXED, std::nullopt, std::string("locked")};  // free space refused
    facts.drives['G'] = {DRIVE_TYPE_REMOVABLE, DiskSpace{64, 32}, std::string("USB")};
    facts.drives['H'] = {DRIVE_TYPE_REMOTE, DiskSpace{64, 32}, std::string("share")};
    facts.drives['X'] = {DRIVE_TYPE_FIXED, DiskSpace{30, 10}, std::nullopt};  // label refused
    facts.drives['Z'] = {DRIVE_TYPE_FIXED, DiskSpace{9, 9}, std::string("Z")};
    // These are bits 26 to 31, past the 26 letters A to Z, and must add no drive.
    facts.extra_drive_bits = 0xFC000000u;  // beyond Z: no drive letter

    const std::vector<DiskInfo> expected = {
        {"C:", 1000, 250, ""},
        {"E:", 2000, 500, "Data"},
        {"X:", 30, 10, ""},
        {"Z:", 9, 9, "Z"},
    };
    EXPECT_EQ(read_fixed_disks(facts), expected);
}

TEST(FixedDisks, NoDriveGivesAnEmptyList) {
    // Unlike adapters, having no drive gives no placeholder entry.
    EXPECT_TRUE(read_fixed_disks(FakeSystemFacts{}).empty());
}

// A refused memory read gives zeros for both fields.
TEST(MemoryStatusRead, RefusalGivesZeros) {
    FakeSystemFacts facts;
    EXPECT_EQ(read_memory_status(facts).total_bytes, 0u);
    EXPECT_EQ(read_memory_status(facts).available_bytes, 0u);
    facts.memory = MemoryStatus{16, 4};
    EXPECT_EQ(read_memory_status(facts).total_bytes, 16u);
    EXPECT_EQ(read_memory_status(facts).available_bytes, 4u);
}

class ThrowingSource : public SystemInfoSource {
public:
    SystemInfo fetch_system_info_fast() const override { throw std::runtime_error("registry exploded"); }
};

// Throws an int, which is not a std::exception, to check the catch-all path.
class OpaqueThrowingSource : public SystemInfoSource {
public:
    SystemInfo fetch_system_info_fast() const override { throw 42; }
};

TEST(BackgroundCollection, AnEscapingErrorBecomesTheErrorRecord) {
    // The message of a std::exception becomes the error field. Every other field stays at its
    // default.
    const SystemInfo error = fetch_system_info(ThrowingSource{});
    EXPECT_EQ(error, SystemInfo{.error = "registry exploded"});  // nothing else set
    EXPECT_TRUE(is_system_info_error(error));

    const SystemInfo opaque = fetch_system_info(OpaqueThrowingSource{});
    EXPECT_TRUE(is_system_info_error(opaque));
    // Even an exception without a message must leave some non-empty error text.
    EXPECT_FALSE(opaque.error.value_or("").empty());

    // A source that reads nothing is still a normal record with dash fields, not an error.
    const SystemInfo record = fetch_system_info(RegistrySystemInfoSource(
        std::make_shared<FakeRegistry>(), std::make_shared<FakeSystemFacts>()));
    EXPECT_FALSE(is_system_info_error(record));
    EXPECT_EQ(record.windows, "Windows");
}

}  // namespace
}  // namespace tovrin
