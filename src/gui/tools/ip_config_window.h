#pragma once
// The IP configuration window: every adapter with IP enabled in a card of copyable values,
// the public address on the first, copy and export of the whole as text. One at a time over
// the main window, in its theme and language; a rebuild closes it.
#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "core/app/text_var.h"
#include "core/ports/ip_config_source.h"
#include "gui/app/page_context.h"

class QLabel;

namespace tovrin::gui {

class ScrollFrame;

inline constexpr const char* IP_CONFIG_WINDOW_KEY = "__ip_config__";

class IpConfigPanel final : public QWidget {
public:
    IpConfigPanel(const PageContext& ctx, QWidget* parent);
    ~IpConfigPanel() override;

    // The loading state, a forced public-address lookup and a read on a worker.
    void refresh_ip_configuration();
    // The cards of adapters, or the error text; the adapters are kept for copy and export.
    void render_ip_configuration(const std::vector<IpAdapter>& adapters, const std::optional<std::string>& error = {});
    void copy_ip_value(const std::string& value);
    void copy_ip_configuration();
    void export_ip_configuration();
    std::string format_ip_configuration_text() const;

    std::string status_text() const;
    const std::vector<IpAdapter>& ip_config_data() const { return ip_config_data_; }
    ScrollFrame* ip_config_scroll() const { return ip_config_scroll_; }

private:
    QWidget* clear_body();
    QWidget* adapter_card(QWidget* parent, const IpAdapter& adapter, std::size_t number);
    QWidget* value_box(QWidget* parent, const std::string& label, const std::string& value, const std::string& marker,
                       bool wide_value);

    PageContext ctx_;
    QLabel* ip_config_status_ = nullptr;
    ScrollFrame* ip_config_scroll_ = nullptr;
    QPointer<QWidget> body_;
    std::vector<IpAdapter> ip_config_data_;
    TextVar::Token location_token_ = 0;
};

// Opens the window, or brings the open one to the front; either way it reads again. Returns
// it.
QWidget* open_ip_config_window(const PageContext& ctx);

}  // namespace tovrin::gui
