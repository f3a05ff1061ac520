/*
 * Exercises the component checks against a fake registry. It covers the version helpers that
 * parse, compare and pick version texts and match names to a label and architecture. It then
 * covers the rows that ComponentChecks builds from runtime keys, uninstall entries and the DirectX
 * key. The helpers below write the key and value layout the checks read, so each test seeds only
 * what it needs and reads one row back by label. The uninstall list is read through an injected
 * clock, so its thirty-second reuse can be stepped without waiting; the last tests cover reading
 * EnableLUA and the command and question used to switch UAC.
 */
#include <gtest/gtest.h>

#include "core/diagnostic/component_checks.h"
#include "fakes/fake_registry.h"

namespace tovrin {
namespace {

using testing::FakeRegistry;
using testing::POLICIES_SYSTEM_KEY;

// Ends with a separator so the runtime version can be appended directly, as runtime_key does.
const std::string RUNTIMES = "SOFTWARE\\Microsoft\\VisualStudio\\";
const std::string UNINSTALL = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// The uninstall path under the 32-bit redirection node; tests pass it explicitly to seed entries
// there while still writing into the 64-bit view.
const std::string UNINSTALL_32 = "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Writes Installed and Version under RUNTIMES<version>\VC\Runtimes\<arch> in the local machine
// hive; version 12.0 and arch x64, for example, give ...\VisualStudio\12.0\VC\Runtimes\x64. Both
// values take any RegistryValue so tests can store wrong types.
void runtime_key(FakeRegistry& reg, const std::string& version, const std::string& arch, RegistryValue installed,
                 RegistryValue text, RegistryView view = RegistryView::view_64) {
    const std::string key = RUNTIMES + version + "\\VC\\Runtimes\\" + arch;
    reg.set(key, "Installed", std::move(installed), RegistryHive::local_machine, view);
    reg.set(key, "Version", std::move(text), RegistryHive::local_machine, view);
}

// Seeds one uninstall subkey; a nullopt version leaves DisplayVersion unset, which is how the
// tests model an entry known only by its name.
void uninstall_entry(FakeRegistry& reg, const std::string& sub, const std::string& name,
                     std::optional<std::string> version, const std::string& path = UNINSTALL,
                     RegistryHive hive = RegistryHive::local_machine, RegistryView view = RegistryView::view_64) {
    reg.set(path + "\\" + sub, "DisplayName", name, hive, view);
    if (version) reg.set(path + "\\" + sub, "DisplayVersion", *version, hive, view);
}

// Throws when no label matches, so a renamed row fails the test instead of reading past the
// vector; the reference points into checks, which must outlive it.
const CheckResult& row(const std::vector<CheckResult>& checks, const std::string& label) {
    for (const auto& c : checks)
        if (c.label == label) return c;
    throw std::runtime_error("no row " + label);
}

// Each call builds a fresh ComponentChecks, so no uninstall list is carried over between calls.
std::vector<CheckResult> run(const FakeRegistry& reg) { return ComponentChecks(reg).get_system_checks(); }

TEST(VersionRules, NormaliseCompareAndPickTheBest) {
    // Leading non-digits are dropped and a trailing 00 reads as 0, giving four parts.
    EXPECT_EQ(normalize_version("v14.40.33810.00"), (VersionValue{14, 40, 33810, 0}));
    // Commas separate parts the same way dots do.
    EXPECT_EQ(normalize_version("9,0,30729,6161"), (VersionValue{9, 0, 30729, 6161}));
    // A name without separators becomes one part: the digits of 2005 and of x64 run together as
    // 200564.
    EXPECT_EQ(normalize_version("Microsoft Visual C++ 2005 Redistributable (x64)"), (VersionValue{200564}));
    // Empty parts between separators are skipped rather than read as zero.
    EXPECT_EQ(normalize_version("1..2"), (VersionValue{1, 2}));
    // Texts with no digit at all give no value.
    for (const char* none : {"", "abc", "...", "v.x"}) EXPECT_FALSE(normalize_version(none)) << none;
    // An overlong digit run still yields some value rather than none; only its presence is
    // checked.
    EXPECT_TRUE(normalize_version(std::string(40, '9')));  // a run of digits too long for a number

    // Missing trailing parts compare as zero, so three parts equal the same four with a final 0.
    EXPECT_EQ(compare_versions({10, 0, 40219}, {10, 0, 40219, 0}), 0);
    EXPECT_LT(compare_versions({10, 0, 40219}, {10, 0, 40219, 325}), 0);
    // Parts compare left to right and the first difference decides: 1 beats 0 in the second part,
    // whatever follows.
    EXPECT_GT(compare_versions({12, 1}, {12, 0, 99}), 0);

    // Both normalise to 14.40.33810.0; on a tie the earlier text is returned unchanged, prefix
    // included.
    EXPECT_EQ(best_version({"v14.40.33810.00", "14.40.33810.0"}), "v14.40.33810.00");  // ties keep the first
    // Unparsable texts are skipped and the highest of the rest wins: 30501 beats 1 and 2 in the
    // third part.
    EXPECT_EQ(best_version({"garbage", "12.0.1", "12.0.30501.0", "12.0.2"}), "12.0.30501.0");
    // With nothing parsable the result is empty.
    EXPECT_FALSE(best_version({"", "none"}));
}

TEST(VersionRules, LabelAndArchitectureMarks) {
    // The combined 2015-2022 label also accepts a year inside its span, or a v14 mark, matched
    // against lowercase names.
    EXPECT_TRUE(vc_label_matches("2015-2022", "microsoft visual c++ 2019 x64 minimum runtime"));
    EXPECT_TRUE(vc_label_matches("2015-2022", "microsoft visual c++ v14 redistributable"));
    EXPECT_FALSE(vc_label_matches("2015-2022", "microsoft visual c++ 2013 redistributable"));
    EXPECT_TRUE(vc_label_matches("2008", "microsoft visual c++ 2008 redistributable"));

    struct Case {
        const char* name;
        bool x86, x64;
    };
    // Each name carries the expected answer for x86 and x64. Any written form of a 64 mark counts
    // as x64, a name without a mark counts as x86, and ia64 or itanium names match neither.
    const Case cases[] = {
        {"microsoft visual c++ 2013 redistributable (x64) - 12.0", false, true},
        {"microsoft visual c++ 2010 x 64 redistributable", false, true},
        {"visual c++ 64-bit", false, true},
        {"visual c++ 64 bit", false, true},
        {"visual c++ (64)", false, true},
        {"microsoft visual c++ 2013 redistributable (x86) - 12.0", true, false},
        {"microsoft visual c++ 2005 redistributable", true, false},
        {"microsoft visual c++ 2008 redistributable - ia64", false, false},
        {"microsoft visual c++ 2008 itanium", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vc_arch_matches("x86", c.name), c.x86) << c.name;
        EXPECT_EQ(vc_arch_matches("x64", c.name), c.x64) << c.name;
    }
}

// An empty registry still yields every row: DirectX first, then an x86 and an x64 row for each of
// six runtime labels, all marked to install with a download action.
TEST(ComponentChecks, ThirteenRowsInOrderWithTheirInstallers) {
    FakeRegistry reg;
    const auto checks = run(reg);
    ASSERT_EQ(checks.size(), 13u);
    EXPECT_EQ(checks[0].label, "DirectX");
    EXPECT_EQ(checks[0].action, CheckAction::open_directx_page);
    EXPECT_EQ(checks[1].label, "Visual C++ 2005 x86");
    EXPECT_EQ(checks[2].label, "Visual C++ 2005 x64");
    EXPECT_EQ(checks[12].label, "Visual C++ 2015-2022 x64");
    // The last row's installer prefix names each year the combined runtime covers.
    EXPECT_EQ(checks[12].installer_prefix, "vcredist2015_2017_2019_2022");
    EXPECT_EQ(checks[12].arch, "x64");
    for (const auto& c : checks) {
        EXPECT_TRUE(c.value_to_install) << c.label;
        EXPECT_EQ(c.state, "warn");
        EXPECT_EQ(c.action_text, "download");
        EXPECT_EQ(c.status_text, "to_install");
    }
}

TEST(ComponentChecks, DirectXVersionOfEachType) {
    // Each stored type with the text shown for it: a string as is, a number in decimal, and a
    // multi-string by its first item only.
    const struct {
        RegistryValue stored;
        std::string shown;
    } found[] = {
        {std::string("4.09.00.0904"), "4.09.00.0904"},
        {std::uint64_t{9}, "9"},
        {std::vector<std::string>{"4.09", "ignored"}, "4.09"},
    };
    for (const auto& f : found) {
        FakeRegistry reg;
        reg.set("SOFTWARE\\Microsoft\\DirectX", "Version", f.stored);
        const auto r = check_directx(reg);
        EXPECT_EQ(r.value, f.shown);
        EXPECT_FALSE(r.value_to_install) << f.shown;
        // A readable version marks DirectX good while still offering the download.
        EXPECT_EQ(r.state, "good");
        EXPECT_EQ(r.status_text, "installed");
        EXPECT_EQ(r.action_text, "download");
    }

    // An empty string, an empty multi-string, or one whose first item is empty all count as
    // missing, even when a later item holds a version.
    for (RegistryValue bad : {RegistryValue(std::string()), RegistryValue(std::vector<std::string>{}),
                              RegistryValue(std::vector<std::string>{"", "4.09"})}) {
        FakeRegistry reg;
        reg.set("SOFTWARE\\Microsoft\\DirectX", "Version", bad);
        EXPECT_TRUE(check_directx(reg).value_to_install);
        EXPECT_EQ(check_directx(reg).state, "warn");
    }
    FakeRegistry binary;  // a number to value(), but no text
    binary.set_binary("SOFTWARE\\Microsoft\\DirectX", "Version", {4, 9, 0, 0});
    EXPECT_TRUE(check_directx(binary).value_to_install);
    FakeRegistry wrong_view;  // only the 32-bit view: the 64-bit view is the one read
    wrong_view.set("SOFTWARE\\Microsoft\\DirectX", "Version", std::string("4.09"), RegistryHive::local_machine,
                   RegistryView::view_32);
    EXPECT_TRUE(check_directx(wrong_view).value_to_install);
}

TEST(ComponentChecks, RuntimeFoundByItsKeyInEitherView) {
    // The runtime key is read in both views; a key in either one fills the x64 row, while the x86
    // row stays missing.
    for (RegistryView view : {RegistryView::view_64, RegistryView::view_32}) {
        FakeRegistry reg;
        runtime_key(reg, "12.0", "x64", std::uint64_t{1}, std::string("v12.0.40664.00"), view);
        const auto checks = run(reg);
        EXPECT_EQ(row(checks, "Visual C++ 2013 x64").value, "v12.0.40664.00");
        // A runtime text equal to the 2013 target, 12.0.40664, reads as up to date.
        EXPECT_EQ(row(checks, "Visual C++ 2013 x64").status_text, "up_to_date");
        EXPECT_EQ(row(checks, "Visual C++ 2013 x64").state, "good");
        EXPECT_TRUE(row(checks, "Visual C++ 2013 x86").value_to_install);
    }
    FakeRegistry both;  // the newer of the two views wins
    runtime_key(both, "10.0", "x86", std::uint64_t{1}, std::string("10.0.30319"), RegistryView::view_64);
    runtime_key(both, "10.0", "x86", std::uint64_t{1}, std::string("10.0.40219"), RegistryView::view_32);
    // 10.0.40219 beats 10.0.30319 in the third part, so the 32-bit view's text is shown.
    EXPECT_EQ(row(run(both), "Visual C++ 2010 x86").value, "10.0.40219");
}

TEST(ComponentChecks, BadRuntimeKeysCountAsMissing) {
    struct Case {
        const char* what;
        RegistryValue installed, version;
    };
    // Installed set to 0 or stored as text, and a version that is empty, led by an empty item or
    // without digits, each leave the row to install.
    const Case cases[] = {
        {"not installed", std::uint64_t{0}, std::string("12.0.40664.0")},
        {"Installed as text", std::string("1"), std::string("12.0.40664.0")},
        {"empty version", std::uint64_t{1}, std::string()},
        {"empty multi-string", std::uint64_t{1}, std::vector<std::string>{}},
        {"multi-string led by an empty item", std::uint64_t{1}, std::vector<std::string>{"", "12.0.40664.0"}},
        {"version not numeric", std::uint64_t{1}, std::string("unknown")},
    };
    for (const Case& c : cases) {
        FakeRegistry reg;
        runtime_key(reg, "12.0", "x86", c.installed, c.version);
        const auto checks = run(reg);  // row() points into it
        const auto& r = row(checks, "Visual C++ 2013 x86");
        EXPECT_TRUE(r.value_to_install) << c.what;
        EXPECT_EQ(r.status_text, "to_install") << c.what;
    }
    FakeRegistry binary;
    runtime_key(binary, "12.0", "x86", std::uint64_t{1}, std::string());
    // The Version value is then set as binary data, which gives no text and so counts as missing.
    binary.set_binary(RUNTIMES + "12.0\\VC\\Runtimes\\x86", "Version", {12, 0, 0, 0});
    EXPECT_TRUE(row(run(binary), "Visual C++ 2013 x86").value_to_install);
}

// A number is its decimal text: a bare major version, below any target that has more parts.
TEST(ComponentChecks, RuntimeVersionOfAnotherTypeIsReadAsText) {
    // The number 12 normalises to {12}, below the 2013 target 12.0.40664.0, so that row shows
    // found -> target and an update. The multi-string's first item equals the target, so its later
    // item is ignored.
    const struct {
        const char* key_version;
        std::string label;
        RegistryValue version;
        std::string value, status;
    } cases[] = {
        {"14.0", "Visual C++ 2015-2022 x64", std::uint64_t{14}, "14", "installed"},
        {"12.0", "Visual C++ 2013 x64", std::uint64_t{12}, "12  ->  12.0.40664.0", "update_available"},
        {"12.0", "Visual C++ 2013 x64", std::vector<std::string>{"12.0.40664.0", "12.0.1"}, "12.0.40664.0", "up_to_date"},
    };
    for (const auto& c : cases) {
        FakeRegistry reg;
        runtime_key(reg, c.key_version, "x64", std::uint64_t{1}, c.version);
        const auto checks = run(reg);
        const auto& r = row(checks, c.label);
        EXPECT_FALSE(r.value_to_install) << c.value;
        EXPECT_EQ(r.value, c.value);
        EXPECT_EQ(r.status_text, c.status);
    }
}

TEST(ComponentChecks, DisplayVersionOfAnotherTypeIsReadAsText) {
    const std::string name = "Microsoft Visual C++ 2015-2022 Redistributable (x64)";
    const std::string key = UNINSTALL + "\\{V}";
    // DisplayVersion goes through iter_uninstall_entries the same way: a number in decimal, with a
    // value past 32 bits printed in full, and a multi-string by its first item.
    const struct {
        RegistryValue version;
        std::optional<std::string> expected;
    } cases[] = {
        {std::uint64_t{14}, "14"},
        {std::uint64_t{0x1'0000'0000}, "4294967296"},  // a REG_QWORD past 32 bits
        {std::vector<std::string>{"14.40.33810.0", "14.0"}, "14.40.33810.0"},
    };
    for (const auto& c : cases) {
        FakeRegistry reg;
        // set returns the registry, so both values are chained onto one subkey.
        reg.set(key, "DisplayName", name).set(key, "DisplayVersion", c.version);
        const auto entries = iter_uninstall_entries(reg);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].display_version, c.expected);
        const auto checks = run(reg);
        EXPECT_EQ(row(checks, "Visual C++ 2015-2022 x64").value, *c.expected);
        EXPECT_EQ(row(checks, "Visual C++ 2015-2022 x64").status_text, "installed");
    }

