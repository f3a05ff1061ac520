/*
 * Paints a draw::DisplayList into a QWidget with QPainter and hands pointer, key and focus events
 * to std::function callbacks the owner sets. The owner edits list() and calls redraw(), which
 * schedules a paint only when the list differs from what was painted last. paintEvent either
 * paints every item or, for an opaque view with keep_frames set and no images, copies a kept
 * picture of an identical list. Texts are fitted to their wrap width and line count with an
 * ellipsis, each text cut in a paint is recorded, and tooltip_at shows its whole text. Keyboard
 * focus shows a ring, and Enter or Space replay a press and release at key_point.
 */
#include "gui/widgets/canvas_view.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextLayout>
#include <QToolTip>

#include <string>
#include <unordered_map>

#include "core/look/glyphs.h"
#include "gui/app/fonts.h"

namespace tovrin::gui {

namespace {

QPointF qp(const draw::Point& p) { return {p.x, p.y}; }

// An invalid colour or a width of zero or less draws no outline; miter joins keep polygon and
// rectangle corners sharp.
QPen outline_pen(const std::string& color, double width) {
    const QColor c = qcolor(color);
    if (!c.isValid() || width <= 0) return Qt::NoPen;
    QPen pen(c, width);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// An invalid colour, such as an empty one, leaves the shape hollow.
QBrush fill_brush(const std::string& color) {
    const QColor c = qcolor(color);
    return c.isValid() ? QBrush(c) : QBrush(Qt::NoBrush);
}

QPainterPath polygon_path(const draw::Polygon& poly) {
    QPainterPath path;
    const auto& pts = poly.points;
    const std::size_t n = pts.size();
    // Fewer than two points give an empty path, which draws nothing.
    if (n < 2) return path;
    if (!poly.smooth) {
        path.moveTo(qp(pts[0]));
        for (std::size_t i = 1; i < n; ++i) path.lineTo(qp(pts[i]));
        path.closeSubpath();
        return path;
    }
    // Quadratic arcs through the midpoints, each controlled by the point between them.
    auto mid = [&](std::size_t a, std::size_t b) {
        return QPointF((pts[a].x + pts[b].x) / 2, (pts[a].y + pts[b].y) / 2);
    };
    // The curve starts at the midpoint between the last and first points, so the closed shape has
    // no corner; for the square (0,0), (10,0), (10,10), (0,10) it starts at (0,5) and the first
    // arc, controlled by (0,0), ends at (5,0).
    path.moveTo(mid(n - 1, 0));
    for (std::size_t i = 0; i < n; ++i) path.quadTo(qp(pts[i]), mid(i, (i + 1) % n));
    path.closeSubpath();
    return path;
}

// Centred unless the anchor names a side: n and its corners put the top at y, e and its corners
// put the right edge at x. At (100,50) a 40 by 20 box anchored se starts at (60,30).
QPointF anchored(const QPointF& at, const QSizeF& size, draw::Anchor anchor) {
    double x = at.x() - size.width() / 2, y = at.y() - size.height() / 2;
    using A = draw::Anchor;
    switch (anchor) {
        case A::n: case A::nw: case A::ne: y = at.y(); break;
        case A::s: case A::sw: case A::se: y = at.y() - size.height(); break;
        default: break;
    }
    switch (anchor) {
        case A::w: case A::nw: case A::sw: x = at.x(); break;
        case A::e: case A::ne: case A::se: x = at.x() - size.width(); break;
        default: break;
    }
    return {x, y};
}

// The text as drawn within max_lines lines of the wrap width: whole, or cut with "…".
QString fitted_text(const QString& text, const QFont& font, double wrap, int max_lines, bool& cut) {
    cut = false;
    if (max_lines <= 0 || wrap <= 0) return text;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // kept_end becomes the start of the last allowed line; with max_lines 2 and text that wraps to
    // three lines, everything from the second line on is squeezed into one elided line.
    int kept_end = 0, lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(wrap);
        if (++lines == max_lines) kept_end = line.textStart();
        if (lines > max_lines) {
            cut = true;
            break;
        }
    }
    layout.endLayout();
    if (!cut) return text;
    const QFontMetricsF fm(font);
    const QString head = text.left(kept_end);
    // trimmed() drops the whitespace left at the wrap point before eliding to one wrap width.
    return head + fm.elidedText(text.mid(kept_end).trimmed(), Qt::ElideRight, wrap);
}

// Scaled by 100 and rounded, so fractional DPI values still give distinct cache keys; 0 when there
// is no screen.
int screen_dpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchY() * 100) : 0;
}

