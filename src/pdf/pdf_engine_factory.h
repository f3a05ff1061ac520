#pragma once
// The PDF library of this build. Whoever links tovrin_pdf gets TOVRIN_HAVE_QPDF.
#include <memory>

#include "core/ports/pdf_engine.h"

namespace tovrin::pdf {

#ifdef TOVRIN_HAVE_QPDF
std::shared_ptr<PdfEngine> make_qpdf_engine();
#endif

// None when the build has no PDF library.
inline std::shared_ptr<PdfEngine> make_pdf_engine() {
#ifdef TOVRIN_HAVE_QPDF
    return make_qpdf_engine();
#else
    return nullptr;
#endif
}

}  // namespace tovrin::pdf
