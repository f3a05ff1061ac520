#pragma once
// Real PDF files for the tests, made with libqpdf (pdf_samples.cpp): each page shows "Page N"
// (N from 1) in an uncompressed content stream, so a test can read back which pages an output
// holds.
#include <filesystem>
#include <string>
#include <vector>

namespace tovrin::testing {

std::string qpdf_name(const std::filesystem::path& path);

// label replaces "Page" in the text so merged sources can be told apart; a user password
// encrypts the file.
void make_pdf(const std::filesystem::path& file, int page_count, const std::string& label = "Page",
              const std::string& user_password = {});

std::string file_bytes(const std::filesystem::path& file);

void write_bytes(const std::filesystem::path& file, const std::string& bytes);

// The text of each page of file, read back through the library ("Page 3" for a page that
// shows it).
std::vector<std::string> page_texts(const std::filesystem::path& file);

// "label first" .. "label last".
std::vector<std::string> labels(const std::string& label, int first, int last);

}  // namespace tovrin::testing
