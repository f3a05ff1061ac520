// The network devices window: discovery from a scripted runner, the port test through a
// scripted connector, the message boxes.
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/tools/network_devices.h"
#include "fakes/scripted_tcp_connector.h"
#include "gui/app_fixture.h"
#include "gui/toolkit/tool_kit.h"
#include "gui/tools/network_devices_window.h"
#include "gui/tools/tool_openers.h"
#include "platform/platform.h"

namespace {

using tovrin::testing::AppFixture;
namespace kit = tovrin::gui;
namespace rules = tovrin::extra_tools;

// Canned `arp -a` output in the French-locale layout: one interface header, then three entries
// with CRLF line ends. The first test expects all three back as rows, so the line marked statique
// is listed like the dynamic ones.
constexpr const char* ARP =
    "\r\nInterface : 192.168.0.14 --- 0x7\r\n"
    "  Adresse Internet      Adresse physique      Type\r\n"
    "  192.168.0.1           e4-9e-12-aa-bb-cc     dynamique\r\n"
    "  192.168.0.31          3c-22-fb-01-02-03     dynamique\r\n"
    "  192.168.0.255         ff-ff-ff-ff-ff-ff     statique\r\n";
// Canned `ip -j neigh` JSON with the same three neighbours, here with colon-separated MACs. The
// first test expects the same dash-form rows whichever of the two scripts the host's command
// picks.
constexpr const char* IP_NEIGH =
    R"([{"dst":"192.168.0.1","lladdr":"e4:9e:12:aa:bb:cc"},{"dst":"192.168.0.31","lladdr":"3c:22:fb:01:02:03"},)"
    R"({"dst":"192.168.0.255","lladdr":"ff:ff:ff:ff:ff:ff"}])";

// Bundles an AppFixture with a scripted TCP connector. Both neighbour commands are scripted to
// succeed, so discovery finds an answer on either host. `window` is a QPointer, so it reads null
// once the tool window is destroyed.
struct Window {
    // Members start in declaration order, so `tcp` already exists when the body hands it to the
    // fixture. The runner scripts are set before start, so the first discovery sees them.
    explicit Window(const std::string& name) : f(name) {
        f.tcp = tcp;
        f.runner->on({"arp", "-a"}, tovrin::testing::exited(0, ARP));
        f.runner->on({"ip", "-j", "neigh"}, tovrin::testing::exited(0, IP_NEIGH));
        f.start().show();
    }
    // Opens through the launcher's own opener, then looks the window up by kind. The result
    // becomes the window that part, table, status and press act on, so each call retargets them at
    // the window just found.
    QWidget* open() {
        tovrin::gui::tool_window_opener(kit::NETWORK_DEVICES_KIND)(f.app->context());
        window = kit::find_tool_window(f.app->context(), kit::NETWORK_DEVICES_KIND);
        return window;
    }
    template <typename W>
    W* part(const char* name) const {
        // Children are looked up by object name. With no window, or after it closed, null comes
        // back instead of a call through a dangling pointer.
        return window ? window->findChild<W*>(name) : nullptr;
    }
    QTreeWidget* table() const { return part<QTreeWidget>("devices_table"); }
    // Reads the label named status, so it needs an open window.
    std::string status() const { return part<QLabel>("status")->text().toStdString(); }
    // Sends only a press, with no release. The refresh and port-test buttons react on the press,
    // as the status checks made right after it show.
    void press(const char* button) { QTest::mousePress(part<QWidget>(button), Qt::LeftButton, {}, QPoint(30, 19)); }
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (int i = 0; i < table()->topLevelItemCount(); ++i) {
            const auto* item = table()->topLevelItem(i);
            out.push_back(item->text(0).toStdString() + " " + item->text(1).toStdString() + " " + item->text(2).toStdString());
        }
        return out;
    }

    // The connector reports only ports 22 and 443 as open, which is why the port test gives port
    // 80 as fermé ou filtré.
    std::shared_ptr<tovrin::testing::ScriptedTcpConnector> tcp =
        std::make_shared<tovrin::testing::ScriptedTcpConnector>(std::set<int>{22, 443});
    AppFixture f;
    QPointer<QWidget> window;
};

