// The PDF engine on libqpdf, on real documents made by the test, and the safe save through it.
#include <gtest/gtest.h>

#include <chrono>

#include "core/tools/pdf_tools.h"
#include "helpers/temp_dir.h"
#include "pdf/pdf_engine_factory.h"
#include "pdf/pdf_samples.h"

namespace fs = std::filesystem;
namespace kit = tovrin::extra_tools;
using tovrin::PdfError;
using tovrin::testing::labels;
using tovrin::testing::make_pdf;
using tovrin::testing::page_texts;

namespace {

// Every test gets a fresh temporary folder with two sources made in SetUp. One has three pages
// labelled A, under a name with a space and an accented letter; the other has ten pages labelled
// B.
class QpdfEngine : public ::testing::Test {
protected:
    void SetUp() override {
        engine = tovrin::pdf::make_pdf_engine();
        ASSERT_NE(engine, nullptr);
        make_pdf(three, 3, "A");
        make_pdf(ten, 10, "B");
    }
    // The kind of PdfError building from source throws.
    PdfError::Kind failure_kind(const fs::path& source) {
        // The readable ten-page file goes first, so the error can only come from source. Without
        // an exception the test is marked failed but goes on.
        try {
            engine->merge({ten, source});
        } catch (const PdfError& error) {
            return error.kind();
        }
        ADD_FAILURE() << "no error for " << source;
        return PdfError::Kind::write_failed;
    }
    void save(std::shared_ptr<tovrin::PdfOutput> output, const fs::path& target) {
        // Both sources are passed as files the save must not overwrite, with an empty last step.
        // The result holds an error message on failure, and it is dereferenced only when the
        // assertion fails.
        const auto failed = kit::save_pdf_output(std::move(output), target, {three, ten}, {});
        ASSERT_FALSE(failed) << *failed;
    }

