/*
 * Builds the main window's frame widgets into rows 0 to 2 of a grid and records the ones needed
 * later in a WindowFrame. build_header lays out the logo, brand, subtitle, clock card and promo
 * banner. build_body lays out the scrolling column for page buttons, the theme and language
 * toggles, and the stacked content area. build_version_badge adds the version label under the
 * content. Pressable parts get an accessible name and description through describe. Images come
 * from shipped files when they load, with drawn ones as fallback.
 */
#include "gui/app/window_frame.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <utility>

#include "core/assistance/promotion_feature.h"
#include "core/draw/kit.h"
#include "core/draw/rgba_image.h"
#include "core/look/navigation.h"
#include "gui/app/fonts.h"
#include "gui/app/qt_text.h"
#include "gui/app/style_names.h"
#include "gui/assistance/promo_banner.h"
#include "gui/widgets/canvas_view.h"
#include "gui/widgets/click_filter.h"
#include "gui/widgets/generated_images.h"

namespace tovrin::gui {

namespace {

// Copies an RgbaImage pixel by pixel into an RGBA8888 QImage of the same size. An image of zero
// width or height gives an empty QImage.
QImage to_qimage(const RgbaImage& image) {
    QImage out(image.width(), image.height(), QImage::Format_RGBA8888);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const Rgba c = image.at(x, y);
            out.setPixelColor(x, y, QColor(c.r, c.g, c.b, c.a));
        }
    }
    return out;
}

// A toggle runs its switch once the press is over: the switch destroys this very widget.
CanvasView* make_toggle(QWidget* parent, const PageContext& ctx, const char* name, int height,
                        std::function<void()> on_click) {
    // Toggles are always 70 pixels wide; only the height differs, 28 for the theme toggle and 30
    // for the language toggle.
    auto* toggle = new CanvasView(70, height, ctx.draw.color("bg"), parent);
    toggle->setObjectName(name);
    toggle->setFixedSize(70, height);
    toggle->setCursor(Qt::PointingHandCursor);
    toggle->make_pressable(ctx.draw.color("accent"));
    // The press does not call on_click directly. It hands it to ctx.workers->after with a zero
    // delay, so the press handler returns before the switch starts.
    toggle->on_press = [workers = ctx.workers, on_click = std::move(on_click)](double, double) {
        workers->after(0, on_click);
    };
    return toggle;
}

// What Orca and Narrator read for a control, and its tooltip when it shows only a picture.
void describe(QWidget* widget, Language lang, const char* name_fr, const char* name_en, const std::string& what_fr,
              const std::string& what_en, bool tooltip) {
    // The description uses the French text only when lang is fr, and the English text for any
    // other language.
    widget->setAccessibleName(QString::fromUtf8(pick(lang, name_fr, name_en)));
    const QString what = qs(lang == Language::fr ? what_fr : what_en);
    widget->setAccessibleDescription(what);
    if (tooltip) widget->setToolTip(what);
}

}  // namespace

void describe_clock_time(CanvasView* clock, Language lang, const std::string& time, const std::string& date) {
    // Only the first five characters of time are used, the hours and minutes, so the seconds never
    // reach the description.
    if (!clock || time.size() < 5) return;  // before the first tick: the fixed description stays
    // Called on every tick; what it says changes once a minute, so only then is it set.
    const QString minute = qs(time.substr(0, 5) + " " + date);
    // The last described minute and date are stored as a property on the widget itself. A clock
    // rebuilt after a switch starts without it and gets described on its first call. Example: time
    // "14:05:33" and then "14:05:34" build the same key, so the second call returns here.
    if (clock->property("described_minute").toString() == minute) return;
    clock->setProperty("described_minute", minute);
    // Example: lang fr, time "09:41:07" and date D give "Il est 09:41, le D"; any other lang gives
    // "It is 09:41 on D".
    clock->setAccessibleDescription(qs(lang == Language::fr ? "Il est " + time.substr(0, 5) + ", le " + date
                                                            : "It is " + time.substr(0, 5) + " on " + date));
}

