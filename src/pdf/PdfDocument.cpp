// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/PdfDocument.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "pdf/Md5.h"
#include "pdf/PdfSyntax.h"

namespace vellora {

namespace {

// Writes a PDF file from start to end and keeps the count and byte offsets of its objects.
// BeginDoc checks the archive settings, opens the output and adds the first page; pages, images
// and actions are then collected, and EndDoc writes them out, followed by the cross-reference
// table and trailer. Objects pass through StartObj or StartPlainObj, which record where each
// begins, so the table can be written last. Printing_ marks a document in progress; a failure in
// EndDoc, or destroying the document half way, leads to Abort, which drops the output and resets
// the state.
const char InProgress[] = "Generation PDF file in progress";
const char NotActivated[] = "Generation PDF file not activated";
const char CRLF[] = "\r\n";

// "ddd dd-mm-yyyy hh:nn:ss.zzz", English day names whatever the locale.
std::string FileIDTime(const TPDFDateTime& T) {
    static const char* const Days[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    char Buf[64];
    // The double remainder keeps the index within 0 to 6 even for a negative day: -1 becomes 6,
    // Sat.
    std::snprintf(Buf, sizeof Buf, "%s %02d-%02d-%04d %02d:%02d:%02d.%03d", Days[((T.DayOfWeek % 7) + 7) % 7], T.Day,
                  T.Month, T.Year, T.Hour, T.Minute, T.Second, T.Millisecond);
    return Buf;
}

// "D:" and yyyymmddhhnnss, without a time zone.
std::string PDFDate(const TPDFDateTime& T) {
    char Buf[64];
    std::snprintf(Buf, sizeof Buf, "D:%04d%02d%02d%02d%02d%02d", T.Year, T.Month, T.Day, T.Hour, T.Minute, T.Second);
    return Buf;
}

} // namespace

TPDFDateTime LocalNow() {
    // The clock is read once, so the seconds and milliseconds belong to the same moment.
    const auto Now = std::chrono::system_clock::now();
    const std::time_t Seconds = std::chrono::system_clock::to_time_t(Now);
    std::tm Local{};
    localtime_r(&Seconds, &Local);
    const auto Millis = std::chrono::duration_cast<std::chrono::milliseconds>(Now.time_since_epoch()).count() % 1000;
    return FromBrokenDown(Local, static_cast<int>(Millis));
}

TPDFDateTime FromBrokenDown(const std::tm& Time, int Millisecond) {
    TPDFDateTime T;
    // The C library counts years from 1900 and months from 0: 124 and 0 mean January 2024.
    T.Year = Time.tm_year + 1900;
    T.Month = Time.tm_mon + 1;
    T.Day = Time.tm_mday;
    T.Hour = Time.tm_hour;
    T.Minute = Time.tm_min;
    T.Second = Time.tm_sec;
    T.Millisecond = Millisecond;
    T.DayOfWeek = Time.tm_wday;
    // tm_gmtoff is in seconds east of UTC: 19800 becomes 330 minutes, five and a half hours ahead.
    T.UtcOffsetMinutes = static_cast<int>(Time.tm_gmtoff / 60);
    return T;
}

// DocumentInfo_ is built from a call to Clock_, so the class must declare Clock_ ahead of it:
// members are initialised in declaration order, not in the order of this list. The creation date
// is therefore that of this object, not of BeginDoc.
TPDFDocument::TPDFDocument(TClock Clock)
    : Pages_(*this), Actions_(*this), Fonts_(*this), Images_(*this), Clock_(std::move(Clock)), DocumentInfo_(Clock_()),
      SinkFactory_([](const std::string& Name) { return std::make_unique<TPDFFileSink>(Name); }) {}

TPDFDocument::~TPDFDocument() {
    // A document dropped half way (its caller failed) must not leave a partial file
    // that looks like a result.
    if (Printing_) {
        // An exception leaving a destructor would end the program, so a failing clean-up is
        // swallowed.
        try {
            Abort();
        } catch (...) {}
    }
}

// --- Properties -----------------------------------------------------------------

void TPDFDocument::SetFileName(const std::string& Value) {
    // BeginDoc takes both the output file and the file identifier from the name, so it must not
    // change in between.
    if (Printing_) throw TPDFException(InProgress);
    FileName_ = Value;
}

void TPDFDocument::SetArchive(TPDFArchive Value) {
    // Fonts are chosen as pages are drawn, so the level cannot change half way.
    if (Printing_) throw TPDFException(InProgress);
    // The profile is not examined here; BeginDoc does that, so a bad one is reported when the
    // document is begun.
    Archive_ = std::move(Value);
}

// --- Object writing -------------------------------------------------------------

int TPDFDocument::GetNextObjectNumber() {
    ++ObjectCount_;
    // Object N has its offset at index N - 1. The 0 is a placeholder until StartPlainObj records
    // the real position, so a number handed out has to be written before SaveXRef runs.
    Offsets_.push_back(0);
    return ObjectCount_;
}

void TPDFDocument::StartObj(int& ObjNum) {
    StartPlainObj(ObjNum);
    Output_->Write("<<");
}

void TPDFDocument::StartPlainObj(int& ObjNum) {
    CheckOutput();
    // ObjNum works both ways: below 1 it receives a new number, otherwise the number reserved
    // earlier is used. This lets objects refer to one another before they are written.
    if (ObjNum < 1) ObjNum = GetNextObjectNumber();
    // A number never handed out has no slot in Offsets_ and would index past its end.
    if (ObjNum > ObjectCount_) throw TPDFException("Out of range");
    // Taken before the header is written, because the table must point at the object number
    // itself.
    Offsets_[static_cast<std::size_t>(ObjNum - 1)] = Output_->Position();
    Output_->Write(std::to_string(ObjNum) + " 0 obj\r\n");
}

void TPDFDocument::WriteText(std::string_view Text, bool NewLine) {
    CheckOutput();
    Output_->Write(Text);
    // The length of 2 leaves out the terminating zero of the CRLF array.
    if (NewLine) Output_->Write(CRLF, 2);
}

void TPDFDocument::WriteBytes(const void* Data, std::size_t Length) {
    CheckOutput();
    // No line break is added, so binary data keeps its exact length; callers add one afterwards
    // with an empty WriteText.
    Output_->Write(Data, Length);
}

void TPDFDocument::CloseDict() {
    WriteText(">>");
}
void TPDFDocument::CloseObj() {
    WriteText("endobj");
}
void TPDFDocument::StartStream() {
    WriteText("stream");
}
void TPDFDocument::CloseStream() {
    WriteText("endstream");
}

// --- Lifecycle ------------------------------------------------------------------

void TPDFDocument::CheckPrinting() const {
    if (!Printing_) throw TPDFException(NotActivated);
}

void TPDFDocument::CheckOutput() const {
    // Tests the output rather than Printing_, because BeginDoc writes the header before it sets
    // that flag.
    if (!Output_) throw TPDFException(NotActivated);
}

void TPDFDocument::ClearAll() {
    // Everything numbered or drawn for one document goes, so the next starts again from object 1.
    // The file name, the archive settings and the information texts stay.
    ObjectCount_ = 0;
    DocumentInfo_.ObjNum = 0;
    PagesObjNum_ = 0;
    CatalogObjNum_ = 0;
    Offsets_.clear();
    Images_.Clear();
    Fonts_.Clear();
    Pages_.Clear();
    Actions_.Clear();
    Outline_.Clear();
    CurrentPage_ = nullptr;
    Output_.reset();
}

void TPDFDocument::CalcFileID() {
    // The clock is read anew, so the same file name gives another identifier at another time.
    FileID_ = MD5String(FileName_ + FileIDTime(Clock_()));
}

void TPDFDocument::BeginDoc() {
    if (Printing_) throw TPDFException(InProgress);
    // Comes before the old state is cleared and the output opened, so refused settings start no
    // file.
    CheckArchive(Archive_);
    ClearAll();
    CalcFileID();
    Output_ = std::make_unique<TPDFOutput>(SinkFactory_(FileName_));
    static const char Header[][9] = {"%PDF-1.3", "%PDF-1.4", "%PDF-1.5", "%PDF-1.6"};
    WriteText(Header[Version_]);
    // A comment of bytes above 127 tells transfer programs the file is binary.
    WriteText("%\xD2\xE5\xD1\xF2");
    Printing_ = true;
    // The page tree gets its number, 1, ahead of the first page; SavePageTree writes its body at
    // the end.
    PagesObjNum_ = GetNextObjectNumber();
    CurrentPage_ = Pages_.Add();
}

void TPDFDocument::NewPage() {
    CheckPrinting();
    CurrentPage_ = Pages_.Add();
}

int TPDFDocument::AddImageFromFile(const std::string& FileName, TImageCompression Compression, int MaskIndex,
                                   bool IsMask, int TransparentColor) {
    CheckPrinting();
    // Here -1 stands for no mask and for no transparent colour.
    if (Compression != icJPEG || MaskIndex != -1 || IsMask || TransparentColor != -1)
        throw TPDFException("Only JPEG images without mask or transparent colour are supported");
    Images_.AddFromFile(FileName, Compression);
    // The new image is the last in the list, so its index is one less than the count.
    return Images_.Count() - 1;
}

int TPDFDocument::AddImageFromData(std::vector<std::uint8_t> Data, const std::string& SourceName) {
    CheckPrinting();
    Images_.Add(TPDFImage::CreateFromData(std::move(Data), SourceName, icJPEG, *this));
    return Images_.Count() - 1;
}

TPDFAction* TPDFDocument::AppendAction(std::unique_ptr<TPDFAction> Action) {
    CheckPrinting();
    // The plain pointer is taken before the move, which leaves Action empty; the list owns the
    // object from then on.
    TPDFAction* Added = Action.get();
    Actions_.Add(std::move(Action));
    // Numbered at once, so other objects can refer to the action before FinishDocument writes it.
    if (Added->ObjNum < 1) Added->ObjNum = GetNextObjectNumber();
    return Added;
}

// The order matters. Actions are all prepared before any page is written; the outline and archive
// objects precede the catalog that refers to them. The cross-reference table comes after the last
// object, since one started later would be absent from it.
void TPDFDocument::FinishDocument() {
    CheckPrinting();
    SaveDocumentInfo();
    for (int I = 0; I < Actions_.Count(); ++I) Actions_.Items(I)->Prepare();
    SavePageTree();
    for (int I = 0; I < Pages_.Count(); ++I) Pages_.Items(I)->Save();
    for (int I = 0; I < Actions_.Count(); ++I) Actions_.Items(I)->Save();
    Outline_.Save(*this);
    std::vector<std::string> ArchiveEntries;
    if (Archiving()) ArchiveEntries = ArchiveCatalogEntries(SaveArchiveObjects(*this));
    SaveCatalog(ArchiveEntries);
    for (int I = 0; I < Fonts_.Count(); ++I) Fonts_.Items(I)->Save(*this);
    for (int I = 0; I < Images_.Count(); ++I) Images_.Items(I)->Save(*this);
    SaveXRef();
    SaveTrailer();
    WriteText("startxref");
    // This is the position of the xref keyword, which readers look up from the end of the file.
    WriteText(std::to_string(XRefOffset_));
    WriteText("%%EOF");
}

void TPDFDocument::EndDoc() {
    try {
        FinishDocument();
        // Closing flushes the last bytes, so its failure is a failed write too.
        Output_->Close();
    } catch (...) {
        // Calling EndDoc with no document open also lands here, by way of CheckPrinting; there is
        // then nothing to abort and the exception just passes on.
        if (Printing_) Abort();
        throw;
    }
    // Must follow Close, because ClearAll destroys the output and an unclosed one abandons its
    // file.
    ClearAll();
    Printing_ = false;
    if (AutoLaunch_ && ShellOpener_) {
        try {
            ShellOpener_(FileName_);
        } catch (...) {
            // Not being able to show the finished file does not undo it.
        }
    }
}

void TPDFDocument::Abort() {
    // Harmless when idle, so any clean-up path may call it without knowing how far
    // the document got.
    if (!Printing_) return;
    // Closing the output abandons its temporary file; the target was never touched.
    ClearAll();
    Printing_ = false;
}

// --- Document-level objects -----------------------------------------------------

void TPDFDocument::SaveDocumentInfo() {
    TPDFDocInfo& Info = DocumentInfo_;
    StartObj(Info.ObjNum);
    // An archive file's values must read as its metadata does: the same text, and a
    // date that names its offset from UTC.
    auto Entry = [&](const char* Key, const std::string& Value) {
        // ArchiveInfoString brings its own brackets, round or angled, while the ordinary value
        // gets them here. The date goes through the same path.
        WriteText(std::string(Key) + (Archiving() ? ArchiveInfoString(Value) : "(" + EscapeString(Value) + ")"));
    };
    Entry("/Creator ", Info.Creator());
    Entry("/CreationDate ", Archiving() ? ArchiveInfoDate(Info.CreationDate) : PDFDate(Info.CreationDate));
    Entry("/Producer ", Info.Producer());
    Entry("/Author ", Info.Author());
    Entry("/Title ", Info.Title());
    Entry("/Subject ", Info.Subject());
    Entry("/Keywords ", Info.Keywords());
    CloseDict();
    CloseObj();
}

void TPDFDocument::SavePageTree() {
    // Uses the number reserved in BeginDoc.
    StartObj(PagesObjNum_);
    WriteText("/Type /Pages");
    WriteText("/Kids [");
    // A reference needs just the page's number, so the pages themselves can follow later. The tree
    // is flat, which makes the number of kids and /Count the same.
    for (int I = 0; I < Pages_.Count(); ++I) WriteText(std::to_string(Pages_.Items(I)->ObjNum()) + " 0 R");
    WriteText("]");
    WriteText("/Count " + std::to_string(Pages_.Count()));
    CloseDict();
    CloseObj();
}

void TPDFDocument::SaveCatalog(const std::vector<std::string>& ArchiveEntries) {
    // These tables are indexed by enumeration values, so their order must match that of the
    // enumerations.
    static const char* const Layouts[] = {"/PageLayout /SinglePage", "/PageLayout /OneColumn",
                                          "/PageLayout /TwoColumnLeft", "/PageLayout /TwoColumnRight"};
    static const char* const Modes[] = {"/PageMode /UseNone", "/PageMode /UseOutlines", "/PageMode /UseThumbs",
                                        "/PageMode /FullScreen"};
    static const char* const Preferences[] = {"/HideToolbar true", "/HideMenubar true", "/HideWindowUI true",
                                              "/FitWindow true", "/CenterWindow true"};
    StartObj(CatalogObjNum_);
    WriteText("/Type /Catalog");
    WriteText(" /Pages " + std::to_string(PagesObjNum_) + " 0 R");
    WriteText(Layouts[PageLayout_]);
    if (!ViewerPreferences_.Empty()) {
        WriteText("/ViewerPreferences <<");
        // The text is looked up by the same value as the loop counter, so the five preferences
        // must run from 0 to 4.
        for (int M = vpHideToolBar; M <= vpCenterWindow; ++M)
            if (ViewerPreferences_.Contains(static_cast<TViewerPreference>(M))) WriteText(Preferences[M]);
        WriteText(">>");
    }
    WriteText(Modes[PageMode_]);
    // The outline has been saved by now, so its number is known; an empty one is not mentioned.
    if (!Outline_.Empty()) WriteText("/Outlines " + std::to_string(Outline_.ObjNum()) + " 0 R");
    for (const std::string& Entry : ArchiveEntries) WriteText(Entry);
    CloseDict();
    CloseObj();
}

void TPDFDocument::SaveXRef() {
    // Each entry is exactly 20 bytes, so an offset must fit in ten digits.
    constexpr std::uint64_t MaxOffset = 9999999999ULL;
    XRefOffset_ = Output_->Position();
    WriteText("xref");
    // The count includes entry 0, which belongs to no object and heads the list of free ones.
    WriteText("0 " + std::to_string(ObjectCount_ + 1));
    WriteText(IntToStrZero(0, 10) + " 65535 f");
    // The offsets lie in object order, so position alone ties an entry to its object. Offset 15
    // becomes "0000000015 00000 n", 18 characters, and the line break brings it to 20.
    for (std::uint64_t Offset : Offsets_) {
        if (Offset > MaxOffset) throw TPDFException("The PDF file is too large for its cross-reference table");
        WriteText(IntToStrZero(static_cast<std::int64_t>(Offset), 10) + " " + IntToStrZero(0, 5) + " n");
    }
}

void TPDFDocument::SaveTrailer() {
    WriteText("trailer");
    WriteText("<<");
    // One more than the highest object number, because numbering includes entry 0.
    WriteText("/Size " + std::to_string(ObjectCount_ + 1));
    WriteText("/Root " + std::to_string(CatalogObjNum_) + " 0 R");
    WriteText("/Info " + std::to_string(DocumentInfo_.ObjNum) + " 0 R");
    // The first identifier is meant to stay for the life of the file and the second to change with
    // each update; in a newly written file both are equal.
    WriteText("/ID [<" + FileID_ + "><" + FileID_ + ">]");
    WriteText(">>");
}

} // namespace vellora
