// The IP configuration window: one at a time, its cards, copy, export and failures.
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "fakes/scripted_ip_config.h"
#include "gui/app_fixture.h"
#include "gui/toolkit/tool_kit.h"
#include "gui/tools/ip_config_window.h"
#include "gui/tools/tool_openers.h"
#include "gui/widgets/canvas_view.h"
#include "gui/widgets/scroll_widgets.h"
#include "platform/platform.h"

using tovrin::IpAdapter;
using tovrin::gui::IpConfigPanel;
using tovrin::testing::AppFixture;

namespace {

// The description has quotes, and the two IPv6 addresses show how one field joins several values,
// with a bullet on the card and a comma in copied text.
IpAdapter wired() {
    IpAdapter a;
    a.description = "Intel(R) Ethernet \"I219-V\"";
    a.mac = "AA:BB:CC:DD:EE:FF";
    a.dhcp = true;
    a.ipv4 = {"192.168.1.20"};
    a.ipv6 = {"fe80::1", "2a01:cb00::20"};
    a.gateway = {"192.168.1.1"};
    a.dns = {"1.1.1.1"};
    return a;
}

struct IpWindowFixture {
    explicit IpWindowFixture(const std::string& name) : f(name) {
        // The scripted source is set before start(), so the app's context hands it to the window.
        f.ip_config = source;
        f.start().show();
    }
    IpConfigPanel* open() {
        // Opens the window the way the app's tool list does, by its "__ip_config__" key, and then
        // looks it up by that same key.
        tovrin::gui::tool_window_opener("__ip_config__")(f.app->context());
        return window();
    }
    IpConfigPanel* window() {
        return tovrin::gui::tool_panel<IpConfigPanel>(tovrin::gui::find_tool_window(f.app->context(), "__ip_config__"));
    }
    // Each card holds one widget named after the field, so the values come back one per card, in
    // card order.
    std::vector<std::string> values(const std::string& field) {
        std::vector<std::string> out;
        for (QWidget* box : window()->findChildren<QWidget*>(QString::fromStdString(field)))
            out.push_back(box->findChild<QLabel*>("ip_value")->text().toStdString());
        return out;
    }
    void press(QWidget* button) { QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10)); }

    AppFixture f;
    std::shared_ptr<tovrin::testing::ScriptedIpConfig> source = std::make_shared<tovrin::testing::ScriptedIpConfig>();
};

std::string read_file(const std::filesystem::path& path) {
    // Read in binary mode, so the "\r\n" line ends are checked exactly as written.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(IpConfigWindow, OpensOnceAndComesToTheFrontReadingAgain) {
    IpWindowFixture w("ip_once");
    // Empty fields show as "-", and dhcp left false shows as "Désactivé".
    IpAdapter bare;  // no description, address, gateway or DNS
    w.source->answer({wired(), bare});
    QPointer<IpConfigPanel> first = w.open();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->window()->windowTitle().toStdString(), "Tovrin - Configuration IP");
    // The status shows the read as pending until the workers run.
    EXPECT_EQ(first->status_text(), "Lecture de la configuration réseau...");
    w.f.run_workers();
    // The status uses the plural for 2 adapters and the singular for 1, as the later read shows.
    EXPECT_EQ(first->status_text(), "2 cartes réseau détectées");
    EXPECT_EQ(first->findChildren<QWidget*>("ip_adapter_card").size(), 2);
    EXPECT_EQ(w.values("ip_field_ip_ipv6"), (std::vector<std::string>{"fe80::1  \u2022  2a01:cb00::20", "-"}));
    EXPECT_EQ(w.values("ip_field_ip_gateway"), (std::vector<std::string>{"192.168.1.1", "-"}));
    EXPECT_EQ(w.values("ip_field_ip_dhcp"), (std::vector<std::string>{"Activé", "Désactivé"}));
    EXPECT_EQ(w.values("ip_field_ip_mac"), (std::vector<std::string>{"AA:BB:CC:DD:EE:FF", "-"}));
    // The public-address box is only built once a public address is known.
    EXPECT_EQ(first->findChild<QWidget*>("ip_public_box"), nullptr);  // no public address yet

    // Asked again: the same window, in front, reading again.
    w.source->answer({wired()});
    // Minimised before the second open, so the checks below show the same window is raised,
    // restored and read again.
    first->window()->showMinimized();
    EXPECT_EQ(w.open(), first.data());
    EXPECT_FALSE(first->window()->isMinimized());
    EXPECT_EQ(first->status_text(), "Lecture de la configuration réseau...");
    w.f.run_workers();
    EXPECT_EQ(w.source->reads, 2);
    EXPECT_EQ(first->status_text(), "1 carte réseau détectée");
    // Counts the app's top-level tool windows that hold an IP panel: the second open did not make
    // a new one.
    int windows = 0;
    for (QWidget* child : w.f.app->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        windows += tovrin::gui::tool_panel<IpConfigPanel>(child) != nullptr;
    EXPECT_EQ(windows, 1);

    // A finished public-address lookup puts the address on the first card.
    w.f.dashboard().public_ip = "203.0.113.7";
    // Setting geo_text is what makes the window redraw with the public address that was stored on
    // the line before.
    w.f.dashboard().geo_text.set("IP publique : 203.0.113.7");
    EXPECT_EQ(w.values("ip_public_box"), std::vector<std::string>{"203.0.113.7"});

    // A language switch closes it; the next one opens in English.
    w.f.app->switch_language();
    // The QPointer is cleared because the language switch destroyed the window.
    EXPECT_TRUE(first.isNull());
    IpConfigPanel* english = w.open();
    w.f.run_workers();
    EXPECT_EQ(english->status_text(), "1 network adapter detected");
}

