// Made with the library: compiled on its own, so the tests that use the samples need not
// include its headers.
#include "pdf/pdf_samples.h"

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tovrin::testing {

// The library takes file names as char pointers. Copying the UTF-8 text through iterators yields a
// std::string whether u8string returns std::string or std::u8string, so names with non-ASCII
// letters keep their bytes.
std::string qpdf_name(const std::filesystem::path& path) {
    const auto text = path.u8string();  // std::string before C++20
    return {text.begin(), text.end()};
}

// Builds the document in memory. One Helvetica font object and one resources dictionary are shared
// by every page. Each page gets a 612 by 792 point box with its own content stream, which draws
// the text at 72,720 in 24 point type. Streams are written uncompressed, so the page text also
// appears in the file's bytes. A non-empty password turns on R6 encryption with full permissions.
void make_pdf(const std::filesystem::path& file, int page_count, const std::string& label,
              const std::string& user_password) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle font = pdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
    QPDFObjectHandle resources = QPDFObjectHandle::parse("<< /Font << >> >>");
    resources.getKey("/Font").replaceKey("/F1", font);
    QPDFPageDocumentHelper pages(pdf);
    for (int i = 1; i <= page_count; ++i) {
        // For label "B" and i 3 the stream is "BT /F1 24 Tf 72 720 Td (B 3) Tj ET", and page_texts
        // reads the text in parentheses back as "B 3".
        const std::string text = "BT /F1 24 Tf 72 720 Td (" + label + " " + std::to_string(i) + ") Tj ET\n";
        QPDFObjectHandle contents = QPDFObjectHandle::newStream(&pdf, text);
        QPDFObjectHandle page = pdf.makeIndirectObject(
            QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>"));
        page.replaceKey("/Contents", contents);
        page.replaceKey("/Resources", resources);
        // Passing false appends after the pages already added, so page i is the i-th page. A
        // page_count below 1 leaves the document without pages.
        pages.addPage(QPDFPageObjectHelper(page), false);
    }
    const std::string name = qpdf_name(file);  // the writer keeps the pointer until write()
    QPDFWriter writer(pdf, name.c_str());
    writer.setCompressStreams(false);
    if (!user_password.empty())
        writer.setR6EncryptionParameters(user_password.c_str(), "owner", true, true, true, true, true, true,
                                         qpdf_r3p_full, true);
    writer.write();
}

std::string file_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::filesystem::path& file, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are flushed before the
    // function returns.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The text of each page of file, read back through the library ("Page 3" for a page that
// shows it).
std::vector<std::string> page_texts(const std::filesystem::path& file) {
    QPDF pdf;
    // Keeps the library's warnings about damaged or repaired files out of the test output.
    pdf.setSuppressWarnings(true);
    pdf.processFile(qpdf_name(file).c_str());
    std::vector<std::string> texts;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        Pl_Buffer out("contents");
        page.pipeContents(&out);
        std::unique_ptr<Buffer> buffer(out.getBuffer());
        const std::string contents(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
        // Takes the text between the first '(' and the next ')'. A stream without such a pair is
        // kept whole.
        const auto open = contents.find('(');
        const auto close = contents.find(')', open);
        texts.push_back(open == std::string::npos || close == std::string::npos
                            ? contents
                            : contents.substr(open + 1, close - open - 1));
    }
    return texts;
}

// "label first" .. "label last".
std::vector<std::string> labels(const std::string& label, int first, int last) {
    std::vector<std::string> out;
    // labels("B", 1, 3) gives "B 1", "B 2", "B 3"; a first above last gives an empty list.
    for (int i = first; i <= last; ++i) out.push_back(label + " " + std::to_string(i));
    return out;
}

}  // namespace tovrin::testing
