// The Downloads, e-mail copier and Assistance pages, and the header banner.
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "core/assistance/promotion.h"
#include "core/downloads/downloads.h"
#include "core/ports/open_failure.h"
#include "core/emails/email_feature.h"
#include "fakes/canned_http_client.h"
#include "fakes/loopback_https_adaptor.h"
#include "gui/app_fixture.h"
#include "gui/assistance/assistance_page.h"
#include "gui/assistance/promo_banner.h"
#include "gui/emails/email_page.h"
#include "gui/widgets/canvas_view.h"
#include "helpers/list_probe.h"
#include "helpers/loopback_http_server.h"
#include "platform/platform.h"

using tovrin::gui::CanvasView;
using tovrin::gui::EmailPage;
using tovrin::testing::AppFixture;
using tovrin::testing::text_tagged_or_none;

namespace {

// The entries' focus handlers get their events as a focus move sends them, out of the last
// widget given the focus here, then into the new one. Real activation cannot be relied on
// under Wine: the test programs share one display, and another one takes the active window
// back at any moment, which moves the focus out again.
void give_focus(QWidget* widget) {
    // The static QPointer remembers the last widget given focus across calls and turns null by
    // itself if that widget is destroyed. A focus-out then goes only to a live widget other than
    // the new target. Giving focus twice to the same widget sends just a second focus-in.
    static QPointer<QWidget> holder;
    if (holder && holder != widget) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(holder, &out);
    }
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(widget, &in);
    holder = widget;
}

// Encodes a solid w x h picture of one colour as complete PNG bytes in memory, to serve as file
// content or a canned HTTP answer.
std::string png_bytes(int w, int h, QColor color) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

