// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/PdfAction.h"
#include "pdf/PdfArchive.h"
#include "pdf/PdfDocInfo.h"
#include "pdf/PdfErrors.h"
#include "pdf/PdfFont.h"
#include "pdf/PdfImage.h"
#include "pdf/PdfOutline.h"
#include "pdf/PdfOutput.h"
#include "pdf/PdfPage.h"

namespace vellora {

enum TPDFVersion : std::uint8_t { v13, v14, v15, v16 };
// Whether page content streams are deflated.
enum TCompressionType : std::uint8_t { ctNone, ctFlate };
enum TPageLayout : std::uint8_t { plSinglePage, plOneColumn, plTwoColumnLeft, plTwoColumnRight };
enum TPageMode : std::uint8_t { pmUseNone, pmUseOutlines, pmUseThumbs, pmFullScreen };
enum TViewerPreference : std::uint8_t { vpHideToolBar, vpHideMenuBar, vpHideWindowUI, vpFitWindow, vpCenterWindow };

// A set of viewer preferences; member n is bit n.
class TViewerPreferences {
public:
    TViewerPreferences() = default;
    TViewerPreferences(std::initializer_list<TViewerPreference> Members) {
        for (auto M : Members) Include(M);
    }
    void Include(TViewerPreference M) { Bits_ = static_cast<std::uint8_t>(Bits_ | (1u << M)); }
    void Exclude(TViewerPreference M) { Bits_ = static_cast<std::uint8_t>(Bits_ & ~(1u << M)); }
    bool Contains(TViewerPreference M) const { return (Bits_ >> M) & 1u; }
    bool Empty() const { return Bits_ == 0; }

private:
    std::uint8_t Bits_ = 0;
};

// The current local time; the default clock.
TPDFDateTime LocalNow();
// A broken-down time (as localtime_r or gmtime_r fill it) with its milliseconds.
TPDFDateTime FromBrokenDown(const std::tm& Time, int Millisecond);

// Writes one PDF file: set the properties, BeginDoc, draw on CurrentPage(), NewPage
// for every further page, EndDoc (or Abort). The same object can write several
// files one after another. Properties are read with Name() and set with SetName().
class TPDFDocument {
public:
    using TClock = std::function<TPDFDateTime()>;
    using TShellOpener = std::function<void(const std::string& FileName)>;
    using TSinkFactory = std::function<std::unique_ptr<IPDFSink>(const std::string& FileName)>;

    // The clock gives the creation date (read here) and the file identifier's time.
    explicit TPDFDocument(TClock Clock = LocalNow);
    // Aborts a file still being written.
    ~TPDFDocument();
    TPDFDocument(const TPDFDocument&) = delete;
    TPDFDocument& operator=(const TPDFDocument&) = delete;

    // --- Lifecycle ----------------------------------------------------------------
    // Starts FileName and the first page. With the default sink the bytes go to a
    // temporary file beside FileName, which takes its place only when EndDoc has
    // written it whole: a file that was at FileName stays untouched until then, and
    // for good when the document is abandoned. Raises "Generation PDF file in
    // progress" while printing, EFileError when the file cannot be created (the
    // document then stays idle).
    void BeginDoc();
    void NewPage();
    // Writes the rest of the file, closes it and puts it in place, then opens it when
    // AutoLaunch is set. If writing fails the partial file is removed and the error
    // re-raised.
    void EndDoc();
    // Abandons the file being written (its partial bytes are removed, FileName is
    // never touched); does nothing when idle.
    void Abort();
    // Loads a JPEG file as an image of this document; returns its index for
    // DrawImage. Only icJPEG without mask or transparent colour is supported.
    int AddImageFromFile(const std::string& FileName, TImageCompression Compression = icJPEG, int MaskIndex = -1,
                         bool IsMask = false, int TransparentColor = -1);
    // The same for JPEG bytes already in memory; SourceName appears in errors.
    int AddImageFromData(std::vector<std::uint8_t> Data, const std::string& SourceName);
    // Registers an action to be written at the end of the document; the list owns it.
    TPDFAction* AppendAction(std::unique_ptr<TPDFAction> Action);

    TPDFPage* CurrentPage() const { return CurrentPage_; }

