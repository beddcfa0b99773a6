// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/office/DocumentNavigation.h"
#include "platform/office/TextDocument.h"
#include "platform/system/PlatformError.h"

namespace vellora {

// Any failure of the office suite: it could not start, did not answer in time,
// ended unexpectedly, or refused a document. The message is meant for the user.
class OfficeError : public EPlatformError {
public:
    using EPlatformError::EPlatformError;
};

// The office could not start because its private folder could not be made or
// used (a full or read-only temporary folder): a fault of that folder, not of the
// office's installation. The message says which folder and why.
class OfficeFolderError : public OfficeError {
public:
    using OfficeError::OfficeError;
};

// A presentation's words (and the links that come with them) would have cost the
// office more time than its slide pictures did, so they were given up; the
// pictures are unharmed. The message is the one sentence that tells the user.
class OfficeWordsLeftOutError : public OfficeError {
public:
    using OfficeError::OfficeError;
};

// How our own office process is found, started and watched.
struct OfficeOptions {
    // The office program to start; empty means $VELLORA_OFFICE_PROGRAM, else the
    // installed LibreOffice (soffice.bin, never the shell-script wrapper).
    std::string Program;
    // Private folder (0700, ours) under which each run keeps its profile, pipe name
    // and lock; empty means $TMPDIR/vellora-office-<uid>/. Leftovers of killed runs
    // are swept here.
    std::string RootFolder;
    // Longest wait for the office to start and accept our connection.
    std::chrono::milliseconds StartTimeout{60000};
    // Longest wait for any single call (open, export, close).
    std::chrono::milliseconds CallTimeout{60000};
    // Documents may point at the network (linked pictures and objects, templates,
    // fonts). Offline, the office's profile is set so that it fetches nothing by
    // URL, and it runs in a network namespace of its own, without any network,
    // where the system lets an ordinary process have one (silently without it
    // where not). Off only for tests that need a control.
    bool Offline = true;
    // Whether Offline also uses the namespace; the profile's settings alone keep
    // the office off the network.
    bool OwnNetworkNamespace = true;
    // Long batches stay in bounded memory: the office is started anew before the
    // next document once its resident memory passes RecycleAboveBytes, or after
    // RecycleAfterDocuments documents. Never while a document is open.
    std::size_t RecycleAboveBytes = std::size_t{1} << 30;
    int RecycleAfterDocuments = 100;
    // A presentation's words may take the office WordsTimeShare times as long as
    // its slide pictures took, and never less than WordsTimeFloor; past that they
    // are given up (OfficeWordsLeftOutError) and the office is started anew. The
    // floor is generous so that a busy or slow machine, which slows the words and
    // the pictures alike but the words' many small calls more, keeps the words of
    // an ordinary deck; only words that cost far more than the pictures are dropped.
    double WordsTimeShare = 1.0;
    std::chrono::milliseconds WordsTimeFloor{10000};
    // The most address space the office process may take, enforced by the system;
    // a document that needs more fails and the office is started anew for the next.
    // 0 means the default: half of the physical memory, at most 4 GiB.
    std::size_t MemoryLimitBytes = 0;
};

// The memory limit Options give the office, the default worked out.
std::size_t OfficeMemoryLimit(const OfficeOptions& Options);

// The default options, with VELLORA_OFFICE_TIMEOUT (whole seconds, 1..3600) setting
// both time limits and VELLORA_OFFICE_MEMORY (whole MiB, 256..1048576) the memory
// limit when present; an invalid value throws OfficeError.
OfficeOptions OfficeOptionsFromEnvironment();

// The size of a presentation's slides in points.
struct SlideSize {
    double Width = 720;
    double Height = 540;
};

// One open presentation. The source file is opened read-only and never modified.
class IPresentation {
public:
    virtual ~IPresentation() = default;
    virtual int SlideCount() = 0;
    // The size every slide has; stand-ins have 4:3 slides.
    virtual SlideSize Size() { return {}; }
    // Whether slide Index (1-based) is hidden: left out of a show and, unless asked
    // for, of a conversion.
    virtual bool IsHidden(int /*Index*/) { return false; }
    // Writes slide Index (1-based) as a JPEG file of exactly Width x Height pixels.
    virtual void ExportSlide(int Index, const std::string& JpegPath, int Width, int Height) = 0;
    // Adds the time another office spent on pictures of this same deck, which its
    // words may take as well (SlideWords): the words cost what one office making
    // every picture would have been given.
    virtual void CountOutsidePicturesTime(std::chrono::steady_clock::duration /*Spent*/) {}
    // The words of slide Index (1-based) with their boxes on the slide, the page
    // size being the slide's in points; the whole slide is what ExportSlide
    // pictures. Stand-ins that lay out no text give none. Asked for after the
    // pictures, the words may take about as long as those did: OfficeWordsLeftOutError
    // when they would take longer (then also for Navigation).
    virtual PageWords SlideWords(int /*Index*/) { return {}; }
    // The links of every slide (page N of the navigation is slide N) and one
    // bookmark per slide, named by the slide's title where it has one, else as the
    // office names the slide. Stand-ins give none.
    virtual DocumentNavigation Navigation() { return {}; }
    // The office's own PDF export of the deck, one page per slide, hidden ones
    // included, as a file in the office's private folder that lives until Close.
    // PhotoQuality as for ITextDocument::PdfExport.
    virtual std::string PdfExport(std::optional<int> /*PhotoQuality*/) {
        throw OfficeError("This office bridge makes no PDF export of presentations");
    }
    // Closes the document; also done by the destructor when not called.
    virtual void Close() = 0;
};

// The office suite behind one small interface. The real implementation drives our
// own LibreOffice process (LibreOfficeBridge.h); tests may put a stand-in behind it.
// Document kinds each add one Open... call here and keep their implementation in
// files of their own.
class IOfficeBridge {
public:
    virtual ~IOfficeBridge() = default;
    // Opens Path hidden and read-only, whichever presentation format it holds
    // (PowerPoint 4 to 2003, PowerPoint 2007 and later, OpenDocument); throws
    // OfficeError when it is not a presentation the office can read (damaged,
    // password-protected, another kind), or the office fails on it.
    virtual std::unique_ptr<IPresentation> OpenPresentation(const std::string& Path) = 0;
    // Opens Path hidden and read-only, whichever text format it holds (Word 2 to
    // 2003, Word 2007 and later, RTF, OpenDocument text); throws OfficeError when
    // it is not a Word document the office can read (damaged, password-protected,
    // another kind), or the office fails on it.
    // Not every stand-in handles text documents, hence the refusing default.
    virtual std::unique_ptr<ITextDocument> OpenTextDocument(const std::string& Path) {
        throw OfficeError("This office bridge cannot open " + Path + " as a text document");
    }
    // Starts the office now unless it runs, so a missing or broken installation
    // shows before any document is touched; throws OfficeError when it cannot
    // start. Open... starts it too when needed. Stand-ins have nothing to start.
    virtual void Start() {}
    // Between documents, for an office kept warm: starts the office anew now when
    // it is due to be recycled (OfficeOptions), or starts it when none runs, so the
    // next document finds it ready instead of paying for a start. Throws
    // OfficeError as Start does. Stand-ins have nothing to do.
    virtual void Refresh() {}
    // Ends the office process now; the next Open... starts a new one.
    virtual void Shutdown() = 0;
    // The folder under which the office keeps its private files (profiles, page
    // exports), which nothing of the user's may be written into; empty when it has none.
    virtual std::string PrivateFolder() const { return {}; }
};

// The real office bridge (our own LibreOffice, started on first use) with Options.
std::unique_ptr<IOfficeBridge> MakeOfficeBridge(OfficeOptions Options = OfficeOptionsFromEnvironment());

} // namespace vellora
