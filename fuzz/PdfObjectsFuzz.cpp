// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a PDF file made by another program: read as objects, and every
// page copied with everything it uses into a document of ours that is written
// nowhere, each page drawn as a form. Any input must end in a clean error (the
// file refused as damaged, the writer refusing a value) or a normal return.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "pdf/PdfDocument.h"
#include "pdf/PdfErrors.h"
#include "pdf/PdfOutput.h"
#include "pdf/PdfPageImporter.h"
#include "platform/pdfread/PdfObjectSource.h"

namespace {

// Enough pages to reach every kind of sharing between them; more only repeat.
constexpr int MaxPages = 16;

class NoSink final : public vellora::IPDFSink {
public:
    void Write(const char*, std::size_t) override {}
    void Close() override {}
};

vellora::TPDFDateTime Fixed() {
    vellora::TPDFDateTime T;
    T.Year = 2026;
    T.Month = 1;
    T.Day = 1;
    return T;
}

// The reader takes a file; one per fuzzing process, rewritten for each input.
const std::string& InputFile() {
    static const std::string Path =
        (std::filesystem::temp_directory_path() / ("fuzz-pdf-objects-" + std::to_string(::getpid()) + ".pdf")).string();
    return Path;
}

void CopyEveryPage(const std::string& Path) {
    const auto Source = vellora::OpenPdfObjectSource(Path, "The file");
    vellora::TPDFDocument Document(Fixed);
    Document.SetSinkFactory([](const std::string&) { return std::make_unique<NoSink>(); });
    Document.SetFileName("copy.pdf");
    Document.SetVersion(vellora::v16);
    Document.BeginDoc();
    vellora::TPDFPageImporter Importer(Document, *Source);
    const int N = std::min(Source->PageCount(), MaxPages);
    for (int I = 1; I <= N; ++I) {
        const vellora::TPDFForm Form = Importer.ImportPage(I);
        vellora::TPDFPage& Page = *Document.CurrentPage();
        Page.DrawForm(Form, 0, 0, Page.Width(), Page.Height());
        if (I < N) Document.NewPage();
    }
    Document.EndDoc();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string& Path = InputFile();
    std::ofstream(Path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
    try {
        CopyEveryPage(Path);
    } catch (const vellora::EPdfSourceError&) {
    } catch (const vellora::TPDFException&) {}
    return 0;
}
