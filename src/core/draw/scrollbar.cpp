/*
 * Geometry and state of a slim scrollbar drawn on a DisplayList, with slider, wheel and
 * scroll-region helpers. The visible range is kept as fractions first and last of the content.
 * thumb_extent maps them onto the track between the margins, and drawn_thumb hides the thumb or
 * lengthens it. press and motion only return new start fractions for the caller to apply; the
 * bar's own range changes only through set. ScrollRegion keeps a pixel offset and gives the same
 * fractions through first and last.
 */
#include "core/draw/scrollbar.h"

#include <algorithm>
#include <cmath>

namespace tovrin::draw {

namespace {

// When this much or more is visible, no thumb is drawn.
constexpr double WHOLE_CONTENT_VISIBLE = 0.995;
// A least span, so a range that is empty or very small still clamps sensibly.
constexpr double MIN_SPAN = 0.02;
// A canvas this tall or shorter draws nothing at all.
constexpr int MIN_DRAWN_HEIGHT = 10;

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

}  // namespace

// A frame scrollbar sits at x = 6; otherwise at half the width, at least 4.
int track_x(TrackPlacement placement, int w) {
    return placement == TrackPlacement::frame ? 6 : std::max(4, w / 2);
}

// At least 1, so press and motion never divide by zero.
int track_height(int h) { return std::max(1, h - 2 * TRACK_MARGIN); }

ThumbExtent thumb_extent(double first, double last, int h) {
    const int track = track_height(h);
    return {TRACK_MARGIN + static_cast<int>(std::floor(first * track)),
            TRACK_MARGIN + static_cast<int>(std::floor(last * track))};
}

std::optional<ThumbExtent> drawn_thumb(double first, double last, int h) {
    if (last - first >= WHOLE_CONTENT_VISIBLE) return std::nullopt;
    ThumbExtent t = thumb_extent(first, last, h);
    // A short thumb is centred on its old middle at the least length; if the bottom then hits the
    // lower margin, top is pulled back up so the length holds.
    if (t.bottom - t.top < MIN_THUMB_LENGTH) {
        const int centre = (t.top + t.bottom) / 2;
        t.top = std::max(TRACK_MARGIN, centre - MIN_THUMB_LENGTH / 2);
        t.bottom = std::min(h - TRACK_MARGIN, t.top + MIN_THUMB_LENGTH);
        t.top = std::max(TRACK_MARGIN, t.bottom - MIN_THUMB_LENGTH);
    }
    return t;
}

void SlimScrollbar::set(double first, double last) {
    first_ = clamp01(first);
    last_ = clamp01(last);
}

bool SlimScrollbar::set_hover(bool hover) {
    if (hover_ == hover) return false;
    hover_ = hover;
    return true;
}

double SlimScrollbar::span() const { return std::max(MIN_SPAN, last_ - first_); }

double SlimScrollbar::clamp_start(double fraction) const {
    return std::clamp(fraction, 0.0, std::max(0.0, 1.0 - span()));
}

std::optional<double> SlimScrollbar::press(double y, int h) {
    const ThumbExtent thumb = thumb_extent(first_, last_, h);
    // A press on the thumb starts a drag from the current start and requests no jump.
    if (thumb.top <= y && y <= thumb.bottom) {
        drag_ = Drag{y, first_};
        return std::nullopt;
    }
    // A press elsewhere jumps so the thumb is centred on the pointer, and the drag continues from
    // there.
    const double target = clamp_start((y - TRACK_MARGIN) / track_height(h) - span() / 2);
    drag_ = Drag{y, target};
    return target;
}

std::optional<double> SlimScrollbar::motion(double y, int h) {
    if (!drag_) return std::nullopt;
    // The new start is the drag's start plus the distance moved, as a fraction of the track;
    // without a press, nothing is returned.
    return clamp_start(drag_->first + (y - drag_->y) / track_height(h));
}

void SlimScrollbar::draw(DisplayList& list, const Palette& palette, int w, int h) const {
    list.clear();
    if (h <= MIN_DRAWN_HEIGHT) return;
    const double x = track_x(placement_, w);
    // The track is a 4-wide line in "line" and the thumb a 7-wide line in accent or accent_hover;
    // the tags let a view find each one.
    list.add(Line{{{x, double(TRACK_MARGIN)}, {x, double(h - TRACK_MARGIN)}}, palette_color(palette, "line"), 4,
                  Cap::round},
             {"track"});
    if (const auto thumb = drawn_thumb(first_, last_, h)) {
        list.add(Line{{{x, double(thumb->top)}, {x, double(thumb->bottom)}},
                      palette_color(palette, hover_ ? "accent_hover" : "accent"), 7, Cap::round},
                 {"thumb"});
    }
}

std::pair<double, double> slider_fractions(int minimum, int maximum, int page_step, int value) {
    // total covers the range plus one page: min 0, max 90, page 10, value 45 give (0.45, 0.55); a
    // total of zero or less shows everything.
    const double total = double(maximum) - minimum + page_step;
    if (total <= 0) return {0.0, 1.0};
    return {clamp01((double(value) - minimum) / total), clamp01((double(value) - minimum + page_step) / total)};
}

int slider_value_at(int minimum, int maximum, int page_step, double fraction) {
    const double total = std::max(0.0, double(maximum) - minimum + page_step);
    // The inverse of slider_fractions, rounded: fraction 0.45 with min 0, max 90, page 10 gives
    // 45, kept within min and max.
    const double value = minimum + std::round(clamp01(fraction) * total);
    return static_cast<int>(std::clamp(value, double(minimum), double(std::max(minimum, maximum))));
}

// A zero delta counts as down.
WheelDirection wheel_direction(int delta) { return delta > 0 ? WheelDirection::up : WheelDirection::down; }

std::optional<WheelDirection> wheel_direction_for_button(int button) {
    // Only buttons 4 and 5 are wheel steps; any other button gives none.
    if (button == 4) return WheelDirection::up;
    if (button == 5) return WheelDirection::down;
    return std::nullopt;
}

// Up scrolls back, so its units are negative.
int wheel_units(WheelDirection direction) { return direction == WheelDirection::up ? -10 : 10; }

void ScrollRegion::set_sizes(int content_height, int visible_height) {
    content_ = std::max(0, content_height);
    visible_ = std::max(0, visible_height);
    confine();
}

void ScrollRegion::moveto(double fraction) {
    // The fraction is of the whole content height, rounded to a pixel and then confined.
    offset_ = static_cast<int>(std::lround(clamp01(fraction) * content_));
    confine();
}

void ScrollRegion::scroll_units(int count) {
    // Multiplied before dividing, so ten units are exactly one visible height.
    offset_ += count * visible_ / 10;
    confine();
}

// When the content fits, the offset is always 0.
void ScrollRegion::confine() { offset_ = std::clamp(offset_, 0, std::max(0, content_ - visible_)); }

double ScrollRegion::first() const {
    // Content that fits reports the whole range, 0 to 1.
    return content_ > visible_ ? clamp01(double(offset_) / content_) : 0.0;
}

double ScrollRegion::last() const {
    return content_ > visible_ ? clamp01(double(offset_ + visible_) / content_) : 1.0;
}

}  // namespace tovrin::draw
