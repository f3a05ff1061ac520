#pragma once
// The System page: the summary tiles, the temperature line, the further graphics adapters,
// one tile per fixed disk, and the text report export. It draws the record its feature keeps.
#include <QLabel>
#include <QPointer>
#include <memory>
#include <vector>

#include "core/app/notifier.h"
#include "core/sysinfo/system_info.h"
#include "core/sysinfo/system_tiles.h"
#include "core/sysinfo/temperature_reading.h"
#include "gui/app/page.h"
#include "gui/app/page_context.h"

class QVBoxLayout;
class QWidget;

namespace tovrin {
class SystemInfoFeature;
}

namespace tovrin::gui {

class CanvasView;
class ScrollFrame;

class SystemPage final : public Page {
public:
    SystemPage(const PageContext& context, QWidget* page);

    void show_wait();
    void render_system_info(const SystemInfo& record);
    void render_system_temperatures(const std::vector<TemperatureReading>& readings, int request_number);
    void temperature_read_timeout(int request_number);
    void export_system_info();

    QWidget* body() const { return body_; }
    QLabel* temperature_text() const { return system_temperature_text_; }
    // The canvases of the last drawing, in order: six summary tiles, further adapters, disks.
    const std::vector<QPointer<CanvasView>>& tile_canvases() const { return tiles_; }

private:
    void clear_body();
    CanvasView* _system_tile(QWidget* parent, const SystemTile& tile);
    CanvasView* _disk_tile(QWidget* parent, const DiskInfo& disk);

    PageContext context_;
    SystemInfoFeature& feature_;
    ScrollFrame* scroll_ = nullptr;
    QPointer<QWidget> body_;
    QPointer<QLabel> system_temperature_text_;
    std::vector<QPointer<CanvasView>> tiles_;
    Notifier<>::Subscription on_wait_;
    Notifier<SystemInfo>::Subscription on_record_;
    Notifier<std::vector<TemperatureReading>, int>::Subscription on_readings_;
    Notifier<int>::Subscription on_timeout_;
};

std::unique_ptr<Page> build_system_page(const PageContext& context, QWidget* frame);

}  // namespace tovrin::gui