CanvasView* WindowFrame::nav_button(const std::string& key) const {
    auto it = nav_buttons.find(key);
    // An unknown key gives null, and the map is left unchanged.
    return it == nav_buttons.end() ? nullptr : it->second.canvas;
}

std::optional<QImage> load_photo(const AppDirs& dirs, std::string_view filename) {
    const auto path = resource_path(dirs, filename);
    QImage image;
    // The path is passed as UTF-16 so that non-ASCII folder names reach Qt intact. A failed load
    // or a null image gives nullopt.
    if (!image.load(QString::fromStdU16String(path.u16string())) || image.isNull()) return std::nullopt;
    return image;
}

QImage window_icon_for(const AppDirs& dirs) {
    // The dedicated icon comes first, then the logo, and only if both fail to load is an icon
    // drawn.
    if (auto icon = load_photo(dirs, "tovrin_window_icon.png")) return *icon;
    if (auto logo = load_photo(dirs, "tovrin_logo.png")) return *logo;
    // The drawn fallback is created at size 32 and converted pixel by pixel.
    return to_qimage(create_app_icon_image(32));
}

QLabel* styled_label(const QString& text, const char* style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    set_tstyle(label, style);
    // Margins are zeroed so that the label's spacing comes only from its layout and its named
    // style.
    label->setContentsMargins(0, 0, 0, 0);
    return label;
}

void build_header(QGridLayout* grid, QWidget* root, const PageContext& ctx, const AppState& state,
                  WindowFrame& frame) {
    const DrawContext& draw = ctx.draw;
    WindowServices* window = ctx.window;
    // One action serves the logo and both brand labels. It holds the WindowServices pointer, which
    // has to outlive the header.
    auto open_website = [window] { window->open_address(std::string(TOVRIN_WEBSITE_URL)); };
    auto* header = new QWidget(root);
    set_tstyle(header, "Header.TFrame");
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 5);
    row->setSpacing(0);

    auto* logo_canvas = new CanvasView(72, 76, draw.color("bg"), header);
    logo_canvas->setFixedSize(72, 76);
    logo_canvas->setCursor(Qt::PointingHandCursor);
    const auto logo = window->photo("tovrin_logo.png");
    if (logo) logo_canvas->set_image("logo", *logo);
    // The logo is drawn into the canvas's list whether or not the photo loaded; draw_app_logo is
    // told which case applies.
    draw::draw_app_logo(logo_canvas->list(), 72, 76, logo.has_value());
    logo_canvas->on_press = [open_website](double, double) { open_website(); };
    logo_canvas->setObjectName("logo");
    logo_canvas->make_pressable(draw.color("accent"));
    describe(logo_canvas, ctx.lang, "Site de Tovrin", "Tovrin website", "Ouvre le site de Tovrin dans le navigateur",
             "Opens the Tovrin website in the browser", true);
    row->addSpacing(4);
    row->addWidget(logo_canvas, 0, Qt::AlignTop | Qt::AlignLeft);
    row->addSpacing(2);

    auto* title_block = new QWidget(header);
    set_tstyle(title_block, "Header.TFrame");
    auto* title_col = new QVBoxLayout(title_block);
    title_col->setContentsMargins(0, 11, 0, 0);
    title_col->setSpacing(0);
    auto* brand_row = new QHBoxLayout();
    brand_row->setSpacing(0);
    // The lead part "Tov" then the accent part "rin".
    auto* lead = styled_label("Tov", "BrandPrimary.TLabel", title_block);
    auto* accent = styled_label("rin", "BrandAccent.TLabel", title_block);
    for (QLabel* part : {lead, accent}) {
        part->setCursor(Qt::PointingHandCursor);
        // Each brand label gets its own ClickFilter, and both call the same website action as the
        // logo.
        new ClickFilter(part, open_website);
        part->setObjectName(part == lead ? "brand_lead" : "brand_accent");
        brand_row->addWidget(part);
    }
    brand_row->addStretch(1);
    title_col->addLayout(brand_row);
    auto* subtitle = styled_label(qs(ctx.t("subtitle")), "Subtitle.TLabel", title_block);
    subtitle->setObjectName("subtitle");
    title_col->addWidget(subtitle);
    title_col->addStretch(1);
    row->addWidget(title_block, 1, Qt::AlignTop | Qt::AlignLeft);

    auto* right_block = new QWidget(header);
    set_tstyle(right_block, "Header.TFrame");
    auto* right_col = new QVBoxLayout(right_block);
    right_col->setContentsMargins(0, 0, 8, 0);
    right_col->setSpacing(10);
    // The clock canvas is stored in the frame so that the window can reach it after the build.
    frame.clock = new CanvasView(190, 48, draw.color("bg"), right_block);
    frame.clock->setFixedSize(190, 48);
    frame.clock->setObjectName("clock_canvas");
    const QImage clock_icon = create_clock_icon_photo(*draw.palette, 34);
    if (!clock_icon.isNull()) frame.clock->set_image("clock_icon", clock_icon);
    // The drawn items are kept in frame.clock_items. draw_clock_card is told whether the icon
    // exists and is given the current clock and date texts.
    frame.clock_items = draw_clock_card(frame.clock->list(), *draw.palette, !clock_icon.isNull(),
                                        state.clock_text.get(), state.date_text.get());
    describe(frame.clock, ctx.lang, "Horloge", "Clock", "Heure et date de cet ordinateur",
             "This computer's time and date", true);
    // Once a time is known, this replaces the fixed description set just above.
    describe_clock_time(frame.clock, ctx.lang, state.clock_text.get(), state.date_text.get());
    right_col->addWidget(frame.clock, 0, Qt::AlignRight);
    // The banner opens whatever address it is given through the same window services as the logo.
    frame.promo = new PromoCard(ctx.feature<PromotionFeature>(), draw, ctx.services->dirs,
                                [window](const std::string& url) { window->open_address(url); }, right_block);
    frame.promo->make_pressable(draw.color("accent"));
    // Unlike the other described controls, the banner gets no tooltip (the last argument is
    // false).
    describe(frame.promo, ctx.lang, "Annonce", "Advertisement", "Ouvre le site annoncé dans le navigateur",
             "Opens the advertised website in the browser", false);
    right_col->addWidget(frame.promo, 0, Qt::AlignRight);
    row->addWidget(right_block, 0, Qt::AlignTop | Qt::AlignRight);

    // The header spans both grid columns of row 0.
    grid->addWidget(header, 0, 0, 1, 2);
}

