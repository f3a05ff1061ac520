#pragma once
// Canvas model: items created in order and drawn in that order, cleared on redraw.
// Colours are "#rrggbb" texts; an empty colour means none (no fill, no outline).
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tovrin::draw {

using ItemId = int;

struct Point {
    double x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Bounds {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool contains(double x, double y) const { return x1 <= x && x <= x2 && y1 <= y && y <= y2; }
    friend bool operator==(const Bounds&, const Bounds&) = default;
};

enum class Anchor { center, n, ne, e, se, s, sw, w, nw };
enum class Cap { butt, round, projecting };

struct Font {
    std::string family = "Segoe UI";
    int size = 9;  // points
    bool bold = false;
    friend bool operator==(const Font&, const Font&) = default;
};

// Closed polygon; with smooth, every point is the control point of a quadratic arc from the
// midpoint of the segment before it to the midpoint of the segment after it.
struct Polygon {
    std::vector<Point> points;
    bool smooth = false;
    std::string fill;
    std::string outline;
    double outline_width = 1;
    friend bool operator==(const Polygon&, const Polygon&) = default;
};

struct Rectangle {
    Bounds box;
    std::string fill;
    std::string outline;
    double outline_width = 1;
    friend bool operator==(const Rectangle&, const Rectangle&) = default;
};

struct Oval {
    Bounds box;
    std::string fill;
    std::string outline;
    double outline_width = 1;
    friend bool operator==(const Oval&, const Oval&) = default;
};

struct Line {
    std::vector<Point> points;
    std::string fill;
    double width = 1;
    Cap cap = Cap::butt;
    // Quadratic arcs through the segment midpoints, from the first point to the last.
    bool smooth = false;
    friend bool operator==(const Line&, const Line&) = default;
};

struct Text {
    Point at;
    std::string text;
    Anchor anchor = Anchor::center;
    Font font;
    std::string fill;
    double wrap_width = 0;  // 0: no wrapping
    // With wrapping: at most this many lines, the last one cut with "…" (0: no limit). The view
    // shows the whole text as a tooltip over a cut one.
    int max_lines = 0;
    friend bool operator==(const Text&, const Text&) = default;
};

// text limited to one line of its wrap width: a slot drawn for one line only.
inline Text one_line(Text text) {
    text.max_lines = 1;
    return text;
}

Text make_text(double x, double y, std::string text, std::string fill, Font font,
               Anchor anchor = Anchor::center, double wrap_width = 0);

// An image the view knows by key, placed by its anchor.
struct Image {
    Point at;
    std::string key;
    Anchor anchor = Anchor::center;
    friend bool operator==(const Image&, const Image&) = default;
};

using Shape = std::variant<Polygon, Rectangle, Oval, Line, Text, Image>;

struct Item {
    ItemId id = 0;
    Shape shape;
    std::vector<std::string> tags;
    bool has_tag(const std::string& tag) const;
};

class DisplayList {
public:
    ItemId add(Shape shape, std::vector<std::string> tags = {});
    void clear();

    const std::vector<Item>& items() const { return items_; }
    Item* find(ItemId id);
    const Item* find(ItemId id) const;
    std::vector<const Item*> with_tag(const std::string& tag) const;

    // Changes the fill of a shape that has one (polygon, rectangle, oval, line, text).
    bool set_fill(ItemId id, const std::string& fill);
    // Changes the text of a text item.
    bool set_text(ItemId id, const std::string& text);

    // Incremented by every change.
    unsigned revision() const { return revision_; }

    // Same shapes and tags in the same order (ids aside: a redraw renumbers).
    bool same_items(const DisplayList& other) const;

private:
    std::vector<Item> items_;
    ItemId next_ = 0;
    unsigned revision_ = 0;
};

}  // namespace tovrin::draw
