#pragma once
// The main window: the frame, navigation, the theme and language switches and their rebuild,
// the tick. The composition root (gui/app/app.h) gives it the services, settings, workers and
// features; pages are built from the page table and given the page context.
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/app_state.h"
#include "core/app/feature.h"
#include "core/app/workers.h"
#include "core/draw/draw_context.h"
#include "core/look/shell_drawing.h"
#include "core/settings/config.h"
#include "gui/app/app_services.h"
#include "gui/app/page.h"
#include "gui/app/page_context.h"
#include "gui/app/window_frame.h"
#include "gui/widgets/generated_images.h"

namespace tovrin::gui {

class GarrowApp : public QWidget, private WindowServices {
public:
    GarrowApp(const AppServices& services, ConfigStore& config, Workers& workers, FeatureSet& features,
              QWidget* parent = nullptr);
    ~GarrowApp() override;

    void show_page(const std::string& key);
    // Both rebuild every widget and keep the page shown.
    void switch_theme();
    void switch_language();

    const std::optional<std::string>& active_page() const { return active_page_; }
    QWidget* page(const std::string& key) const;
    // The page object built for key, when it is a P.
    template <typename P>
    P* page_as(const std::string& key) const {
        return dynamic_cast<P*>(page_object(key));
    }
    const WindowFrame& frame() const { return frame_; }
    const AppState& state() const { return state_; }
    int tick_count() const { return tick_count_; }
    // What pages and tool windows are given; follows the switches.
    const PageContext& context() const { return context_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* main_window() override { return this; }
    void add_secondary_window(QWidget* window) override { secondary_windows_.emplace_back(window); }
    std::optional<QImage> photo(std::string_view filename) const override { return load_photo(services_.dirs, filename); }
    std::optional<QImage> brand_icon(const std::string& name) override;
    bool open_address(const std::string& address) override;
    SwitchPhotoCache& switch_photos() override { return switch_photos_; }
    const QImage& window_icon() const override { return window_icon_image_; }
    bool showing(std::string_view page_key) const override { return drawing() && active_page_ == page_key; }
    // Whether anything of the window can be seen: shown, not minimised, mapped.
    bool drawing() const;
    void _refresh_context();
    void _tick();
    void _animate();
    void _start_animation();
    bool _animating_page() const;
    void _resume_drawing();
    // The clock card and the shown page, drawn from the current figures.
    void _draw_seen();
    void _rebuild(const std::optional<std::string>& previous_page);
    void _build_style();
    void _build_layout();
    void _build_pages();
    QWidget* _create_page(const std::string& key, const std::string& label, const std::string& icon);
    void _draw_nav_button(const std::string& key, bool selected);
    void _destroy_layout();
    void _update_clock_card();
    Page* page_object(const std::string& key) const;

    const AppServices& services_;
    ConfigStore& config_;
    Workers& workers_;
    FeatureSet& features_;
    AppState state_;
    PageContext context_;
    QImage window_icon_image_;
    int tick_count_ = 0;
    TimerId animation_timer_ = 0;
    bool was_drawing_ = false;
    bool exposed_ = true;  // false while the window is unmapped
    SwitchPhotoCache switch_photos_;
    std::map<std::string, std::optional<QImage>> brand_icon_images_;

    // Widgets: all rebuilt by _rebuild.
    WindowFrame frame_;
    QWidget* root_frame_ = nullptr;
    struct PageRecord {
        std::string key;
        QWidget* frame;
        std::unique_ptr<Page> page;  // none: the page shows its title
    };
    std::vector<PageRecord> pages_;
    std::optional<std::string> active_page_;
    std::vector<QPointer<QWidget>> secondary_windows_;
};

}  // namespace tovrin::gui
