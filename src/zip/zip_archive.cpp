/*
 * Makes and reads .zip archives wholly in memory. A MemoryFile holds the bytes and a position, and
 * the mem_* callbacks, bound to it by memory_functions, let minizip read, write and seek it as if
 * it were a file. make_archive checks every name and the date before writing, then adds each file
 * deflated with the same date, attributes and UTF-8 flag; read_archive walks the entries under a
 * total size limit and checks that each one reads to its exact end. Both give an empty result with
 * a message on any failure, and the MemoryFile must outlive the minizip handle.
 */
#include "zip/zip_archive.h"

#include <minizip/ioapi.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>
#include <string_view>

namespace tovrin::zip {

namespace {

// The archive's bytes with a position: what minizip sees as its file.
struct MemoryFile {
    // The archive's bytes; writes at or past the end make it longer.
    std::string data;
    // May lie past the end of data after a seek: a read there gives 0 bytes, a write pads first.
    std::uint64_t pos = 0;
    // Set when a write throws; reported through mem_error and checked by make_archive after each
    // entry.
    bool failed = false;
};

// Returns opaque, the MemoryFile set in memory_functions, so every later callback gets it as its
// stream; name and mode are ignored.
voidpf ZCALLBACK mem_open(voidpf opaque, const void*, int) { return opaque; }

uLong ZCALLBACK mem_read(voidpf, voidpf stream, void* buf, uLong size) {
    auto* f = static_cast<MemoryFile*>(stream);
    if (f->pos >= f->data.size()) return 0;
    // A read stops at the end: 10 bytes left and 100 asked gives 10.
    const auto n = static_cast<uLong>(std::min<std::uint64_t>(size, f->data.size() - f->pos));
    std::memcpy(buf, f->data.data() + f->pos, n);
    f->pos += n;
    return n;
}

uLong ZCALLBACK mem_write(voidpf, voidpf stream, const void* buf, uLong size) {
    auto* f = static_cast<MemoryFile*>(stream);
    try {
        // zip.c goes back to fill in a local header's sizes: overwrite, then extend.
        if (f->pos > f->data.size()) f->data.resize(f->pos);
        // The overlapping part is overwritten, the rest appended: at position 4 of 10 bytes, an
        // 8-byte write overwrites 6 and appends 2.
        const auto overlap = static_cast<std::size_t>(std::min<std::uint64_t>(size, f->data.size() - f->pos));
        std::memcpy(f->data.data() + f->pos, buf, overlap);
        f->data.append(static_cast<const char*>(buf) + overlap, size - overlap);
    } catch (...) {
        // Any exception from resizing or appending marks the file failed and reports no bytes
        // written.
        f->failed = true;
        return 0;
    }
    f->pos += size;
    return size;
}

ZPOS64_T ZCALLBACK mem_tell(voidpf, voidpf stream) { return static_cast<MemoryFile*>(stream)->pos; }

long ZCALLBACK mem_seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* f = static_cast<MemoryFile*>(stream);
    std::uint64_t base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = f->pos; break;
    case ZLIB_FILEFUNC_SEEK_END: base = f->data.size(); break;
    default: return -1;
    }
    // A seek that would wrap the 64-bit position fails; a position past the end is allowed.
    if (offset > std::numeric_limits<std::uint64_t>::max() - base) return -1;
    f->pos = base + offset;
    return 0;
}

// Nothing to release: the bytes stay in the caller's MemoryFile.
int ZCALLBACK mem_close(voidpf, voidpf) { return 0; }
int ZCALLBACK mem_error(voidpf, voidpf stream) { return static_cast<MemoryFile*>(stream)->failed ? 1 : 0; }

// The result points at file, so file must stay alive and in place as long as minizip uses these
// functions.
zlib_filefunc64_def memory_functions(MemoryFile& file) {
    zlib_filefunc64_def def{};
    def.zopen64_file = mem_open;
    def.zread_file = mem_read;
    def.zwrite_file = mem_write;
    def.ztell64_file = mem_tell;
    def.zseek64_file = mem_seek;
    def.zclose_file = mem_close;
    def.zerror_file = mem_error;
    def.opaque = &file;
    return def;
}

