#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/PdfAction.h"
#include "pdf/PdfDocInfo.h"
#include "pdf/PdfErrors.h"
#include "pdf/PdfFont.h"
#include "pdf/PdfImage.h"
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
    TViewerPreferences(std::initializer_list<TViewerPreference> Members)
    {
        for (auto M : Members)
            Include(M);
    }
    void Include(TViewerPreference M) { FBits = static_cast<std::uint8_t>(FBits | (1u << M)); }
    void Exclude(TViewerPreference M) { FBits = static_cast<std::uint8_t>(FBits & ~(1u << M)); }
    bool Contains(TViewerPreference M) const { return (FBits >> M) & 1u; }
    bool Empty() const { return FBits == 0; }

private:
    std::uint8_t FBits = 0;
};

// The current local time, or the moment SOURCE_DATE_EPOCH pins (in UTC, to the
// second) when it is set; the default clock.
TPDFDateTime LocalNow();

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
    // Aborts a file still being written, deleting it.
    ~TPDFDocument();
    TPDFDocument(const TPDFDocument&) = delete;
    TPDFDocument& operator=(const TPDFDocument&) = delete;

    // --- Lifecycle ----------------------------------------------------------------
    // Creates FileName and the first page. Raises "Generation PDF file in progress"
    // while printing, EFileError when the file cannot be created (the document then
    // stays idle).
    void BeginDoc();
    void NewPage();
    // Writes the rest of the file and closes it, then opens it when AutoLaunch is
    // set. If writing fails the partial file is deleted and the error re-raised.
    void EndDoc();
    // Abandons the file being written and deletes it.
    void Abort();
    // Loads a JPEG file as an image of this document; returns its index for
    // DrawImage. Only icJPEG without mask or transparent colour is supported.
    int AddImageFromFile(const std::string& FileName, TImageCompression Compression = icJPEG, int MaskIndex = -1,
                         bool IsMask = false, int TransparentColor = -1);
    // Registers an action to be written at the end of the document; the list owns it.
    TPDFAction* AppendAction(std::unique_ptr<TPDFAction> Action);

    TPDFPage* CurrentPage() const { return FCurrentPage; }

    // --- Properties -----------------------------------------------------------------
    const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& Value);
    bool AutoLaunch() const { return FAutoLaunch; }
    void SetAutoLaunch(bool Value) { FAutoLaunch = Value; }
    TCompressionType Compression() const { return FCompression; }
    void SetCompression(TCompressionType Value) { FCompression = Value; }
    TPDFDocInfo& DocumentInfo() { return FDocumentInfo; }
    TPageLayout PageLayout() const { return FPageLayout; }
    void SetPageLayout(TPageLayout Value) { FPageLayout = Value; }
    TPageMode PageMode() const { return FPageMode; }
    void SetPageMode(TPageMode Value) { FPageMode = Value; }
    // Names of TrueType faces referenced but not embedded.
    std::vector<std::string>& NonEmbeddedFont() { return FNonEmbeddedFont; }
    // Dots per inch of page units; a page reads it when it is created.
    int Resolution() const { return FResolution; }
    void SetResolution(int Value) { FResolution = Value; }
    TViewerPreferences ViewerPreferences() const { return FViewerPreferences; }
    void SetViewerPreferences(TViewerPreferences Value) { FViewerPreferences = Value; }
    bool AutoCreateURL() const { return FAutoCreateURL; }
    void SetAutoCreateURL(bool Value) { FAutoCreateURL = Value; }
    TPDFVersion Version() const { return FVersion; }
    void SetVersion(TPDFVersion Value) { FVersion = Value; }

    // --- Seams ----------------------------------------------------------------------
    void SetClock(TClock Clock) { FClock = std::move(Clock); }
    // Called with FileName after EndDoc when AutoLaunch is set; its errors are ignored.
    void SetShellOpener(TShellOpener Opener) { FShellOpener = std::move(Opener); }
    // Opens the output of each file; the default creates FileName on disk.
    void SetSinkFactory(TSinkFactory Factory) { FSinkFactory = std::move(Factory); }

    // --- Object writing, for the document's companions ------------------------------
    int GetNextObjectNumber();
    // Allocates a number when ObjNum < 1, records the object's offset and writes
    // "N 0 obj" CR LF then "<<" without a line end. Raises "Out of range" for a
    // number never handed out.
    void StartObj(int& ObjNum);
    void WriteText(std::string_view Text, bool NewLine = true);
    void WriteBytes(const void* Data, std::size_t Length);
    void CloseDict();
    void CloseObj();
    void StartStream();
    void CloseStream();

    // --- State, read-only -----------------------------------------------------------
    bool Printing() const { return FPrinting; }
    int ObjectCount() const { return FObjectCount; }
    int PagesObjNum() const { return FPagesObjNum; }
    int CatalogObjNum() const { return FCatalogObjNum; }
    const std::string& FileID() const { return FFileID; }
    TPDFPages& Pages() { return FPages; }
    TPDFImages& Images() { return FImages; }
    TPDFFonts& Fonts() { return FFonts; }
    TPDFActions& Actions() { return FActions; }

private:
    void ClearAll();
    void CalcFileID();
    void FinishDocument();
    void SaveDocumentInfo();
    void SavePageTree();
    void SaveCatalog();
    void SaveXRef();
    void SaveTrailer();
    void CheckPrinting() const;
    // Writing is only possible while a file is open.
    void CheckOutput() const;

    std::vector<std::uint64_t> FOffsets;
    int FObjectCount = 0;
    int FPagesObjNum = 0;
    int FCatalogObjNum = 0;
    std::uint64_t FXRefOffset = 0;
    std::string FFileName;
    TPDFPages FPages;
    TPDFActions FActions;
    TPDFFonts FFonts;
    TPDFImages FImages;
    std::unique_ptr<TPDFOutput> FOutput;
    TCompressionType FCompression = ctNone;
    TClock FClock;
    TPDFDocInfo FDocumentInfo;
    TPageLayout FPageLayout = plSinglePage;
    TPageMode FPageMode = pmUseNone;
    TPDFPage* FCurrentPage = nullptr;
    std::string FFileID;
    std::vector<std::string> FNonEmbeddedFont;
    bool FPrinting = false;
    bool FAutoLaunch = false;
    int FResolution = 72;
    TViewerPreferences FViewerPreferences;
    bool FAutoCreateURL = true;
    TPDFVersion FVersion = v13;
    TShellOpener FShellOpener;
    TSinkFactory FSinkFactory;
};

} // namespace vellora