TEST(NetworkDevicesWindow, EachAskOpensAWindowThatFillsTheTableFromTheNeighbourCache) {
    Window w("net_open");
    ASSERT_TRUE(w.open());
    EXPECT_EQ(w.window->windowTitle().toStdString(), "Tovrin — Appareils du réseau");
    EXPECT_EQ(w.status(), "Détection en cours…");
    // The ports box starts with 80,443 before the user types anything.
    EXPECT_EQ(w.part<QLineEdit>("ports")->text().toStdString(), "80,443");
    const auto* heading = w.table()->headerItem();
    EXPECT_EQ(heading->text(0).toStdString() + "|" + heading->text(1).toStdString() + "|" + heading->text(2).toStdString(),
              "Adresse IP|Adresse MAC|État");
    EXPECT_EQ(w.table()->columnWidth(1), 260);

    // Asked again while open: a second window with a discovery of its own; both fill.
    const QPointer<QWidget> first = w.window;
    // A second ask makes a new window rather than raising the first. ASSERT_TRUE on the QPointer
    // then confirms the first window survived the second open.
    EXPECT_NE(w.open(), first.data());
    ASSERT_TRUE(first);
    // Both discoveries wait until run_workers, so one run drains them both. The runner then
    // records exactly two calls, one per window, each with the host's neighbour command.
    w.f.run_workers();
    ASSERT_EQ(w.f.runner->calls().size(), 2u);
    for (const auto& call : w.f.runner->calls()) EXPECT_EQ(call.argv, rules::neighbour_argv(tovrin::platform::host()));
    const std::vector<std::string> found = {"192.168.0.1 e4-9e-12-aa-bb-cc Détecté",
                                            "192.168.0.31 3c-22-fb-01-02-03 Détecté",
                                            "192.168.0.255 ff-ff-ff-ff-ff-ff Détecté"};
    EXPECT_EQ(w.rows(), found);
    EXPECT_EQ(w.status(), "3 appareil(s) détecté(s).");
    // Pointing w.window back at the first window makes rows and status read that window, which
    // filled from its own discovery.
    w.window = first;
    EXPECT_EQ(w.rows(), found);
    EXPECT_EQ(w.status(), "3 appareil(s) détecté(s).");

    // A failed refresh says why and keeps the rows.
    w.f.runner->on({"arp", "-a"}, tovrin::testing::timed_out());
    w.f.runner->on({"ip", "-j", "neigh"}, tovrin::testing::timed_out());
    // The refresh goes to the first window, since w.window was switched back above.
    w.press("refresh");
    EXPECT_EQ(w.status(), "Détection en cours…");
    w.f.run_workers();
    // On Windows the arp timeout becomes the status text and the three earlier rows stay.
    // Elsewhere the rows then come from the machine running the test, so only the status and the
    // row count are tied together.
    if (tovrin::platform::host() == tovrin::Host::windows) {
        EXPECT_EQ(w.status(), "pas de réponse en 12 s");
        EXPECT_EQ(w.rows().size(), 3u);
    } else {  // ip gave nothing: the kernel's own table answers
        EXPECT_EQ(w.status(), std::to_string(w.rows().size()) + " appareil(s) détecté(s).");
    }
}

TEST(NetworkDevicesWindow, PortTestOfTheSelectedDevice) {
    Window w("net_ports");
    w.open();
    // Runs the discovery so the table holds the three scripted devices before any port test.
    w.f.run_workers();
    auto* ports = w.part<QLineEdit>("ports");

    // No selection: the selection message, even with a bad list.
    ports->setText("80;443");
    w.press("test_ports");
    ASSERT_EQ(w.f.dialogs->shown.size(), 1u);
    EXPECT_EQ(w.f.dialogs->shown[0].kind, "info");
    EXPECT_EQ(w.f.dialogs->shown[0].title, "Test de ports");
    EXPECT_EQ(w.f.dialogs->shown[0].message, "Sélectionnez d’abord un appareil dans la liste.");

    w.table()->setCurrentItem(w.table()->topLevelItem(1));
    // A semicolon separator fails, and so does a list with empty, non-numeric, out-of-range and
    // negative entries. Each gives the error dialog, queues no task and leaves the discovery count
    // as the status.
    for (const char* bad : {"80;443", "80,,abc,70000,-1, 443"}) {
        ports->setText(bad);
        w.press("test_ports");
        EXPECT_EQ(w.f.dialogs->shown.back().kind, "error");
        EXPECT_EQ(w.f.dialogs->shown.back().message, "Liste de ports invalide.");
    }
    EXPECT_EQ(w.f.tasks->waiting(), 0u);
    EXPECT_EQ(w.status(), "3 appareil(s) détecté(s).");

    // Spaces around entries and an empty entry are accepted. The list parses to 22, 80, 443, and
    // the result lists them in that order.
    ports->setText(" 22, 80 ,,443");
    w.press("test_ports");
    EXPECT_EQ(w.status(), "Test des ports en cours…");
    w.f.run_workers();
    EXPECT_EQ(w.status(), "Test terminé pour 192.168.0.31.");
    // Four dialogs in all: the selection notice, the two errors, then this result.
    ASSERT_EQ(w.f.dialogs->shown.size(), 4u);
    EXPECT_EQ(w.f.dialogs->shown[3].kind, "info");
    EXPECT_EQ(w.f.dialogs->shown[3].title, "Résultat du test de ports");
    EXPECT_EQ(w.f.dialogs->shown[3].message,
              "Appareil : 192.168.0.31\n\nPort 22 : ouvert\nPort 80 : fermé ou filtré\nPort 443 : ouvert");
    for (const auto& a : w.tcp->attempts()) EXPECT_EQ(a.address, "192.168.0.31");

    // A result that arrives after the window closed is dropped.
    w.press("test_ports");
    w.window->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.window);
    w.f.run_workers();
    EXPECT_EQ(w.f.dialogs->shown.size(), 4u);
}

// With TOVRIN_SHOT_DIR set: the window with this machine's own neighbours, for a look by eye.
TEST(NetworkDevicesWindow, Screenshot) {
    const char* dir = std::getenv("TOVRIN_SHOT_DIR");
    if (!dir) GTEST_SKIP() << "TOVRIN_SHOT_DIR not set";
    // Runs the host's real neighbour command once, outside the fixture, then scripts its result.
    // The window thus shows this machine's neighbours through the same runner path as the other
    // tests.
    const auto argv = rules::neighbour_argv(tovrin::platform::host());
    const auto real = tovrin::platform::make_process_runner()->run(argv, {});
    Window w("net_shot");
    w.f.runner->on(argv, real);
    w.open();
    w.f.run_workers();
    // A zero advance, then processEvents, lets pending timers and events settle before the grab.
    w.f.advance(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.window->grab().save(QString::fromStdString(std::string(dir) + "/network_devices.png")));
}

}  // namespace
