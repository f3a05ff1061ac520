#include "gui/widgets/generated_images.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/draw/kit.h"
#include "gui/widgets/canvas_view.h"

namespace tovrin::gui {

namespace {

constexpr int kScale = 4;

QImage blank(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Qt has no Lanczos filter; its smooth scaling averages the covered pixels, which at an exact
// factor of four gives the same soft edge.
QImage scale_down(const QImage& big, int width, int height) {
    return big.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QColor with_alpha(const std::string& color, int alpha) {
    const auto rgba = draw::_hex_rgba(color, static_cast<std::uint8_t>(alpha));
    return QColor(rgba[0], rgba[1], rgba[2], rgba[3]);
}

// Boxes below are given in whole pixels, both ends included; painting covers the area from
// the first pixel's edge to the far side of the last one.
QRectF pixel_box(double x1, double y1, double x2, double y2) { return QRectF(QPointF(x1, y1), QPointF(x2 + 1, y2 + 1)); }

QPointF pixel_centre(double x, double y) { return {x + 0.5, y + 0.5}; }

// An outline that lies inside its box, as the image was designed with.
void ring(QPainter& p, const QRectF& box, const QColor& color, double width) {
    p.setPen(QPen(color, width));
    p.setBrush(Qt::NoBrush);
    const double half = width / 2;
    p.drawEllipse(box.adjusted(half, half, -half, -half));
}

void segment(QPainter& p, QPointF from, QPointF to, const QColor& color, double width) {
    QPen pen(color, width);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.drawLine(from, to);
}

}  // namespace

const QImage& SwitchPhotoCache::_make_switch_photo(const Palette& palette, int width, int height, bool active,
                                                   bool hover, bool pressed) {
    width = std::max(24, width);
    height = std::max(14, height);
    const draw::SwitchColors colors = draw::switch_colors(palette, active, hover, pressed);
    Key key{width, height, active, hover, pressed, colors.shell, colors.track};
    if (auto it = images_.find(key); it != images_.end()) return it->second;

    const int W = kScale * width, H = kScale * height;
    const int K = kScale * (height - 7);
    const int knob_y = (H - K) / 2;
    const int knob_x = active ? W - 8 - K - 5 : 13;

    // Shell and track radii are half their heights, so they come out as capsules.
    draw::DisplayList list;
    const QRectF shell = pixel_box(0, 0, W - 1, H - 1);
    draw::_pill_rect(list, shell.left(), shell.top(), shell.right(), shell.bottom(), colors.shell);
    const QRectF track = pixel_box(8, 8, W - 9, H - 9);
    draw::_pill_rect(list, track.left(), track.top(), track.right(), track.bottom(), colors.track);
    const QRectF knob = pixel_box(knob_x, knob_y, knob_x + K - 1, knob_y + K - 1);
    list.add(draw::Oval{{knob.left(), knob.top(), knob.right(), knob.bottom()}, "#f8fafc", {}, 1});
    const QRectF inner = knob.adjusted(8, 8, -8, -8);
    list.add(draw::Oval{{inner.left(), inner.top(), inner.right(), inner.bottom()},
                        draw::_mix_color("#f8fafc", "#000000", 0.035), {}, 1});

    QImage big = blank(W, H);
    {
        QPainter p(&big);
        paint_display_list(p, list, {});
    }
    return images_.emplace(std::move(key), scale_down(big, width, height)).first->second;
}

QImage create_clock_icon_photo(const Palette& palette, int size) {
    size = std::max(1, size);
    const int S = kScale * size;
    const int c = S / 2;
    const int R = static_cast<int>(std::floor(kScale * size * 0.41));
    const int left = c - R, top = c - R, right = c + R, bottom = c + R;
    const QRectF outer = pixel_box(left, top, right, bottom);

    QImage big = blank(S, S);
    {
        QPainter p(&big);
        p.setRenderHint(QPainter::Antialiasing, true);
        // Each stroke replaces what lies under it, so the translucent parts keep their own alpha.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        ring(p, outer, with_alpha(draw::_mix_color(palette_color(palette, "accent"), "#ffffff", 0.22), 255), 8);
        ring(p, outer.adjusted(12, 12, -12, -12), with_alpha("#22d3ee", 230), 4);

        const QColor hand = with_alpha(palette_color(palette, "clock_hand"), 255);
        p.setPen(Qt::NoPen);
        p.setBrush(hand);
        p.drawEllipse(pixel_box(c - 5, c - 5, c + 5, c + 5));
        segment(p, pixel_centre(c, c), pixel_centre(c, c - 32), hand, 7);
        segment(p, pixel_centre(c, c), pixel_centre(c + 27, c + 15), hand, 7);

        const QColor tick = with_alpha("#60a5fa", 235);
        segment(p, pixel_centre(c, top + 12), pixel_centre(c, top + 24), tick, 4);
        segment(p, pixel_centre(c, bottom - 12), pixel_centre(c, bottom - 24), tick, 4);
        segment(p, pixel_centre(left + 12, c), pixel_centre(left + 24, c), tick, 4);
        segment(p, pixel_centre(right - 12, c), pixel_centre(right - 24, c), tick, 4);
    }
    return scale_down(big, size, size);
}

}  // namespace tovrin::gui
