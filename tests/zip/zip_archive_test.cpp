/*
 * Checks the zip writer and reader against each other and against an outside tool. A round trip
 * must return every name, content, UTF-8 flag, compression flag and time unchanged. Bad input must
 * be refused with no bytes produced, and damaged or oversized archives must be refused when read.
 * The sample files cover CRLF text, a non-ASCII name and content, an empty file and a 4 MiB log.
 */
#include "zip/zip_archive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "helpers/temp_dir.h"

namespace tovrin::zip {
namespace {

// Even seconds: the zip format keeps time to two seconds.
constexpr ArchiveTime WHEN{2026, 12, 15, 10, 20, 34};

const std::string UTF8_NAME = "dossier/Café ü 日本.txt";

std::vector<ArchiveFile> sample_files() {
    std::string large;
    // Appends numbered lines until the text reaches 4 MiB; with only 100 distinct lines it
    // deflates to well under 200 KiB.
    for (int i = 0; large.size() < 4 * 1024 * 1024; ++i) large += "line " + std::to_string(i % 100) + " of the log\n";
    return {{"report.txt", "Computer: PC\r\n"},
            {UTF8_NAME, "accents: é à ç"},
            {"empty.json", ""},
            {"big.log", large}};
}

TEST(ZipArchive, RoundTripKeepsNamesContentsFlagsAndTime) {
    const auto files = sample_files();
    const auto made = make_archive(files, WHEN);
    ASSERT_TRUE(made.ok()) << made.error;
    // The 4 MiB of repeated lines are deflated, not stored.
    EXPECT_LT(made.bytes.size(), 200u * 1024);

    const auto back = read_archive(made.bytes);
    ASSERT_TRUE(back.ok()) << back.error;
    ASSERT_EQ(back.entries.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].name);
        const auto& entry = back.entries[i];
        EXPECT_EQ(entry.name, files[i].name);
        EXPECT_EQ(entry.contents, files[i].contents);
        EXPECT_TRUE(entry.utf8_name);
        // Every entry, the empty one included, must come back marked as deflated.
        EXPECT_TRUE(entry.deflated);
        EXPECT_EQ(entry.when.year, WHEN.year);
        EXPECT_EQ(entry.when.month, WHEN.month);
        EXPECT_EQ(entry.when.day, WHEN.day);
        EXPECT_EQ(entry.when.hour, WHEN.hour);
        EXPECT_EQ(entry.when.minute, WHEN.minute);
        EXPECT_EQ(entry.when.second, WHEN.second);
    }
}

TEST(ZipArchive, NoFilesIsRefusedRatherThanAnArchiveReadersReject) {
    const auto made = make_archive({}, WHEN);
    EXPECT_FALSE(made.ok());
    EXPECT_TRUE(made.bytes.empty());
}

TEST(ZipArchive, RefusesNamesAnUnzipToolWouldPutElsewhere) {
    // Empty, absolute, parent-escaping, backslash, drive-relative, empty-segment and directory
    // names; each is paired with a valid file, so the whole archive must be refused, not just the
    // one entry.
    const std::vector<std::string> unsafe = {"", "/etc/passwd", "../up.txt", "a/../../b", "a\\b.txt", "C:evil", "a//b",
                                             "dir/"};
    for (const std::string& name : unsafe) {
        SCOPED_TRACE(name);
        const auto made = make_archive({{"fine.txt", "x"}, {name, "y"}}, WHEN);
        EXPECT_FALSE(made.ok());
        EXPECT_TRUE(made.bytes.empty());
    }
    const auto twice = make_archive({{"a.txt", "1"}, {"a.txt", "2"}}, WHEN);
    EXPECT_FALSE(twice.ok());
    // A time earlier than the zip date field can hold is refused too.
    EXPECT_FALSE(make_archive({{"a.txt", "1"}}, {1979, 12, 31, 0, 0, 0}).ok());
}

TEST(ZipArchive, ReadBackRefusesWhatIsNotAnArchiveOrIsDamaged) {
    EXPECT_FALSE(read_archive("").ok());
    EXPECT_FALSE(read_archive("PK\x03\x04 not really").ok());
    auto made = make_archive({{"a.txt", std::string(10000, 'a') + "tail"}}, WHEN);
    ASSERT_TRUE(made.ok());
    // A byte of the deflated data flipped: the CRC no longer matches.
    made.bytes[40] = static_cast<char>(made.bytes[40] ^ 0x55);
    EXPECT_FALSE(read_archive(made.bytes).ok());
    const auto intact = make_archive({{"a.txt", std::string(10000, 'a')}}, WHEN);
    // The second argument caps the contents read: 10000 bytes against a limit of 100.
    EXPECT_FALSE(read_archive(intact.bytes, 100).ok()) << "contents past the limit are refused";
}

// Info-ZIP's unzip, a reader of its own, tests every entry and lists the UTF-8 name.
TEST(ZipArchive, InfoZipUnzipFindsNoErrors) {
#ifdef _WIN32
    GTEST_SKIP() << "skipped: no Info-ZIP unzip under Windows";
#else
    const std::filesystem::path unzip = "/usr/bin/unzip";
    if (!std::filesystem::exists(unzip))
        GTEST_SKIP() << "skipped: /usr/bin/unzip is not installed (scripts/install-deps)";
    testing::TempDir dir;
    const auto made = make_archive(sample_files(), WHEN);
    ASSERT_TRUE(made.ok()) << made.error;
    const auto zip = dir / "bundle.zip";
    std::ofstream(zip, std::ios::binary) << made.bytes;
    const auto out = dir / "out.txt";
    // The shell runs unzip -t, which tests each entry, with its output sent to out.txt; single
    // quotes keep each temporary path in one word.
    const std::string test = unzip.string() + " -t '" + zip.string() + "' > '" + out.string() + "' 2>&1";
    ASSERT_EQ(std::system(test.c_str()), 0) << testing::read_file(out);
    EXPECT_NE(testing::read_file(out).find("No errors detected"), std::string::npos) << testing::read_file(out);
    // -Z1 lists only the entry names, one per line, where the UTF-8 name must appear intact.
    const std::string list = unzip.string() + " -Z1 '" + zip.string() + "' > '" + out.string() + "' 2>&1";
    ASSERT_EQ(std::system(list.c_str()), 0) << testing::read_file(out);
    EXPECT_NE(testing::read_file(out).find(UTF8_NAME), std::string::npos) << testing::read_file(out);
#endif
}

}  // namespace
}  // namespace tovrin::zip
