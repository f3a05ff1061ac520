/*
 * Converts a UTF-8 string view to QString using its explicit length.
 */
#pragma once
#include <QString>
#include <string_view>

namespace tovrin::gui {

inline QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace tovrin::gui