    FakeRegistry binary;  // no text: the row falls back on the name, as without a version
    binary.set(key, "DisplayName", name).set_binary(key, "DisplayVersion", {14, 0, 0, 0, 0, 0, 0, 0});
    // The entry is still listed, with no version, rather than dropped.
    EXPECT_EQ(iter_uninstall_entries(binary), (std::vector<UninstallEntry>{{name, std::nullopt}}));
    EXPECT_EQ(row(run(binary), "Visual C++ 2015-2022 x64").value, name);
}

TEST(ComponentChecks, UninstallEntryAloneGivesAnUpdate) {
    FakeRegistry reg;
    // Only an uninstall entry exists, seeded under the 32-bit redirection path of the 64-bit view;
    // its version is below the 2013 target, so the row offers an update.
    uninstall_entry(reg, "{A}", "Microsoft Visual C++ 2013 Redistributable (x86) - 12.0.30501", "12.0.30501.0",
                    UNINSTALL_32);
    const auto checks = run(reg);
    const auto& x86 = row(checks, "Visual C++ 2013 x86");
    // The found and target versions are joined by two spaces, an arrow and two spaces.
    EXPECT_EQ(x86.value, "12.0.30501.0  ->  12.0.40664.0");
    EXPECT_EQ(x86.state, "warn");
    EXPECT_EQ(x86.action_text, "update");
    EXPECT_EQ(x86.status_text, "update_available");
    // The name says x86, so the x64 row finds nothing.
    EXPECT_TRUE(row(checks, "Visual C++ 2013 x64").value_to_install);
}

