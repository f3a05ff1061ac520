// Outside JSON is read only through the depth check, by every reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/text/outside_json.h"

namespace fs = std::filesystem;

namespace {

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
        const nlohmann::json value = tovrin::parse_outside_json(c.text, c.limit);
        EXPECT_EQ(!value.is_discarded(), c.read) << c.text.substr(0, 40) << " limit " << c.limit;
    }
    const auto ordered = tovrin::parse_outside_json<nlohmann::ordered_json>(R"({"z":1,"a":2})");
    ASSERT_TRUE(ordered.is_object());
    EXPECT_EQ(ordered.begin().key(), "z");
}

#ifndef _WIN32
// A new reader that calls the parser itself would bring back the stack overflow a deep answer
// causes; this keeps every call in the one header.
TEST(OutsideJson, NoReaderCallsTheParserDirectly) {
    const fs::path src = fs::path(TOVRIN_FIXTURES_DIR).parent_path().parent_path() / "src";
    ASSERT_TRUE(fs::is_directory(src)) << src;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const fs::path& path = entry.path();
        if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h")) continue;
        if (path.filename() == "outside_json.h") continue;
        ++files;
        std::ifstream in(path);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        for (std::size_t at = text.find("::parse("); at != std::string::npos; at = text.find("::parse(", at + 1)) {
            const std::size_t line_start = text.rfind('\n', at) + 1;
            const std::string line = text.substr(line_start, text.find('\n', at) - line_start);
            if (line.find("QPDFObjectHandle::parse(") != std::string::npos) continue;
            ADD_FAILURE() << path << ": " << line;
        }
    }
    EXPECT_GT(files, 100);
}
#endif
