/*
 * Tests the shared text helpers and the PowerShell wrapper. The text helpers are lossy UTF-8
 * decoding, UTF-16 conversion, base64, trimming, ASCII-only lower-casing and search, and line
 * splitting. On the PowerShell side, the tests build argument vectors from a PowerShellCall and
 * encode scripts for -EncodedCommand. They also check that run_powershell passes the time-out to a
 * ScriptedRunner, that powershell_outcome picks a message, and that PowerShell's JSON output is
 * read as an object or a list of objects.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/text/json_member.h"
#include "core/programs/powershell.h"
#include "core/text/base64.h"
#include "core/text/strings.h"
#include "core/text/utf8.h"
#include "fakes/scripted_runner.h"

using tovrin::decode_utf8_lossy;

// Each invalid stretch becomes U+FFFD. A truncated but well-started sequence counts once (E2 82
// gives one), while bytes that can never begin a valid sequence count one each: the overlong C0 AF
// gives two, the surrogate ED A0 80 three, and F4 90 80 80 beyond U+10FFFF four. An embedded NUL
// passes through.
TEST(Utf8, InvalidSequencesBecomeOneReplacementEach) {
    const std::string R = "\xEF\xBF\xBD";
    struct Case { std::string in, out; };
    const Case cases[] = {
        {"plain", "plain"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},                 // été stays
        {"a\xFF" "b", "a" + R + "b"},                                 // byte never valid
        {"\xC3", R},                                                  // truncated at the end
        {"\xE2\x82" "x", R + "x"},                                    // truncated 3-byte: one U+FFFD
        {"\xC0\xAF", R + R},                                          // overlong: each byte
        {"\xED\xA0\x80", R + R + R},                                  // surrogate
        {"\xF4\x90\x80\x80", R + R + R + R},                          // beyond U+10FFFF
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},                     // emoji stays
        {std::string("\x00z", 2), std::string("\x00z", 2)},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_utf8_lossy(c.in), c.out) << c.in;
}

TEST(Utf8, Utf16RoundTrip) {
    const std::string text = "Tovrin é \xF0\x9F\x98\x80 ✓";
    const auto wide = tovrin::utf8_to_utf16(text);
    // "Tovrin é " is 9 units, the emoji 2, then a space and ✓: 13 in all.
    EXPECT_EQ(wide.size(), 13u);  // the emoji takes a surrogate pair
    EXPECT_EQ(tovrin::utf16_to_utf8(wide), text);
    // An unpaired high surrogate becomes U+FFFD rather than being dropped.
    EXPECT_EQ(tovrin::utf16_to_utf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

// One leftover byte gives two '=' pads, two give one, and three give none.
TEST(Base64, PaddingForEveryRemainder) {
    EXPECT_EQ(tovrin::base64_encode(""), "");
    EXPECT_EQ(tovrin::base64_encode("f"), "Zg==");
    EXPECT_EQ(tovrin::base64_encode("fo"), "Zm8=");
    EXPECT_EQ(tovrin::base64_encode("foo"), "Zm9v");
    EXPECT_EQ(tovrin::base64_encode("\xFF\xFE\xFD"), "//79");
}

// Only ASCII space, \t, \r, \n, \v and \f are stripped, so a NUL survives between spaces.
TEST(Strings, TrimRemovesAsciiWhiteSpaceAtBothEnds) {
    struct Case { std::string in, out; };
    const Case cases[] = {
        {"  Intel \t\r\n\v\f", "Intel"},
        {"\n\ta  b\t\n", "a  b"},  // inner blanks stay
        {" \t\r\n\v\f ", ""},
        {"", ""},
        {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},  // a no-break space is not ASCII white space
        {std::string(" \0 ", 3), std::string("\0", 1)},
    };
    for (const auto& c : cases) EXPECT_EQ(tovrin::trim(c.in), c.out) << c.in;
}

// Only A–Z are lowered; UTF-8 bytes such as C3 89 (É) pass through unchanged.
TEST(Strings, LowerCaseAndSearchTouchOnlyAsciiLetters) {
    EXPECT_EQ(tovrin::to_lower_ascii("WFP Native MAC Layer-0000 @[\\]`{"), "wfp native mac layer-0000 @[\\]`{");
    EXPECT_EQ(tovrin::to_lower_ascii("ÉTÉ \xC3\x89"), "\xC3\x89t\xC3\x89 \xC3\x89");  // UTF-8 bytes untouched
    EXPECT_EQ(tovrin::to_lower_ascii("0X10DE"), "0x10de");

    // Both text and needle are compared case-insensitively in ASCII. An empty needle is always
    // found, and a needle longer than the text never is.
    const struct {
        const char* text;
        const char* needle;
        bool found;
    } cases[] = {
        {"Localisation en ATTENTE", "attente", true},
        {"Localisation en attente", "ATTENTE", true},  // either side may carry capitals
        {"QoS Packet Scheduler-0000", "qos packet scheduler", true},
        {"Public IP: location pending", "pending", true},
        {"pendin", "pending", false},
        {"anything", "", true},
        {"", "x", false},
        {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9", false},  // É and é differ: not ASCII
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tovrin::contains_ascii_ci(c.text, c.needle), c.found) << c.text << " / " << c.needle;
    }
}

TEST(PowerShell, EncodedCommandIsBase64OfUtf16le) {
    // "dir" as UTF-16LE: 64 00 69 00 72 00.
    EXPECT_EQ(tovrin::encode_powershell_command("dir"), "ZABpAHIA");
    // é is U+00E9, so its UTF-16LE bytes E9 00 encode to "6QA=".
    EXPECT_EQ(tovrin::encode_powershell_command("é"), "6QA=");
}

// A default call yields only the program "powershell" and -NoProfile. The flags follow in a fixed
// order before -Command, and the script stays one element even with spaces and quotes.
TEST(PowerShell, ArgumentVectorKeepsTheScriptAsOneArgument) {
    tovrin::PowerShellCall call;
    call.script = "Get-Thing | Where-Object {$_.Name -eq 'a b'}";
    EXPECT_EQ(tovrin::powershell_argv(call),
              (std::vector<std::string>{"powershell", "-NoProfile", "-Command", call.script}));
    call.program = "powershell.exe";
    call.non_interactive = true;
    call.bypass_policy = true;
    EXPECT_EQ(tovrin::powershell_argv(call),
              (std::vector<std::string>{"powershell.exe", "-NoProfile", "-NonInteractive", "-ExecutionPolicy",
                                        "Bypass", "-Command", call.script}));
    // Resetting to {} clears the earlier program and flags. With encoded set, -EncodedCommand and
    // the base64 of the UTF-16LE script replace -Command.
    call = {};
    call.script = "dir";
    call.non_interactive = true;
    call.encoded = true;
    EXPECT_EQ(tovrin::powershell_argv(call),
              (std::vector<std::string>{"powershell", "-NoProfile", "-NonInteractive", "-EncodedCommand", "ZABpAHIA"}));
}

// The integer time-out reaches the runner's options as 12.0 seconds.
TEST(PowerShell, RunPassesTheTimeoutToTheRunner) {
    tovrin::testing::ScriptedRunner runner;
    tovrin::PowerShellCall call;
    call.script = "x";
    call.timeout_seconds = 12;
    runner.on({"powershell", "-NoProfile", "-Command", "x"}, tovrin::testing::exited(0, "[]"));
    const auto r = tovrin::run_powershell(runner, call);
    EXPECT_EQ(r.out, "[]");
    ASSERT_EQ(runner.calls().size(), 1u);
    EXPECT_EQ(runner.calls()[0].options.timeout_seconds, 12.0);
}

// Success needs a started process, no time-out and exit code 0, and then any stderr is ignored.
// Otherwise the message is trimmed stderr, else trimmed stdout, else the fallback. Whitespace-only
// stderr counts as empty.
TEST(PowerShell, OutcomePrefersStderrThenStdoutThenFallback) {
    using tovrin::RunResult;
    auto result = [](bool started, bool timed_out, int code, std::string out, std::string err) {
        RunResult r;
        r.started = started;
        r.timed_out = timed_out;
        r.exit_code = code;
        r.out = std::move(out);
        r.err = std::move(err);
        return r;
    };
    struct Case { RunResult r; bool ok; std::string message; };
    const Case cases[] = {
        {result(true, false, 0, "noise", "warning"), true, ""},
        {result(true, false, 1, " out \n", "  err text \r\n"), false, "err text"},
        {result(true, false, 2, "\n only out \n", " \n"), false, "only out"},
        {result(true, false, 3, "", ""), false, "fallback"},
        {result(true, true, 0, "", ""), false, "fallback"},     // killed at its time-out
        {result(false, false, -1, "", ""), false, "fallback"},  // PowerShell missing
    };
    for (const auto& c : cases) {
        const auto o = tovrin::powershell_outcome(c.r, "fallback");
        EXPECT_EQ(o.ok, c.ok);
        EXPECT_EQ(o.message, c.message);
    }
}

// Blank output, a bare number and non-JSON give no objects. A leading BOM and surrounding white
// space are tolerated, and non-object array elements are skipped.
TEST(PowerShellJson, ListRules) {
    struct Case { std::string output; std::size_t count; };
    const Case cases[] = {
        {"", 0},
        {"  \r\n", 0},
        {"{\"Name\":\"a\"}", 1},                            // one object is a list of one
        {"\xEF\xBB\xBF  [{\"Name\":\"a\"},{\"Name\":\"b\"}]\r\n", 2},  // U+FEFF dropped
        {"[{\"Name\":\"a\"}, 3, \"x\", null, [1], {\"Name\":\"b\"}]", 2},  // non-objects skipped
        {"42", 0},
        {"not json", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(tovrin::read_json_objects(c.output).size(), c.count) << c.output;
}

// read_json_object refuses an array. json_member returns nullptr both for an absent member and for
// one holding null.
TEST(PowerShellJson, SingleObjectAndNullMembers) {
    EXPECT_TRUE(tovrin::read_json_object("").empty());
    EXPECT_TRUE(tovrin::read_json_object("[{\"a\":1}]").empty());
    const auto obj = tovrin::read_json_object(" {\"Path\":null,\"Count\":3} ");
    EXPECT_EQ(tovrin::json_member(obj, "Path"), nullptr);
    EXPECT_EQ(tovrin::json_member(obj, "Missing"), nullptr);
    ASSERT_NE(tovrin::json_member(obj, "Count"), nullptr);
    EXPECT_EQ(*tovrin::json_member(obj, "Count"), 3);
}

// A final newline does not add an empty line, inner empty lines are kept, and "\r" stays on the
// line before "\n".
TEST(Strings, SplitLinesKeepsEmptyLinesAndCarriageReturns) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(tovrin::split_lines(""), V{});
    EXPECT_EQ(tovrin::split_lines("one"), V{"one"});
    EXPECT_EQ(tovrin::split_lines("one\n"), V{"one"});
    EXPECT_EQ(tovrin::split_lines("a\n\nb\r\n"), (V{"a", "", "b\r"}));
    EXPECT_EQ(tovrin::split_lines("\n"), V{""});
}