struct MeasuredText {
    QString text;  // cut to its lines
    QSizeF size;
    bool cut = false;
};

// Laying a text out is most of what drawing it costs, and the cards draw the same texts at every
// step of their easing: the fitted text and its size are kept per text, font, width and screen.
const MeasuredText& measured_text(const draw::Text& t, const QFont& font, int flags) {
    // One cache per thread. The returned reference is used before the next call, since a later
    // call may clear the map.
    thread_local std::unordered_map<std::string, MeasuredText> kept;
    // When the icon font is substituted, the glyphs are swapped before measuring, and the key
    // records it so both forms are kept apart.
    const bool mapped = t.font.family == "Segoe MDL2 Assets" && icon_font_is_substitute();
    std::string key = t.text;
    // NUL separators keep text and family apart, so "ab" with "c" and "a" with "bc" do not share a
    // key.
    key += '\0';
    key += t.font.family;
    key += '\0';
    key += std::to_string(t.font.size) + (t.font.bold ? "b" : "r") + std::to_string(t.wrap_width) + "/" +
           std::to_string(t.max_lines) + "/" + std::to_string(flags) + (mapped ? "m" : "") + "/" +
           std::to_string(screen_dpi());
    if (auto it = kept.find(key); it != kept.end()) return it->second;
    if (kept.size() >= 2048) kept.clear();  // texts that change all the time (clocks, rates)
    MeasuredText m;
    m.text = fitted_text(QString::fromStdString(mapped ? substitute_glyphs(t.text) : t.text), font, t.wrap_width,
                         t.max_lines, m.cut);
    // Without a wrap width, 1e6 stands for an unbounded line.
    const double wrap = t.wrap_width > 0 ? t.wrap_width : 1e6;
    const QRectF bound = QFontMetricsF(font).boundingRect(QRectF(0, 0, wrap, 1e6), flags | Qt::TextWordWrap, m.text);
    // Width capped at the wrap width, so anchoring uses at most the box the text was fitted to.
    m.size = QSizeF(t.wrap_width > 0 ? std::min(bound.width(), wrap) : bound.width(), bound.height());
    return kept.emplace(std::move(key), std::move(m)).first->second;
}

}  // namespace

QRectF paint_text(QPainter& p, const draw::Text& t, bool* cut) {
    if (cut) *cut = false;
    const QColor c = qcolor(t.fill);
    // An invalid fill or empty text draws nothing and returns an empty rect with cut left false.
    if (!c.isValid() || t.text.empty()) return {};
    const QFont font = qfont(t.font);
    // East anchors right-align the lines inside the measured box, west ones left-align them, the
    // rest centre them.
    const int flags = (t.anchor == draw::Anchor::e || t.anchor == draw::Anchor::ne || t.anchor == draw::Anchor::se)
                          ? Qt::AlignRight
                      : (t.anchor == draw::Anchor::w || t.anchor == draw::Anchor::nw || t.anchor == draw::Anchor::sw)
                          ? Qt::AlignLeft
                          : Qt::AlignHCenter;
    const MeasuredText& m = measured_text(t, font, flags);
    const QPointF top_left = anchored(qp(t.at), m.size, t.anchor);
    p.setFont(font);
    p.setPen(c);
    p.setBrush(Qt::NoBrush);
    p.drawText(QRectF(top_left, m.size), flags | Qt::TextWordWrap, m.text);
    if (cut) *cut = m.cut;
    return {top_left, m.size};
}

