#pragma once
// Port: the PDF library. Every operation reads its sources and builds a new document in
// memory; nothing is written until the caller writes the result to a file of its choosing.
// An engine keeps no state between calls: calls may come from any thread, one built
// document is used by one thread at a time.
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tovrin {

class PdfError : public std::runtime_error {
public:
    enum class Kind {
        encrypted,    // protected by a password or permissions: never opened
        damaged,      // a PDF the library could not read or recover
        not_pdf,      // no PDF header
        unreadable,   // missing, a folder, no permission
        write_failed  // the output could not be written
    };
    PdfError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// A built document, holding what it needs of its sources until it is written or dropped.
class PdfOutput {
public:
    virtual ~PdfOutput() = default;
    virtual int page_count() const = 0;
    // Whether a source had damage that the library repaired (pages or objects may be lost);
    // known for sure only after write.
    virtual bool repaired() const = 0;
    // Writes the whole document into file (created or truncated). Throws PdfError.
    virtual void write(const std::filesystem::path& file) = 0;
};

// Given the source's page count, the 0-based indexes wanted, ascending; may throw to stop.
using PageChoice = std::function<std::vector<int>(int page_count)>;

class PdfEngine {
public:
    virtual ~PdfEngine() = default;
    // Every operation throws PdfError for a source it cannot use.
    virtual int page_count(const std::filesystem::path& source) = 0;
    // All pages of every source, sources in order, pages in order.
    virtual std::unique_ptr<PdfOutput> merge(const std::vector<std::filesystem::path>& sources) = 0;
    // The chosen pages, in ascending order.
    virtual std::unique_ptr<PdfOutput> extract(const std::filesystem::path& source, const PageChoice& pages) = 0;
    // Every page but the chosen ones, in order.
    virtual std::unique_ptr<PdfOutput> delete_pages(const std::filesystem::path& source, const PageChoice& pages) = 0;
    // Every page, its content streams Flate-compressed where possible (a page that fails is
    // kept as it is).
    virtual std::unique_ptr<PdfOutput> compress(const std::filesystem::path& source) = 0;
};

}  // namespace tovrin
