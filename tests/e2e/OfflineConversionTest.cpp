// SPDX-License-Identifier: GPL-3.0-or-later
// An untrusted document never reaches the network while it converts: documents
// whose pictures, objects, templates and links point at a listener of the test's
// own are converted, and the listener counts every connection it gets.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <gtest/gtest.h>

#include "convert/ConversionJob.h"
#include "platform/office/libreoffice/UnoConnection.h"
#include "support/OfficeTestSupport.h"
#include "support/PdfTestSupport.h"

namespace vellora::test {
namespace {

namespace fs = std::filesystem;

// A TCP listener on 127.0.0.1 at a port of its own that counts the connections it
// accepts and notes the first line each sends, answering 404 to all.
class CountingListener {
public:
    // Leaves Port_ at 0 and starts no thread when any step fails. SetUp() asserts on that port, so
    // a failed listener fails each test instead of letting a count of zero pass for an offline
    // office.
    CountingListener() {
        Socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The braces zero sin_port, and binding to port 0 makes the kernel pick a free port. The
        // number is therefore unknown until getsockname() below writes it back into Address.
        sockaddr_in Address{};
        Address.sin_family = AF_INET;
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t Length = sizeof Address;
        // The || chain keeps the calls in their needed order and stops at the first failure: bind,
        // then listen, then ask for the port that was given.
        if (Socket_ < 0 || ::bind(Socket_, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0 ||
            ::listen(Socket_, 16) != 0 || ::getsockname(Socket_, reinterpret_cast<sockaddr*>(&Address), &Length) != 0)
            return;
        Port_ = ntohs(Address.sin_port);
        // Started last, because Serve() polls Socket_ from its first round and needs it listening.
        Thread_ = std::thread([this] { Serve(); });
    }
    // The order matters: raise the flag, wait for the thread, then close. Closing first would
    // leave Serve() polling a dead descriptor, or one whose number had been reused. The join can
    // take some 50 ms for an idle poll, or about a second more while a silent client is being
    // waited for.
    ~CountingListener() {
        Quit_ = true;
        // Not joinable when the constructor returned early, and joining such a thread would throw.
        if (Thread_.joinable()) Thread_.join();
        if (Socket_ >= 0) ::close(Socket_);
    }
    int Port() const { return Port_; }
    // Counts since the last TakeRequests(), which sets it back to 0, so read this first when both
    // are wanted.
    int Connections() const { return Connections_; }
    // The first lines received since the last call, and forgets them.
    std::string TakeRequests() {
        // Serve() appends to Requests_ from its own thread, so reading and clearing happen under
        // one lock and no line is lost between the two.
        std::lock_guard Lock(Mutex_);
        std::string All;
        // The two leading spaces are more than layout: NoDocumentReachesTheNetwork searches the
        // collected text for them to find out whether there was any request.
        for (const auto& R : Requests_) All += "  " + R + "\n";
        Requests_.clear();
        Connections_ = 0;
        return All;
    }

private:
    void Serve() {
        while (!Quit_) {
            pollfd Wait{Socket_, POLLIN, 0};
            // A timeout of 50 ms brings the loop back to Quit_ even when nobody connects. Zero
            // (timeout) and negative (error or interrupted call) are both just another round.
            if (::poll(&Wait, 1, 50) <= 0) continue;
            const int Client = ::accept4(Socket_, nullptr, nullptr, SOCK_CLOEXEC);
            if (Client < 0) continue;
            // Counted as soon as the connection is accepted, before anything is read. A client
            // that sends nothing, or whose handshake fails, still counts as having reached the
            // network.
            ++Connections_;
            std::string Line;
            char Buffer[512];
            pollfd Read{Client, POLLIN, 0};
            // Waits at most a second for the client to speak. An FTP client, for one, waits for
            // the server's greeting first, so it would end up noted as having sent nothing.
            // Clients are served one at a time; others wait in the listen queue.
            if (::poll(&Read, 1, 1000) > 0) {
                // One read is enough, since only the first line is kept and this is a record for
                // messages, not an HTTP parser.
                const ssize_t Got = ::recv(Client, Buffer, sizeof Buffer, 0);
                if (Got > 0) Line.assign(Buffer, static_cast<std::size_t>(Got));
            }
            // "GET /pixel.png HTTP/1.1\r\nHost: ..." becomes "GET /pixel.png HTTP/1.1". Without a
            // line break find_first_of gives npos and substr keeps the whole text.
            Line = Line.substr(0, Line.find_first_of("\r\n"));
            // Printable ASCII only, so that raw bytes never land in a test message. A TLS
            // handshake starts with byte 0x16, below the space, and fails here. An empty line
            // passes all_of, which is why emptiness is tested first below.
            const bool Text = std::all_of(Line.begin(), Line.end(), [](char C) { return C >= ' ' && C < 127; });
            {
                // The block around this lock ends before the answer is sent, so a slow client
                // cannot hold up TakeRequests().
                std::lock_guard Lock(Mutex_);
                Requests_.push_back(Line.empty() ? "(a connection that sent nothing)"
                                    : Text       ? Line
                                                 : "(a connection that sent no text: TLS?)");
            }
            const char Answer[] = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
            // MSG_NOSIGNAL turns a client that has already hung up into an error return instead of
            // a SIGPIPE that would end the test program. The result does not matter, as the
            // connection is already counted; the - 1 leaves out the terminating zero.
            [[maybe_unused]] const ssize_t Sent = ::send(Client, Answer, sizeof Answer - 1, MSG_NOSIGNAL);
            ::close(Client);
        }
    }

    int Socket_ = -1;
    // 0 also means that the listener could not be set up.
    int Port_ = 0;
    // Atomic because the serving thread increments it while the test thread reads and resets it;
    // Quit_ is shared the same way in the other direction.
    std::atomic<int> Connections_{0};
    std::atomic<bool> Quit_{false};
    // Guards Requests_ alone.
    std::mutex Mutex_;
    std::vector<std::string> Requests_;
    std::thread Thread_;
};

// Goes into the root element of both flat documents. A prefix used in LinkedText() or
// LinkedPresentation() must be declared here, or the XML no longer parses with namespaces.
const char* const OdfNamespaces = "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                                  "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
                                  "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                                  "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
                                  "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
                                  "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                                  "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
                                  "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" "
                                  "xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\"";

// An 8 x 8 PNG, embedded where a picture is the target of a link.
const char* const EmbeddedPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAgAAAAICAIAAABLbSncAAAAEElEQVR4nGNgaGDAjoaWBACBfCAB1+kwKQAAAABJRU5ErkJggg==";

// A frame with a picture given by address only. "embed" with "onLoad" asks for the picture to be
// shown in place when the document loads, with no click from a user. Url and Name go in unescaped,
// so neither may hold characters special to XML.
std::string Linked(const std::string& Url, const char* Name) {
    return std::string("<draw:frame draw:name=\"") + Name +
           "\" text:anchor-type=\"as-char\" svg:width=\"2cm\" svg:height=\"2cm\">"
           "<draw:image xlink:href=\"" +
           Url + "\" xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/></draw:frame>";
}

// A text document whose every outside reference points at Base: linked pictures
// over http, https and ftp, a linked object with its preview, a picture that is a
// link, a linked section, a template and a font by URL.
std::string LinkedText(const std::string& Base) {
    const std::string Ftp = "ftp://127.0.0.1:" + Base.substr(Base.rfind(':') + 1);
    // The same port as plain http. The listener speaks no TLS, so the handshake cannot succeed,
    // but the attempt is already a counted connection.
    const std::string Https = "https://127.0.0.1:" + Base.substr(Base.rfind(':') + 1);
    // Nearly each reference has a path of its own, such as /font.ttf or /section.odt, so the
    // request lines in a failure message tell which kind of reference was followed. The picture
    // under draw:a carries its data inside, so a request for /target can come only from the link
    // and not from loading the picture.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document ") + OdfNamespaces +
           " office:version=\"1.3\" office:mimetype=\"application/vnd.oasis.opendocument.text\">"
           "<office:meta><meta:template xlink:type=\"simple\" xlink:actuate=\"onRequest\" xlink:href=\"" +
           Base +
           "/template.ott\" xlink:title=\"T\"/></office:meta>"
           "<office:font-face-decls><style:font-face style:name=\"Remote\" svg:font-family=\"Remote\">"
           "<svg:font-face-src><svg:font-face-uri xlink:href=\"" +
           Base +
           "/font.ttf\" xlink:type=\"simple\"/></svg:font-face-src></style:font-face>"
           "</office:font-face-decls><office:body><office:text>"
           "<text:p>PAGEONE with linked pictures: " +
           Linked(Base + "/pixel.png", "Http") + Linked(Https + "/pixel.png", "Https") +
           Linked(Ftp + "/pixel.png", "Ftp") + "</text:p><text:p><draw:a xlink:type=\"simple\" xlink:href=\"" + Base +
           "/target\"><draw:frame draw:name=\"Hyper\" text:anchor-type=\"as-char\" svg:width=\"2cm\" "
           "svg:height=\"2cm\"><draw:image><office:binary-data>" +
           EmbeddedPng +
           "</office:binary-data></draw:image></draw:frame></draw:a> a picture that is a link, <text:a "
           "xlink:type=\"simple\" xlink:href=\"" +
           Base +
           "/text-link\">a text link</text:a></text:p>"
           "<text:p><draw:frame draw:name=\"Object\" text:anchor-type=\"as-char\" svg:width=\"4cm\" "
           "svg:height=\"3cm\"><draw:object xlink:href=\"" +
           Base +
           "/object.odt\" xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/>"
           "<draw:image xlink:href=\"" +
           Base +
           "/object-preview.png\" xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/>"
           "</draw:frame></text:p><text:section text:name=\"Linked\"><text:section-source xlink:href=\"" +
           Base +
           "/section.odt\" xlink:type=\"simple\" text:filter-name=\"writer8\"/><text:p>cached section</text:p>"
           "</text:section></office:text></office:body></office:document>";
}

// The same for a presentation of one slide, with a linked movie besides.
std::string LinkedPresentation(const std::string& Base) {
    // Puts Inner in a square of 5 cm at height 6 cm. The calls below use X = 1, 7, 13 and 19 cm,
    // which leaves gaps of 1 cm and ends at 24 cm, inside the page width of 25.4 cm.
    const auto Frame = [](const char* X, const std::string& Inner) {
        return std::string("<draw:frame svg:x=\"") + X + "\" svg:y=\"6cm\" svg:width=\"5cm\" svg:height=\"5cm\">" +
               Inner + "</draw:frame>";
    };
    // The slide names the master page "Default", which names the page layout "PM1"; these names
    // have to stay in step. The text box gives the slide content that needs no outside source.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document ") + OdfNamespaces +
           " office:version=\"1.3\" office:mimetype=\"application/vnd.oasis.opendocument.presentation\">"
           "<office:meta><meta:template xlink:type=\"simple\" xlink:actuate=\"onRequest\" xlink:href=\"" +
           Base +
           "/template.otp\" xlink:title=\"T\"/></office:meta><office:styles/><office:automatic-styles>"
           "<style:page-layout style:name=\"PM1\"><style:page-layout-properties fo:page-width=\"25.4cm\" "
           "fo:page-height=\"19.05cm\" style:print-orientation=\"landscape\"/></style:page-layout>"
           "</office:automatic-styles><office:master-styles><style:master-page style:name=\"Default\" "
           "style:page-layout-name=\"PM1\"/></office:master-styles><office:body><office:presentation>"
           "<draw:page draw:name=\"S1\" draw:master-page-name=\"Default\">"
           "<draw:frame svg:x=\"2cm\" svg:y=\"2cm\" svg:width=\"20cm\" svg:height=\"3cm\"><draw:text-box>"
           "<text:p>A slide with linked pictures</text:p></draw:text-box></draw:frame>" +
           Frame("1cm", "<draw:image xlink:href=\"" + Base +
                            "/pixel.png\" xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/>") +
           "<draw:a xlink:type=\"simple\" xlink:href=\"" + Base + "/target\">" +
           Frame("7cm",
                 std::string("<draw:image><office:binary-data>") + EmbeddedPng + "</office:binary-data></draw:image>") +
           "</draw:a>" +
           Frame("13cm", "<draw:object xlink:href=\"" + Base +
                             "/object.odt\" xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/>"
                             "<draw:image xlink:href=\"" +
                             Base +
                             "/object-preview.png\" xlink:type=\"simple\" xlink:show=\"embed\" "
                             "xlink:actuate=\"onLoad\"/>") +
           Frame("19cm", "<draw:plugin xlink:href=\"" + Base +
                             "/movie.mp4\" xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\" "
                             "draw:mime-type=\"application/vnd.sun.star.media\"/>") +
           "</draw:page></office:presentation></office:body></office:document>";
}

// The office writes no linked picture into .pptx (it embeds what it could fetch),
// so this one is put together by hand: one slide with a linked picture and a
// linked picture that is itself a link.
std::vector<std::pair<std::string, std::string>> LinkedPptxParts(const std::string& Base) {
    // Prefix of the relationship types; Relation() appends the last word, such as "image" or
    // "slide". It is the r namespace of Ns with a slash added.
    const std::string Rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const std::string Ns = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                           "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
    const std::string Head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    // Wraps relationship entries as a complete .rels part. The lambdas capture by reference and
    // are used only inside this function, while Head and Rel live.
    const auto Rels = [&](const std::string& Items) {
        return Head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + Items +
               "</Relationships>";
    };
    // External marks Target as an address outside the package. Without it Target is a path
    // relative to the folder of the part that owns the relationships, hence the "../" in the
    // entries for master, layout and slide.
    const auto Relation = [&](const char* Id, const char* Type, const std::string& Target, bool External = false) {
        return std::string("<Relationship Id=\"") + Id + "\" Type=\"" + Rel + Type + "\" Target=\"" + Target +
               (External ? "\" TargetMode=\"External\"/>" : "\"/>");
    };
    // Left open on purpose: whoever uses Tree adds its shapes, if any, and then closes with
    // "</p:spTree></p:cSld>". Master, layout and slide all begin with it.
    const std::string Tree = "<p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/>"
                             "</p:nvGrpSpPr><p:grpSpPr/>";
    // Uses r:link and not r:embed, so the package holds no picture data and Link must name an
    // external relationship of the slide. Positions are in EMU, 914400 to the inch: 457200 is 0.5
    // in and 2743200 is 3 in, so the first picture ends at 3.5 in and the second, at 4572000,
    // starts at 5 in.
    const auto Picture = [](const char* Id, const char* Link, const char* X, const std::string& Click) {
        return std::string("<p:pic><p:nvPicPr><p:cNvPr id=\"") + Id + "\" name=\"P" + Id + "\">" + Click +
               "</p:cNvPr><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:link=\"" + Link +
               "\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm><a:off x=\"" + X +
               "\" y=\"1828800\"/><a:ext cx=\"2743200\" cy=\"2743200\"/></a:xfrm><a:prstGeom prst=\"rect\">"
               "<a:avLst/></a:prstGeom></p:spPr></p:pic>";
    };
    // The twelve colours a theme's scheme has to define. Only lt1 and lt2 begin with 'l' and
    // become white; the others become black, which gives the master dark text on a light
    // background.
    std::string Colours;
    for (const char* Name : {"dk1", "lt1", "dk2", "lt2", "accent1", "accent2", "accent3", "accent4", "accent5",
                             "accent6", "hlink", "folHlink"})
        Colours += std::string("<a:") + Name + "><a:srgbClr val=\"" + (Name[0] == 'l' ? "FFFFFF" : "000000") +
                   "\"/></a:" + Name + ">";
    // Holds two lists one after the other, three fills each. The theme part below cuts it at
    // "<a:bgFillStyleLst>", because the line and effect lists have to stand between them in the
    // format's fixed order.
    std::string Styles;
    for (const char* List : {"fillStyleLst", "bgFillStyleLst"})
        Styles += std::string("<a:") + List + ">" +
                  "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:solidFill><a:schemeClr val=\"phClr\"/>"
                  "</a:solidFill><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:" +
                  List + ">";
    // Repeated three times below, as is Effect, since the format asks for at least three entries
    // in each style list.
    const std::string Line = "<a:ln w=\"6350\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>";
    const std::string Effect = "<a:effectStyle><a:effectLst/></a:effectStyle>";
    // Parts find each other by path and relationship id, so a renamed part or id must change in
    // every place that uses it. The path to a picture runs from _rels/.rels to
    // ppt/presentation.xml, by its rId2 to slide1.xml, and by the slide's rIdPicture to Base +
    // "/pixel.png". Each part other than the .rels files also needs its own content type in the
    // first entry.
    return {
        {"[Content_Types].xml",
         Head + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                "<Override PartName=\"/ppt/presentation.xml\" ContentType=\"application/"
                "vnd.openxmlformats-officedocument.presentationml.presentation.main+xml\"/>"
                "<Override PartName=\"/ppt/slides/slide1.xml\" ContentType=\"application/"
                "vnd.openxmlformats-officedocument.presentationml.slide+xml\"/>"
                "<Override PartName=\"/ppt/slideLayouts/slideLayout1.xml\" ContentType=\"application/"
                "vnd.openxmlformats-officedocument.presentationml.slideLayout+xml\"/>"
                "<Override PartName=\"/ppt/slideMasters/slideMaster1.xml\" ContentType=\"application/"
                "vnd.openxmlformats-officedocument.presentationml.slideMaster+xml\"/>"
                "<Override PartName=\"/ppt/theme/theme1.xml\" "
                "ContentType=\"application/vnd.openxmlformats-officedocument.theme+xml\"/></Types>"},
        {"_rels/.rels", Rels(Relation("rId1", "officeDocument", "ppt/presentation.xml"))},
        {"ppt/presentation.xml",
         Head + "<p:presentation " + Ns +
             "><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst>"
             "<p:sldIdLst><p:sldId id=\"256\" r:id=\"rId2\"/></p:sldIdLst><p:sldSz cx=\"9144000\" cy=\"6858000\"/>"
             "<p:notesSz cx=\"6858000\" cy=\"9144000\"/></p:presentation>"},
        {"ppt/_rels/presentation.xml.rels",
         Rels(Relation("rId1", "slideMaster", "slideMasters/slideMaster1.xml") +
              Relation("rId2", "slide", "slides/slide1.xml") + Relation("rId3", "theme", "theme/theme1.xml"))},
        {"ppt/slideMasters/slideMaster1.xml",
         Head + "<p:sldMaster " + Ns + ">" + Tree +
             "</p:spTree></p:cSld><p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" "
             "accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" "
             "hlink=\"hlink\" folHlink=\"folHlink\"/><p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" "
             "r:id=\"rId1\"/></p:sldLayoutIdLst></p:sldMaster>"},
        {"ppt/slideMasters/_rels/slideMaster1.xml.rels",
         Rels(Relation("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
              Relation("rId2", "theme", "../theme/theme1.xml"))},
        {"ppt/slideLayouts/slideLayout1.xml",
         Head + "<p:sldLayout " + Ns + " type=\"blank\">" + Tree + "</p:spTree></p:cSld></p:sldLayout>"},
        {"ppt/slideLayouts/_rels/slideLayout1.xml.rels",
         Rels(Relation("rId1", "slideMaster", "../slideMasters/slideMaster1.xml"))},
        {"ppt/theme/theme1.xml",
         Head +
             "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"T\">"
             "<a:themeElements><a:clrScheme name=\"T\">" +
             Colours +
             "</a:clrScheme><a:fontScheme name=\"T\"><a:majorFont><a:latin typeface=\"Liberation Sans\"/>"
             "<a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont><a:minorFont><a:latin "
             "typeface=\"Liberation Sans\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont>"
             "</a:fontScheme><a:fmtScheme name=\"T\">" +
             Styles.substr(0, Styles.find("<a:bgFillStyleLst>")) + "<a:lnStyleLst>" + Line + Line + Line +
             "</a:lnStyleLst><a:effectStyleLst>" + Effect + Effect + Effect + "</a:effectStyleLst>" +
             Styles.substr(Styles.find("<a:bgFillStyleLst>")) + "</a:fmtScheme></a:themeElements></a:theme>"},
        {"ppt/slides/slide1.xml", Head + "<p:sld " + Ns + ">" + Tree + Picture("2", "rIdPicture", "457200", "") +
                                      Picture("3", "rIdLinkedPicture", "4572000", "<a:hlinkClick r:id=\"rIdClick\"/>") +
                                      "</p:spTree></p:cSld></p:sld>"},
        {"ppt/slides/_rels/slide1.xml.rels", Rels(Relation("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
                                                  Relation("rIdPicture", "image", Base + "/pixel.png", true) +
                                                  Relation("rIdLinkedPicture", "image", Base + "/linked.png", true) +
                                                  Relation("rIdClick", "hyperlink", Base + "/target", true))},
    };
}

// Appends the lowest Bytes bytes of Value, least significant first, as ZIP wants its numbers:
// 0x04034b50 in 4 bytes becomes 50 4B 03 04, the familiar "PK" mark. Bytes may be at most 4, as a
// longer shift of a 32-bit value is undefined. Higher bytes that do not fit are dropped.
void PutLe(std::string& Out, std::uint32_t Value, int Bytes) {
    for (int I = 0; I < Bytes; ++I) Out += static_cast<char>((Value >> (8 * I)) & 0xFF);
}

// A ZIP archive of Parts, stored without compression.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& Parts) {
    // Both grow side by side in one pass: Archive gets each header with its data, Directory the
    // matching entry, which is appended after the last part.
    std::string Archive, Directory;
    for (const auto& [Name, Data] : Parts) {
        // Taken over the plain data, which is also what gets stored.
        const auto Crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(Data.data()), static_cast<uInt>(Data.size())));
        const auto Size = static_cast<std::uint32_t>(Data.size());
        // Must be read before the header is written, as the directory entry points at the header's
        // start. The first part is at 0; the second follows 30 bytes of header, the 19 of
        // "[Content_Types].xml" and that part's data.
        const auto Offset = static_cast<std::uint32_t>(Archive.size());
        // Local header: signature, version 1.0, flags, method 0 (stored), time, date.
        PutLe(Archive, 0x04034b50, 4);
        PutLe(Archive, 10, 2);
        PutLe(Archive, 0, 2);
        PutLe(Archive, 0, 2);
        PutLe(Archive, 0, 4);
        PutLe(Archive, Crc, 4);
        // Compressed and uncompressed size, equal because nothing is compressed.
        PutLe(Archive, Size, 4);
        PutLe(Archive, Size, 4);
        PutLe(Archive, static_cast<std::uint32_t>(Name.size()), 2);
        // No extra field, so the data follows directly after the name.
        PutLe(Archive, 0, 2);
        Archive += Name + Data;
        // Central directory entry.
        PutLe(Directory, 0x02014b50, 4);
        // The version it was made by, 2.0, then the version needed to read it, 1.0, which matches
        // the local header.
        PutLe(Directory, 20, 2);
        PutLe(Directory, 10, 2);
        PutLe(Directory, 0, 2);
        PutLe(Directory, 0, 2);
        PutLe(Directory, 0, 4);
        // Checksum, sizes and name length repeat the local header and have to agree with it, since
        // readers may use either.
        PutLe(Directory, Crc, 4);
        PutLe(Directory, Size, 4);
        PutLe(Directory, Size, 4);
        PutLe(Directory, static_cast<std::uint32_t>(Name.size()), 2);
        PutLe(Directory, 0, 2); // extra field
        PutLe(Directory, 0, 2); // comment
        PutLe(Directory, 0, 2); // disk
        PutLe(Directory, 0, 2); // internal attributes
        PutLe(Directory, 0, 4); // external attributes
        PutLe(Directory, Offset, 4);
        Directory += Name;
    }
    // Noted before the directory is appended, for the end record to point at.
    const auto DirectoryAt = static_cast<std::uint32_t>(Archive.size());
    Archive += Directory;
    // The end record, by which a reader finds the directory. It is 22 bytes long and stands last.
    PutLe(Archive, 0x06054b50, 4);
    // Two fields of 2 bytes in one go: this disk's number and the disk where the directory starts,
    // both 0.
    PutLe(Archive, 0, 4);
    // Entries on this disk and entries in all, the same for an archive in one piece.
    PutLe(Archive, static_cast<std::uint32_t>(Parts.size()), 2);
    PutLe(Archive, static_cast<std::uint32_t>(Parts.size()), 2);
    PutLe(Archive, static_cast<std::uint32_t>(Directory.size()), 4);
    PutLe(Archive, DirectoryAt, 4);
    // Length of the archive comment: none follows.
    PutLe(Archive, 0, 2);
    return Archive;
}

// Stores the flat document Source as Target through the office's export filter.
void StoreAs(LibreOfficeBridge& Office, const std::string& Source, const std::string& Target, const char* Filter) {
    UnoConnection& Connection = Office.Connection();
    Connection.Guarded("making " + Target, [&] {
        css::uno::Sequence<css::beans::PropertyValue> Load(1);
        // Loads the document without showing a window.
        Load.getArray()[0].Name = "Hidden";
        Load.getArray()[0].Value <<= true;
        css::uno::Reference<css::frame::XComponentLoader> Loader(Connection.Desktop(), css::uno::UNO_QUERY_THROW);
        const auto Document = Loader->loadComponentFromURL(UnoConnection::FileUrl(Source), "_blank", 0, Load);
        css::uno::Sequence<css::beans::PropertyValue> Store(1);
        Store.getArray()[0].Name = "FilterName";
        Store.getArray()[0].Value <<= rtl::OUString::createFromAscii(Filter);
        // UNO_QUERY_THROW also throws on an empty reference, so a document that failed to load
        // ends here with an exception and not with a call through null. storeToURL writes a copy
        // and leaves the document's own location as it was.
        css::uno::Reference<css::frame::XStorable>(Document, css::uno::UNO_QUERY_THROW)
            ->storeToURL(UnoConnection::FileUrl(Target), Store);
        // With true, whoever objects to the closing takes over the duty to close the document
        // later.
        css::uno::Reference<css::util::XCloseable>(Document, css::uno::UNO_QUERY_THROW)->close(true);
    });
}

// Stands in for the user: it agrees to each question and drops each message, so a conversion never
// waits for somebody to answer.
class SilentPrompt final : public IPrompt {
public:
    bool ConfirmBox(const std::string&, const std::string&) override { return true; }
    void ShowInformation(const std::string&) override {}
};

class OfflineConversionTest : public ::testing::Test {
protected:
    // The listener and the documents pointing at it, made once for the suite.
    static void SetUpTestSuite() {
        // Created first because the documents contain its port. It lives until
        // TearDownTestSuite(), so both tests use the same files and the same listener.
        Listener_ = new CountingListener;
        Dir_ = new TempDir;
        // Without a port there is no address to write into the documents. SetUp() then reports the
        // failure for each test.
        if (Listener_->Port() <= 0) return;
        const std::string Base = "http://127.0.0.1:" + std::to_string(Listener_->Port());
        WriteFile(Dir_->File("linked.fodt"), LinkedText(Base));
        WriteFile(Dir_->File("linked.fodp"), LinkedPresentation(Base));
        WriteFile(Dir_->File("linked.pptx"), StoredZip(LinkedPptxParts(Base)));
        // Made by an office of its own, offline like any of ours.
        // It writes beside its sources, so it sees the whole file system.
        OfficeOptions MakerOptions;
        // A folder apart from the "office" one of ConvertAll(), so the tests do not start with a
        // profile this office has used.
        MakerOptions.RootFolder = Dir_->File("maker") + "/";
        MakerOptions.OwnNetworkNamespace = false;
        const auto Maker = std::make_unique<LibreOfficeBridge>(MakerOptions);
        // The binary and zipped formats are derived from the flat text document, so all of them
        // descend from the same references. The presentation is treated likewise below.
        for (const auto& [Name, Filter] : std::vector<std::pair<const char*, const char*>>{
                 {"linked.doc", "MS Word 97"}, {"linked.docx", "MS Word 2007 XML"}, {"linked.odt", "writer8"}})
            StoreAs(*Maker, Dir_->File("linked.fodt"), Dir_->File(Name), Filter);
        for (const auto& [Name, Filter] : std::vector<std::pair<const char*, const char*>>{
                 {"linked.ppt", "MS PowerPoint 97"}, {"linked.odp", "impress8"}})
            StoreAs(*Maker, Dir_->File("linked.fodp"), Dir_->File(Name), Filter);
    }
    static void TearDownTestSuite() {
        delete Listener_;
        delete Dir_;
    }
    void SetUp() override {
        ASSERT_GT(Listener_->Port(), 0) << "no port for the listener";
        // Drops whatever was counted earlier, by the making of the documents or by the test
        // before, so that each test starts from zero.
        Listener_->TakeRequests();
    }