namespace {
}  // namespace

QColor qcolor(const std::string& color) {
    // Only seven-character "#rrggbb" strings pass; "#abc" or a colour name gives an invalid
    // QColor.
    if (color.size() != 7 || color[0] != '#') return {};
    QColor c(QString::fromStdString(color));
    return c;
}

void paint_display_list(QPainter& p, const draw::DisplayList& list, const std::map<std::string, QImage>& images,
                        std::vector<CanvasView::CutText>* cut_texts) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Items paint in list order, so later items lie on top.
    for (const auto& item : list.items()) {
        std::visit(
            [&](const auto& s) {
                using T = std::decay_t<decltype(s)>;
                if constexpr (std::is_same_v<T, draw::Polygon>) {
                    p.setPen(outline_pen(s.outline, s.outline_width));
                    p.setBrush(fill_brush(s.fill));
                    p.drawPath(polygon_path(s));
                } else if constexpr (std::is_same_v<T, draw::Rectangle>) {
                    p.setPen(outline_pen(s.outline, s.outline_width));
                    p.setBrush(fill_brush(s.fill));
                    p.drawRect(QRectF(QPointF(s.box.x1, s.box.y1), QPointF(s.box.x2, s.box.y2)));
                } else if constexpr (std::is_same_v<T, draw::Oval>) {
                    p.setPen(outline_pen(s.outline, s.outline_width));
                    p.setBrush(fill_brush(s.fill));
                    p.drawEllipse(QRectF(QPointF(s.box.x1, s.box.y1), QPointF(s.box.x2, s.box.y2)));
                } else if constexpr (std::is_same_v<T, draw::Line>) {
                    const QColor c = qcolor(s.fill);
                    // A line with an invalid colour or fewer than two points is skipped.
                    if (!c.isValid() || s.points.size() < 2) return;
                    QPen pen(c, s.width);
                    pen.setCapStyle(s.cap == draw::Cap::round        ? Qt::RoundCap
                                    : s.cap == draw::Cap::projecting ? Qt::SquareCap
                                                                     : Qt::FlatCap);
                    pen.setJoinStyle(Qt::RoundJoin);
                    p.setPen(pen);
                    p.setBrush(Qt::NoBrush);
                    QPainterPath path(qp(s.points[0]));
                    const std::size_t n = s.points.size();
                    // Interior points become controls and the midpoints between them become ends,
                    // with the last arc ending at the final point: A, B, C gives one arc through B
                    // to C; A, B, C, D gives B to mid(B,C), then C to D.
                    if (s.smooth && n > 2) {
                        for (std::size_t i = 1; i + 1 < n; ++i) {
                            const bool last = i + 2 == n;
                            const QPointF end = last ? qp(s.points[i + 1])
                                                     : (qp(s.points[i]) + qp(s.points[i + 1])) / 2;
                            path.quadTo(qp(s.points[i]), end);
                        }
                    } else {
                        for (std::size_t i = 1; i < n; ++i) path.lineTo(qp(s.points[i]));
                    }
                    p.drawPath(path);
                } else if constexpr (std::is_same_v<T, draw::Text>) {
                    bool cut = false;
                    const QRectF at = paint_text(p, s, &cut);
                    if (cut && cut_texts) cut_texts->push_back({at, QString::fromStdString(s.text)});
                } else if constexpr (std::is_same_v<T, draw::Image>) {
                    auto it = images.find(s.key);
                    // A missing or null image is skipped; deviceIndependentSize anchors it at its
                    // logical size whatever its pixel ratio.
                    if (it == images.end() || it->second.isNull()) return;
                    const QSizeF size = it->second.deviceIndependentSize();
                    p.drawImage(anchored(qp(s.at), size, s.anchor), it->second);
                }
            },
            item.shape);
    }
}

