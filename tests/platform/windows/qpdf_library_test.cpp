// The static libqpdf of the Windows build (scripts/build-windows-qpdf) linked into a -static
// program: files whose names are not ASCII, its own crypto, and its zlib and libjpeg.
#include <gtest/gtest.h>

#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_DCT.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <filesystem>
#include <string>
#include <vector>

#include "helpers/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// What a caller hands qpdf: the path as UTF-8.
std::string utf8(const fs::path& path) {
    // On Windows a path is UTF-16 inside. u8string converts it, and its char8_t bytes are copied
    // one by one, since C++20 does not turn them into a std::string on its own.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A PDF of blank Letter pages written by qpdf to a UTF-8 file name.
void write_pages(const fs::path& file, int pages, const char* user_password = nullptr) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFPageDocumentHelper document(pdf);
    for (int i = 0; i < pages; ++i) {
        // Each page dictionary becomes an indirect object before addPage. With false, the page is
        // appended at the end. A 612 by 792 MediaBox is a Letter page in points.
        auto page = pdf.makeIndirectObject(
            QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] /Resources << >> >>"));
        document.addPage(QPDFPageObjectHelper(page), false);
    }
    const std::string name = utf8(file);
    QPDFWriter writer(pdf, name.c_str());
    // Revision 6 is the AES-256 scheme, with "owner" as the owner password.
    if (user_password)
        writer.setR6EncryptionParameters(user_password, "owner", true, true, true, true, true, true,
                                         qpdf_r3p_full, true);
    writer.write();
}

std::size_t page_count(const fs::path& file, const char* password = nullptr) {
    QPDF pdf;
    const std::string name = utf8(file);
    // A null password suits a file that is not encrypted. A missing file or a wrong password
    // throws here.
    pdf.processFile(name.c_str(), password);
    return QPDFPageDocumentHelper(pdf).getAllPages().size();
}

void run_pipeline(const std::string& input, Pipeline& first) {
    first.write(reinterpret_cast<const unsigned char*>(input.data()), input.size());
    // finish() flushes the last data through the chain, and the buffer at its end holds it only
    // after this call.
    first.finish();
}

std::string buffer_text(Pl_Buffer& buffer) {
    auto bytes = buffer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(bytes->getBuffer()), bytes->getSize());
}

TEST(QpdfLibrary, WritesAndReadsBackUnderANonAsciiFolderName) {
    tovrin::testing::TempDir temp;
    const fs::path folder = temp.path() / L"R\u00e9sum\u00e9 \u00fc";
    fs::create_directories(folder);
    const fs::path file = folder / L"Seiten \u00e4\u00f6\u00fc \u20ac.pdf";

    write_pages(file, 3);

    // qpdf was given UTF-8: the file must exist under its real UTF-16 name, and nowhere else.
    std::vector<fs::path> made;
    // Exactly one entry, with the expected UTF-16 name, shows that the UTF-8 bytes were not taken
    // as a narrow code page, which would have created a different name.
    for (const auto& entry : fs::directory_iterator(folder)) made.push_back(entry.path().filename());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].wstring(), file.filename().wstring());
    EXPECT_GT(fs::file_size(file), 0u);
    EXPECT_EQ(page_count(file), 3u);
}

TEST(QpdfLibrary, MissingNonAsciiFileIsAnErrorNamingIt) {
    tovrin::testing::TempDir temp;
    const fs::path file = temp.path() / L"fehlt \u00fc.pdf";
    try {
        page_count(file);
        FAIL() << "opening a missing file succeeded";
    } catch (const std::runtime_error& error) {
        // Catching std::runtime_error also catches QPDFExc, which derives from it, and the message
        // must contain the UTF-8 path.
        EXPECT_NE(std::string(error.what()).find(utf8(file)), std::string::npos) << error.what();
    }
}

TEST(QpdfLibrary, NativeCryptoEncryptsWithAes256) {
    tovrin::testing::TempDir temp;
    const fs::path file = temp.path() / L"geheim \u00e9.pdf";
    write_pages(file, 2, "s\u00e9same");

    EXPECT_EQ(page_count(file, "s\u00e9same"), 2u);
    try {
        page_count(file, "wrong");
        FAIL() << "a wrong password opened the file";
    } catch (const QPDFExc& error) {
        // The right password reads both pages, and a wrong one is reported as a password error,
        // not as a damaged file.
        EXPECT_EQ(error.getErrorCode(), qpdf_e_password);
    }
}

TEST(QpdfLibrary, ZlibAndLibjpegRoundTrip) {
    const std::string text(5000, 'q');
    Pl_Buffer inflated("inflated");
    // Each stage takes its next stage when it is built, so the buffers are made before the stages
    // that write into them.
    Pl_Flate inflate("inflate", &inflated, Pl_Flate::a_inflate);
    Pl_Buffer deflated("deflated");
    Pl_Flate deflate("deflate", &deflated, Pl_Flate::a_deflate);
    run_pipeline(text, deflate);
    const std::string packed = buffer_text(deflated);
    // 5000 copies of one letter must shrink below 500 bytes.
    EXPECT_LT(packed.size(), text.size() / 10);
    run_pipeline(packed, inflate);
    EXPECT_EQ(buffer_text(inflated), text);

    // A 16 x 8 RGB gradient through the JPEG encoder and decoder keeps its size.
    std::string pixels;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) pixels += {char(x * 16), char(y * 32), char(128)};
    Pl_Buffer jpeg("jpeg");
    Pl_DCT compress("compress", &jpeg, 16, 8, 3, JCS_RGB);
    run_pipeline(pixels, compress);
    const std::string encoded = buffer_text(jpeg);
    ASSERT_GT(encoded.size(), 2u);
    // Every JPEG stream begins with the FF D8 start-of-image marker.
    EXPECT_EQ(encoded.substr(0, 2), "\xff\xd8");
    Pl_Buffer decoded("decoded");
    Pl_DCT decompress("decompress", &decoded);
    run_pipeline(encoded, decompress);
    // JPEG is lossy, so only the size is compared: 384 bytes for 16 by 8 pixels with three
    // channels.
    EXPECT_EQ(buffer_text(decoded).size(), pixels.size());
}

}  // namespace