    // Converts every document with an office started with Options (a new one for
    // each document when Apart, so that a fetch still on its way is counted for
    // the document that caused it), and returns the connections the listener got
    // for each (for all, in the last, unless Apart).
    std::vector<int> ConvertAll(OfficeOptions Options, bool Apart) {
        Options.RootFolder = Dir_->File("office") + "/";
        LibreOfficeBridge Office(Options);
        SilentPrompt Prompt;
        ConversionContext Context;
        // The context keeps plain pointers to Prompt and Office, which live in this function until
        // the last conversion is done.
        Context.WorkFolder = Dir_->File("work") + "/";
        Context.Prompt = &Prompt;
        Context.Office = &Office;
        std::vector<int> Connections;
        for (const std::string Name : Documents) {
            SCOPED_TRACE(Name);
            ConversionRequest Request;
            // The last test has no dot so that it matches both ".odp" and ".fodp". "linked.odt"
            // matches none and is converted as a word document.
            const bool Presentation = Name.ends_with(".ppt") || Name.ends_with(".pptx") || Name.ends_with("odp");
            Request.Kind = Presentation ? ConversionKind::Presentation : ConversionKind::WordDocument;
            Request.Source = Dir_->File(Name);
            // Appended to the full name: "linked.doc.pdf" and "linked.docx.pdf" stay apart, where
            // replacing the extension would make both "linked.pdf".
            Request.Target = Dir_->File(Name + ".pdf");
            // A PDF left by an earlier run must not pass for the result of this one. Removing a
            // file that does not exist is no error.
            fs::remove(Request.Target);
            const ConversionOutcome Out = PerformConversion(Request, Context);
            // EXPECT and not ASSERT, so one failed format does not hide the others and the counts
            // stay in line with Documents.
            EXPECT_EQ(Out.Status, ConversionStatus::Converted) << Out.Message;
            if (Out.Status == ConversionStatus::Converted) {
                EXPECT_EQ(QpdfProblems(*Dir_, Request.Target), "");
            }
            // Shut down before the count is read: once the office has ended, none of its fetches
            // can arrive late. When one office serves all documents this happens only after the
            // last, so a late fetch may be counted for a later document but is still seen.
            if (Apart || Name == Documents[std::size(Documents) - 1]) Office.Shutdown();
            // Before TakeRequests(), which resets the count.
            Connections.push_back(Listener_->Connections());
            Requests_ += Name + ":\n" + Listener_->TakeRequests();
        }
        return Connections;
    }