TEST(IpConfigWindow, CopyEachValueAndCopyAll) {
    IpWindowFixture w("ip_copy");
    w.source->answer({wired()});
    IpConfigPanel* window = w.open();
    w.f.run_workers();
    QWidget* ipv6 = window->findChild<QWidget*>("ip_field_ip_ipv6");
    w.press(ipv6->findChild<tovrin::gui::CanvasView*>("ip_copy_value"));
    // One value's copy button copies that field exactly as shown, bullets included.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "fe80::1  \u2022  2a01:cb00::20");
    EXPECT_EQ(window->status_text(), "Valeur copiée");

    w.press(window->findChild<tovrin::gui::CanvasView*>("ip_copy"));
    const std::string all = QGuiApplication::clipboard()->text().toStdString();
    // The copy-all text starts with the window title and a time line, uses "\r\n" line ends, and
    // joins the IPv6 addresses with a comma.
    EXPECT_TRUE(all.starts_with("Tovrin - Configuration IP\r\n15/12/2026 10:")) << all;
    EXPECT_NE(all.find("\r\nCarte réseau 1 : Intel(R) Ethernet \"I219-V\"\r\nAdresse IPv4 : 192.168.1.20\r\n"
                       "Adresse IPv6 : fe80::1, 2a01:cb00::20\r\n"),
              std::string::npos)
        << all;
    EXPECT_EQ(window->status_text(), "Configuration IP copiée");
}

TEST(IpConfigWindow, ExportWritesTheTextAndAFailedWriteSaysSo) {
    IpWindowFixture w("ip_export");
    w.source->answer({wired()});
    IpConfigPanel* window = w.open();
    w.f.run_workers();
    // The save dialog is answered with a path in the fixture's temporary folder.
    const auto target = w.f.dir.path() / "ip.txt";
    w.f.dialogs->answer_save(target);
    w.press(window->findChild<tovrin::gui::CanvasView*>("ip_export"));
    ASSERT_EQ(w.f.dialogs->save_requests.size(), 1u);
    const auto& request = w.f.dialogs->save_requests[0];
    EXPECT_EQ(request.title, "Exporter la configuration IP");
    // The suggested file name begins with the title, with underscores, followed by the timestamp.
    EXPECT_TRUE(request.initial_name.starts_with("Tovrin_Configuration_IP_20261215_10")) << request.initial_name;
    EXPECT_EQ(request.default_extension, ".txt");
    const std::string text = read_file(target);
    EXPECT_TRUE(text.starts_with("Tovrin - Configuration IP\r\n")) << text;
    // The text ends on the MAC line with no line break after it.
    EXPECT_TRUE(text.ends_with("\r\nAdresse MAC : AA:BB:CC:DD:EE:FF")) << text;
    EXPECT_EQ(window->status_text(), "Configuration IP exportée");

    // Cancelled: nothing. A folder cannot be written: an error box, the status unchanged.
    w.press(window->findChild<tovrin::gui::CanvasView*>("ip_copy"));
    // No save answer is queued, so the dialog counts as cancelled and nothing is written.
    w.press(window->findChild<tovrin::gui::CanvasView*>("ip_export"));
    // A folder path cannot be opened as a file, so the write fails.
    w.f.dialogs->answer_save(w.f.dir.path());
    w.press(window->findChild<tovrin::gui::CanvasView*>("ip_export"));
    EXPECT_EQ(window->status_text(), "Configuration IP copiée");
    ASSERT_FALSE(w.f.dialogs->shown.empty());
    EXPECT_EQ(w.f.dialogs->shown.back().kind, "error");
    EXPECT_TRUE(w.f.dialogs->shown.back().message.starts_with("La configuration IP n’a pas pu être enregistrée.\n\n"));
}

