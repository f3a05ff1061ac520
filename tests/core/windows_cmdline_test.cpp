#include "core/programs/windows_cmdline.h"

#include <gtest/gtest.h>

namespace tovrin {
namespace {

struct QuoteCase {
    std::string arg;
    std::string quoted;
};

class WindowsCmdlineQuote : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(WindowsCmdlineQuote, QuotesForTheWindowsSplitter) {
    EXPECT_EQ(quote_windows_argument(GetParam().arg), GetParam().quoted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsCmdlineQuote,
    ::testing::Values(
        QuoteCase{"", R"("")"},
        QuoteCase{"plain", "plain"},
        QuoteCase{"a b", R"("a b")"},
        QuoteCase{"a\tb", "\"a\tb\""},
        QuoteCase{"a\nb", "\"a\nb\""},
        QuoteCase{"a\vb", "\"a\vb\""},
        QuoteCase{" ", R"(" ")"},
        // Backslashes with no quote after them stay single, quoted or not.
        QuoteCase{R"(C:\dir\file)", R"(C:\dir\file)"},
        QuoteCase{R"(\\server\share\)", R"(\\server\share\)"},
        QuoteCase{R"(C:\Program Files\x)", R"("C:\Program Files\x")"},
        QuoteCase{R"(a\\b c)", R"("a\\b c")"},
        // Quotes are escaped; backslashes right before one are doubled, plus its escape.
        QuoteCase{R"(")", R"("\"")"},
        QuoteCase{R"("")", R"("\"\"")"},
        QuoteCase{R"(a"b)", R"("a\"b")"},
        QuoteCase{R"(a\"b)", R"("a\\\"b")"},
        QuoteCase{R"(a\\"b)", R"("a\\\\\"b")"},
        QuoteCase{R"(\")", R"("\\\"")"},
        // Trailing backslashes are doubled only when the closing quote follows them.
        QuoteCase{R"(tail\)", R"(tail\)"},
        QuoteCase{R"(C:\Program Files\)", R"("C:\Program Files\\")"},
        QuoteCase{R"(x y\\)", R"("x y\\\\")"},
        // UTF-8 bytes pass through untouched.
        QuoteCase{"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        QuoteCase{"mot d'\xC3\xA9t\xC3\xA9", "\"mot d'\xC3\xA9t\xC3\xA9\""}));

TEST(WindowsCmdlineBuild, JoinsQuotedArgumentsWithSingleBlanks) {
    EXPECT_EQ(build_windows_command_line({}), "");
    EXPECT_EQ(build_windows_command_line({"prog"}), "prog");
    EXPECT_EQ(build_windows_command_line({R"(C:\Program Files\PowerShell\pwsh.exe)", "-Command",
                                          R"(Write-Output "a b")", "", R"(C:\out dir\)"}),
              R"("C:\Program Files\PowerShell\pwsh.exe" -Command "Write-Output \"a b\"" "" "C:\out dir\\")");
}

}  // namespace
}  // namespace tovrin
