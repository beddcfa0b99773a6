#include "pdf/PdfDocument.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include <unistd.h>

#include "pdf/Md5.h"
#include "pdf/PdfSyntax.h"
#include "platform/system/Shell.h"
#include "platform/system/SourceDateEpoch.h"

namespace vellora {

namespace {

const char InProgress[] = "Generation PDF file in progress";
const char NotActivated[] = "Generation PDF file not activated";
const char CRLF[] = "\r\n";

// "ddd dd-mm-yyyy hh:nn:ss.zzz", English day names whatever the locale.
std::string FileIDTime(const TPDFDateTime& T)
{
    static const char* const Days[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    char Buf[64];
    std::snprintf(Buf, sizeof Buf, "%s %02d-%02d-%04d %02d:%02d:%02d.%03d", Days[((T.DayOfWeek % 7) + 7) % 7], T.Day,
                  T.Month, T.Year, T.Hour, T.Minute, T.Second, T.Millisecond);
    return Buf;
}

// "D:" and yyyymmddhhnnss, without a time zone.
std::string PDFDate(const TPDFDateTime& T)
{
    char Buf[64];
    std::snprintf(Buf, sizeof Buf, "D:%04d%02d%02d%02d%02d%02d", T.Year, T.Month, T.Day, T.Hour, T.Minute, T.Second);
    return Buf;
}

void OpenWithShell(const std::string& FileName) { ShellOpen(FileName, "open"); }

} // namespace

TPDFDateTime LocalNow()
{
    // A pinned moment (reproducible output) is read as UTC, the convention's zone.
    const auto Pinned = SourceDateEpoch();
    const auto Now = std::chrono::system_clock::now();
    const std::time_t Seconds = Pinned ? static_cast<std::time_t>(*Pinned) : std::chrono::system_clock::to_time_t(Now);
    std::tm Local{};
    if (Pinned)
        gmtime_r(&Seconds, &Local);
    else
        localtime_r(&Seconds, &Local);
    const auto Millis =
        Pinned ? 0 : std::chrono::duration_cast<std::chrono::milliseconds>(Now.time_since_epoch()).count() % 1000;
    TPDFDateTime T;
    T.Year = Local.tm_year + 1900;
    T.Month = Local.tm_mon + 1;
    T.Day = Local.tm_mday;
    T.Hour = Local.tm_hour;
    T.Minute = Local.tm_min;
    T.Second = Local.tm_sec;
    T.Millisecond = static_cast<int>(Millis);
    T.DayOfWeek = Local.tm_wday;
    return T;
}

TPDFDocument::TPDFDocument(TClock Clock)
    : FPages(*this), FActions(*this), FFonts(*this), FImages(*this), FClock(std::move(Clock)),
      FDocumentInfo(FClock()), FShellOpener(OpenWithShell),
      FSinkFactory([](const std::string& Name) { return std::make_unique<TPDFFileSink>(Name); })
{
}

TPDFDocument::~TPDFDocument()
{
    // A document dropped half way (its caller failed) must not leave a partial file
    // that looks like a result.
    if (FPrinting) {
        try {
            Abort();
        } catch (...) {
        }
    }
}

// --- Properties -----------------------------------------------------------------

void TPDFDocument::SetFileName(const std::string& Value)
{
    if (FPrinting)
        throw TPDFException(InProgress);
    FFileName = Value;
}

// --- Object writing -------------------------------------------------------------

int TPDFDocument::GetNextObjectNumber()
{
    ++FObjectCount;
    FOffsets.push_back(0);
    return FObjectCount;
}

void TPDFDocument::StartObj(int& ObjNum)
{
    CheckOutput();
    if (ObjNum < 1)
        ObjNum = GetNextObjectNumber();
    if (ObjNum > FObjectCount)
        throw TPDFException("Out of range");
    FOffsets[static_cast<std::size_t>(ObjNum - 1)] = FOutput->Position();
    FOutput->Write(std::to_string(ObjNum) + " 0 obj\r\n<<");
}

void TPDFDocument::WriteText(std::string_view Text, bool NewLine)
{
    CheckOutput();
    FOutput->Write(Text);
    if (NewLine)
        FOutput->Write(CRLF, 2);
}

void TPDFDocument::WriteBytes(const void* Data, std::size_t Length)
{
    CheckOutput();
    FOutput->Write(Data, Length);
}

void TPDFDocument::CloseDict() { WriteText(">>"); }
void TPDFDocument::CloseObj() { WriteText("endobj"); }
void TPDFDocument::StartStream() { WriteText("stream"); }
void TPDFDocument::CloseStream() { WriteText("endstream"); }

// --- Lifecycle ------------------------------------------------------------------

void TPDFDocument::CheckPrinting() const
{
    if (!FPrinting)
        throw TPDFException(NotActivated);
}

void TPDFDocument::CheckOutput() const
{
    if (!FOutput)
        throw TPDFException(NotActivated);
}

void TPDFDocument::ClearAll()
{
    FObjectCount = 0;
    FDocumentInfo.ObjNum = 0;
    FPagesObjNum = 0;
    FCatalogObjNum = 0;
    FOffsets.clear();
    FImages.Clear();
    FFonts.Clear();
    FPages.Clear();
    FActions.Clear();
    FCurrentPage = nullptr;
    FOutput.reset();
}

void TPDFDocument::CalcFileID() { FFileID = MD5String(FFileName + FileIDTime(FClock())); }

void TPDFDocument::BeginDoc()
{
    if (FPrinting)
        throw TPDFException(InProgress);
    ClearAll();
    CalcFileID();
    FOutput = std::make_unique<TPDFOutput>(FSinkFactory(FFileName));
    static const char Header[][9] = {"%PDF-1.3", "%PDF-1.4", "%PDF-1.5", "%PDF-1.6"};
    WriteText(Header[FVersion]);
    // A comment of bytes above 127 tells transfer programs the file is binary.
    WriteText("%\xD2\xE5\xD1\xF2");
    FPrinting = true;
    FPagesObjNum = GetNextObjectNumber();
    FCurrentPage = FPages.Add();
}

void TPDFDocument::NewPage()
{
    CheckPrinting();
    FCurrentPage = FPages.Add();
}

int TPDFDocument::AddImageFromFile(const std::string& FileName, TImageCompression Compression, int MaskIndex,
                                   bool IsMask, int TransparentColor)
{
    CheckPrinting();
    if (Compression != icJPEG || MaskIndex != -1 || IsMask || TransparentColor != -1)
        throw TPDFException("Only JPEG images without mask or transparent colour are supported");
    FImages.AddFromFile(FileName, Compression);
    return FImages.Count() - 1;
}

TPDFAction* TPDFDocument::AppendAction(std::unique_ptr<TPDFAction> Action)
{
    CheckPrinting();
    TPDFAction* Added = Action.get();
    FActions.Add(std::move(Action));
    if (Added->ObjNum < 1)
        Added->ObjNum = GetNextObjectNumber();
    return Added;
}

void TPDFDocument::FinishDocument()
{
    CheckPrinting();
    SaveDocumentInfo();
    for (int I = 0; I < FActions.Count(); ++I)
        FActions.Items(I)->Prepare();
    SavePageTree();
    for (int I = 0; I < FPages.Count(); ++I)
        FPages.Items(I)->Save();
    for (int I = 0; I < FActions.Count(); ++I)
        FActions.Items(I)->Save();
    SaveCatalog();
    for (int I = 0; I < FFonts.Count(); ++I)
        FFonts.Items(I)->Save(*this);
    for (int I = 0; I < FImages.Count(); ++I)
        FImages.Items(I)->Save(*this);
    SaveXRef();
    SaveTrailer();
    WriteText("startxref");
    WriteText(std::to_string(FXRefOffset));
    WriteText("%%EOF");
}

void TPDFDocument::EndDoc()
{
    try {
        FinishDocument();
        // Closing flushes the last bytes, so its failure is a failed write too.
        FOutput->Close();
    } catch (...) {
        if (FPrinting)
            Abort();
        throw;
    }
    ClearAll();
    FPrinting = false;
    if (FAutoLaunch && FShellOpener) {
        try {
            FShellOpener(FFileName);
        } catch (...) {
            // Not being able to show the finished file does not undo it.
        }
    }
}

void TPDFDocument::Abort()
{
    CheckPrinting();
    ClearAll();
    ::unlink(FFileName.c_str());
    FPrinting = false;
}

// --- Document-level objects -----------------------------------------------------

void TPDFDocument::SaveDocumentInfo()
{
    TPDFDocInfo& Info = FDocumentInfo;
    StartObj(Info.ObjNum);
    auto Entry = [&](const char* Key, const std::string& Value) {
        WriteText(std::string(Key) + "(" + EscapeString(Value) + ")");
    };
    Entry("/Creator ", Info.Creator());
    Entry("/CreationDate ", PDFDate(Info.CreationDate));
    Entry("/Producer ", Info.Producer());
    Entry("/Author ", Info.Author());
    Entry("/Title ", Info.Title());
    Entry("/Subject ", Info.Subject());
    Entry("/Keywords ", Info.Keywords());
    CloseDict();
    CloseObj();
}

void TPDFDocument::SavePageTree()
{
    StartObj(FPagesObjNum);
    WriteText("/Type /Pages");
    WriteText("/Kids [");
    for (int I = 0; I < FPages.Count(); ++I)
        WriteText(std::to_string(FPages.Items(I)->ObjNum()) + " 0 R");
    WriteText("]");
    WriteText("/Count " + std::to_string(FPages.Count()));
    CloseDict();
    CloseObj();
}

void TPDFDocument::SaveCatalog()
{
    static const char* const Layouts[] = {"/PageLayout /SinglePage", "/PageLayout /OneColumn",
                                          "/PageLayout /TwoColumnLeft", "/PageLayout /TwoColumnRight"};
    static const char* const Modes[] = {"/PageMode /UseNone", "/PageMode /UseOutlines", "/PageMode /UseThumbs",
                                        "/PageMode /FullScreen"};
    static const char* const Preferences[] = {"/HideToolbar true", "/HideMenubar true", "/HideWindowUI true",
                                              "/FitWindow true", "/CenterWindow true"};
    StartObj(FCatalogObjNum);
    WriteText("/Type /Catalog");
    WriteText(" /Pages " + std::to_string(FPagesObjNum) + " 0 R");
    WriteText(Layouts[FPageLayout]);
    if (!FViewerPreferences.Empty()) {
        WriteText("/ViewerPreferences <<");
        for (int M = vpHideToolBar; M <= vpCenterWindow; ++M)
            if (FViewerPreferences.Contains(static_cast<TViewerPreference>(M)))
                WriteText(Preferences[M]);
        WriteText(">>");
    }
    WriteText(Modes[FPageMode]);
    CloseDict();
    CloseObj();
}

void TPDFDocument::SaveXRef()
{
    // Each entry is exactly 20 bytes, so an offset must fit in ten digits.
    constexpr std::uint64_t MaxOffset = 9999999999ULL;
    FXRefOffset = FOutput->Position();
    WriteText("xref");
    WriteText("0 " + std::to_string(FObjectCount + 1));
    WriteText(IntToStrZero(0, 10) + " 65535 f");
    for (std::uint64_t Offset : FOffsets) {
        if (Offset > MaxOffset)
            throw TPDFException("The PDF file is too large for its cross-reference table");
        WriteText(IntToStrZero(static_cast<std::int64_t>(Offset), 10) + " " + IntToStrZero(0, 5) + " n");
    }
}

void TPDFDocument::SaveTrailer()
{
    WriteText("trailer");
    WriteText("<<");
    WriteText("/Size " + std::to_string(FObjectCount + 1));
    WriteText("/Root " + std::to_string(FCatalogObjNum) + " 0 R");
    WriteText("/Info " + std::to_string(FDocumentInfo.ObjNum) + " 0 R");
    WriteText("/ID [<" + FFileID + "><" + FFileID + ">]");
    WriteText(">>");
}

} // namespace vellora