CanvasView::CanvasView(int width, int height, const std::string& background, QWidget* parent)
    : QWidget(parent), configured_width_(width), configured_height_(height) {
    // Mouse tracking makes on_motion fire with no button held; the configured size is also the
    // minimum.
    setMouseTracking(true);
    set_background(background);
    resize(width, height);
    setMinimumSize(width, height);
}

void CanvasView::redraw() {
    // Animations redraw many times a second; an unchanged picture costs no repaint.
    if (painted_valid_ && list_.same_items(painted_)) return;
    // A full copy is kept, so the next redraw can compare it item by item.
    painted_ = list_;
    painted_valid_ = true;
    update();
}

void CanvasView::set_background(const std::string& color) {
    background_ = color;
    // Kept pictures include the background, so they are dropped.
    frames_.clear();
    // A view that fills itself hides what lies under it: an update then paints the view alone,
    // not the card, page and scroll area beneath it as well.
    setAttribute(Qt::WA_OpaquePaintEvent, qcolor(color).isValid());
    painted_valid_ = false;
    update();
}

void CanvasView::set_image(const std::string& key, const QImage& image) {
    auto it = images_.find(key);
    // The same image data, by cacheKey, costs no repaint; a new one clears painted_valid_ so the
    // next redraw repaints even with an unchanged list.
    if (it != images_.end() && it->second.cacheKey() == image.cacheKey()) return;
    images_[key] = image;
    painted_valid_ = false;
    update();
}

void CanvasView::keep_frames(std::size_t frames) {
    frames_kept_ = frames;
    frames_.clear();
}

void CanvasView::paint_items(QPainter& p) {
    const QColor bg = qcolor(background_);
    if (bg.isValid()) p.fillRect(QRect(QPoint(0, 0), size()), bg);
    // Cleared first, so the cut texts describe this paint only.
    cut_texts_.clear();
    paint_display_list(p, list_, images_, &cut_texts_);
}

const CanvasView::Frame& CanvasView::frame_for_list(qreal ratio) {
    // Device pixels; a 200 by 100 view at ratio 1.5 needs a 300 by 150 picture.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    // A loop asks for its frames in order: the search starts after the last one found.
    for (std::size_t i = 0, n = frames_.size(); i < n; ++i) {
        const std::size_t at = (next_frame_ + i) % n;
        Frame& frame = frames_[at];
        if (!frame.list.same_items(list_)) continue;
        if (frame.picture.size() == pixels && frame.picture.devicePixelRatio() == ratio) {
            next_frame_ = at + 1;
            return frame;
        }
        // Only the first matching list is checked; after erasing it the search stops and the list
        // is painted anew below.
        frames_.erase(frames_.begin() + static_cast<std::ptrdiff_t>(at));  // drawn at another size or scale
        break;
    }
    // At the limit the oldest picture goes; with keep_frames(4) and four kept, the front one is
    // erased.
    if (frames_.size() >= frames_kept_) frames_.erase(frames_.begin());
    next_frame_ = 0;
    // Opaque views only: the picture replaces what is under it.
    Frame frame{list_, QImage(pixels, QImage::Format_ARGB32_Premultiplied), {}};
    // The ratio lets paint_items draw in logical coordinates on the larger picture.
    frame.picture.setDevicePixelRatio(ratio);
    {
        QPainter p(&frame.picture);
        paint_items(p);
    }
    // The cut texts travel with the picture, so tooltips still work when it is only copied later.
    frame.cut_texts = cut_texts_;
    frames_.push_back(std::move(frame));
    return frames_.back();
}