void build_body(QGridLayout* grid, QWidget* root, const PageContext& ctx, const AppState& state, WindowFrame& frame,
                std::function<void()> switch_theme, std::function<void()> switch_language) {
    auto* body = new QWidget(root);
    set_tstyle(body, "Root.TFrame");
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(7);

    auto* sidebar = new QWidget(body);
    sidebar->setObjectName("sidebar");
    set_tstyle(sidebar, "Root.TFrame");
    sidebar->setFixedWidth(228);
    auto* side_col = new QVBoxLayout(sidebar);
    side_col->setContentsMargins(0, 14, 0, 18);
    side_col->setSpacing(0);
    // On a short window (a large display scale) the page buttons scroll rather than push the
    // window past the screen.
    auto* nav_scroll = new QScrollArea(sidebar);
    nav_scroll->setObjectName("nav_scroll");
    nav_scroll->setFrameShape(QFrame::NoFrame);
    nav_scroll->setWidgetResizable(true);
    nav_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    nav_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    nav_scroll->setStyleSheet("QScrollArea { background: transparent; border: none; }");
    nav_scroll->viewport()->setAutoFillBackground(false);
    // At least one page button plus its margins stays visible, however short the window gets.
    nav_scroll->setMinimumHeight(NAV_BUTTON_HEIGHT + 8);
    frame.nav_holder = new QWidget(nav_scroll);
    set_tstyle(frame.nav_holder, "Root.TFrame");
    auto* nav_col = new QVBoxLayout(frame.nav_holder);
    nav_col->setContentsMargins(3, 2, 5, 2);
    nav_col->setSpacing(4);  // 2 above and 2 below each button
    nav_col->setAlignment(Qt::AlignTop);
    nav_scroll->setWidget(frame.nav_holder);
    side_col->addWidget(nav_scroll, 1);
    // The bar takes room beside the buttons, not from them.
    QObject::connect(nav_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, sidebar,
                     [sidebar, bar = nav_scroll->verticalScrollBar()](int, int max) {
                         // When the buttons overflow (max > 0), the sidebar becomes
                         // NAV_BUTTON_WIDTH + 8 plus the bar's hinted width. When they fit again
                         // (max 0), it goes back to the 228 set above.
                         sidebar->setFixedWidth(max > 0 ? NAV_BUTTON_WIDTH + 8 + bar->sizeHint().width() : 228);
                     });
    auto* sidebar_bottom = new QWidget(sidebar);
    set_tstyle(sidebar_bottom, "Root.TFrame");
    auto* toggles = new QHBoxLayout(sidebar_bottom);
    toggles->setContentsMargins(13, 8, 0, 0);
    toggles->setSpacing(8);
    // The theme switch is moved into the toggle, so the toggle's press path is the only route to
    // it from here.
    frame.theme_toggle = make_toggle(sidebar_bottom, ctx, "theme_toggle", 28, std::move(switch_theme));
    draw_theme_toggle(frame.theme_toggle->list(), *ctx.draw.palette, state.theme);
    const bool dark = state.theme == Theme::dark;
    // Both texts are chosen from state.theme at build time. Each switch rebuilds the frame, which
    // sets fresh texts.
    describe(frame.theme_toggle, ctx.lang, "Thème", "Theme",
             dark ? "Thème sombre ; appuyer pour passer au thème clair" : "Thème clair ; appuyer pour passer au thème sombre",
             dark ? "Dark theme; press to switch to the light theme" : "Light theme; press to switch to the dark theme",
             true);
    frame.language_toggle = make_toggle(sidebar_bottom, ctx, "language_toggle", 30, std::move(switch_language));
    draw_language_toggle(frame.language_toggle->list(), *ctx.draw.palette, state.lang);
    // Each text names the current language and the one a press switches to.
    describe(frame.language_toggle, ctx.lang, "Langue", "Language", "Français ; appuyer pour passer à l'anglais",
             "English; press to switch to French", true);
    toggles->addWidget(frame.theme_toggle);
    toggles->addWidget(frame.language_toggle);
    toggles->addStretch(1);
    side_col->addWidget(sidebar_bottom);
    row->addWidget(sidebar);

    auto* shell = new QWidget(body);
    set_tstyle(shell, "Root.TFrame");
    auto* shell_col = new QVBoxLayout(shell);
    shell_col->setContentsMargins(0, 14, 0, 0);
    frame.content = new QWidget(shell);
    frame.content->setObjectName("content");
    set_tstyle(frame.content, "Panel.TFrame");
    // The stacked layout shows one page frame at a time; the window adds the pages after this
    // returns.
    frame.content_stack = new QStackedLayout(frame.content);
    frame.content_stack->setContentsMargins(0, 0, 0, 0);
    shell_col->addWidget(frame.content);
    row->addWidget(shell, 1);

    // The body spans both columns of row 1.
    grid->addWidget(body, 1, 0, 1, 2);
}

void build_version_badge(QGridLayout* grid, QWidget* root, const DrawContext& draw, WindowFrame& frame) {
    auto* badge = new QLabel(qs(version_badge_text()), root);
    frame.version_badge = badge;
    badge->setObjectName("version_badge");
    badge->setToolTip(qs(pick(draw.lang, "Version de Tovrin", "Tovrin version")));
    badge->setContentsMargins(0, 0, 0, 0);
    badge->setFont(ui_font(8));
    // The badge's colours come from an inline sheet built from the palette's muted and background
    // colours, not from a named style.
    badge->setStyleSheet(qs("QLabel { color: " + draw.color("muted") + "; background-color: " + draw.color("bg") +
                            "; padding: 0px; border: none; }"));
    auto* holder = new QHBoxLayout();
    holder->setContentsMargins(0, 3, 8, 0);
    holder->addStretch(1);
    holder->addWidget(badge);
    // The badge sits in row 2, column 1 only, and the stretch before it pushes it to the right
    // edge.
    grid->addLayout(holder, 2, 1);
}

}  // namespace tovrin::gui
