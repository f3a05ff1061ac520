#pragma once
// One file of an archive, as the bundle hands it to whatever writes the .zip.
#include <string>

namespace tovrin {

struct ArchiveFile {
    std::string name;  // UTF-8, '/' between folders
    std::string contents;
};

// An archive's bytes, or why there are none (error empty on success).
struct ArchiveResult {
    std::string bytes;
    std::string error;
    bool ok() const { return error.empty(); }
};

}  // namespace tovrin
