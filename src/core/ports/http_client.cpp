#include "core/ports/http_client.h"

#include "core/text/strings.h"

namespace tovrin {

bool is_https_url(const std::string& url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size()) return false;
    if (to_lower_ascii(url.substr(0, scheme.size())) != scheme) return false;
    const char first = url[scheme.size()];
    // A host must follow; blanks and control characters never belong in an address.
    if (first == '/' || first == '?' || first == '#' || first == ':' || first == '@') return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace tovrin
