#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "core/text/case_fold.h"
#include "core/text/case_fold_table.h"
#include "core/text/utf8.h"

namespace tovrin {
namespace {

TEST(CaseFold, EveryScriptFoldsInFull) {
    struct Case {
        const char* text;
        const char* folded;
    };
    const Case cases[] = {
        {"ȘTEFĂNEȘTI", "ștefănești"},  // Romanian comma below (Latin Extended-B)
        {"ȚĂNDĂREI", "țăndărei"},
        {"ĐÀ NẴNG", "đà nẵng"},  // Vietnamese (Latin Extended Additional)
        {"HỒ CHÍ MINH", "hồ chí minh"},
        {"ǅ Ǆ", "ǆ ǆ"},  // title case and upper case digraph
        {"ԳՅՈՒՄՐԻ", "գյումրի"},  // Armenian
        {"ᲗᲑᲘᲚᲘᲡᲘ", "თბილისი"},  // Georgian Mtavruli
        {"Ⴀ", "ⴀ"},  // Georgian Asomtavruli
        {"ꮳꮃꭹ", "ᏣᎳᎩ"},  // Cherokee folds to its capitals
        {"ᏸ", "Ᏸ"},
        {"ＴＯＫＹＯ", "ｔｏｋｙｏ"},  // full width
        {"𐐔𐐯𐑅𐐨𐑉𐐯𐐻", "𐐼𐐯𐑅𐐨𐑉𐐯𐐻"},  // Deseret, four UTF-8 bytes each
        {"STRAẞE", "strasse"},  // capital sharp s, full folding
        {"Straße", "strasse"},
        {"ﬀ ŉ", "ff ʼn"},  // one code point to two
        {"ΐ", "ι\xCC\x88\xCC\x81"},  // one code point to three
        {"ᾼ", "αι"},
        {"ΟΔΟΣ οδος", "οδοσ οδοσ"},  // final sigma
        {"İSTANBUL", "i\xCC\x87stanbul"},  // dotted capital I: i and a combining dot, not Turkic
        {"ISPARTA ılgaz", "isparta ılgaz"},  // dotless i stays itself
        {"Hà Nội 123 ×÷ ™", "hà nội 123 ×÷ ™"},  // no case: unchanged
    };
    for (const auto& c : cases) EXPECT_EQ(case_fold(c.text), c.folded) << c.text;
    EXPECT_EQ(case_fold("ĐÀ NẴNG"), case_fold("Đà Nẵng"));
}

TEST(CaseFold, InvalidBytesBecomeOneReplacementEach) {
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        std::string bytes;
        std::string folded;
    };
    const Case cases[] = {
        {"\xFF", r},
        {"A\xC3", "a" + r},                    // cut after the lead byte
        {"\xE1\xBA", r},                       // three-byte sequence cut at the end
        {"X\xF0\x90\x90", "x" + r},            // Deseret letter cut at the end
        {"\xC0\x81", r + r},                   // overlong
        {"\xED\xA0\x80", r + r + r},           // surrogate
        {"Ẵ\x80Ẵ", "ẵ" + r + "ẵ"},             // lone continuation between letters
        {std::string("A\0B", 3), std::string("a\0b", 3)},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(case_fold(c.bytes), c.folded) << c.bytes;
}

// Folding a folded text changes nothing, and letters of no other kind come out.
TEST(CaseFold, TheTableIsStable) {
    for (const auto& e : case_fold_data::TABLE) {
        const std::string once = case_fold(utf8_of(e.from));
        EXPECT_EQ(case_fold(once), once) << std::hex << static_cast<unsigned>(e.from);
        EXPECT_NE(once, utf8_of(e.from)) << std::hex << static_cast<unsigned>(e.from);
    }
}

std::u32string parse_code_points(std::string_view hex_list) {
    std::u32string out;
    std::istringstream in{std::string(hex_list)};
    std::string word;
    while (in >> word) out += static_cast<char32_t>(std::stoul(word, nullptr, 16));
    return out;
}

// The generated table against the Unicode file it came from, when the machine has it
// (Debian's unicode-data). A newer file may add foldings for newly encoded letters; by
// Unicode's stability policy it never changes one the table has.
TEST(CaseFold, TableMatchesCaseFoldingTxt) {
    std::ifstream file("/usr/share/unicode/CaseFolding.txt");
    if (!file) GTEST_SKIP() << "no CaseFolding.txt on this machine";
    std::string line;
    std::getline(file, line);
    const std::string version_tag = "# CaseFolding-";
    ASSERT_EQ(line.rfind(version_tag, 0), 0u) << line;
    const std::string version = line.substr(version_tag.size(), line.find(".txt") - version_tag.size());
    const bool same_version = version == case_fold_data::UNICODE_VERSION;

    std::map<char32_t, std::u32string> full;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto a = line.find(';');
        const auto b = line.find(';', a + 1);
        const auto c = line.find(';', b + 1);
        ASSERT_NE(c, std::string::npos) << line;
        const std::string status = line.substr(a + 2, b - a - 2);
        if (status != "C" && status != "F") continue;
        full[static_cast<char32_t>(std::stoul(line.substr(0, a), nullptr, 16))] =
            parse_code_points(std::string_view(line).substr(b + 1, c - b - 1));
    }
    ASSERT_GT(full.size(), 1400u);

    int wrong = 0;
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        const auto it = full.find(cp);
        const std::u32string expected = it == full.end() ? std::u32string(1, cp) : it->second;
        const std::u32string got = utf8_to_utf32(case_fold(utf8_of(cp)));
        if (got == expected) continue;
        if (!same_version && it != full.end() && got == std::u32string(1, cp)) continue;
        if (++wrong <= 10) ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(cp);
    }
    EXPECT_EQ(wrong, 0) << "table is Unicode " << case_fold_data::UNICODE_VERSION << ", file " << version;
}

}  // namespace
}  // namespace tovrin
