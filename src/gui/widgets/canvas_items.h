#pragma once
// Keyboard focus over the several buttons one canvas draws. Tab and the arrow keys move a ring
// from button to button (Tab leaves the canvas past the last one); Enter and Space press the
// ringed button through the pointer's own press and release, at its centre. The canvas's
// accessible name is the ringed button's, so a screen reader says what Enter would do.
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/draw/display_list.h"

namespace tovrin::gui {

class CanvasView;

class CanvasItemFocus : public QObject {
public:
    struct Item {
        std::string key;
        std::optional<draw::Bounds> bounds;  // none: not drawn now, so skipped
        QString name;
    };
    // items: the buttons as last drawn, in reading order. redraw: the owner's draw, which ends
    // with decorate(). The helper belongs to the canvas and goes with it; an owner that may go
    // first calls detach() as it goes.
    CanvasItemFocus(CanvasView* canvas, std::string ring_color, std::function<std::vector<Item>()> items,
                    std::function<void()> redraw);

    // The ringed button's key; empty when no button is drawn.
    std::string current() const;
    // Adds the ring round the current button when the keyboard moved the focus there, and names
    // the canvas after it. Call at the end of every draw.
    void decorate(draw::DisplayList& list);
    bool ring_shown() const;
    // The owner goes before its canvas may: no call reaches it after this.
    void detach();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<Item> drawn() const;
    // Moves by step buttons; false at either end.
    bool move(int step);

    CanvasView* canvas_;
    std::string ring_color_;
    std::function<std::vector<Item>()> items_;
    std::function<void()> redraw_;
    std::string current_;
    bool ring_ = false;
};

}  // namespace tovrin::gui
