// The PDF window's rules: the page syntax, the document list and the safe save.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "core/tools/pdf_tools.h"
#include "helpers/temp_dir.h"

namespace fs = std::filesystem;
namespace kit = tovrin::extra_tools;

namespace {

struct PageCase {
    std::string text;
    int total;
    // Pages hold 0-based indexes. message is read only when pages is empty.
    std::vector<int> pages;  // empty: rejected with message
    std::string_view message = {};
};

// The message a rejected text gives, or the indexes as text.
std::string outcome(const std::string& text, int total) {
    try {
        std::string out;
        // Each index is followed by a space, so the text matches what expected() builds.
        for (const int page : kit::_parse_pages(text, total)) out += std::to_string(page) + " ";
        return out;
    } catch (const kit::PageSelectionError& error) {
        return error.what();
    }
}

std::string expected(const PageCase& c) {
    if (c.pages.empty()) return std::string(c.message);
    std::string out;
    for (const int page : c.pages) out += std::to_string(page) + " ";
    return out;
}

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A built document that writes fixed bytes, or fails after writing half of them.
class ScriptedOutput : public tovrin::PdfOutput {
public:
    explicit ScriptedOutput(bool fail, bool* dropped = nullptr) : fail_(fail), dropped_(dropped) {}
    // The flag lets a test see when save_pdf_output has let go of the output.
    ~ScriptedOutput() override {
        if (dropped_) *dropped_ = true;
    }
    int page_count() const override { return 1; }
    bool repaired() const override { return false; }
    void write(const fs::path& file) override {
        std::ofstream out(file, std::ios::binary);
        out << (fail_ ? "%PDF-1.7 half" : "%PDF-1.7 whole");
        // The failing case leaves half the bytes in the file before throwing, as a full disk
        // would.
        if (fail_) throw tovrin::PdfError(tovrin::PdfError::Kind::write_failed, "No space left on device");
    }

private:
    bool fail_;
    bool* dropped_;
};

}  // namespace

TEST(PdfPages, Syntax) {
    const auto bad = kit::PDF_BAD_FORMAT;
    const auto none = kit::PDF_NO_VALID_PAGE;
    const std::vector<PageCase> cases = {
        {"1-3,5,8", 10, {0, 1, 2, 4, 7}},
        {"0-2", 10, {0, 1}},
        {"8-20", 10, {7, 8, 9}},
        {"12-15", 10, {}, bad},
        {"11", 10, {}, none},
        {"3-1", 10, {}, bad},
        {"5-3", 10, {}, bad},
        {" 2 , 4 - 6 ", 10, {1, 3, 4, 5}},
        {"5,1-2,2", 10, {0, 1, 4}},
        {"1,,3,", 10, {0, 2}},
        {",", 10, {}, none},
        {"0", 10, {}, none},
        {"99", 10, {}, none},
        {"0,4", 10, {3}},
        {"1-", 10, {}, bad},
        {"-3", 10, {}, bad},
        {"1-2-3", 10, {}, bad},
        {"abc", 10, {}, bad},
        {"2a", 10, {}, bad},
        {"1,x", 10, {}, bad},
        {"1.5", 10, {}, bad},
        {"1\t,2", 10, {}, bad},
        {"+2", 10, {1}},
        {"99999999999999999999999", 10, {}, none},
        {"3-99999999999999999999999", 5, {2, 3, 4}},
    };
    for (const PageCase& c : cases) {
        EXPECT_EQ(outcome(c.text, c.total), expected(c)) << '"' << c.text << "\" of " << c.total;
    }
    // All 2000 indexes come back, from 0 to 1999.
    const std::vector<int> all = kit::_parse_pages("1-2000", 2000);
    ASSERT_EQ(all.size(), 2000u);
    EXPECT_EQ(all.front(), 0);
    EXPECT_EQ(all.back(), 1999);
}

