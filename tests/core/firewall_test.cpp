/*
 * Checks the firewall helpers that need no scheduler: the SHA-1 digest, rule naming, and the
 * PowerShell scripts that block, delete and list rules. It also covers JSON parsing of the list,
 * turning a process result into rules or an error, ordering, table display and sorting, and the
 * folder walk that finds executables. The expected strings are the exact text sent to PowerShell
 * or shown in the table, so any change to a script or a label shows up here.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/firewall/firewall_rules.h"
#include "core/firewall/powershell_firewall.h"
#include "core/text/sha1.h"
#include "fakes/fake_firewall.h"
#include "helpers/temp_dir.h"

namespace tovrin {
namespace {

using namespace tovrin::testing;

// Lengths 55, 56, 63 to 65 and 119 straddle the 64-byte block. SHA-1 adds at least 9 bytes of
// padding and length, so 55 bytes fit in one block while 56 need two; the million-byte case runs
// through many blocks.
TEST(Sha1, KnownVectorsAndBlockBoundaries) {
    const std::pair<std::string, const char*> cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
        {std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
        {std::string(63, 'a'), "03f09f5b158a7a8cdad920bddc29b81c18a551f5"},
        {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
        {std::string(65, 'a'), "11655326c708d70319be2610e8a57d9a5b959d3b"},
        {std::string(119, 'a'), "ee971065aaa017e0632a8ca6c77bb3bf8b1dfc56"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const auto& [input, hex] : cases) EXPECT_EQ(sha1_hex(input), hex) << input.size() << " bytes";
}

// Base names join 'Tovrin - Block - ', a cleaned stem and a 10-digit hex digest. The two demo
// paths differ only in case: they share the digest but keep their own stem.
TEST(FirewallRuleNames, StemIsCleanedAndDigestIgnoresCase) {
    // Traced cases: '&', '(', ')', '$' and '’' become '_' while spaces and accents stay. A
    // 60-letter stem is cut to 48, a blank stem becomes 'programme', and '.hidden' with no
    // extension is kept whole.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Games\\demo.exe", "Tovrin - Block - demo - 449181d03e"},
        {"C:\\GAMES\\DEMO.EXE", "Tovrin - Block - DEMO - 449181d03e"},
        {"C:\\Jeux d'été\\Démo.exe", "Tovrin - Block - Démo - 0ba38de219"},
        {"C:\\X\\Tom & Jerry (v2).exe", "Tovrin - Block - Tom _ Jerry _v2_ - 030969db9a"},
        {"C:\\X\\AbcdefghijAbcdefghijAbcdefghijAbcdefghijAbcdefghijAbcdefghij.exe",
         "Tovrin - Block - AbcdefghijAbcdefghijAbcdefghijAbcdefghijAbcdefgh - 3ab2082630"},
        {"C:\\X\\  .exe", "Tovrin - Block - programme - 34fc962bab"},
        {"C:\\X\\.hidden", "Tovrin - Block - .hidden - 0e81394c23"},
        {"C:\\X\\a$b’c.exe", "Tovrin - Block - a_b_c - dbaed98ea6"},
    };
    for (const auto& [path, base] : cases) EXPECT_EQ(firewall_rule_base_name(path), base) << path;
    const auto [out_name, in_name] = firewall_rule_names("C:\\Games\\demo.exe");
    EXPECT_EQ(out_name, "Tovrin - Block - demo - 449181d03e - OUT");
    EXPECT_EQ(in_name, "Tovrin - Block - demo - 449181d03e - IN");
    // The own-rule prefix is matched with its case, so the lower-case form counts as foreign.
    EXPECT_TRUE(is_own_firewall_rule(out_name));
    EXPECT_FALSE(is_own_firewall_rule("tovrin - block - x"));
}

// Both the straight and the curly apostrophe are doubled inside single quotes, where PowerShell
// expands neither $(...) nor backticks. The path therefore reaches New-NetFirewallRule as written.
TEST(FirewallScripts, HostileNamesReachPowerShellAsLiterals) {
    const std::string path = "D:\\O'Neil\\l’app $(calc).exe";
    const std::string base = "Tovrin - Block - l_app __calc_ - 1c996141aa";
    const std::string q_path = "'D:\\O''Neil\\l’’app $(calc).exe'";
    EXPECT_EQ(firewall_rule_base_name(path), base);
    // Profiles are enabled once. Then, for OUT and then IN, any rule of the same name is removed
    // before the new one is made, so rerunning the script does not stack duplicates.
    const std::string expected =
        "$ErrorActionPreference = 'SilentlyContinue'\n"
        "Set-NetFirewallProfile -Profile Domain,Private,Public -Enabled True\n"
        "Remove-NetFirewallRule -DisplayName '" + base + " - OUT' -ErrorAction SilentlyContinue\n"
        "New-NetFirewallRule -DisplayName '" + base + " - OUT' -Direction Outbound -Program " + q_path +
        " -Action Block -Profile Any -Enabled True -Description 'Created by Tovrin' | Out-Null\n"
        "Remove-NetFirewallRule -DisplayName '" + base + " - IN' -ErrorAction SilentlyContinue\n"
        "New-NetFirewallRule -DisplayName '" + base + " - IN' -Direction Inbound -Program " + q_path +
        " -Action Block -Profile Any -Enabled True -Description 'Created by Tovrin' | Out-Null";
    EXPECT_EQ(firewall_block_script({path}), expected);
    EXPECT_EQ(firewall_delete_script("Règle d'$env:USERNAME `n"),
              "Remove-NetFirewallRule -DisplayName 'Règle d''$env:USERNAME `n' -ErrorAction SilentlyContinue");
    // Two paths: each pair in list order, outbound first.
    const std::string two = firewall_block_script({"C:\\a.exe", "C:\\b.exe"});
    EXPECT_LT(two.find("a - "), two.find("b - "));
    // Two header lines plus four per path make ten lines, so nine line breaks; the script has no
    // trailing break.
    EXPECT_EQ(std::count(two.begin(), two.end(), '\n'), 1 + 8);
}

TEST(FirewallRulesScript, StartsAndEndsWithALineBreakAndListsEveryFilter) {
    const std::string& s = firewall_rules_script();
    EXPECT_TRUE(s.starts_with("\n$items = @()\n"));
    EXPECT_TRUE(s.ends_with("\n$items | ConvertTo-Json -Compress\n"));
    EXPECT_NE(s.find("Get-NetFirewallRule -PolicyStore ActiveStore -ErrorAction SilentlyContinue |\n"
                     "  Where-Object { $_.Action -eq 'Block' } |\n"),
              std::string::npos);
    EXPECT_NE(s.find("Program=$app.Program\n"), std::string::npos);
    // The break count catches a filter line added or lost.
    EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), 22);
}

// Non-object items (7, "x", null) are skipped, null fields become empty text, and a number becomes
// its decimal text. The three-byte prefix, the leading space and the trailing CR LF are tolerated.
TEST(FirewallParse, ListsSingleObjectsNullsAndGarbage) {
    const auto list = parse_firewall_rules(
        "\xEF\xBB\xBF [{\"Name\":\"A\",\"Direction\":\"Inbound\",\"Action\":\"Block\",\"Enabled\":\"True\","
        "\"Profile\":\"Any\",\"Program\":\"C:\\\\a.exe\"}, 7, \"x\", null,"
        "{\"Name\":null,\"Direction\":2,\"Program\":null}]\r\n");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0], (FirewallRule{"A", "Inbound", "Block", "True", "Any", "C:\\a.exe"}));
    EXPECT_EQ((*list)[1], (FirewallRule{"", "2", "", "", "", ""}));

    // A lone object, as ConvertTo-Json emits for a single item, counts as a one-item list.
    const auto one = parse_firewall_rules("{\"Name\":\"Seul\",\"Direction\":\"Outbound\"}");
    ASSERT_TRUE(one);
    ASSERT_EQ(one->size(), 1u);
    EXPECT_EQ((*one)[0].name, "Seul");

    // Nothing to parse is an empty list, not an error, so a store with no block rules reads as
    // zero rows.
    for (const char* empty : {"", "  \r\n", "\xEF\xBB\xBF", "[]"}) {
        const auto none = parse_firewall_rules(empty);
        ASSERT_TRUE(none) << empty;
        EXPECT_TRUE(none->empty());
    }
    // Anything that is not an array or an object fails, as do cut-off JSON and 100000 nested
    // brackets.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    for (const std::string& bad : {std::string("Get-NetFirewallRule : Accès refusé"), std::string("[{\"Name\":"),
                                   std::string("\"text\""), std::string("42"), std::string("null"), deep})
        EXPECT_FALSE(parse_firewall_rules(bad)) << bad.substr(0, 40);
}

// Builds a result for a process that did start, so only the exit code and the output decide the
// outcome.
RunResult run_result(int exit_code, std::string out, std::string err = {}) {
    RunResult r;
    r.started = true;
    r.exit_code = exit_code;
    r.out = std::move(out);
    r.err = std::move(err);
    return r;
}

TEST(FirewallRead, FailuresAreDescribedAndNeverRules) {
    const FirewallRead good = firewall_read_from(run_result(0, "[{\"Name\":\"A\"}]"));
    EXPECT_FALSE(good.error);
    EXPECT_EQ(good.rules.size(), 1u);

    RunResult missing;
    missing.error_text = "introuvable";
    RunResult timeout = run_result(-1, "[{\"Name\":\"A\"}]");
    timeout.timed_out = true;
    RunResult truncated = run_result(0, "[{\"Name\":\"A\"}]");
    truncated.out_truncated = true;
    const RunResult failed = run_result(1, "[]", "  Accès refusé \r\n");
    const RunResult garbage = run_result(0, "<html>");
    // Each case fails for one reason even where the output is valid JSON: the timeout and
    // truncated results carry a good rule yet yield none. A failed exit reports its stderr with
    // the spaces and CR LF trimmed.
    const std::pair<RunResult, const char*> cases[] = {
        {missing, "introuvable"}, {timeout, "délai dépassé"}, {failed, "Accès refusé"},
        {truncated, "sortie trop longue"}, {garbage, "réponse JSON illisible"}};
    for (const auto& [result, error] : cases) {
        const FirewallRead read = firewall_read_from(result);
        EXPECT_EQ(read.error.value_or("<none>"), error);
        EXPECT_TRUE(read.rules.empty());
    }
}

// Expected: own rules first by name, then the rest by name ignoring case, with direction breaking
// ties, so alpha/Inbound precedes Alpha/Outbound. The two Alpha/Outbound rows keep their input
// order, and Échecs, with its accented capital, lands after zeta.
TEST(FirewallOrder, OwnRulesFirstThenNameThenDirectionStable) {
    std::vector<FirewallRule> rules = {
        blocking_rule("zeta", "Inbound"),
        blocking_rule("Tovrin - Block - b - 1 - OUT", "Outbound"),
        blocking_rule("Alpha", "Outbound", "C:\\2.exe"),
        blocking_rule("alpha", "Inbound"),
        blocking_rule("Tovrin - Block - a - 1 - IN", "Inbound"),
        blocking_rule("Alpha", "Outbound", "C:\\1.exe"),
        blocking_rule("Échecs", "Inbound"),
    };
    order_firewall_rules(rules);
    std::vector<std::string> got;
    for (const auto& r : rules) got.push_back(r.name + "/" + r.direction + "/" + r.program);
    EXPECT_EQ(got, (std::vector<std::string>{
                       "Tovrin - Block - a - 1 - IN/Inbound/", "Tovrin - Block - b - 1 - OUT/Outbound/",
                       "alpha/Inbound/", "Alpha/Outbound/C:\\2.exe", "Alpha/Outbound/C:\\1.exe", "zeta/Inbound/",
                       "Échecs/Inbound/"}));
}

TEST(FirewallTable, ProgramPartsDisplayValuesSortAndSummary) {
    struct Parts {
        const char* program;
        FirewallProgramParts parts;
    };
    // The folder is the parent directory's name, or '-' when the program sits at a root or has no
    // separator; forward slashes work too. A blank program gets a language-dependent label and '-'
    // for the other two parts.
    const Parts cases[] = {
        {"C:\\Games\\demo.exe", {"Games", "demo.exe", "C:\\Games\\demo.exe"}},
        {"C:\\demo.exe", {"-", "demo.exe", "C:\\demo.exe"}},
        {"%SystemRoot%/system32/svchost.exe", {"system32", "svchost.exe", "%SystemRoot%/system32/svchost.exe"}},
        {"System", {"-", "System", "System"}},
        {"  ", {"Règle système sans programme", "-", "-"}},
    };
    for (const auto& c : cases) {
        const auto p = firewall_program_parts(c.program, Language::fr);
        EXPECT_EQ(p.folder + "|" + p.application + "|" + p.path,
                  c.parts.folder + "|" + c.parts.application + "|" + c.parts.path);
    }
    EXPECT_EQ(firewall_program_parts("", Language::en).folder, "System rule without program");

    // Direction values match regardless of case. A value the column has no label for, or one from
    // another column, passes through unchanged.
    EXPECT_EQ(display_firewall_value("direction", "INBOUND", Language::fr), "Entrant");
    EXPECT_EQ(display_firewall_value("direction", "Any", Language::en), "Both");
    EXPECT_EQ(display_firewall_value("direction", "NotConfigured", Language::en), "NotConfigured");
    EXPECT_EQ(display_firewall_value("enabled", "NotConfigured", Language::fr), "Non configuré");
    EXPECT_EQ(display_firewall_value("enabled", "False", Language::en), "Rule inactive");
    EXPECT_EQ(display_firewall_value("enabled", "Inbound", Language::fr), "Inbound");

    std::vector<FirewallRule> rules = {blocking_rule("b", "Outbound", "C:\\Z\\x.exe"), blocking_rule("a", "Inbound", "c:\\z\\X.EXE"),
                                       blocking_rule("c", "Outbound", "C:\\Y\\y.exe"), blocking_rule("d", "Any")};
    // From b, a, c, d: Entrant a, Les deux d, then Sortant b and c in input order.
    sort_firewall_rules_by(rules, 3, false, Language::fr);  // Entrant, Les deux, Sortant, Sortant
    EXPECT_EQ(rules[0].name + rules[1].name + rules[2].name + rules[3].name, "adbc");
    // Descending gives Sortant b and c, then d, then a; b stays before c.
    sort_firewall_rules_by(rules, 3, true, Language::fr);  // equal texts keep their order
    EXPECT_EQ(rules[0].name + rules[1].name + rules[2].name + rules[3].name, "bcda");
    sort_firewall_rules_by(rules, 0, false, Language::en);  // Folder: System rule..., Y, Z, z
    EXPECT_EQ(rules[0].name + rules[1].name + rules[2].name + rules[3].name, "dcba");
    // x.exe and X.EXE differ only in case and count as one program, y.exe is the second, and d has
    // none. The French form uses an en dash, the English a hyphen.
    EXPECT_EQ(firewall_summary(rules, Language::fr), "4 règles de blocage – 2 programmes isolés");
    EXPECT_EQ(firewall_summary({}, Language::en), "0 block rules - 0 isolated programs");
}

// Writes a two-byte file after making its parent folders.
void touch(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "MZ";
}

TEST(FolderExecutables, NestedExecutablesSortedWithoutLinksAndBounded) {
    TempDir dir("fw_walk");
    const auto root = dir.path() / std::filesystem::path(u8"Jeux d'été");
    touch(root / "b.exe");
    touch(root / "sub" / "deeper" / "SETUP.EXE");
    touch(root / "sub" / "A.exe");
    touch(root / "readme.txt");
    touch(root / "fake.exe.txt");
    // dir.exe is a folder and fake.exe.txt has another ending; neither may be found.
    std::filesystem::create_directories(root / "dir.exe");
    touch(dir.path() / "outside" / "evil.exe");
    // Windows may refuse links to an unprivileged user; the walk is then tested without them.
    std::error_code ec;
    std::filesystem::create_directory_symlink(dir.path() / "outside", root / "link_dir", ec);
    std::filesystem::create_symlink(dir.path() / "outside" / "evil.exe", root / "link.exe", ec);

    // Only regular .exe files under root count, in any case, sorted by relative path; links to the
    // outside folder are never followed.
    const FolderExecutables found = find_folder_executables(root);
    EXPECT_EQ(found.over, FolderExecutables::Limit::none);
    std::vector<std::string> names;
    for (const auto& p : found.paths) names.push_back(std::filesystem::relative(p, root).generic_string());
    EXPECT_EQ(names, (std::vector<std::string>{"b.exe", "sub/A.exe", "sub/deeper/SETUP.EXE"}));
    for (const auto& p : found.paths) EXPECT_TRUE(p.is_absolute());

    // Past an executable limit of 2, the result names the limit and drops every path rather than
    // keep a partial list.
    const FolderExecutables bounded = find_folder_executables(root, 2);
    EXPECT_EQ(bounded.over, FolderExecutables::Limit::executables);
    EXPECT_TRUE(bounded.paths.empty());
    EXPECT_EQ(find_folder_executables(root, 100, 3).over, FolderExecutables::Limit::entries);  // the walk's own limit
    // A missing folder, or a file given as the root, yields no paths.
    EXPECT_TRUE(find_folder_executables(dir.path() / "missing").paths.empty());
    EXPECT_TRUE(find_folder_executables(root / "b.exe").paths.empty());
}

}  // namespace
}  // namespace tovrin