TEST(ComponentChecks, EqualVersionsKeepTheRegistryText) {
    FakeRegistry reg;
    runtime_key(reg, "14.0", "x64", std::uint64_t{1}, std::string("v14.40.33810.00"));
    // Both sources normalise to 14.40.33810.0; on that tie the runtime key's text is the one
    // shown.
    uninstall_entry(reg, "{B}", "Microsoft Visual C++ 2015-2022 Redistributable (x64) - 14.40.33810", "14.40.33810.0");
    const auto checks = run(reg);  // row() points into it
    const auto& r = row(checks, "Visual C++ 2015-2022 x64");
    EXPECT_EQ(r.value, "v14.40.33810.00");
    EXPECT_EQ(r.status_text, "installed");
    EXPECT_EQ(r.state, "good");
}

TEST(ComponentChecks, NameWithoutVersionAndArchitectureMarks) {
    FakeRegistry reg;
    // This entry has no version and sits in the current user hive, so the row shows its name and,
    // with nothing to compare, reads up to date. Having no architecture mark, it fills the x86
    // row.
    uninstall_entry(reg, "{C}", "Microsoft Visual C++ 2005 Redistributable", std::nullopt, UNINSTALL, RegistryHive::current_user);
    uninstall_entry(reg, "{D}", "Microsoft Visual C++ 2008 Redistributable (x64) 9.0.30729.6161", "9.0.30729.6161");
    // An ia64 name fills neither 2010 row.
    uninstall_entry(reg, "{E}", "Microsoft Visual C++ 2010 Redistributable - ia64 10.0.40219", "10.0.40219");
    uninstall_entry(reg, "{F}", "Visual Studio 2012 Tools", "11.0.61030.0");  // no "visual c++"
    reg.set(UNINSTALL + "\\{G}", "DisplayVersion", std::string("12.0.40664.0"));  // no name: skipped
    reg.set_binary(UNINSTALL + "\\{H}", "DisplayName", {7, 0, 0, 0});           // no text: skipped
    const auto checks = run(reg);
    EXPECT_EQ(row(checks, "Visual C++ 2005 x86").value, "Microsoft Visual C++ 2005 Redistributable");
    EXPECT_EQ(row(checks, "Visual C++ 2005 x86").status_text, "up_to_date");
    EXPECT_EQ(row(checks, "Visual C++ 2008 x64").value, "9.0.30729.6161");
    EXPECT_TRUE(row(checks, "Visual C++ 2008 x86").value_to_install);
    EXPECT_TRUE(row(checks, "Visual C++ 2010 x86").value_to_install);
    EXPECT_TRUE(row(checks, "Visual C++ 2010 x64").value_to_install);
    EXPECT_TRUE(row(checks, "Visual C++ 2012 x86").value_to_install);
    // The only 2013 version sits in the nameless entry {G}, so the row stays to install.
    EXPECT_TRUE(row(checks, "Visual C++ 2013 x86").value_to_install);
}