TEST(PdfPages, DeletingMustKeepOnePage) {
    EXPECT_EQ(kit::_pages_to_delete("1-9", 10), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // A selection covering every page is refused, even when unordered or running past the end.
    for (const std::string text : {"1-10", "10,1-9", "1-50"}) {
        try {
            kit::_pages_to_delete(text, 10);
            ADD_FAILURE() << text << " accepted";
        } catch (const kit::PageSelectionError& error) {
            EXPECT_EQ(error.what(), kit::PDF_KEEP_ONE_PAGE) << text;
        }
    }
}

TEST(PdfDocumentList, EachPathOnceAndRemovalByPosition) {
    kit::PdfDocumentList list;
    EXPECT_FALSE(list.first());
    // add returns only the newly added paths, dropping repeats within the call and paths already
    // listed.
    EXPECT_EQ(list.add({"a.pdf", "b.pdf", "a.pdf"}).size(), 2u);
    EXPECT_TRUE(list.add({"b.pdf"}).empty());
    list.add({"c.pdf", "d.pdf"});
    // Positions are taken in any order, and 7, past the end, is ignored: removing 3 and 1 from a,
    // b, c, d leaves a, c.
    list.remove({3, 1, 7});
    EXPECT_EQ(list.paths(), (std::vector<fs::path>{"a.pdf", "c.pdf"}));
    list.remove({0});
    EXPECT_EQ(list.first(), fs::path("c.pdf"));
    EXPECT_EQ(kit::pdf_count_status(2), "2 document(s) sélectionné(s).");
    EXPECT_EQ(kit::pdf_created_status(fs::path("/tmp") / "é.pdf"), "Fichier créé : " + (fs::path("/tmp") / "é.pdf").string());
}

TEST(PdfSave, WritesBesideTheTargetAndReplacesItOnlyWhenWhole) {
    tovrin::testing::TempDir dir;
    const fs::path target = dir.path() / "out.pdf";
    const fs::path source = dir.path() / "source.pdf";
    std::ofstream(target) << "previous";
    std::ofstream(source) << "%PDF-1.7 source";

    // Failing half-way: the target and the folder are as they were.
    auto failed = kit::save_pdf_output(std::make_shared<ScriptedOutput>(true), target, {source}, {});
    ASSERT_TRUE(failed);
    EXPECT_EQ(*failed, "No space left on device");
    EXPECT_EQ(read(target), "previous");
    // Only target and source remain, so the half-written temporary file is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);

    // The output is closed before it takes the target's place, from the same folder.
    bool dropped = false;
    fs::path renamed_from;
    const auto ok = kit::save_pdf_output(
        std::make_shared<ScriptedOutput>(false, &dropped), target, {source},
        [&](const fs::path& temp, const fs::path& to) -> std::optional<std::string> {
            // The output has been destroyed by the time the rename runs.
            EXPECT_TRUE(dropped);
            renamed_from = temp;
            return tovrin::rename_replace_file(temp, to);
        });
    EXPECT_FALSE(ok);
    EXPECT_EQ(renamed_from.parent_path(), target.parent_path());
    EXPECT_EQ(read(target), "%PDF-1.7 whole");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);

    // A source is never the target, whatever the spelling of its path.
    const auto onto_source =
        kit::save_pdf_output(std::make_shared<ScriptedOutput>(false), dir.path() / "." / "source.pdf", {source}, {});
    ASSERT_TRUE(onto_source);
    EXPECT_EQ(*onto_source, kit::PDF_TARGET_IS_SOURCE);
    EXPECT_EQ(read(source), "%PDF-1.7 source");

    // A folder given as target gives an error, whose text is not checked.
    EXPECT_TRUE(kit::save_pdf_output(std::make_shared<ScriptedOutput>(false), dir.path(), {source}, {}));
}

TEST(PdfSave, StaleTemporaryFilesOfEarlierSavesAreSweptAndNothingElse) {
    struct NameCase {
        const char* name;
        bool ours;
    };
    // A name matches when a non-empty stem and ".pdf" in any case are followed by 1 to 6 digits
    // and ".tmp" at the very end.
    for (const NameCase& c : std::initializer_list<NameCase>{{"out.pdf.123456.tmp", true},
                                                              {"Rapport é.PDF.7.tmp", true},
                                                              {"out.pdf.1234567.tmp", false},
                                                              {"out.pdf..tmp", false},
                                                              {"out.pdf.12a.tmp", false},
                                                              {".pdf.12.tmp", false},
                                                              {"out.docx.12.tmp", false},
                                                              {"out.pdf.12.tmp.txt", false},
                                                              {"out.pdf", false}})
        EXPECT_EQ(kit::is_pdf_temp_name(c.name), c.ours) << c.name;

    tovrin::testing::TempDir dir;
    // Files dated five minutes back count as old.
    const auto old_time = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    const fs::path stale = dir.path() / "out.pdf.424242.tmp";
    const fs::path young = dir.path() / "other.pdf.77.tmp";
    const fs::path mine = dir.path() / "notes.pdf.tmp";
    const fs::path outside = dir.path() / "outside.txt";
    const fs::path link = dir.path() / "link.pdf.5.tmp";
    // stale matches and is old, young matches but is new, mine is old but has no digits, outside
    // is old and does not match.
    for (const fs::path& file : {stale, young, mine, outside}) std::ofstream(file) << "x";
    // Wine makes no symbolic links: there the link case is left out.
    std::error_code no_link;
    // The error_code keeps a failed link creation from throwing.
    fs::create_symlink(outside, link, no_link);
    for (const fs::path& file : {stale, mine, outside}) fs::last_write_time(file, old_time);

    // The sweep happens in the target's folder as a save starts.
    const fs::path source = dir.path() / "source.pdf";
    std::ofstream(source) << "%PDF-1.7 source";
    // Only stale goes. The link survives although the file it points to is old, and that file
    // keeps its content.
    ASSERT_FALSE(kit::save_pdf_output(std::make_shared<ScriptedOutput>(false), dir.path() / "out.pdf", {source}, {}));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(young));
    EXPECT_TRUE(fs::exists(mine));
    if (!no_link) {
        EXPECT_TRUE(fs::is_symlink(link));
    }
    EXPECT_EQ(read(outside), "x");
}