    // The order is relied on: the tests pair Connections[I] with Documents[I], and the last entry
    // is the one that triggers the shutdown of a shared office.
    static constexpr const char* Documents[] = {"linked.doc", "linked.docx", "linked.odt", "linked.fodt",
                                                "linked.ppt", "linked.pptx", "linked.odp", "linked.fodp"};
    static inline CountingListener* Listener_ = nullptr;
    static inline TempDir* Dir_ = nullptr;
    // Request lines under a heading for each document, collected for failure messages. It belongs
    // to the test object, so it starts empty in each test.
    std::string Requests_;
};

TEST_F(OfflineConversionTest, NoDocumentReachesTheNetwork) {
    struct Case {
        const char* Name;
        bool Namespace;
    };
    // The profile's settings must hold by themselves; the namespace is a second wall.
    for (const Case C : {Case{"the profile's settings alone", false}, Case{"settings and namespace", true}}) {
        SCOPED_TRACE(C.Name);
        OfficeOptions Options;
        Options.OwnNetworkNamespace = C.Namespace;
        // One office for all documents is enough here: each count has to be 0, so it does not
        // matter which document a stray fetch is booked under.
        const auto Connections = ConvertAll(Options, false);
        for (std::size_t I = 0; I < Connections.size(); ++I) EXPECT_EQ(Connections[I], 0) << Documents[I];
        // Only lines from TakeRequests() hold two spaces in a row; the headings, such as
        // "linked.doc:", have none. This checks the noted requests as well as the counts.
        EXPECT_EQ(Requests_.find("  "), std::string::npos) << Requests_;
        // Otherwise a request seen in the first case would fail the second one too.
        Requests_.clear();
    }
}

// The control: an office left online fetches what these documents point at, so
// the listener and the documents would show a fetch.
TEST_F(OfflineConversionTest, AnOnlineOfficeWouldFetch) {
    OfficeOptions Options;
    Options.Offline = false;
    // A new office for each document, since here a fetch must be credited to the format that
    // caused it for the check per format to mean anything.
    const auto Connections = ConvertAll(Options, true);
    int Total = 0;
    for (const int N : Connections) Total += N;
    // Checked over all formats first, so a listener that nobody reaches shows up as one plain
    // failure with the whole record.
    EXPECT_GT(Total, 0) << Requests_;
    // Each format fetches something of its own.
    for (std::size_t I = 0; I < Connections.size(); ++I)
        EXPECT_GT(Connections[I], 0) << Documents[I] << "\n" << Requests_;
}

} // namespace
} // namespace vellora::test
