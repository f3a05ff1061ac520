// The PDF engine on libqpdf: sources are opened read-only with the library's recovery of
// damaged files; encrypted sources are refused rather than stripped of their protection.
#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <fstream>
#include <set>
#include <system_error>

#include "pdf/pdf_engine_factory.h"

namespace tovrin::pdf {

namespace {

using Kind = PdfError::Kind;
namespace fs = std::filesystem;

std::string pdf_display(const fs::path& path) {
    const auto text = path.u8string();  // std::string before C++20
    return {text.begin(), text.end()};
}

// The library takes file names as UTF-8 on Windows and as bytes elsewhere.
std::string library_name(const fs::path& path) {
#ifdef _WIN32
    const auto text = path.u8string();  // std::string before C++20
    return {text.begin(), text.end()};
#else
    return path.string();
#endif
}

// The library looks for the header in the first 1024 bytes too.
bool has_pdf_header(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string head(1024, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    return head.find("%PDF-") != std::string::npos;
}

Kind reading_kind(const QPDFExc& error) {
    switch (error.getErrorCode()) {
        case qpdf_e_password: return Kind::encrypted;
        case qpdf_e_system: return Kind::unreadable;
        default: return Kind::damaged;
    }
}

std::unique_ptr<QPDF> open_source(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        throw PdfError(Kind::unreadable, pdf_display(path) + ": not a readable file");
    {
        std::ifstream probe(path, std::ios::binary);
        if (!probe) throw PdfError(Kind::unreadable, pdf_display(path) + ": cannot be opened for reading");
    }
    if (!has_pdf_header(path)) throw PdfError(Kind::not_pdf, pdf_display(path) + ": not a PDF file");
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    try {
        pdf->processFile(library_name(path).c_str());
    } catch (const QPDFExc& error) {
        throw PdfError(reading_kind(error), error.what());
    } catch (const std::exception& error) {
        throw PdfError(Kind::damaged, error.what());
    }
    if (pdf->isEncrypted())
        throw PdfError(Kind::encrypted, pdf_display(path) + ": the document is encrypted");
    return pdf;
}

std::vector<QPDFPageObjectHelper> pages_of(QPDF& pdf, const fs::path& path) {
    try {
        return QPDFPageDocumentHelper(pdf).getAllPages();
    } catch (const std::exception& error) {
        throw PdfError(Kind::damaged, pdf_display(path) + ": " + error.what());
    }
}

// Flate for every content stream of page that has no filter yet.
void compress_contents(QPDFPageObjectHelper& page) {
    for (QPDFObjectHandle stream : page.getPageContents()) {
        if (!stream.isStream() || !stream.getDict().getKey("/Filter").isNull()) continue;
        const std::shared_ptr<Buffer> raw = stream.getRawStreamData();
        Pl_Buffer packed("packed");
        Pl_Flate flate("flate", &packed, Pl_Flate::a_deflate);
        flate.write(raw->getBuffer(), raw->getSize());
        flate.finish();
        stream.replaceStreamData(packed.getBufferSharedPointer(), QPDFObjectHandle::newName("/FlateDecode"),
                                 QPDFObjectHandle::newNull());
    }
}

class QpdfOutput final : public PdfOutput {
public:
    QpdfOutput() { document_.emptyPDF(); }

    // Copies page of a source that this output keeps alive.
    void append(const QPDFPageObjectHelper& page, const fs::path& source) {
        try {
            QPDFPageDocumentHelper(document_).addPage(page, false);
        } catch (const std::exception& error) {
            throw PdfError(Kind::damaged, pdf_display(source) + ": " + error.what());
        }
        ++pages_;
    }
    void keep(std::unique_ptr<QPDF> source) { sources_.push_back(std::move(source)); }

    int page_count() const override { return pages_; }

    // Warnings are kept even when not printed: each is damage the library worked around,
    // while opening, while walking the page tree, or while reading objects for the write.
    bool repaired() const override {
        for (const auto& source : sources_)
            if (source->anyWarnings()) return true;
        return false;
    }

    void write(const fs::path& file) override {
        try {
            // The writer keeps the name's pointer until write() is done.
            const std::string name = library_name(file);
            QPDFWriter writer(document_, name.c_str());
            writer.write();
        } catch (const QPDFExc& error) {
            // Sources are read lazily: damage can still show while writing.
            throw PdfError(error.getErrorCode() == qpdf_e_damaged_pdf ? Kind::damaged : Kind::write_failed,
                           error.what());
        } catch (const std::exception& error) {
            throw PdfError(Kind::write_failed, error.what());
        }
    }

private:
    std::vector<std::unique_ptr<QPDF>> sources_;  // before document_: they outlive it
    QPDF document_;
    int pages_ = 0;
};

class QpdfEngine final : public PdfEngine {
public:
    int page_count(const fs::path& source) override {
        auto pdf = open_source(source);
        return static_cast<int>(pages_of(*pdf, source).size());
    }

    std::unique_ptr<PdfOutput> merge(const std::vector<fs::path>& sources) override {
        auto output = std::make_unique<QpdfOutput>();
        for (const auto& source : sources) {
            auto pdf = open_source(source);
            for (const auto& page : pages_of(*pdf, source)) output->append(page, source);
            output->keep(std::move(pdf));
        }
        return output;
    }

    std::unique_ptr<PdfOutput> extract(const fs::path& source, const PageChoice& choose) override {
        return select(source, choose, true);
    }

    std::unique_ptr<PdfOutput> delete_pages(const fs::path& source, const PageChoice& choose) override {
        return select(source, choose, false);
    }

    std::unique_ptr<PdfOutput> compress(const fs::path& source) override {
        auto pdf = open_source(source);
        auto output = std::make_unique<QpdfOutput>();
        for (auto& page : pages_of(*pdf, source)) {
            try {
                compress_contents(page);
            } catch (const std::exception&) {
                // Taken as it is.
            }
            output->append(page, source);
        }
        output->keep(std::move(pdf));
        return output;
    }

private:
    static std::unique_ptr<PdfOutput> select(const fs::path& source, const PageChoice& choose, bool keep_chosen) {
        auto pdf = open_source(source);
        const std::vector<QPDFPageObjectHelper> pages = pages_of(*pdf, source);
        const std::vector<int> chosen = choose(static_cast<int>(pages.size()));
        const std::set<int> marked(chosen.begin(), chosen.end());
        auto output = std::make_unique<QpdfOutput>();
        for (int i = 0; i < static_cast<int>(pages.size()); ++i)
            if ((marked.count(i) != 0) == keep_chosen) output->append(pages[static_cast<std::size_t>(i)], source);
        output->keep(std::move(pdf));
        return output;
    }
};

}  // namespace

std::shared_ptr<PdfEngine> make_qpdf_engine() { return std::make_shared<QpdfEngine>(); }

}  // namespace tovrin::pdf