TEST(IpConfigWindow, AFailedReadShowsTheErrorAndLeavesOnlyTheHeader) {
    IpWindowFixture w("ip_error");
    w.source->answer({wired()});
    IpConfigPanel* window = w.open();
    w.f.run_workers();
    // The next read fails with this message, which is shown as it is in the error label.
    w.source->fail("Get-CimInstance : Accès refusé");
    w.press(window->findChild<tovrin::gui::CanvasView*>("ip_refresh"));
    w.f.run_workers();
    EXPECT_EQ(window->status_text(), "Erreur");
    EXPECT_EQ(window->findChild<QLabel*>("ip_config_error")->text().toStdString(), "Get-CimInstance : Accès refusé");
    // A failed read leaves no adapter data behind from the earlier good read.
    EXPECT_TRUE(window->ip_config_data().empty());
    w.press(window->findChild<tovrin::gui::CanvasView*>("ip_copy"));
    const std::string all = QGuiApplication::clipboard()->text().toStdString();
    // With no adapter data, copy-all yields only the header, which takes exactly two line breaks.
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 2) << all;

    // No adapter at all; a result arriving after the window closed is dropped.
    w.source->answer({});
    window->refresh_ip_configuration();
    w.f.run_workers();
    // Zero takes the plural form.
    EXPECT_EQ(window->status_text(), "0 cartes réseau détectées");
    EXPECT_EQ(window->findChild<QLabel*>("ip_no_adapter")->text().toStdString(), "Aucune carte réseau IP active détectée.");
    window->refresh_ip_configuration();
    // The window is closed while a refresh is still pending; running the workers afterwards must
    // not bring it back.
    window->window()->close();
    w.f.run_workers();
    EXPECT_EQ(w.window(), nullptr);
}

TEST(IpConfigWindow, ThirtyAddressesAndQuotedNamesLayOut) {
    IpWindowFixture w("ip_many");
    IpAdapter many = wired();
    many.description = "Carte \"<b>test</b>\" d'O'Neil";
    many.ipv4.clear();
    for (int i = 0; i < 30; ++i) many.ipv4.push_back("10.0.0." + std::to_string(i));
    w.source->answer({many});
    IpConfigPanel* window = w.open();
    w.f.run_workers();
    // Lets the pending layout run before the sizes are measured.
    QCoreApplication::processEvents();
    const auto ipv4 = w.values("ip_field_ip_ipv4");
    ASSERT_EQ(ipv4.size(), 1u);
    EXPECT_NE(ipv4[0].find("10.0.0.0  \u2022  10.0.0.1  \u2022  "), std::string::npos);
    QLabel* value = window->findChild<QWidget*>("ip_field_ip_ipv4")->findChild<QLabel*>("ip_value");
    EXPECT_LE(value->width(), 360);
    // Taller than two lines at width 360 or less: the value wraps instead of being cut off.
    EXPECT_GT(value->height(), 2 * value->fontMetrics().height());  // wrapped, not cut
    // The scroll frame measures the whole card, however tall.
    QWidget* card = window->findChild<QWidget*>("ip_adapter_card");
    EXPECT_TRUE(card->isVisible());
    // The scroll area's inner widget is at least as tall as the card, so the whole card can be
    // scrolled into view.
    EXPECT_GE(window->ip_config_scroll()->inner->height(), card->height());
    EXPECT_GT(card->height(), value->height());
    // Some label carries the description exactly as given, with its quotes, apostrophes and angle
    // brackets.
    bool shown_plain = false;
    for (QLabel* label : window->findChildren<QLabel*>())
        shown_plain = shown_plain || label->text().toStdString() == many.description;
    EXPECT_TRUE(shown_plain);
}

// With TOVRIN_SHOT_DIR set: the window over this machine's real adapters, saved for a look.
TEST(IpConfigWindow, ScreenshotOfThisMachine) {
    const char* dir = std::getenv("TOVRIN_SHOT_DIR");
    // Unlike the firewall test, this only checks that the variable is set, not that it is
    // non-empty.
    if (!dir) GTEST_SKIP() << "TOVRIN_SHOT_DIR not set";
    AppFixture f("ip_shot");
    // Reads the real adapters through the platform's process runner instead of a scripted source.
    f.ip_config = tovrin::platform::make_ip_config_source(tovrin::platform::make_process_runner());
    f.start().show();
    f.dashboard().public_ip = "203.0.113.7";  // the lookup stays on this machine
    tovrin::gui::tool_window_opener("__ip_config__")(f.app->context());
    auto* window = tovrin::gui::tool_panel<IpConfigPanel>(tovrin::gui::find_tool_window(f.app->context(), "__ip_config__"));
    ASSERT_NE(window, nullptr);
    f.run_workers();
    f.dashboard().public_ip = "203.0.113.7";
    // The address is set again and the data rendered again, so the card shows it in the shot.
    window->render_ip_configuration(window->ip_config_data());
    QCoreApplication::processEvents();
    EXPECT_NE(window->status_text(), "Erreur");
    EXPECT_TRUE(window->window()->grab().save(QString::fromStdString(std::string(dir) + "/ip_config_dark.png")));
    f.app->switch_theme();
    // The language switch closes the window, so it is opened again and read again, in light theme
    // and English.
    f.app->switch_language();
    tovrin::gui::tool_window_opener("__ip_config__")(f.app->context());
    window = tovrin::gui::tool_panel<IpConfigPanel>(tovrin::gui::find_tool_window(f.app->context(), "__ip_config__"));
    f.run_workers();
    f.dashboard().public_ip = "203.0.113.7";
    window->render_ip_configuration(window->ip_config_data());
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->window()->grab().save(QString::fromStdString(std::string(dir) + "/ip_config_light_en.png")));
}