    // --- Properties -----------------------------------------------------------------
    const std::string& FileName() const { return FileName_; }
    void SetFileName(const std::string& Value);
    bool AutoLaunch() const { return AutoLaunch_; }
    void SetAutoLaunch(bool Value) { AutoLaunch_ = Value; }
    TCompressionType Compression() const { return Compression_; }
    void SetCompression(TCompressionType Value) { Compression_ = Value; }
    TPDFDocInfo& DocumentInfo() { return DocumentInfo_; }
    TPageLayout PageLayout() const { return PageLayout_; }
    void SetPageLayout(TPageLayout Value) { PageLayout_ = Value; }
    TPageMode PageMode() const { return PageMode_; }
    void SetPageMode(TPageMode Value) { PageMode_ = Value; }
    // Names of TrueType faces referenced but not embedded.
    std::vector<std::string>& NonEmbeddedFont() { return NonEmbeddedFont_; }
    // Dots per inch of page units; a page reads it when it is created.
    int Resolution() const { return Resolution_; }
    void SetResolution(int Value) { Resolution_ = Value; }
    TViewerPreferences ViewerPreferences() const { return ViewerPreferences_; }
    void SetViewerPreferences(TViewerPreferences Value) { ViewerPreferences_ = Value; }
    bool AutoCreateURL() const { return AutoCreateURL_; }
    void SetAutoCreateURL(bool Value) { AutoCreateURL_ = Value; }
    TPDFVersion Version() const { return Version_; }
    void SetVersion(TPDFVersion Value) { Version_ = Value; }
    // An archive level other than None makes the file an archive (PDF/A) file: XMP
    // metadata and an sRGB output intent beside the catalog, dates with their offset
    // from UTC, every font embedded (the standard ones through metric-compatible
    // installed faces), links that print. BeginDoc checks the profile; what cannot be
    // made conformant raises TPDFException with a sentence saying why. Without it the
    // file keeps its classic bytes.
    const TPDFArchive& Archive() const { return Archive_; }
    void SetArchive(TPDFArchive Value);
    bool Archiving() const { return Archive_.Level != TPDFArchiveLevel::None; }

    // --- Seams ----------------------------------------------------------------------
    void SetClock(TClock Clock) { Clock_ = std::move(Clock); }
    // Called with FileName after EndDoc when AutoLaunch is set; its errors are ignored.
    // The writer opens nothing by itself: without an opener AutoLaunch does nothing.
    void SetShellOpener(TShellOpener Opener) { ShellOpener_ = std::move(Opener); }
    // Opens the output of each file; the default creates FileName on disk.
    void SetSinkFactory(TSinkFactory Factory) { SinkFactory_ = std::move(Factory); }

    // --- Object writing, for the document's companions ------------------------------
    int GetNextObjectNumber();
    // Allocates a number when ObjNum < 1, records the object's offset and writes
    // "N 0 obj" CR LF then "<<" without a line end. Raises "Out of range" for a
    // number never handed out.
    void StartObj(int& ObjNum);
    // The same without the "<<": for an object whose value is not a dictionary.
    void StartPlainObj(int& ObjNum);
    void WriteText(std::string_view Text, bool NewLine = true);
    void WriteBytes(const void* Data, std::size_t Length);
    void CloseDict();
    void CloseObj();
    void StartStream();
    void CloseStream();

    // --- State, read-only -----------------------------------------------------------
    bool Printing() const { return Printing_; }
    int ObjectCount() const { return ObjectCount_; }
    int PagesObjNum() const { return PagesObjNum_; }
    int CatalogObjNum() const { return CatalogObjNum_; }
    const std::string& FileID() const { return FileID_; }
    TPDFPages& Pages() { return Pages_; }
    TPDFImages& Images() { return Images_; }
    TPDFFonts& Fonts() { return Fonts_; }
    TPDFActions& Actions() { return Actions_; }
    // The bookmarks, filled while printing; written by EndDoc, emptied with the pages.
    TPDFOutline& Outline() { return Outline_; }

private:
    void ClearAll();
    void CalcFileID();
    void FinishDocument();
    void SaveDocumentInfo();
    void SavePageTree();
    void SaveCatalog(const std::vector<std::string>& ArchiveEntries);
    void SaveXRef();
    void SaveTrailer();
    void CheckPrinting() const;
    // Writing is only possible while a file is open.
    void CheckOutput() const;

    std::vector<std::uint64_t> Offsets_;
    int ObjectCount_ = 0;
    int PagesObjNum_ = 0;
    int CatalogObjNum_ = 0;
    std::uint64_t XRefOffset_ = 0;
    std::string FileName_;
    TPDFPages Pages_;
    TPDFActions Actions_;
    TPDFOutline Outline_;
    TPDFFonts Fonts_;
    TPDFImages Images_;
    std::unique_ptr<TPDFOutput> Output_;
    TCompressionType Compression_ = ctNone;
    TClock Clock_;
    TPDFDocInfo DocumentInfo_;
    TPageLayout PageLayout_ = plSinglePage;
    TPageMode PageMode_ = pmUseNone;
    TPDFPage* CurrentPage_ = nullptr;
    std::string FileID_;
    std::vector<std::string> NonEmbeddedFont_;
    bool Printing_ = false;
    bool AutoLaunch_ = false;
    int Resolution_ = 72;
    TViewerPreferences ViewerPreferences_;
    bool AutoCreateURL_ = true;
    TPDFVersion Version_ = v13;
    TPDFArchive Archive_;
    TShellOpener ShellOpener_;
    TSinkFactory SinkFactory_;
};

} // namespace vellora
