/*
 * Tests the slim scrollbar, the scroll region and the slider helpers from the draw library.
 * Drawing tests check the two tagged, round-capped lines a bar produces, where they sit for a
 * given widget size, and how short thumbs are lengthened. Pointer tests drive a ScrolledView,
 * which feeds each target the bar returns straight back into the bar, so jumps and drags behave as
 * they would against a real table. The remaining tests cover how set clamps, wheel direction and
 * step size, how a ScrollRegion keeps its offset inside the content, and how slider values map to
 * fractions and back.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/look/palette.h"
#include "core/draw/scrollbar.h"

using namespace tovrin::draw;

namespace {

// Gives the Line of the one item carrying the tag. It gives nullptr when no item carries the tag,
// when several do, or when the shape is not a Line, so a test can assert once on the result.
const Line* line_tagged(const DisplayList& list, const std::string& tag) {
    const auto items = list.with_tag(tag);
    return items.size() == 1 ? std::get_if<Line>(&items.front()->shape) : nullptr;
}

// A scrolled widget showing a fixed share of its content: it follows every move the bar asks
// for and reports its new view back, as a table does.
struct ScrolledView {
    SlimScrollbar bar{TrackPlacement::centred};
    // Visible share of the content. Each move sets the bar to [target, target + span], so the span
    // stays fixed while the view scrolls.
    double span;
    // Widget height handed to every press and motion. With 300 the track runs from 7 to 293, which
    // is 286 pixels, and that length is used by every pixel-to-fraction sum below.
    int h;
    // Every target the bar asked for, in order. It stays empty while the bar only begins a drag or
    // ignores an event.
    std::vector<double> moves;

    ScrolledView(double first, double span, int h) : span(span), h(h) { bar.set(first, first + span); }
    void apply(std::optional<double> target) {
        // No value means the bar asks for no scroll, as when a press lands on the thumb or the
        // pointer moves without a drag.
        if (!target) return;
        moves.push_back(*target);
        bar.set(*target, *target + span);
    }
    void press(double y) { apply(bar.press(y, h)); }
    void motion(double y) { apply(bar.motion(y, h)); }
};

}  // namespace

TEST(ScrollbarDrawing, TrackAndThumbInThePaletteColours) {
    SlimScrollbar bar(TrackPlacement::centred);
    bar.set(0.25, 0.75);
    DisplayList list;
    // Exactly two items remain after draw, so this earlier item must be gone: drawing replaces the
    // list contents.
    list.add(Text{});  // left over from an earlier drawing
    bar.draw(list, tovrin::DARK_COLORS, 12, 300);
    ASSERT_EQ(list.items().size(), 2u);
    const Line* track = line_tagged(list, "track");
    const Line* thumb = line_tagged(list, "thumb");
    ASSERT_TRUE(track && thumb);
    // Centred on a 12-wide widget the track sits at x 6 and runs from 7 to 293, seven pixels in
    // from each end of the 300-high bar.
    EXPECT_EQ(track->points, (std::vector<Point>{{6, 7}, {6, 293}}));
    EXPECT_EQ(track->fill, "#454c59");
    EXPECT_EQ(track->width, 4);
    EXPECT_EQ(track->cap, Cap::round);
    // 7 + floor(0.25 * 286) and 7 + floor(0.75 * 286).
    EXPECT_EQ(thumb->points, (std::vector<Point>{{6, 78}, {6, 221}}));
    EXPECT_EQ(thumb->fill, "#3b82f6");
    EXPECT_EQ(thumb->width, 7);
    EXPECT_EQ(thumb->cap, Cap::round);
    // Items after the track, so the thumb is painted over it.
    EXPECT_TRUE(list.items().back().has_tag("thumb"));

    // set_hover reports whether the state changed, so a second identical call returns false.
    EXPECT_TRUE(bar.set_hover(true));
    EXPECT_FALSE(bar.set_hover(true));
    // The second drawing is hovered and uses the light palette, so both lines take their colours
    // from that palette.
    bar.draw(list, tovrin::LIGHT_COLORS, 12, 300);
    EXPECT_EQ(line_tagged(list, "thumb")->fill, "#1d4ed8");
    EXPECT_EQ(line_tagged(list, "track")->fill, "#c8d0dc");
}

TEST(ScrollbarDrawing, TrackXDependsOnTheWidget) {
    // Centred placement halves the width with integer division, so 21 gives 10, but a 6-wide
    // widget gives 4 rather than 3.
    EXPECT_EQ(track_x(TrackPlacement::centred, 12), 6);
    EXPECT_EQ(track_x(TrackPlacement::centred, 21), 10);
    EXPECT_EQ(track_x(TrackPlacement::centred, 6), 4);
    // Frame placement gives 6 here for a 30-wide widget and below for a 40-wide one.
    EXPECT_EQ(track_x(TrackPlacement::frame, 30), 6);

    SlimScrollbar framed(TrackPlacement::frame);
    DisplayList list;
    framed.draw(list, tovrin::DARK_COLORS, 40, 100);
    EXPECT_EQ(line_tagged(list, "track")->points.front().x, 6);
}

TEST(ScrollbarDrawing, ShortBarsAndWholeContent) {
    DisplayList list;
    SlimScrollbar bar(TrackPlacement::centred);
    bar.set(0.2, 0.4);
    // Bars up to 10 high draw nothing at all, and the list is left empty even after an earlier
    // drawing.
    for (int h : {0, 5, 10}) {
        bar.draw(list, tovrin::DARK_COLORS, 12, h);
        EXPECT_TRUE(list.items().empty()) << h;
    }
    // 11 is the smallest height here that draws, and its track_height is 1.
    bar.draw(list, tovrin::DARK_COLORS, 12, 11);
    EXPECT_EQ(list.with_tag("track").size(), 1u);
    EXPECT_EQ(track_height(11), 1);

    // Content shorter than the view: only the track.
    for (auto [first, last] : {std::pair{0.0, 1.0}, {0.003, 0.999}, {0.0, 0.995}}) {
        bar.set(first, last);
        bar.draw(list, tovrin::DARK_COLORS, 12, 300);
        EXPECT_EQ(list.with_tag("track").size(), 1u);
        EXPECT_TRUE(list.with_tag("thumb").empty()) << first << " " << last;
    }
    bar.set(0.0, 0.994);
    bar.draw(list, tovrin::DARK_COLORS, 12, 300);
    EXPECT_EQ(list.with_tag("thumb").size(), 1u);
}

TEST(ScrollbarDrawing, ShortThumbIsLengthenedTo34WithinTheTrack) {
    struct Case { double first, last; int h, top, bottom; };
    const Case cases[] = {
        {0.5, 0.51, 300, 134, 168},   // centred on 151
        {0.0, 0.01, 300, 7, 41},      // held at the top end
        {0.99, 1.0, 300, 259, 293},   // held at the bottom end
        {0.0, 0.5, 40, 7, 33},        // track shorter than 34: the whole track
        {0.1, 0.3, 300, 35, 92},      // long enough already
    };
    for (const auto& c : cases) {
        // drawn_thumb applies the 34 pixel minimum. A short thumb grows around its centre, is
        // pushed back inside 7 ... 293 when it would cross an end, and fills the whole track when
        // the track is shorter than 34. For 0.99 to 1.0 the raw thumb is 290 ... 293, so the
        // lengthened thumb is held at 293 - 34 = 259.
        const auto t = drawn_thumb(c.first, c.last, c.h);
        ASSERT_TRUE(t) << c.first;
        EXPECT_EQ(*t, (ThumbExtent{c.top, c.bottom})) << c.first << "-" << c.last << " on " << c.h;
    }
    // thumb_extent is the raw extent, 7 + floor(0.5 * 286) = 150 to 7 + floor(0.51 * 286) = 152.
    // Only this part counts as thumb for a press.
    EXPECT_EQ(thumb_extent(0.5, 0.51, 300), (ThumbExtent{150, 152}));
}

TEST(ScrollbarPointer, PressOnTheThumbDragsWithoutMoving) {
    ScrolledView view(0.3, 0.2, 300);  // thumb 92 ... 150
    // Pressing the thumb's top edge starts a drag without asking for a move.
    view.press(92);
    EXPECT_TRUE(view.moves.empty());
    EXPECT_TRUE(view.bar.dragging());
    // A drag turns pixels into fractions over the 286 pixel track: 28.6 / 286 = 0.1, which moves
    // the view from 0.3 to 0.4. Going back to the press point gives 0.3 again.
    view.motion(92 + 28.6);
    ASSERT_EQ(view.moves.size(), 1u);
    EXPECT_NEAR(view.moves[0], 0.4, 1e-9);
    view.motion(92);
    EXPECT_NEAR(view.moves.back(), 0.3, 1e-9);
    // After release, motion asks for nothing, so the count stays at 2.
    view.bar.release();
    view.motion(200);
    EXPECT_EQ(view.moves.size(), 2u);
    EXPECT_FALSE(view.bar.dragging());
}

TEST(ScrollbarPointer, PressOnTheTrackCentresTheViewThenDragsFromThere) {
    ScrolledView view(0.0, 0.25, 300);  // thumb 7 ... 78
    // A press outside the thumb centres the view on the pressed fraction: (200 - 7) / 286 minus
    // half of the 0.25 span. The bar then keeps dragging, so the next motion moves on by 10 / 286
    // from the jumped position.
    view.press(200);
    ASSERT_EQ(view.moves.size(), 1u);
    const double jumped = (200.0 - 7) / 286 - 0.125;
    EXPECT_NEAR(view.moves[0], jumped, 1e-9);
    EXPECT_NEAR((view.bar.first() + view.bar.last()) / 2, (200.0 - 7) / 286, 1e-9);
    view.motion(210);
    ASSERT_EQ(view.moves.size(), 2u);
    EXPECT_NEAR(view.moves[1], jumped + 10.0 / 286, 1e-9);
}

TEST(ScrollbarPointer, LengthenedPartOfTheThumbIsTrack) {
    // A 1 % view: drawn 134 ... 168, but only 150 ... 152 counts as the thumb for a press.
    ScrolledView view(0.5, 0.01, 300);
    // 140 is inside the drawn thumb but outside 150 ... 152, so the press jumps to (140 - 7) / 286
    // = 133 / 286, less half of a span raised to 0.02.
    view.press(140);
    ASSERT_EQ(view.moves.size(), 1u);
    EXPECT_NEAR(view.moves[0], 133.0 / 286 - 0.01, 1e-9);  // span never below 0.02
    ScrolledView on_thumb(0.5, 0.01, 300);
    // 151 lies within the raw thumb, so this press only starts a drag.
    on_thumb.press(151);
    EXPECT_TRUE(on_thumb.moves.empty());
}

TEST(ScrollbarPointer, TargetsStayWithinTheContent) {
    struct Case { double first, span, press_y, motion_y, expected; };
    const Case cases[] = {
        {0.0, 0.25, 295, 295, 0.75},      // jump past the end
        {0.5, 0.25, 2, 2, 0.0},           // jump above the start
        {0.3, 0.2, 100, 2000, 0.8},       // drag far below
        {0.3, 0.2, 100, -2000, 0.0},      // drag far above
        {0.5, 0.005, 151, 2000, 0.98},    // tiny view: the span counts as 0.02
        {0.0, 1.0, 150, 400, 0.0},        // nothing to scroll
    };
    // Each case presses once and then moves once. The last target must stay within 0 ... 1 - span,
    // where a span under 0.02 counts as 0.02. So 0.25 allows at most 0.75, 0.2 at most 0.8 and
    // 0.005 at most 0.98, and a whole-content view gives 0.
    for (const auto& c : cases) {
        ScrolledView view(c.first, c.span, 300);
        view.press(c.press_y);
        view.motion(c.motion_y);
        ASSERT_FALSE(view.moves.empty()) << c.first << " " << c.span;
        EXPECT_NEAR(view.moves.back(), c.expected, 1e-9) << c.first << " " << c.span;
    }
}

TEST(ScrollbarState, SetClampsEachFraction) {
    SlimScrollbar bar(TrackPlacement::centred);
    // A new bar shows the whole content.
    EXPECT_EQ(bar.first(), 0.0);
    EXPECT_EQ(bar.last(), 1.0);
    bar.set(-0.5, 1.5);
    EXPECT_EQ(bar.first(), 0.0);
    EXPECT_EQ(bar.last(), 1.0);
    bar.set(0.25, 0.5);
    EXPECT_EQ(bar.first(), 0.25);
    EXPECT_EQ(bar.last(), 0.5);
    // Each fraction is clamped on its own and the pair is not reordered, so first can end up above
    // last.
    bar.set(2.0, -1.0);
    EXPECT_EQ(bar.first(), 1.0);
    EXPECT_EQ(bar.last(), 0.0);
}

TEST(ScrollWheel, DirectionComesFromTheSignOrTheButton) {
    // Any positive delta means up and any negative delta means down. Button 4 means up, button 5
    // means down, and any other button gives no direction.
    EXPECT_EQ(wheel_direction(120), WheelDirection::up);
    EXPECT_EQ(wheel_direction(1), WheelDirection::up);
    EXPECT_EQ(wheel_direction(-120), WheelDirection::down);
    EXPECT_EQ(wheel_direction(-7), WheelDirection::down);
    EXPECT_EQ(wheel_direction_for_button(4), WheelDirection::up);
    EXPECT_EQ(wheel_direction_for_button(5), WheelDirection::down);
    EXPECT_EQ(wheel_direction_for_button(1), std::nullopt);
}

TEST(ScrollWheel, OneEventMovesOneVisibleHeight) {
    ScrollRegion region;
    region.set_sizes(1000, 295);
    // One wheel step moves by one visible height: offset 295, first 295 / 1000, last (295 + 295) /
    // 1000. The third step would reach 885 but is held at 1000 - 295 = 705, where last is exactly
    // 1.0. Stepping up then goes to 410, then 115, then stops at 0.
    region.scroll_units(wheel_units(WheelDirection::down));
    EXPECT_EQ(region.offset(), 295);
    EXPECT_NEAR(region.first(), 0.295, 1e-12);
    EXPECT_NEAR(region.last(), 0.59, 1e-12);
    region.scroll_units(wheel_units(WheelDirection::down));
    region.scroll_units(wheel_units(WheelDirection::down));
    EXPECT_EQ(region.offset(), 705);  // held at the end
    EXPECT_EQ(region.last(), 1.0);
    region.scroll_units(wheel_units(WheelDirection::up));
    EXPECT_EQ(region.offset(), 410);
    region.scroll_units(wheel_units(WheelDirection::up));
    region.scroll_units(wheel_units(WheelDirection::up));
    EXPECT_EQ(region.offset(), 0);
}

TEST(ScrollRegion, ViewStaysInsideTheContent) {
    ScrollRegion region;
    region.set_sizes(150, 300);  // shorter than the window
    // When the content is shorter than the window, neither scrolling nor moveto moves the offset,
    // and last is held at 1.0.
    region.scroll_units(10);
    region.moveto(0.5);
    EXPECT_EQ(region.offset(), 0);
    EXPECT_EQ(region.first(), 0.0);
    EXPECT_EQ(region.last(), 1.0);

    region.set_sizes(1000, 300);
    region.moveto(0.5);
    // moveto takes a fraction of the content: 0.5 * 1000 = 500. A fraction of 0.9 gives 900, which
    // is held at 1000 - 300 = 700, and a negative fraction gives 0.
    EXPECT_EQ(region.offset(), 500);
    region.moveto(0.9);
    EXPECT_EQ(region.offset(), 700);
    region.moveto(-1);
    EXPECT_EQ(region.offset(), 0);
    region.moveto(0.6);
    // Changing the sizes clamps the existing offset again: 600 is more than 800 - 300, so it drops
    // to 500. Empty content gives offset 0 and last 1.0.
    region.set_sizes(800, 300);  // the content shrank under the view
    EXPECT_EQ(region.offset(), 500);
    region.set_sizes(0, 300);
    EXPECT_EQ(region.offset(), 0);
    EXPECT_EQ(region.last(), 1.0);
}

TEST(ScrollSlider, FractionsAndValues) {
    // 100 rows, 20 visible: range 0 ... 80, page 20.
    EXPECT_EQ(slider_fractions(0, 80, 20, 0), (std::pair{0.0, 0.2}));
    EXPECT_EQ(slider_fractions(0, 80, 20, 80), (std::pair{0.8, 1.0}));
    EXPECT_EQ(slider_fractions(10, 90, 20, 50), (std::pair{0.4, 0.6}));
    EXPECT_EQ(slider_fractions(0, 0, 0, 0), (std::pair{0.0, 1.0}));
    EXPECT_EQ(slider_fractions(0, 0, 20, 0), (std::pair{0.0, 1.0}));

    // slider_value_at maps back as min + fraction * (max - min + page), held at max, so 0.996
    // gives 80 and not 99.6. An empty range gives 0.
    EXPECT_EQ(slider_value_at(0, 80, 20, 0.4), 40);
    EXPECT_EQ(slider_value_at(0, 80, 20, 0.996), 80);
    EXPECT_EQ(slider_value_at(10, 90, 20, 0.0), 10);
    EXPECT_EQ(slider_value_at(10, 90, 20, 0.4), 50);
    EXPECT_EQ(slider_value_at(0, 0, 0, 0.7), 0);
}
