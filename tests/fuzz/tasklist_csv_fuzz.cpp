// Any bytes as tasklist output: the CSV reading never crashes, and every row it keeps has a
// PID and memory that are not negative and a name that is valid UTF-8.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/processes/tasklist.h"
#include "core/text/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto& e : tovrin::parse_tasklist_csv(text)) {
        if (e.pid < 0 || e.ram_bytes < 0) std::abort();
        if (tovrin::decode_utf8_lossy(e.name) != e.name) std::abort();
    }
    (void)tovrin::parse_csv_records(text);
    return 0;
}
