/*
 * Checks the downloads table and the emails helpers. It covers the eighteen tool rows, how a tool
 * name becomes an icon path and initials, the dated title in both languages, the drawn row of one
 * tool, and how saved email lists are cleaned and capped. Each test builds its inputs inline and
 * compares them with literal expectations, so table order and wording are pinned exactly. No state
 * is shared between tests.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/look/palette.h"
#include "core/downloads/downloads.h"
#include "core/draw/kit.h"
#include "core/emails/email_feature.h"

namespace tovrin {
namespace {

TEST(Downloads, EighteenRowsInTableOrderWithTheirFilesAndInitials) {
    struct Row {
        const char* name;
        const char* file;
        const char* initials;
    };
    const Row rows[] = {
        {"Firefox", "Firefox", "F"},           {"LastPass", "LastPass", "L"},
        {"7-Zip", "7-Zip", "7"},               {"Battle.net", "Battle_net", "B"},
        {"Steam", "Steam", "S"},               {"Discord", "Discord", "D"},
        {"Opera", "Opera", "O"},               {"qBittorrent", "qBittorrent", "Q"},
        {"WhatsApp", "WhatsApp", "W"},         {"Thunderbird", "Thunderbird", "T"},
        {"Gmail", "Gmail", "G"},               {"ChatGPT", "ChatGPT", "C"},
        {"Notepad++", "Notepad++", "N"},       {"Google Chrome", "Google_Chrome", "GC"},
        {"uBlock Origin", "uBlock_Origin", "UO"}, {"Drivers NVIDIA", "Drivers_NVIDIA", "DN"},
        {"Drivers AMD", "Drivers_AMD", "DA"},  {"DLL-files.com", "DLL-files_com", "D"},
    };
    const auto& tools = WEB_TOOLS();
    // ASSERT stops the test on a size mismatch, so the indexed loop below never reads past either
    // array.
    ASSERT_EQ(tools.size(), std::size(rows));
    for (std::size_t i = 0; i < tools.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(tools[i].name, rows[i].name);
        // Spaces and dots in the name become underscores in the icon file, as the dotted and
        // two-word rows show, while characters such as '+' and '-' stay.
        EXPECT_EQ(brand_icon_filename(tools[i].name), std::string("brand_icons/") + rows[i].file + ".png");
        // Initials take the first character of the first two space-separated words, so a hyphen
        // does not split a word and the hyphenated rows give one letter.
        EXPECT_EQ(tool_initials(tools[i].name), rows[i].initials);
        EXPECT_TRUE(std::string(tools[i].link).starts_with("https://")) << tools[i].link;
    }
    EXPECT_EQ(tools[0].category, "Essentiel");
    EXPECT_EQ(tools[1].category, "Sécurité");
    EXPECT_EQ(tools[17].category, "DLL");
    EXPECT_EQ(tools[16].color, "#64748b");
}

TEST(Downloads, OddNamesForFilesAndInitials) {
    struct Case {
        const char* name;
        const char* file;
        const char* initials;
    };
    // Leading and trailing spaces and dots are trimmed from the file part, an apostrophe becomes
    // an underscore and the emoji is dropped. Initials still keep the first character of each
    // word, even when it is an emoji or a dot.
    const Case cases[] = {
        {"Éditeur vidéo", "brand_icons/Éditeur_vidéo.png", "ÉV"},
        {"123 go", "brand_icons/123_go.png", "1G"},
        {"", "brand_icons/.png", ""},
        {"  .x. ", "brand_icons/x.png", "."},
        {"Gestion des disques", "brand_icons/Gestion_des_disques.png", "GD"},
        {"L'Outil 😀", "brand_icons/L_Outil.png", "L😀"},
        {"a+++b", "brand_icons/a+++b.png", "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(brand_icon_filename(c.name), c.file);
        EXPECT_EQ(tool_initials(c.name), c.initials);
    }
    // One word gives its first letter; the whole name stands in only when nothing is found.
    EXPECT_EQ(tool_initials("élan"), "É");
    EXPECT_EQ(tool_initials("   "), "  ");  // no word: the first two characters as they are
}

TEST(Downloads, TitleKeepsTheDateInBothLanguages) {
    EXPECT_EQ(official_downloads_title("Téléchargements officiels", true),
              "Téléchargements officiels (à jour au 04/08/2026)");
    EXPECT_EQ(official_downloads_title("Official downloads", false), "Official downloads (verified on 04/08/2026)");
}

TEST(Downloads, ToolRowIsDrawnAtLeast320WideWithDiscOrIcon) {
    draw::DisplayList list;
    // Width 100 is below the minimum, so the row is laid out as if 320 wide. With no icon flags,
    // the initials sit on a disc filled with label_fill of the given colour.
    draw_tool_row(list, DARK_COLORS, "Google Chrome", "Navigateur", "#f59e0b", "Ouvrir", 100, {});
    const auto initials = list.with_tag("initials");
    ASSERT_EQ(initials.size(), 1u);
    EXPECT_EQ(std::get<draw::Text>(initials[0]->shape).text, "GC");
    EXPECT_EQ(std::get<draw::Oval>(list.with_tag("disc")[0]->shape).fill, draw::label_fill("#f59e0b"));
    EXPECT_TRUE(list.with_tag("gloss").empty());
    // The button sits at W - 102 with W = 320, however narrow the canvas.
    bool button_found = false;
    for (const auto& item : list.items())
        if (auto* t = std::get_if<draw::Text>(&item.shape); t && t->text == "Ouvrir") {
            // The label is centred in the button span from W - 102 to W - 12, so the expected x is
            // (218 + 308) / 2 = 263.
            EXPECT_DOUBLE_EQ(t->at.x, (320 - 102 + 320 - 12) / 2.0);
            button_found = true;
        }
    EXPECT_TRUE(button_found);

    // The list is reused here, yet the disc count drops to zero below, so each call replaces what
    // the previous call drew instead of adding to it.
    draw_tool_row(list, DARK_COLORS, "Steam", "Gaming", "#7c3aed", "Open", 600, {true, false, true});
    EXPECT_EQ(list.with_tag("icon").size(), 1u);
    EXPECT_TRUE(list.with_tag("disc").empty());
    EXPECT_EQ(list.with_tag("gloss").size(), 1u);
    EXPECT_EQ(std::get<draw::Text>(list.with_tag("category")[0]->shape).fill, "#e5e7eb");
}

TEST(Emails, StoredListDropsBlanksAndRepeats) {
    // Blanks and repeats are removed and first-seen order is kept, so a list of only blanks yields
    // an empty list.
    EXPECT_EQ(emails_to_store({"A", "", "A", "B"}), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(emails_to_store({"", ""}).empty());
    ConfigData config;
    config["emails"] = ConfigData::array();
    for (int i = 0; i < 12; ++i) config["emails"].push_back("m" + std::to_string(i));
    config["emails"].push_back(7);
    // Twelve strings and a number are stored, but only nine entries come back, ending at m8, so
    // the read keeps the front of the list up to nine.
    EXPECT_EQ(saved_emails(config).size(), 9u);
    EXPECT_EQ(saved_emails(config).back(), "m8");
    // A value that is not an array reads as no saved emails rather than failing.
    config["emails"] = "not a list";
    EXPECT_TRUE(saved_emails(config).empty());
    EXPECT_EQ(EMAIL_PLACEHOLDERS().size(), 9u);
    EXPECT_EQ(EMAIL_PLACEHOLDERS()[0], EXAMPLE_EMAIL);
    EXPECT_EQ(EMAIL_PLACEHOLDERS()[1], "");
}

}  // namespace
}  // namespace tovrin
