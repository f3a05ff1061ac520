// Load readings from kernel32, iphlpapi and pdh; no child process is started.
// iphlpapi needs the socket headers first for its address types.
#include <winsock2.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>
#include <windows.h>
#include <pdh.h>

#include <chrono>
#include <cwchar>
#include <memory>

#include "core/app/log.h"
#include "platform/platform.h"
#include "platform/windows/win_api.h"
#include "platform/windows/win_text.h"

namespace tovrin::platform {

namespace {

// The interface table the system allocated, freed whatever happens while it is read.
struct MibTableDeleter {
    void operator()(MIB_IF_TABLE2* table) const { FreeMibTable(table); }
};

class WindowsMetricsSource : public MetricsSource {
public:
    WindowsMetricsSource() = default;
    WindowsMetricsSource(const WindowsMetricsSource&) = delete;
    WindowsMetricsSource& operator=(const WindowsMetricsSource&) = delete;
    ~WindowsMetricsSource() override {
        if (query_) PdhCloseQuery(query_);
    }

    std::optional<SystemTimes> system_times() override {
        FILETIME idle{}, kernel{}, user{};
        if (!GetSystemTimes(&idle, &kernel, &user)) return std::nullopt;
        return SystemTimes{filetime_to_int(idle), filetime_to_int(kernel), filetime_to_int(user)};
    }

    std::optional<MemoryLoad> memory_status() override {
        MEMORYSTATUSEX status{};
        status.dwLength = sizeof status;
        static_assert(sizeof(MEMORYSTATUSEX) == 64);
        if (!GlobalMemoryStatusEx(&status)) return std::nullopt;
        return MemoryLoad{static_cast<std::uint32_t>(status.dwMemoryLoad), status.ullTotalPhys, status.ullAvailPhys};
    }

    std::optional<std::vector<InterfaceRow>> interface_table() override {
        MIB_IF_TABLE2* raw = nullptr;
        if (GetIfTable2(&raw) != NO_ERROR) {
            if (raw) FreeMibTable(raw);
            return std::nullopt;
        }
        if (!raw) return std::nullopt;
        const std::unique_ptr<MIB_IF_TABLE2, MibTableDeleter> table(raw);
        try {
            std::vector<InterfaceRow> rows;
            rows.reserve(table->NumEntries);
            for (ULONG i = 0; i < table->NumEntries; ++i) {
                const MIB_IF_ROW2& row = table->Table[i];
                InterfaceRow out;
                out.alias = to_utf8(std::wstring_view(row.Alias, wcsnlen(row.Alias, IF_MAX_STRING_SIZE + 1)));
                out.oper_status = static_cast<std::uint32_t>(row.OperStatus);
                out.transmit_link_speed = row.TransmitLinkSpeed;
                out.receive_link_speed = row.ReceiveLinkSpeed;
                out.in_octets = row.InOctets;
                out.out_octets = row.OutOctets;
                rows.push_back(std::move(out));
            }
            return rows;
        } catch (...) {
            log_exception(LogLevel::warning, "metrics", "reading the network interfaces");
            return std::nullopt;
        }
    }

    std::optional<double> disk_busy_percent() override {
        // PDH forms a rate between two collections: the call that opens the query only takes
        // the first one.
        if (!query_) {
            open_disk_query();
            return std::nullopt;
        }
        if (PdhCollectQueryData(query_) != ERROR_SUCCESS) return std::nullopt;
        PDH_FMT_COUNTERVALUE value{};
        const PDH_STATUS status = PdhGetFormattedCounterValue(disk_counter_, PDH_FMT_DOUBLE, nullptr, &value);
        if (status != ERROR_SUCCESS || value.CStatus != 0) return std::nullopt;
        return value.doubleValue;
    }

    std::uint64_t tick_count_ms() override {
        // Looked up at run time: a system without it gives 0, shown as no uptime.
        using GetTickCount64Fn = ULONGLONG(WINAPI*)();
        static const auto get_tick_count = find_function<GetTickCount64Fn>(GetModuleHandleW(L"kernel32.dll"),
                                                                              "GetTickCount64");
        return get_tick_count ? get_tick_count() : 0;
    }

    double now_seconds() override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

private:
    // Leaves nothing open when the counter is refused, so the next reading tries again.
    void open_disk_query() {
        PDH_HQUERY query = nullptr;
        if (PdhOpenQueryW(nullptr, 0, &query) != ERROR_SUCCESS) return;
        // The English name works on every display language of Windows.
        PDH_HCOUNTER counter = nullptr;
        if (PdhAddEnglishCounterW(query, L"\\PhysicalDisk(_Total)\\% Disk Time", 0, &counter) != ERROR_SUCCESS) {
            PdhCloseQuery(query);
            return;
        }
        PdhCollectQueryData(query);
        query_ = query;
        disk_counter_ = counter;
    }

    PDH_HQUERY query_ = nullptr;
    PDH_HCOUNTER disk_counter_ = nullptr;
};

}  // namespace

std::unique_ptr<MetricsSource> make_metrics_source() { return std::make_unique<WindowsMetricsSource>(); }

}  // namespace tovrin::platform
