#pragma once
// A widget that paints a display list, antialiased, and reports pointer events in canvas
// coordinates.
#include <QImage>
#include <QPointF>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/draw/display_list.h"

class QPainter;

namespace tovrin::gui {

class CanvasView : public QWidget {
public:
    // width and height are the configured size; the view may be stretched beyond it.
    CanvasView(int width, int height, const std::string& background, QWidget* parent = nullptr);

    draw::DisplayList& list() { return list_; }
    const draw::DisplayList& list() const { return list_; }
    // Call after changing the list; repaints only when it differs from what was painted.
    void redraw();

    // Keeps the pictures of up to `frames` different lists: an animation that loops then
    // paints each of its frames once and afterwards only copies it. 0 (the default) keeps none.
    void keep_frames(std::size_t frames);

    void set_background(const std::string& color);
    const std::string& background() const { return background_; }
    void set_image(const std::string& key, const QImage& image);
    int configured_width() const { return configured_width_; }
    int configured_height() const { return configured_height_; }

    std::function<void(double x, double y)> on_press;
    std::function<void(double x, double y)> on_motion;  // also without a button held
    std::function<void(double x, double y)> on_release;
    std::function<void()> on_enter;
    std::function<void()> on_leave;
    std::function<void(int w, int h)> on_resize;

    // Takes focus by Tab and by click; Enter and Space then press it the way the pointer does
    // (on_press, then on_release) at key_point, or the middle when that is unset. With focus a
    // 2 px ring in ring_color goes round it.
    void make_pressable(const std::string& ring_color);
    std::function<QPointF()> key_point;
    // Any other key with focus (Qt::Key); true when it was used, else it goes to the parent.
    std::function<bool(int key)> on_key;
    // Presses as Enter and Space do; false when the view takes no keyboard press.
    bool press_from_keyboard();
    // Whether the focus ring is drawn now: it shows with focus that came from the keyboard.
    bool focus_ring_shown() const { return hasFocus() && ring_shown_ && !ring_color_.empty(); }

    QSize sizeHint() const override { return {configured_width_, configured_height_}; }

    // What a tooltip at this point says: the whole of a text drawn cut there, else the view's own.
    QString tooltip_at(const QPointF& at) const;
    struct CutText {
        QRectF rect;
        QString text;
    };
    // The texts of the last paint that did not fit their lines.
    const std::vector<CutText>& cut_texts() const { return cut_texts_; }

protected:
    bool event(QEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    draw::DisplayList list_;
    draw::DisplayList painted_;
    bool painted_valid_ = false;
    std::string background_;
    std::map<std::string, QImage> images_;
    std::vector<CutText> cut_texts_;
    struct Frame {
        draw::DisplayList list;
        QImage picture;
        std::vector<CutText> cut_texts;
    };
    void paint_items(QPainter& p);
    const Frame& frame_for_list(qreal ratio);
    std::size_t frames_kept_ = 0;
    std::vector<Frame> frames_;  // oldest first
    std::size_t next_frame_ = 0;
    std::string ring_color_;
    bool ring_shown_ = false;
    int configured_width_;
    int configured_height_;
};

// Paints items with QPainter; also used to render display lists into images.
// cut_texts, when given, receives the texts drawn cut.
void paint_display_list(class QPainter& painter, const draw::DisplayList& list,
                        const std::map<std::string, QImage>& images,
                        std::vector<CanvasView::CutText>* cut_texts = nullptr);
// One text item; *cut tells whether it was cut to its lines. Returns where it was drawn.
QRectF paint_text(class QPainter& painter, const draw::Text& text, bool* cut = nullptr);

// A "#rrggbb" text as a colour; invalid or empty gives an invalid QColor.
QColor qcolor(const std::string& color);

}  // namespace tovrin::gui