std::uint32_t crc32(const std::string& data) {
    // Reflected CRC-32 with polynomial 0xedb88320, the checksum PNG chunks carry. It starts at all
    // ones and is inverted at the end.
    std::uint32_t crc = 0xffffffffu;
    for (unsigned char c : data) {
        crc ^= c;
        // 0u - (crc & 1u) is all ones when the bit being shifted out is 1 and zero otherwise, so
        // the polynomial is XORed in only on a set bit. The eight rounds handle one input byte,
        // lowest bit first.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string be32(std::uint32_t v) {
    // Big-endian, most significant byte first, as PNG lengths and sizes are stored. For example,
    // be32(13) gives 00 00 00 0D.
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A well-formed PNG header announcing w x h pixels, with no picture behind it.
std::string png_header_only(std::uint32_t w, std::uint32_t h) {
    // The IHDR chunk's CRC covers its type and data but not its length, hence crc32(ihdr) over
    // "IHDR" plus the 13 data bytes.
    const std::string ihdr = "IHDR" + be32(w) + be32(h) + std::string("\x08\x02\x00\x00\x00", 5);
    // Signature, then the length-13 IHDR chunk with its CRC, then an empty IEND chunk. There is no
    // IDAT, so only the announced size can be read from it.
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + ihdr + be32(crc32(ihdr)) + be32(0) + "IEND" +
           be32(crc32("IEND"));
}

// Renders the widget as it would appear, so the tests can read single pixels of what was painted.
QImage grabbed(QWidget* w) { return w->grab().toImage(); }

}  // namespace

TEST(DownloadsPage, EighteenRowsWithInitialsAndAPressOpensTheLink) {
    AppFixture f("downloads_rows");
    auto& w = f.start();
    w.show();
    w.show_page("telechargements");
    QWidget* page = w.page("telechargements");
    EXPECT_EQ(page->findChild<QLabel*>("downloads_title")->text().toStdString(),
              "Téléchargements officiels (à jour au 04/08/2026)");
    const auto& tools = tovrin::WEB_TOOLS();
    for (const auto& tool : tools) {
        auto* row = page->findChild<CanvasView*>(QString::fromUtf8("tool_" + std::string(tool.name)));
        ASSERT_NE(row, nullptr) << tool.name;
        // Each row's initials text must match what tool_initials derives from the same name, so
        // the page and the helper cannot drift apart.
        EXPECT_EQ(text_tagged_or_none(row->list(), "initials"), tovrin::tool_initials(tool.name));
    }
    // The regex counts every CanvasView whose object name begins with "tool_". A row added or
    // dropped in the tool list fails here.
    EXPECT_EQ(page->findChildren<CanvasView*>(QRegularExpression("^tool_")).size(), 18);

    auto* chrome = page->findChild<CanvasView*>("tool_Google Chrome");
    // Right column, so its x is past the middle of the grid.
    EXPECT_GT(chrome->mapTo(page, QPoint(0, 0)).x(), page->width() / 3);
    QTest::mousePress(chrome, Qt::LeftButton, {}, QPoint(30, 30));
    // Compares with the link at index 13 of the tool list, so reordering that list changes which
    // entry this press must open. No dialog may appear when the open succeeds.
    EXPECT_EQ(f.opened, std::vector<std::string>{std::string(tools[13].link)});
    EXPECT_TRUE(f.dialogs->shown.empty());
    const auto* body = tovrin::testing::first_tagged<tovrin::draw::Polygon>(chrome->list(), "body");
    const std::string pressed_fill = body->fill;
    // 120 ms of fixture time is enough for the pressed fill to be replaced. The body polygon is
    // looked up again because the display list is redrawn.
    f.advance(120);
    body = tovrin::testing::first_tagged<tovrin::draw::Polygon>(chrome->list(), "body");
    EXPECT_NE(body->fill, pressed_fill);  // the pressed look has cleared itself

    // An icon drawn for the program replaces the disc; the miss of every other name is kept.
    w.switch_language();
    // The page is fetched again by key after the switch and its title has become English.
    EXPECT_EQ(w.page("telechargements")->findChild<QLabel*>("downloads_title")->text().toStdString(),
              "Official downloads (verified on 04/08/2026)");
}

TEST(DownloadsPage, BrandIconFileIsUsedAndLookedUpOnce) {
    AppFixture f("downloads_icon");
    // The icon is written before start() so that the first look-up, made while the page is built,
    // finds it.
    std::filesystem::create_directories(f.root / "resources" / "brand_icons");
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(QColor("#ff00ff"));
    ASSERT_TRUE(icon.save(QString::fromStdString((f.root / "resources" / "brand_icons" / "Steam.png").string())));
    auto& w = f.start();
    auto* steam = w.page("telechargements")->findChild<CanvasView*>("tool_Steam");
    // A found icon adds one "icon" item and leaves out the "disc" item.
    EXPECT_EQ(steam->list().with_tag("icon").size(), 1u);
    EXPECT_TRUE(steam->list().with_tag("disc").empty());
    // Removed after the first look-up: the window keeps what it found, and keeps the misses.
    std::filesystem::remove(f.root / "resources" / "brand_icons" / "Steam.png");
    ASSERT_TRUE(icon.save(QString::fromStdString((f.root / "resources" / "brand_icons" / "Opera.png").string())));
    // The theme switch rebuilds the page. Steam keeps its icon after the file is gone, and Opera
    // gets none although its file now exists, so both the hit and the miss come from what the
    // first look-up kept.
    w.switch_theme();
    EXPECT_EQ(w.page("telechargements")->findChild<CanvasView*>("tool_Steam")->list().with_tag("icon").size(), 1u);
    EXPECT_EQ(w.page("telechargements")->findChild<CanvasView*>("tool_Opera")->list().with_tag("icon").size(), 0u);
}

namespace {

// Null if the "outils" page is not an EmailPage. The test that needs a non-null page checks for
// it.
EmailPage* email_page(AppFixture& f) { return f.app->page_as<EmailPage>("outils"); }

CanvasView* row_button(tovrin::gui::EmailEntry* entry, const char* name) {
    // The row's buttons are siblings of the entry inside its parent row widget, so the search
    // starts one level up.
    return entry->parentWidget()->findChild<CanvasView*>(name);
}

bool has_plus(EmailPage* page) {
    // isHidden is used rather than isVisible, so the answer does not depend on whether the window
    // itself is shown.
    for (auto* child : page->email_restore_slot()->findChildren<CanvasView*>())
        if (child->objectName() == "email_add" && !child->isHidden()) return true;
    return false;
}

}  // namespace

TEST(EmailPage, HintsEditSaveCopyAndFeedback) {
    AppFixture f("emails_edit");
    auto& w = f.start();
    w.show();
    w.show_page("outils");
    auto* page = email_page(f);
    ASSERT_NE(page, nullptr);
    auto entries = page->email_entries();
    // A fresh config gives nine rows: row 0 carries the example address as a hint, and row 1 is
    // empty without one.
    ASSERT_EQ(entries.size(), 9u);
    EXPECT_TRUE(entries[0]->is_placeholder());
    EXPECT_EQ(entries[0]->text().toStdString(), tovrin::EXAMPLE_EMAIL);
    EXPECT_EQ(entries[1]->text().toStdString(), "");
    EXPECT_FALSE(has_plus(page));

    // Copy on a hint leaves the clipboard alone and shows nothing.
    QGuiApplication::clipboard()->setText("before");
    // The press lands on the copy button of the hint row, whose shown text is the example address
    // and not a value.
    QTest::mousePress(row_button(entries[0], "email_copy"), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "before");
    EXPECT_TRUE(page->feedback_label()->text().isEmpty());

    // Focus clears the hint; typed text becomes the value.
    give_focus(entries[0]);
    // Lets the queued focus handling finish before the hint state is read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(entries[0]->is_placeholder());
    EXPECT_EQ(entries[0]->text().toStdString(), "");
    // The spaces around the address are kept in the entry. They are dropped on save, as the saved
    // list below shows.
    QTest::keyClicks(entries[0], " a@b.fr ");
    give_focus(entries[2]);
    QCoreApplication::processEvents();
    QGuiApplication::clipboard()->setText("  a@b.fr \n");
    QTest::keyClick(entries[2], Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(entries[2]->text().toStdString(), "a@b.fr");  // pasted trimmed, once
    // A screen reader hears which address a row's buttons act on; a hint row names none.
    EXPECT_EQ(row_button(entries[0], "email_copy")->accessibleName().toStdString(), "Copier a@b.fr");
    EXPECT_EQ(row_button(entries[2], "email_remove")->accessibleName().toStdString(), "Retirer a@b.fr");
    EXPECT_EQ(row_button(entries[1], "email_copy")->accessibleName().toStdString(), "Copier");
    give_focus(entries[3]);
    QTest::keyClicks(entries[3], "c@d.fr");
    give_focus(entries[1]);  // leaves row 3; row 1 stays empty and gets its empty hint back later
    QCoreApplication::processEvents();

    QTest::mousePress(w.page("outils")->findChild<CanvasView*>("email_save"), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(w.context().config->snapshot()["emails"], (nlohmann::ordered_json{"a@b.fr", "c@d.fr"}));
    EXPECT_EQ(page->feedback_label()->text().toStdString(), "Enregistré !");
    EXPECT_EQ(page->email_entries().size(), 9u);  // saving leaves the rows on screen
    // 3 s after the save, a copy replaces the save message.
    f.advance(3000);
    QTest::mousePress(row_button(entries[3], "email_copy"), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "c@d.fr");
    EXPECT_EQ(page->feedback_label()->text().toStdString(), "Copié !");
    f.advance(9000);
    // At 9 s after the copy, which is 12 s after the save, "Copié !" still shows. Its clearing
    // runs from the copy, not from the earlier save.
    EXPECT_EQ(page->feedback_label()->text().toStdString(), "Copié !");  // a full 10 s from the copy
    f.advance(1000);
    EXPECT_TRUE(page->feedback_label()->text().isEmpty());

    // Removing a row brings "+"; "+" adds a hint row at the bottom; at nine rows it goes.
    QTest::mousePress(row_button(entries[8], "email_remove"), Qt::LeftButton, {}, QPoint(10, 10));
    // Runs queued events so the removal and relayout are done before the rows are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(page->email_entries().size(), 8u);
    ASSERT_TRUE(has_plus(page));
    QTest::mousePress(w.page("outils")->findChild<CanvasView*>("email_add"), Qt::LeftButton, {}, QPoint(10, 10));
    QCoreApplication::processEvents();
    ASSERT_EQ(page->email_entries().size(), 9u);
    EXPECT_TRUE(page->email_entries().back()->is_placeholder());
    EXPECT_EQ(page->email_entries().back()->text().toStdString(), tovrin::EXAMPLE_EMAIL);
    EXPECT_FALSE(has_plus(page));
}

TEST(EmailPage, AFailedSaveSaysWhyAndKeepsTheRows) {
    AppFixture f("emails_unsaved");
    auto& w = f.start();
    w.show();
    w.show_page("outils");
    auto* page = email_page(f);
    auto* entry = page->email_entries()[0];
    // The hint is cleared first so that the text set next counts as a value and not as a hint.
    page->clear_email_placeholder(entry);
    entry->setText("nouvelle@adresse.fr");
    // A folder where config.json goes: no save can put the file in place (root or not).
    const std::filesystem::path config = w.context().config->paths().config_path;
    // The config file is replaced by a non-empty folder of the same name, so writing it in place
    // must fail.
    std::filesystem::remove(config);
    std::filesystem::create_directories(config / "held");

    QTest::mousePress(w.page("outils")->findChild<CanvasView*>("email_save"), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(page->feedback_label()->text().toStdString(), "Non enregistré");
    ASSERT_EQ(f.dialogs->shown.size(), 1u);
    EXPECT_EQ(f.dialogs->shown[0].kind, "error");
    EXPECT_TRUE(f.dialogs->shown[0].message.starts_with("Les adresses n’ont pas pu être enregistrées"))
        << f.dialogs->shown[0].message;
    // The message must run more than two characters past the bare translated text, which shows
    // that a reason follows it.
    EXPECT_GT(f.dialogs->shown[0].message.size(), std::string(w.context().t("email_save_failed")).size() + 2);  // the reason
    EXPECT_EQ(page->email_entries()[0]->text().toStdString(), "nouvelle@adresse.fr");

    w.switch_language();
    // The language switch rebuilds the page, so the old pointer is not used again. The unsaved row
    // text survives the rebuild.
    page = email_page(f);
    EXPECT_EQ(page->email_entries()[0]->text().toStdString(), "nouvelle@adresse.fr");  // kept across the rebuild
    QTest::mousePress(w.page("outils")->findChild<CanvasView*>("email_save"), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(page->feedback_label()->text().toStdString(), "Not saved");
    ASSERT_EQ(f.dialogs->shown.size(), 2u);
    EXPECT_TRUE(f.dialogs->shown[1].message.starts_with("The addresses could not be saved")) << f.dialogs->shown[1].message;

    // Once the way is free again, the same rows save.
    std::filesystem::remove_all(config);
    QTest::mousePress(w.page("outils")->findChild<CanvasView*>("email_save"), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(page->feedback_label()->text().toStdString(), "Saved!");
    // A fresh ConfigStore reads the file from disk, proving the addresses reached the file and not
    // only memory.
    EXPECT_EQ(tovrin::ConfigStore(w.context().config->paths()).snapshot()["emails"], (nlohmann::ordered_json{"nouvelle@adresse.fr"}));
}

TEST(EmailPage, NineLongRowsWithAccentsAndEmojiComeBackUnchanged) {
    AppFixture f("emails_long");
    auto& w = f.start();
    auto* page = email_page(f);
    std::vector<std::string> values;
    // Each value is UTF-16 counted: "0é😀" is 4 units and each "àü€😀x" adds 6, the emoji counting
    // 2. That gives 4 + 6 × 1666 = 10000 units exactly.
    for (int i = 0; i < 9; ++i) {
        std::string v = std::to_string(i) + "é😀";
        while (QString::fromStdString(v).size() < 10000) v += "àü€😀x";
        values.push_back(v);
        auto* entry = page->email_entries()[i];
        page->clear_email_placeholder(entry);
        // Sets the entry limit to 32767 units, Qt's own maximum for a line edit, so any smaller
        // limit the page set cannot cut the 10000-unit text.
        entry->setMaxLength(32767);
        entry->setText(QString::fromStdString(v));
    }
    // A switch saves silently and builds the page again from the file.
    w.switch_theme();
    // The page is looked up again after the rebuild. Each row must come back byte for byte through
    // the file.
    page = email_page(f);
    ASSERT_EQ(page->email_entries().size(), 9u);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(page->email_entries()[i]->text().toStdString(), values[i]) << i;
    EXPECT_TRUE(page->feedback_label()->text().isEmpty());  // silent
    tovrin::ConfigStore reread(w.context().config->paths());
    // Reading the file directly confirms that all nine values were written, not kept only in
    // widgets.
    EXPECT_EQ(reread.snapshot()["emails"].size(), 9u);
    EXPECT_EQ(reread.snapshot()["emails"][8].get<std::string>(), values[8]);
}

TEST(AssistancePage, BuildsInBothLanguagesWithInitialsDonationBoxAndUpdateError) {
    AppFixture f("assistance");
    auto& w = f.start();
    w.show();
    // Round 0 checks French and round 1 checks English. The language is switched only at the end
    // of round 0, so after the loop the window is in English.
    for (int round = 0; round < 2; ++round) {
        w.show_page("assistance");
        QWidget* page = w.page("assistance");
        const bool fr = round == 0;
        EXPECT_EQ(page->findChild<QLabel*>("remote_title")->text().toStdString(),
                  fr ? "Assistance à distance" : "Remote assistance");
        EXPECT_EQ(page->findChild<QLabel*>("assistance_footer")->text().toStdString(),
                  fr ? "Tovrin v1.07 | Créé par Oltrane" : "Tovrin v1.07 | Made by Oltrane");
        const char* names[] = {"RustDesk", "TeamViewer", "Radmin"};
        const char* initials[] = {"RD", "TV", "RA"};
        for (int i = 0; i < 3; ++i) {
            auto* card = page->findChild<CanvasView*>(QString("remote_") + names[i]);
            ASSERT_NE(card, nullptr);
            // Every remote-assistance card shows its fixed initials, and a subtitle formed from
            // the download word in the current language plus the name.
            EXPECT_EQ(text_tagged_or_none(card->list(), "initials"), initials[i]);
            EXPECT_EQ(text_tagged_or_none(card->list(), "subtitle"),
                      std::string(fr ? "Télécharger " : "Download ") + names[i]);
        }
        EXPECT_EQ(page->findChild<QPushButton*>("update_check")->text().toStdString(),
                  fr ? "Vérifier les mises à jour" : "Check for updates");
        if (round == 0) w.switch_language();
    }
    QWidget* page = w.page("assistance");
    // RustDesk opens on the press.
    QTest::mousePress(page->findChild<CanvasView*>("remote_RustDesk"), Qt::LeftButton, {}, QPoint(40, 30));
    ASSERT_EQ(f.opened.size(), 1u);
    EXPECT_TRUE(f.opened[0].starts_with("https://github.com/rustdesk/"));
    // Nothing takes the address: one line says what to install.
    f.browser_opens = false;
    const std::size_t before = f.dialogs->shown.size();
    QTest::mousePress(page->findChild<CanvasView*>("remote_RustDesk"), Qt::LeftButton, {}, QPoint(40, 30));
    ASSERT_EQ(f.dialogs->shown.size(), before + 1);
    EXPECT_EQ(f.dialogs->shown.back().kind, "warning");
    EXPECT_EQ(f.dialogs->shown.back().message,
              tovrin::open_failure_text(f.app->context().lang, tovrin::platform::host(), tovrin::OpenTarget::address));
    f.browser_opens = true;
    // Restores opening and trims the record back to the first open, so the donation checks start
    // from known counts.
    f.opened.resize(1);
    f.dialogs->shown.clear();
    // The donation opens on release, and with no link it says so.
    auto* donation = page->findChild<CanvasView*>("donation_card");
    QTest::mousePress(donation, Qt::LeftButton, {}, QPoint(40, 40));
    // A press alone does nothing, because the donation card acts on release.
    EXPECT_TRUE(f.dialogs->shown.empty());
    QTest::mouseRelease(donation, Qt::LeftButton, {}, QPoint(40, 40));
    ASSERT_EQ(f.dialogs->shown.size(), 1u);
    EXPECT_EQ(f.dialogs->shown[0].kind, "info");
    EXPECT_EQ(f.dialogs->shown[0].title, "PayPal link missing");
    // With no donation link, only the info box appears and nothing new is opened.
    EXPECT_EQ(f.opened.size(), 1u);
    // No web client here: the check ends in the error box.
    QTest::mouseClick(page->findChild<QPushButton*>("update_check"), Qt::LeftButton);
    // The update check runs on the workers, so it reaches its error only once they are run.
    f.run_workers();
    ASSERT_EQ(f.dialogs->shown.size(), 2u);
    EXPECT_EQ(f.dialogs->shown[1].kind, "error");
    EXPECT_EQ(f.dialogs->shown[1].message, "La vérification des mises à jour est momentanément indisponible.");
    // The link labels of the free-product card.
    QTest::mousePress(page->findChild<QLabel*>("link_wendrix"), Qt::LeftButton);
    // The card's link label opens the address held by a default-built MakerAddresses.
    EXPECT_EQ(f.opened.back(), tovrin::MakerAddresses{}.wendrix_website_url);
}

TEST(PromoBanner, BoundedDecoding) {
    tovrin::testing::TempDir dir("banner_decode");
    auto file = [&](const std::string& name, const std::string& bytes) {
        const auto path = dir.path() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    };
    // A small, complete PNG decodes. Every case below must be refused instead.
    EXPECT_TRUE(tovrin::gui::read_bounded_image(file("ok.png", png_bytes(40, 10, Qt::red))));
    // The header announces 20000 x 20000 pixels with no data behind it, and that is enough to be
    // refused.
    EXPECT_FALSE(tovrin::gui::read_bounded_image(file("huge.png", png_header_only(20000, 20000))));
    const std::string good = png_bytes(400, 99, Qt::red);
    // The first third of a valid file: a truncated stream fails to decode.
    EXPECT_FALSE(tovrin::gui::read_bounded_image(file("cut.png", good.substr(0, good.size() / 3))));
    EXPECT_FALSE(tovrin::gui::read_bounded_image(file("page.png", "<html>not a picture</html>")));
    EXPECT_FALSE(tovrin::gui::read_bounded_image(dir.path() / "missing.png"));
}

TEST(PromoBanner, SwitchesToTheDownloadedImageAndKeepsItOnRefusal) {
    AppFixture f("banner_switch");
    auto http = std::make_shared<tovrin::testing::CannedHttpClient>();
    const tovrin::MakerAddresses addresses;
    // The canned client answers the config address with JSON naming the picture and the click
    // target, and answers the picture address with an 800 x 198 red PNG.
    http->answer(addresses.promo_config_url,
                 R"({"image_url":"https://img.example/b.png","target_url":"https://target.example/"})");
    http->answer("https://img.example/b.png", png_bytes(800, 198, QColor("#ff0000")));
    f.http = http;
    // A cache folder under the fixture root stays across the restart below, which is what lets the
    // second start find the banner.
    f.user_cache_dir = f.root / "cache";
    auto& w = f.start();
    w.show();
    EXPECT_TRUE(w.frame().promo->image().isNull());  // nothing shipped, nothing cached: the drawn card
    EXPECT_EQ(w.frame().promo->target_url(), addresses.wendrix_website_url);
    // 700 ms of fixture time, then the workers, by which point the fetch of config and picture has
    // run and the banner has switched.
    f.advance(700);
    f.run_workers();
    EXPECT_EQ(w.frame().promo->target_url(), "https://target.example/");
    // The pixel at (200, 50) lies inside the banner, so red there means the downloaded picture is
    // drawn rather than the drawn card.
    EXPECT_EQ(grabbed(w.frame().promo).pixelColor(200, 50).name().toStdString(), "#ff0000");
    QTest::mousePress(w.frame().promo, Qt::LeftButton, {}, QPoint(100, 50));
    EXPECT_EQ(f.opened.back(), "https://target.example/");

    // The next start chooses the cached banner; a 20,000 x 20,000 answer then changes nothing.
    f.app.reset();
    // The picture address now answers with a header announcing 20000 x 20000 pixels, which the
    // bounded decoder refuses.
    http->answer("https://img.example/b.png", png_header_only(20000, 20000));
    auto& again = f.start();
    again.show();
    EXPECT_EQ(again.frame().promo->target_url(), "https://target.example/");
    EXPECT_EQ(grabbed(again.frame().promo).pixelColor(200, 50).name().toStdString(), "#ff0000");
    f.advance(700);
    f.run_workers();
    // After the refused download, the cached red banner and its target are both unchanged.
    EXPECT_EQ(grabbed(again.frame().promo).pixelColor(200, 50).name().toStdString(), "#ff0000");
    EXPECT_EQ(again.frame().promo->target_url(), "https://target.example/");
}

TEST(Screenshots, DownloadsEmailAssistanceAndBanner) {
    const char* dir = std::getenv("TOVRIN_SHOT_DIR");
    // Screenshots are written only when a folder is named in the environment. Otherwise the test
    // is skipped.
    if (!dir) GTEST_SKIP() << "TOVRIN_SHOT_DIR not set";
    QImage banner(400, 99, QImage::Format_RGB32);
    banner.fill(QColor("#0f172a"));
    {
        QPainter p(&banner);
        p.setPen(QColor("#38bdf8"));
        p.setFont(QFont("Sans", 20, QFont::Bold));
        p.drawText(banner.rect(), Qt::AlignCenter, "Loopback banner");
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    banner.save(&buffer, "PNG");
    // The banner comes from a server on 127.0.0.1 through the backend's real client.
    tovrin::testing::LoopbackHttpServer server([&](const tovrin::testing::ReceivedRequest& r) {
        if (r.target == "/promo/config.json")
            return tovrin::testing::Reply{200, {{"Content-Type", "application/json"}},
                                          R"({"target_url":"https://www.oltrane.com/w","image_url":")" +
                                              std::string("https://127.0.0.1:") + std::to_string(server.port()) +
                                              R"(/promo/b.png"})"};
        // Every target other than the config path gets the banner PNG.
        return tovrin::testing::Reply{200, {{"Content-Type", "image/png"}}, bytes.toStdString()};
    });
    AppFixture f("shots_dl");
    // Requests go through the platform's real HTTP client, wrapped by the loopback adaptor.
    f.http = std::make_shared<tovrin::testing::LoopbackHttpsAdaptor>(tovrin::platform::make_http_client());
    f.user_cache_dir = f.root / "cache";
    tovrin::MakerAddresses addresses;
    addresses.promo_config_url = "https://127.0.0.1:" + std::to_string(server.port()) + "/promo/config.json";
    f.addresses = addresses;
    auto& w = f.start();
    w.resize(1280, 860);
    w.show();
    f.advance(700);
    f.run_workers();
    // The banner's target comes from the loopback config, proving that the fetch went through the
    // real client.
    EXPECT_EQ(w.frame().promo->target_url(), "https://www.oltrane.com/w");
    auto shot = [&](const std::string& name) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(f.app->grab().save(QString::fromStdString(std::string(dir) + "/" + name + ".png")));
    };
    // Only the top 170 pixels of the window, where the header banner sits, are saved.
    EXPECT_TRUE(w.grab(QRect(0, 0, w.width(), 170)).save(QString::fromStdString(std::string(dir) + "/header_banner.png")));
    for (int theme = 0; theme < 2; ++theme) {
        // Files are named "dark" for the first pass and "light" after the switch, following the
        // theme the app starts in.
        const std::string suffix = theme == 0 ? "dark" : "light";
        for (const char* key : {"telechargements", "outils", "avances", "assistance"}) {
            f.app->show_page(key);
            shot(std::string(key) + "_" + suffix);
        }
        // The theme is switched only between the two passes, so the second pass shows the other
        // theme.
        if (theme == 0) f.app->switch_theme();
    }
    f.app->switch_language();
    f.app->show_page("assistance");
    shot("assistance_light_en");
}