TEST(ComponentChecks, UninstallEntriesAreReadInTheProcessViewOnly) {
    FakeRegistry reg;
    uninstall_entry(reg, "{A}", "Microsoft Visual C++ 2012 Redistributable (x86) - 11.0.61030", "11.0.61030.0",
                    UNINSTALL, RegistryHive::local_machine, RegistryView::view_32);
    // Written only to the 32-bit view, the entry is not seen.
    EXPECT_TRUE(row(run(reg), "Visual C++ 2012 x86").value_to_install);

    FakeRegistry order;
    uninstall_entry(order, "{1}", "Microsoft Visual C++ 2012 Redistributable (x86)", "11.0.50727");
    uninstall_entry(order, "{2}", "Microsoft Visual C++ 2012 Redistributable (x86)", "11.0.61030.0", UNINSTALL_32);
    uninstall_entry(order, "{3}", "Microsoft Visual C++ 2012 Redistributable (x86)", "11.0.1", UNINSTALL,
                    RegistryHive::current_user);
    // Entries come in read order: the main uninstall path, then its 32-bit redirection path, then
    // the current user hive.
    const auto entries = iter_uninstall_entries(order);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].display_version, "11.0.50727");
    EXPECT_EQ(entries[1].display_version, "11.0.61030.0");
    EXPECT_EQ(entries[2].display_version, "11.0.1");
    // The highest of the three versions wins, whatever its source.
    EXPECT_EQ(row(run(order), "Visual C++ 2012 x86").value, "11.0.61030.0");
}

