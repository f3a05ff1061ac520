/*
 * Scans the text once, counting bracket nesting outside strings, and returns false as soon as the
 * depth passes the limit.
 */
#include "core/text/json_depth.h"

namespace tovrin {

bool json_nests_within(std::string_view text, int limit) {
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            // Inside a string only escapes and the closing quote matter, so brackets in string
            // text never count; a backslash skips exactly one character, so \" does not end the
            // string.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') in_string = false;
            continue;
        }
        switch (c) {
        case '"': in_string = true; break;
        case '[':
        case '{':
            if (++depth > limit) return false;
            break;
        case ']':
        case '}': --depth; break;
        default: break;
        }
    }
    return true;
}

}  // namespace tovrin
