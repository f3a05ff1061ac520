#pragma once
// What a page or a tool window is given instead of the main window: the texts and drawing of
// the language and theme in force, the dialogs, the workers, the features, the ports and the
// few services of the window itself. It follows the switches: pages are built anew and tool
// windows closed on each of them. GUI thread only.
#include <QImage>
#include <optional>
#include <string>
#include <string_view>

#include "core/app/feature.h"
#include "core/app/host.h"
#include "core/app/language.h"
#include "core/app/workers.h"
#include "core/draw/draw_context.h"
#include "core/ports/dialogs.h"
#include "core/settings/config.h"
#include "gui/app/app_services.h"

class QWidget;

namespace tovrin::gui {

class SwitchPhotoCache;

// What of the main window a page or a tool window may use.
class WindowServices {
public:
    virtual ~WindowServices() = default;
    // The main window: the owner of tool windows.
    virtual QWidget* main_window() = 0;
    // window closes with the next theme or language switch.
    virtual void add_secondary_window(QWidget* window) = 0;
    // Hands address (a web page or a system URI) to the system; false when it could not.
    virtual bool open_address(const std::string& address) = 0;
    // A shipped image by file name; none when it is missing or unreadable.
    virtual std::optional<QImage> photo(std::string_view filename) const = 0;
    // The brand icon of a display name, looked up on disk once per name (misses too).
    virtual std::optional<QImage> brand_icon(const std::string& name) = 0;
    virtual const QImage& window_icon() const = 0;
    // Whether page key is the page shown, in a window that can be seen.
    virtual bool showing(std::string_view page_key) const = 0;
    // Switch images shared by every page of the window.
    virtual SwitchPhotoCache& switch_photos() = 0;
};

struct PageContext {
    Language lang = Language::fr;
    DrawContext draw;
    Dialogs* dialogs = nullptr;
    Workers* workers = nullptr;
    FeatureSet* features = nullptr;
    WindowServices* window = nullptr;
    const AppServices* services = nullptr;  // the ports, for tool windows and their workers
    ConfigStore* config = nullptr;          // the one way settings are read and saved

    // The system this runs on (AppServices::host).
    Host host() const;
    // Catalog text in lang, in the wording of host().
    std::string t(std::string_view key) const;
    template <typename F>
    F& feature() const {
        return features->get<F>();
    }
};

}  // namespace tovrin::gui