// Names an unzip tool would put outside its folder, or read differently on Windows.
std::string name_problem(std::string_view name) {
    if (name.empty()) return "a file has no name";
    // A leading slash, any backslash, an embedded NUL or a drive letter such as "C:x" is refused.
    if (name.front() == '/' || name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos ||
        (name.size() > 1 && name[1] == ':'))
        return "unsafe file name: " + std::string(name);
    std::size_t start = 0;
    // Each part between slashes is checked, including the one after a trailing slash, so "a/b/",
    // "a//b", "./a" and "a/../b" are all refused; for "a", end is 1 and start becomes 2, ending
    // the loop.
    while (start <= name.size()) {
        const auto end = std::min(name.find('/', start), name.size());
        const auto part = name.substr(start, end - start);
        if (part == ".." || part == "." || part.empty()) return "unsafe file name: " + std::string(name);
        start = end + 1;
    }
    // A zip header keeps the name length in 16 bits.
    if (name.size() > 0xffff) return "file name too long";
    return {};
}

// Bit 11 of the general-purpose flags: the name is UTF-8.
constexpr uLong UTF8_NAME_FLAG = 1u << 11;
// Made by version 6.3 (the one that defined that flag) on Unix: Info-ZIP's unzip reads the
// names of an archive made on MS-DOS as an OEM code page, whatever the flag says.
constexpr uLong VERSION_MADE_BY = (3u << 8) | 63;
// rw-r--r-- for a Unix unzip; Windows readers look at the low (DOS) byte, 0: a plain file.
constexpr uLong UNIX_FILE_ATTRIBUTES = 0100644u << 16;

}  // namespace

ArchiveResult make_archive(const std::vector<ArchiveFile>& files, const ArchiveTime& when) {
    // minizip itself cannot read back an archive without entries.
    if (files.empty()) return {{}, "no files to put in the archive"};
    // The DOS date kept in zip headers stores the year as an offset from 1980 in seven bits,
    // giving 1980..2107.
    if (when.year < 1980 || when.year > 2107) return {{}, "date out of the zip format's range"};
    // The views point into files' names and stay valid while files does; only exactly equal names
    // count as repeats.
    std::set<std::string_view> seen;
    for (const auto& file : files) {
        if (auto problem = name_problem(file.name); !problem.empty()) return {{}, problem};
        if (!seen.insert(file.name).second) return {{}, "two files named " + file.name};
    }

    MemoryFile out;
    auto functions = memory_functions(out);
    // "memory" only reaches mem_open, which ignores it.
    zipFile archive = zipOpen2_64("memory", APPEND_STATUS_CREATE, nullptr, &functions);
    if (!archive) return {{}, "the archive could not be started"};

    zip_fileinfo info{};
    info.tmz_date.tm_year = static_cast<uInt>(when.year);
    // minizip's month is zero-based, so March, 3, is written as 2; read_archive adds the 1 back.
    info.tmz_date.tm_mon = static_cast<uInt>(when.month - 1);
    info.tmz_date.tm_mday = static_cast<uInt>(when.day);
    info.tmz_date.tm_hour = static_cast<uInt>(when.hour);
    info.tmz_date.tm_min = static_cast<uInt>(when.minute);
    info.tmz_date.tm_sec = static_cast<uInt>(when.second);
    // Every entry gets the same attributes and date.
    info.external_fa = UNIX_FILE_ATTRIBUTES;

    std::string error;
    for (const auto& file : files) {
        // At 0xffffffff bytes or more the sizes no longer fit in 32 bits, so the entry is written
        // with zip64 fields.
        const bool large = file.contents.size() >= 0xffffffffu;
        if (zipOpenNewFileInZip4_64(archive, file.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr,
                                    0, VERSION_MADE_BY, UTF8_NAME_FLAG, large ? 1 : 0) != ZIP_OK) {
            error = "could not add " + file.name;
            break;
        }
        // zipWriteInFileInZip takes an unsigned int count: large contents go in slices.
        constexpr std::size_t SLICE = 1u << 30;
        bool written = true;
        // One-gigabyte slices: 2.5 GiB goes in three writes, and the loop stops at the first
        // failed one.
        for (std::size_t at = 0; at < file.contents.size() && written; at += SLICE) {
            const auto n = static_cast<unsigned>(std::min(SLICE, file.contents.size() - at));
            written = zipWriteInFileInZip(archive, file.contents.data() + at, n) == ZIP_OK;
        }
        // The entry is closed even after a failed write; a failed write, a failed close or a
        // failed memory write ends the loop with this file's name.
        const bool closed = zipCloseFileInZip(archive) == ZIP_OK;
        if (!written || !closed || out.failed) {
            error = "could not compress " + file.name;
            break;
        }
    }
    // The archive is closed even after an error; the first error found is the one reported.
    const bool finished = zipClose(archive, nullptr) == ZIP_OK;
    if (error.empty() && (!finished || out.failed)) error = "the archive could not be finished";
    if (!error.empty()) return {{}, error};
    return {std::move(out.data), {}};
}

