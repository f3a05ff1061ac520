// Outside JSON is read only through the depth check, by every reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "core/text/json_member.h"
#include "core/text/outside_json.h"

namespace fs = std::filesystem;

namespace {

// Wraps inner in depth arrays: nested(2) gives "[[1]]".
std::string nested(int depth, std::string_view inner = "1") {
    return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

}  // namespace

TEST(OutsideJson, DepthIsCheckedBeforeParsing) {
    struct Case {
        std::string text;
        int limit;
        bool read;
    };
    // 64 levels pass at limit 64 and 65 fail. Object nesting counts the same way: three braces
    // pass at limit 3 and a fourth fails. Truncated and empty text are refused too.
    const Case cases[] = {
        {nested(64), 64, true},
        {nested(65), 64, false},
        {nested(100000), 64, false},
        {R"({"a":{"b":{"c":1}}})", 3, true},
        {R"({"a":{"b":{"c":{}}}})", 3, false},
        // Brackets inside strings, escaped quotes among them, are text, not nesting.
        {R"(["[[[[", "\"[[[[", "]]]]"])", 2, true},
        {"[1,", 64, false},
        {"", 64, false},
    };
    for (const Case& c : cases) {
        // A refused text comes back as a discarded value, not an exception.
        const nlohmann::json value = tovrin::parse_outside_json(c.text, c.limit);
        EXPECT_EQ(!value.is_discarded(), c.read) << c.text.substr(0, 40) << " limit " << c.limit;
    }
    // The template argument selects ordered_json, which keeps "z" first as written. The limit is
    // left at its default.
    const auto ordered = tovrin::parse_outside_json<nlohmann::ordered_json>(R"({"z":1,"a":2})");
    ASSERT_TRUE(ordered.is_object());
    EXPECT_EQ(ordered.begin().key(), "z");
}

#ifndef _WIN32
// A new reader that calls the parser itself would bring back the stack overflow a deep answer
// causes; this keeps every call in the one header.
TEST(JsonMember, MissingNullAndOtherTypesAreAbsent) {
    const auto object = tovrin::parse_outside_json(
        R"({"s":"x","n":3,"f":1.5,"b":true,"z":null,"a":[1],"o":{"k":1}})");
    const struct {
        const char* key;
        bool present;
        std::optional<std::string> string, text;
        std::optional<bool> boolean;
        bool number;
    } cases[] = {
        {"s", true, "x", "x", std::nullopt, false},
        {"n", true, std::nullopt, "3", std::nullopt, true},
        {"f", true, std::nullopt, "1.5", std::nullopt, true},
        {"b", true, std::nullopt, "true", true, false},  // a boolean is no number
        {"z", false, std::nullopt, std::nullopt, std::nullopt, false},
        {"a", true, std::nullopt, "[1]", std::nullopt, false},
        {"o", true, std::nullopt, R"({"k":1})", std::nullopt, false},
        {"missing", false, std::nullopt, std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        // null counts as absent. json_text renders any present value, with numbers, booleans,
        // arrays and objects as compact JSON. json_string and json_bool answer only for their own
        // types, and json_number does not accept a boolean.
        EXPECT_EQ(tovrin::json_member(object, c.key) != nullptr, c.present) << c.key;
        EXPECT_EQ(tovrin::json_string(object, c.key), c.string) << c.key;
        EXPECT_EQ(tovrin::json_text(object, c.key), c.text) << c.key;
        EXPECT_EQ(tovrin::json_bool(object, c.key), c.boolean) << c.key;
        EXPECT_EQ(tovrin::json_number(object, c.key) != nullptr, c.number) << c.key;
    }
    // A value that is no object has no members, in either JSON type.
    for (const char* text : {"[{\"s\":\"x\"}]", "\"s\"", "null"}) {
        EXPECT_EQ(tovrin::json_member(tovrin::parse_outside_json(text), "s"), nullptr) << text;
        EXPECT_EQ(tovrin::json_text(tovrin::parse_outside_json<nlohmann::ordered_json>(text), "s"), std::nullopt) << text;
    }
    // The string comes back with its spaces, untrimmed.
    const auto ordered = tovrin::parse_outside_json<nlohmann::ordered_json>(R"({"s":" y "})");
    EXPECT_EQ(tovrin::json_string(ordered, "s"), " y ");
}

TEST(OutsideJson, NoReaderCallsTheParserDirectly) {
    // The source tree is taken two levels above the fixtures folder.
    const fs::path src = fs::path(TOVRIN_FIXTURES_DIR).parent_path().parent_path() / "src";
    ASSERT_TRUE(fs::is_directory(src)) << src;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const fs::path& path = entry.path();
        if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h")) continue;
        // outside_json.h is the one file allowed to call the parser.
        if (path.filename() == "outside_json.h") continue;
        ++files;
        std::ifstream in(path);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Every "::parse(" occurrence is a failure unless its line calls QPDFObjectHandle::parse.
        for (std::size_t at = text.find("::parse("); at != std::string::npos; at = text.find("::parse(", at + 1)) {
            // When no line feed precedes the match, rfind gives npos and npos + 1 wraps to 0, the
            // start of the file.
            const std::size_t line_start = text.rfind('\n', at) + 1;
            const std::string line = text.substr(line_start, text.find('\n', at) - line_start);
            if (line.find("QPDFObjectHandle::parse(") != std::string::npos) continue;
            ADD_FAILURE() << path << ": " << line;
        }
    }
    // More than 100 files shows the scan really walked the tree.
    EXPECT_GT(files, 100);
}
#endif
