#pragma once
// A .zip made and read in memory through minizip: the bytes go to disk through the program's
// own atomic replace, never through minizip's file names (ANSI on Windows).
#include <cstdint>
#include <string>
#include <vector>

#include "core/bundle/archive_file.h"
#include "core/bundle/support_bundle.h"
#include "core/ports/clock.h"

namespace tovrin::zip {

using tovrin::ArchiveFile;
using tovrin::ArchiveMaker;
using tovrin::ArchiveResult;
using tovrin::LocalTime;

// The time every entry carries, local time as the zip format keeps it (1980..2107).
struct ArchiveTime {
    int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// The whole archive: every file deflated, its name flagged as UTF-8, dated when. Refuses no
// files at all, and an empty, absolute or repeated name, and a name with ".." or a backslash (an unzip tool
// would write it outside the folder or somewhere unexpected).
ArchiveResult make_archive(const std::vector<ArchiveFile>& files, const ArchiveTime& when);
// make_archive with every entry dated now, as the support bundle is written.
ArchiveMaker dated_archive_maker(const LocalTime& now);

struct ReadEntry {
    std::string name;
    std::string contents;
    bool utf8_name = false;  // general-purpose flag bit 11
    bool deflated = false;
    ArchiveTime when;
};
struct ReadResult {
    std::vector<ReadEntry> entries;
    std::string error;
    bool ok() const { return error.empty(); }
};

// Reads an archive back (for checks); at most limit bytes of contents in all.
ReadResult read_archive(const std::string& bytes, std::uint64_t limit = std::uint64_t(1) << 30);

}  // namespace tovrin::zip