    tovrin::testing::TempDir dir;
    // Members are initialised in declaration order, so dir exists before these paths are built
    // from it.
    fs::path three = dir.path() / "trois pages é.pdf";
    fs::path ten = dir.path() / "ten.pdf";
    fs::path out = dir.path() / "out.pdf";
    std::shared_ptr<tovrin::PdfEngine> engine;
};

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST_F(QpdfEngine, MergeKeepsListOrderAndPageOrder) {
    // Pages follow the list order, and each source keeps its own order: ten then three gives B 1
    // to B 10, then A 1 to A 3.
    auto merged = engine->merge({ten, three});
    EXPECT_EQ(merged->page_count(), 13);
    save(std::move(merged), out);
    EXPECT_EQ(page_texts(out), concat(labels("B", 1, 10), labels("A", 1, 3)));
    save(engine->merge({three, ten}), out);
    EXPECT_EQ(page_texts(out), concat(labels("A", 1, 3), labels("B", 1, 10)));
}

TEST_F(QpdfEngine, ExtractAndDeleteFollowThePageSyntax) {
    // The output keeps document order, not the order written, so "8,1-3,5" gives pages 1, 2, 3, 5,
    // 8. The lambda gets the source's page total, here 10.
    save(engine->extract(ten, [](int total) { return kit::_parse_pages("8,1-3,5", total); }), out);
    EXPECT_EQ(page_texts(out), (std::vector<std::string>{"B 1", "B 2", "B 3", "B 5", "B 8"}));
    save(engine->delete_pages(ten, [](int total) { return kit::_pages_to_delete("2,4-6", total); }), out);
    EXPECT_EQ(page_texts(out), (std::vector<std::string>{"B 1", "B 3", "B 7", "B 8", "B 9", "B 10"}));
    save(engine->delete_pages(ten, [](int total) { return kit::_pages_to_delete("1-9", total); }), out);
    EXPECT_EQ(page_texts(out), (std::vector<std::string>{"B 10"}));
    // Deleting all ten pages throws, and so does asking for page 99 of ten.
    EXPECT_THROW(engine->delete_pages(ten, [](int total) { return kit::_pages_to_delete("1-10", total); }),
                 kit::PageSelectionError);
    EXPECT_THROW(engine->extract(ten, [](int total) { return kit::_parse_pages("99", total); }),
                 kit::PageSelectionError);
}

TEST_F(QpdfEngine, CompressKeepsPagesAndTextAndShrinksContents) {
    tovrin::testing::TempDir big_dir;
    const fs::path big = big_dir.path() / "big.pdf";
    std::string label;
    // Forty copies of "repeated text " make a 560-character label on each of 200 pages. The
    // uncompressed file is therefore mostly repeated text, which compression must at least halve.
    for (int i = 0; i < 40; ++i) label += "repeated text ";
    make_pdf(big, 200, label);
    const fs::path small = big_dir.path() / "small.pdf";
    save(engine->compress(big), small);
    EXPECT_EQ(page_texts(small), labels(label, 1, 200));
    EXPECT_LT(fs::file_size(small) * 2, fs::file_size(big));
    EXPECT_NE(tovrin::testing::file_bytes(small).find("/FlateDecode"), std::string::npos);
    // No long run of plain text may remain in the bytes, because the content streams must now be
    // compressed.
    EXPECT_EQ(tovrin::testing::file_bytes(small).find("repeated text repeated"), std::string::npos);
    EXPECT_EQ(engine->page_count(small), 200);
}

TEST_F(QpdfEngine, TwoThousandPages) {
    const fs::path large = dir.path() / "large.pdf";
    make_pdf(large, 2000, "C");
    EXPECT_EQ(engine->page_count(large), 2000);
    save(engine->extract(large, [](int total) { return kit::_parse_pages("1001-2000", total); }), out);
    EXPECT_EQ(page_texts(out), labels("C", 1001, 2000));
    save(engine->merge({three, large}), out);
    const auto texts = page_texts(out);
    // Three A pages come first, then 2000 C pages, so index 2 is the last A page and index 3 the
    // first C page.
    ASSERT_EQ(texts.size(), 2003u);
    EXPECT_EQ(texts[2], "A 3");
    EXPECT_EQ(texts[3], "C 1");
    EXPECT_EQ(texts.back(), "C 2000");
}

// Each failure maps to its own kind: a file with a user password, text bytes under a .pdf name, a
// missing path, a folder, and the first third of a valid file.
TEST_F(QpdfEngine, UnusableSourcesSayWhy) {
    const fs::path locked = dir.path() / "locked.pdf";
    make_pdf(locked, 2, "Page", "secret");
    EXPECT_EQ(failure_kind(locked), PdfError::Kind::encrypted);

    const fs::path text = dir.path() / "notes.pdf";
    tovrin::testing::write_bytes(text, "just some notes, no PDF here\n");
    EXPECT_EQ(failure_kind(text), PdfError::Kind::not_pdf);

    EXPECT_EQ(failure_kind(dir.path() / "missing.pdf"), PdfError::Kind::unreadable);
    EXPECT_EQ(failure_kind(dir.path()), PdfError::Kind::unreadable);

    const std::string good = tovrin::testing::file_bytes(ten);
    const fs::path truncated = dir.path() / "truncated.pdf";
    tovrin::testing::write_bytes(truncated, good.substr(0, good.size() / 3));
    EXPECT_EQ(failure_kind(truncated), PdfError::Kind::damaged);
}

TEST_F(QpdfEngine, ABrokenCrossReferenceIsRecovered) {
    std::string bytes = tovrin::testing::file_bytes(ten);
    const auto at = bytes.rfind("startxref");
    ASSERT_NE(at, std::string::npos);
    // Everything before the last startxref is kept, but its offset is replaced by 999999. The
    // engine must still find all ten pages.
    bytes = bytes.substr(0, at) + "startxref\n999999\n%%EOF\n";
    const fs::path broken = dir.path() / "broken.pdf";
    tovrin::testing::write_bytes(broken, bytes);
    EXPECT_EQ(engine->page_count(broken), 10);
    bool repaired = false;
    const auto failed = kit::save_pdf_output(
        engine->extract(broken, [](int total) { return kit::_parse_pages("2,9", total); }), out, {broken}, {}, &repaired);
    ASSERT_FALSE(failed) << *failed;
    EXPECT_EQ(page_texts(out), (std::vector<std::string>{"B 2", "B 9"}));
    EXPECT_TRUE(repaired);

    // Starting from true shows that a clean save sets the flag to false rather than leaving it as
    // it was.
    repaired = true;
    ASSERT_FALSE(kit::save_pdf_output(engine->merge({three, ten}), out, {three, ten}, {}, &repaired));
    EXPECT_FALSE(repaired);
}

TEST_F(QpdfEngine, AFailedSaveLeavesTheTargetAndNoTemporaryFile) {
    tovrin::testing::write_bytes(out, "the previous file");
    // The last step refused, as Windows does while another program holds the target open.
    const auto failed = kit::save_pdf_output(engine->merge({three, ten}), out, {three, ten},
                                             [](const fs::path&, const fs::path&) -> std::optional<std::string> {
                                                 return std::string("held by another program");
                                             });
    ASSERT_TRUE(failed);
    EXPECT_EQ(*failed, "held by another program");
    EXPECT_EQ(tovrin::testing::file_bytes(out), "the previous file");
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().extension(), ".pdf") << entry.path();

    const fs::path nowhere = dir.path() / "no such folder" / "out.pdf";
    const auto unwritable = kit::save_pdf_output(engine->merge({three, ten}), nowhere, {three, ten}, {});
    ASSERT_TRUE(unwritable);
    // A target in a missing folder fails, and the folder is not created.
    EXPECT_FALSE(fs::exists(nowhere.parent_path()));

    const std::string source_bytes = tovrin::testing::file_bytes(three);
    // Saving onto one of the sources is refused with its own message, and the source's bytes stay
    // unchanged.
    const auto onto_source = kit::save_pdf_output(engine->merge({three, ten}), three, {three, ten}, {});
    ASSERT_TRUE(onto_source);
    EXPECT_EQ(*onto_source, kit::PDF_TARGET_IS_SOURCE);
    EXPECT_EQ(tovrin::testing::file_bytes(three), source_bytes);
}
