// One frame of the Internet card's wave, 40 of which are drawn every second while Home is seen:
// its display list for one animation phase, painted offscreen into the strip it owns. Beside it,
// the same frame drawn and painted as the whole card, as it would be without that strip.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "core/look/palette.h"
#include "core/monitoring/dashboard.h"
#include "gui/widgets/canvas_view.h"

namespace {

constexpr int CARD_W = 204, CARD_H = 136;

QApplication& application() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "wave_frame_bench";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

void BM_WaveFrame(benchmark::State& state) {
    application();
    const tovrin::DrawContext ctx = tovrin::draw_context_for(tovrin::Theme::dark, tovrin::Language::fr);
    const tovrin::draw::Bounds area = tovrin::network_wave_area(CARD_W);
    QImage strip(static_cast<int>(area.x2 - area.x1), static_cast<int>(area.y2 - area.y1), QImage::Format_ARGB32_Premultiplied);
    const QColor background = tovrin::gui::qcolor(tovrin::network_wave_background(ctx));
    const std::map<std::string, QImage> no_images;
    tovrin::draw::DisplayList list;
    tovrin::NetworkCardState s{true, false, false, 0, true};
    for (auto _ : state) {
        s.phase = (s.phase + 1) % 10000;
        list.clear();
        tovrin::draw_network_wave(list, ctx, CARD_W, s, {area.x1, area.y1});
        QPainter p(&strip);
        p.fillRect(strip.rect(), background);
        tovrin::gui::paint_display_list(p, list, no_images);
        p.end();
        benchmark::DoNotOptimize(strip.constBits());
    }
    state.counters["pixels"] = strip.width() * strip.height();
}
BENCHMARK(BM_WaveFrame)->Unit(benchmark::kMicrosecond);

// The same frame as the Home page draws it: its list built, then the strip's kept picture of
// that phase copied (each of the hundred phases is painted once, in the first round).
void BM_KeptWaveFrame(benchmark::State& state) {
    application();
    const tovrin::DrawContext ctx = tovrin::draw_context_for(tovrin::Theme::dark, tovrin::Language::fr);
    const tovrin::draw::Bounds area = tovrin::network_wave_area(CARD_W);
    const int w = static_cast<int>(area.x2 - area.x1), h = static_cast<int>(area.y2 - area.y1);
    tovrin::gui::CanvasView view(w, h, tovrin::network_wave_background(ctx));
    view.keep_frames(100);
    QImage strip(w, h, QImage::Format_ARGB32_Premultiplied);
    tovrin::NetworkCardState s{true, false, false, 0, true};
    for (auto _ : state) {
        s.phase = (s.phase + 1) % 10000;
        view.list().clear();
        tovrin::draw_network_wave(view.list(), ctx, CARD_W, s, {area.x1, area.y1});
        view.redraw();
        view.render(&strip);
        benchmark::DoNotOptimize(strip.constBits());
    }
    state.counters["pixels"] = w * h;
}
BENCHMARK(BM_KeptWaveFrame)->Unit(benchmark::kMicrosecond);

void BM_WholeCardFrame(benchmark::State& state) {
    application();
    const tovrin::DrawContext ctx = tovrin::draw_context_for(tovrin::Theme::dark, tovrin::Language::fr);
    QImage card(CARD_W, CARD_H, QImage::Format_ARGB32_Premultiplied);
    const QColor background = tovrin::gui::qcolor(ctx.color("card"));
    QImage switch_image(62, 22, QImage::Format_ARGB32_Premultiplied);
    switch_image.fill(Qt::green);
    const std::map<std::string, QImage> images{{"switch", switch_image}};
    tovrin::draw::DisplayList list;
    tovrin::NetworkCardState s{true, false, false, 0, true};
    for (auto _ : state) {
        s.phase = (s.phase + 1) % 10000;
        tovrin::draw_network_card(list, ctx, CARD_W, CARD_H, s);
        QPainter p(&card);
        p.fillRect(card.rect(), background);
        tovrin::gui::paint_display_list(p, list, images);
        p.end();
        benchmark::DoNotOptimize(card.constBits());
    }
    state.counters["pixels"] = CARD_W * CARD_H;
}
BENCHMARK(BM_WholeCardFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