ReadResult read_archive(const std::string& bytes, std::uint64_t limit) {
    MemoryFile in;
    // The MemoryFile holds its own copy of the bytes.
    in.data = bytes;
    auto functions = memory_functions(in);
    unzFile archive = unzOpen2_64("memory", &functions);
    if (!archive) return {{}, "not a zip archive"};
    ReadResult result;
    std::uint64_t total = 0;
    for (int status = unzGoToFirstFile(archive); status == UNZ_OK; status = unzGoToNextFile(archive)) {
        unz_file_info64 info{};
        char name[1024] = {};
        // Passing one less than the buffer keeps its last byte zero, so a longer name is cut to
        // 1023 bytes and still ends.
        if (unzGetCurrentFileInfo64(archive, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK) {
            result.error = "unreadable entry";
            break;
        }
        // The limit is checked on the declared sizes, summed over all entries, before any contents
        // are allocated.
        total += info.uncompressed_size;
        if (total > limit) {
            result.error = "contents past the limit";
            break;
        }
        ReadEntry entry;
        entry.name = name;
        entry.utf8_name = (info.flag & UTF8_NAME_FLAG) != 0;
        entry.deflated = info.compression_method == Z_DEFLATED;
        entry.when = {static_cast<int>(info.tmu_date.tm_year), static_cast<int>(info.tmu_date.tm_mon) + 1,
                      static_cast<int>(info.tmu_date.tm_mday), static_cast<int>(info.tmu_date.tm_hour),
                      static_cast<int>(info.tmu_date.tm_min), static_cast<int>(info.tmu_date.tm_sec)};
        if (unzOpenCurrentFile(archive) != UNZ_OK) {
            result.error = "cannot open " + entry.name;
            break;
        }
        // The buffer takes the declared size, then fills in reads of at most 1 MiB until full or a
        // read returns 0 or less.
        entry.contents.resize(static_cast<std::size_t>(info.uncompressed_size));
        std::size_t got = 0;
        int n = 0;
        while (got < entry.contents.size() &&
               (n = unzReadCurrentFile(archive, entry.contents.data() + got,
                                       static_cast<unsigned>(std::min<std::size_t>(entry.contents.size() - got,
                                                                                   1u << 20)))) > 0)
            got += static_cast<std::size_t>(n);
        // The CRC is checked when the entry is closed after a full read.
        char extra = 0;
        // One more read must give 0 bytes, showing the entry holds no more than it declared.
        const bool ended = unzReadCurrentFile(archive, &extra, 1) == 0;
        // Closing after a full read reports a bad CRC; a short read, a negative read result or
        // data past the declared size also count as damage.
        if (unzCloseCurrentFile(archive) != UNZ_OK || got != entry.contents.size() || n < 0 || !ended) {
            result.error = "damaged entry " + entry.name;
            break;
        }
        result.entries.push_back(std::move(entry));
    }
    unzClose(archive);
    // Entries read before an error are dropped, so a result is either complete or empty.
    if (!result.error.empty()) result.entries.clear();
    return result;
}

ArchiveMaker dated_archive_maker(const LocalTime& now) {
    // The time is copied once; the maker dates every archive it makes with this same moment.
    const ArchiveTime when{now.year, now.month, now.day, now.hour, now.minute, now.second};
    return [when](const std::vector<ArchiveFile>& files) { return make_archive(files, when); };
}

}  // namespace tovrin::zip