TEST(ComponentChecks, UninstallListIsKeptThirtySecondsUnlessForced) {
    FakeRegistry reg;
    // A settable clock handed to the checks, starting at the clock's epoch.
    auto now = std::chrono::steady_clock::time_point{};
    ComponentChecks checks(reg, [&now] { return now; });
    checks.get_system_checks();
    now += std::chrono::seconds(10);
    // Ten seconds later the list is reused.
    checks.get_system_checks();
    EXPECT_EQ(checks.uninstall_reads(), 1);
    // Forcing reads the list again despite the cache.
    checks.get_system_checks(true);
    EXPECT_EQ(checks.uninstall_reads(), 2);
    now += std::chrono::seconds(31);
    // Past thirty seconds the list is read again.
    checks.get_system_checks();
    EXPECT_EQ(checks.uninstall_reads(), 3);
}

TEST(ComponentChecks, EnableLuaValues) {
    // Only a number is returned as is; missing, text and multi-string values all give none.
    const std::pair<std::optional<RegistryValue>, std::optional<long long>> cases[] = {
        {RegistryValue(std::uint64_t{0}), 0},
        {RegistryValue(std::uint64_t{1}), 1},
        {std::nullopt, std::nullopt},
        {RegistryValue(std::string("1")), std::nullopt},
        {RegistryValue(std::vector<std::string>{"1"}), std::nullopt},
    };
    for (const auto& [value, expected] : cases) {
        FakeRegistry reg;
        if (value) reg.set(POLICIES_SYSTEM_KEY, "EnableLUA", *value);
        EXPECT_EQ(get_uac_value(reg), expected);
    }
}

TEST(ComponentChecks, UacCommandAndQuestion) {
    // Enabling sets EnableLUA to 1 under the policies key with Set-ItemProperty; disabling differs
    // only in the final 0.
    EXPECT_EQ(uac_command(true),
              "Set-ItemProperty -Path 'HKLM:\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System' -Name "
              "EnableLUA -Value 1");
    EXPECT_TRUE(uac_command(false).ends_with("-Value 0"));
    // The question for disabling, in French, warns of the administrator confirmation and a
    // possible restart.
    EXPECT_EQ(uac_question(false),
              "Tovrin va desactiver l'UAC Windows.\n\nUne confirmation administrateur sera demandee et un redemarrage "
              "peut etre necessaire.");
}

}  // namespace
}  // namespace tovrin
