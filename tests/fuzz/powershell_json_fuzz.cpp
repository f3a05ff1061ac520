// Any bytes as PowerShell output: the JSON reading rules never crash or throw, and always
// give objects.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/app/powershell.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto& object : tovrin::read_json_objects(text))
        if (!object.is_object()) std::abort();
    const auto one = tovrin::read_json_object(text);
    if (!one.is_object()) std::abort();
    (void)tovrin::json_member(one, "Name");
    return 0;
}
