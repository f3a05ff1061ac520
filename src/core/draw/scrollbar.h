#pragma once
// The slim vertical scrollbar shared by the free-standing bar and the scroll frame: its
// geometry, its drawing, its pointer state, and the pixel view of a scrolled content.
#include <optional>
#include <utility>

#include "core/look/palette.h"
#include "core/draw/display_list.h"

namespace tovrin::draw {

// Where the track sits across the bar: centred (x = max(4, w div 2)) or at x = 6.
enum class TrackPlacement { centred, frame };

inline constexpr int TRACK_MARGIN = 7;     // the track runs from 7 to h - 7
inline constexpr int MIN_THUMB_LENGTH = 34;

struct ThumbExtent {
    int top = 0, bottom = 0;
    friend bool operator==(const ThumbExtent&, const ThumbExtent&) = default;
};

int track_x(TrackPlacement placement, int w);
// Never 0, so fractions can always be divided by it.
int track_height(int h);
// The thumb as the view fractions give it, as press hit-testing uses it.
ThumbExtent thumb_extent(double first, double last, int h);
// The thumb as drawn, lengthened to 34 pixels when shorter; none when all the content is visible.
std::optional<ThumbExtent> drawn_thumb(double first, double last, int h);

// Vertical scrollbar state: the visible fractions, the pointer over it, a running drag.
class SlimScrollbar {
public:
    explicit SlimScrollbar(TrackPlacement placement) : placement_(placement) {}

    // Each value clamped to [0, 1].
    void set(double first, double last);
    double first() const { return first_; }
    double last() const { return last_; }

    // Returns whether the value changed, so callers redraw only then.
    bool set_hover(bool hover);
    bool hover() const { return hover_; }

    // Every pointer call returns the fraction the view must start at, when it must move.
    // A press on the thumb starts a drag in place; elsewhere it centres the view on the
    // pointer and the drag starts from there.
    std::optional<double> press(double y, int h);
    // Only while a drag runs.
    std::optional<double> motion(double y, int h);
    void release() { drag_.reset(); }
    bool dragging() const { return drag_.has_value(); }

    // Clears list, then the track (tag "track") and the thumb (tag "thumb") for a w x h bar
    // in the colours of palette.
    void draw(DisplayList& list, const Palette& palette, int w, int h) const;

private:
    struct Drag {
        double y;
        double first;
    };
    double span() const;
    double clamp_start(double fraction) const;

    TrackPlacement placement_;
    double first_ = 0.0;
    double last_ = 1.0;
    bool hover_ = false;
    std::optional<Drag> drag_;
};

// A toolkit slider (minimum, maximum, page step, value) as the visible fractions of its
// content, and back; the content is maximum - minimum + page_step long.
std::pair<double, double> slider_fractions(int minimum, int maximum, int page_step, int value);
// The value that starts the view at fraction, within [minimum, maximum].
int slider_value_at(int minimum, int maximum, int page_step, double fraction);

enum class WheelDirection { up, down };

// Up for a positive delta, down otherwise; the size of the delta plays no part.
WheelDirection wheel_direction(int delta);
// The X11 wheel buttons: 4 is up, 5 is down, any other is no wheel.
std::optional<WheelDirection> wheel_direction_for_button(int button);
// Scroll units of one wheel event: ten tenths of the visible height, signed (down positive).
int wheel_units(WheelDirection direction);

// The vertical view of a content of content_height pixels through a window of visible_height,
// kept inside the content (at the top when the content is shorter than the window).
class ScrollRegion {
public:
    // Keeps the offset inside the new sizes.
    void set_sizes(int content_height, int visible_height);
    int content_height() const { return content_; }
    int visible_height() const { return visible_; }
    // Pixels of content above the window.
    int offset() const { return offset_; }

    void moveto(double fraction);
    // A unit is one tenth of the visible height; positive counts scroll down.
    void scroll_units(int count);

    // The visible part as fractions of the content, in [0, 1].
    double first() const;
    double last() const;

private:
    void confine();

    int content_ = 0;
    int visible_ = 0;
    int offset_ = 0;
};

}  // namespace tovrin::draw