void CanvasView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Images of the list are not part of what same_items compares: those views paint anew.
    if (frames_kept_ > 0 && images_.empty() && testAttribute(Qt::WA_OpaquePaintEvent)) {
        const Frame& frame = frame_for_list(devicePixelRatioF());
        p.drawImage(QPointF(0, 0), frame.picture);
        cut_texts_ = frame.cut_texts;
    } else {
        paint_items(p);
    }
    // The ring is drawn after the picture and is never kept in it, so focus changes need no new
    // frame.
    if (focus_ring_shown()) {
        const QColor ring = qcolor(ring_color_);
        if (!ring.isValid()) return;
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}

void CanvasView::make_pressable(const std::string& ring_color) {
    ring_color_ = ring_color;
    // An empty ring colour keeps the whole-view ring off while the view still takes focus, as
    // CanvasItemFocus uses it.
    setFocusPolicy(Qt::StrongFocus);
    update();
}

bool CanvasView::press_from_keyboard() {
    // Only views reachable by Tab are pressed from the keyboard.
    if (!(focusPolicy() & Qt::TabFocus)) return false;
    const QPointF at = key_point ? key_point() : QPointF(width() / 2.0, height() / 2.0);
    // Copies: the press may destroy this view and its callbacks.
    const auto press = on_press;
    const auto release = on_release;
    QPointer<CanvasView> alive(this);
    if (press) press(at.x(), at.y());
    // The release is sent only if the view survived the press.
    if (alive && release) release(at.x(), at.y());
    return true;
}

void CanvasView::keyPressEvent(QKeyEvent* e) {
    // Any key shows the ring, even after focus came from a click.
    if (!ring_shown_) {
        ring_shown_ = true;
        update();
    }
    const int key = e->key();
    const bool activates =
        key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select;
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
    if (activates && mods == Qt::NoModifier && (focusPolicy() & Qt::TabFocus)) {
        if (!e->isAutoRepeat()) press_from_keyboard();  // a held key presses once
        e->accept();
        return;
    }
    // Keys with modifiers skip on_key and go straight to QWidget.
    if (on_key && mods == Qt::NoModifier) {
        const auto handle = on_key;  // may rebuild the view
        if (handle(key)) {
            e->accept();
            return;
        }
    }
    QWidget::keyPressEvent(e);
}

void CanvasView::focusInEvent(QFocusEvent* e) {
    // The ring is for the keyboard: a click shows where the pointer is already, and the focus a
    // window hands its first widget when it opens is not something the user moved.
    const Qt::FocusReason reason = e->reason();
    ring_shown_ = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    update();
    QWidget::focusInEvent(e);
}

void CanvasView::focusOutEvent(QFocusEvent* e) {
    // ring_shown_ is not reset; focus_ring_shown() checks hasFocus(), so this repaint removes the
    // ring.
    update();
    QWidget::focusOutEvent(e);
}

QString CanvasView::tooltip_at(const QPointF& at) const {
    // The first recorded cut text containing the point wins.
    for (const auto& cut : cut_texts_)
        if (cut.rect.contains(at)) return cut.text;
    return toolTip();
}

bool CanvasView::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QString text = tooltip_at(help->pos());
        // An empty text hides any tooltip; the event is still reported as handled.
        if (text.isEmpty()) {
            QToolTip::hideText();
            e->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    return QWidget::event(e);
}

void CanvasView::mousePressEvent(QMouseEvent* e) {
    // Only the left button reaches on_press and on_release.
    if (e->button() == Qt::LeftButton && on_press) on_press(e->position().x(), e->position().y());
}

void CanvasView::mouseMoveEvent(QMouseEvent* e) {
    if (on_motion) on_motion(e->position().x(), e->position().y());
}

void CanvasView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && on_release) on_release(e->position().x(), e->position().y());
}

void CanvasView::enterEvent(QEnterEvent*) {
    if (on_enter) on_enter();
}

void CanvasView::leaveEvent(QEvent*) {
    if (on_leave) on_leave();
}

void CanvasView::resizeEvent(QResizeEvent*) {
    // Kept frames are not dropped here; frame_for_list finds the size mismatch itself.
    if (on_resize) on_resize(width(), height());
}

}  // namespace tovrin::gui
