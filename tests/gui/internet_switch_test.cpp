// The Home page's Internet switch wired to the Internet control over a scripted adapter port.
#include <QTest>
#include <gtest/gtest.h>

#include "core/monitoring/internet_feature.h"
#include "gui/app_fixture.h"
#include "gui/monitoring/dashboard_page.h"
#include "gui/widgets/canvas_view.h"
#include "helpers/list_probe.h"

using tovrin::testing::AppFixture;
using Names = std::vector<std::string>;

namespace {

// Starts the app on the Home page and works its Internet switch. settle() runs the workers four
// times, so work queued by work that has just finished gets to run too.
struct SwitchRig {
    explicit SwitchRig(const std::string& name) : f(name) {}
    tovrin::gui::CanvasView* start() {
        auto& w = f.start();
        w.show();
        // The first adapter read happens 400 ms after start, so the switch's first state is known
        // only after this.
        f.advance(400);  // the first adapter read
        settle();
        return w.page_as<tovrin::gui::DashboardPage>("accueil")->network_canvas();
    }
    void settle() {
        for (int i = 0; i < 4; ++i) f.run_workers();
    }
    void press(tovrin::gui::CanvasView* card) {
        // Clicks the centre of the toggle's bounds as last stored in the dashboard state.
        const auto& b = *f.dashboard().state().network_toggle_bounds;
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(int((b.x1 + b.x2) / 2), int((b.y1 + b.y2) / 2)));
    }
    std::string shown(tovrin::gui::CanvasView* card) {
        return tovrin::testing::text_tagged_or_none(card->list(), "switch_text");
    }
    AppFixture f;
};

TEST(InternetSwitch, ACutIsConfirmedFromTheAdapters) {
    SwitchRig rig("inet_cut");
    // Three queued reads: the start-up read finds Ethernet up, the next still finds it, and the
    // last finds no adapter up, which confirms the cut.
    rig.f.adapters->reads({{"Ethernet"}, {"Ethernet"}, {}});
    auto* card = rig.start();
    EXPECT_EQ(rig.shown(card), "ON");  // the start-up read found an adapter up
    rig.press(card);
    EXPECT_EQ(rig.shown(card), "OFF");  // moves at once
    rig.settle();
    EXPECT_EQ(rig.f.adapters->cuts, std::vector<Names>{{"Ethernet"}});
    EXPECT_EQ(rig.shown(card), "OFF");
    EXPECT_FALSE(rig.f.dashboard().state().internet_action_in_progress);
    EXPECT_TRUE(rig.f.dialogs->shown.empty());
    // The cut adapters are saved in the config, so a later restore knows which ones to bring back.
    EXPECT_EQ(tovrin::last_disabled_adapters(rig.f.app->context().config->snapshot()), Names{"Ethernet"});
}

TEST(InternetSwitch, AFailedCutPutsTheSwitchBackWithTheErrorBox) {
    SwitchRig rig("inet_fail");
    rig.f.adapters->reads({{"Ethernet"}});
    // The cut reports failure: the switch first moves to OFF, then goes back to ON and an error
    // box is shown.
    rig.f.adapters->cut_ok = false;
    auto* card = rig.start();
    rig.press(card);
    EXPECT_EQ(rig.shown(card), "OFF");
    rig.settle();
    EXPECT_EQ(rig.shown(card), "ON");
    ASSERT_EQ(rig.f.dialogs->shown.size(), 1u);
    EXPECT_EQ(rig.f.dialogs->shown[0].kind, "error");
    EXPECT_EQ(rig.f.dialogs->shown[0].title, "Contrôle Internet");
}

TEST(InternetSwitch, ARestoreIsFollowedByTheStatusBurst) {
    SwitchRig rig("inet_restore");
    rig.f.adapters->reads({{}, {"Wi-Fi"}});
    auto* card = rig.start();
    EXPECT_EQ(rig.shown(card), "OFF");
    // The restore targets the adapters named in the config, so the saved name has to be set before
    // the press.
    rig.f.app->context().config->update_and_save([](tovrin::ConfigData& c) { c["last_disabled_adapters"] = Names{"Wi-Fi"}; });
    rig.press(card);
    EXPECT_EQ(rig.shown(card), "ON");
    rig.settle();
    EXPECT_EQ(rig.f.adapters->restores, std::vector<Names>{{"Wi-Fi"}});
    EXPECT_EQ(rig.shown(card), "ON");
    const int reads = rig.f.adapters->read_count;
    // Over 11 s in 500 ms steps there are exactly 5 more adapter reads: the burst of status reads
    // that follows a restore.
    for (int ms = 0; ms < 11000; ms += 500) {
        rig.f.advance(500);
        rig.settle();
    }
    EXPECT_EQ(rig.f.adapters->read_count, reads + 5);
    EXPECT_EQ(rig.shown(card), "ON");
}

}  // namespace
