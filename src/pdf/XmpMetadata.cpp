// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/XmpMetadata.h"

#include <cstdio>
#include <cstdlib>

namespace vellora {

namespace {

// Escapes what ArchiveText returns, in a single pass over the characters, so the ampersands of
// inserted entities are not escaped again. Bytes of multi-byte characters fall to the default case
// unchanged.
std::string EscapeXml(const std::string& Value) {
    std::string Out;
    for (char C : ArchiveText(Value)) {
        switch (C) {
        case '&': Out += "&amp;"; break;
        case '<': Out += "&lt;"; break;
        case '>': Out += "&gt;"; break;
        case '"': Out += "&quot;"; break;
        default: Out += C;
        }
    }
    return Out;
}

} // namespace

std::string XmpDate(const TPDFDateTime& T) {
    // The sign is printed on its own, so hours and minutes are taken from the absolute value: -330
    // gives "-05:30". With the sign left in, both parts would come out negative. An offset of 0
    // prints as "+00:00".
    const int Offset = std::abs(T.UtcOffsetMinutes);
    char Buf[64];
    std::snprintf(Buf, sizeof Buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", T.Year, T.Month, T.Day, T.Hour, T.Minute,
                  T.Second, T.UtcOffsetMinutes < 0 ? '-' : '+', Offset / 60, Offset % 60);
    return Buf;
}

// Only the part number depends on Level; the conformance letter is fixed. Every text from Info
// goes through EscapeXml, since a bare '&' or '<' would break the XML.
std::string XmpPacket(const TPDFDocInfo& Info, TPDFArchiveLevel Level) {
    // The byte order mark in "begin" and the fixed id are how readers find a packet.
    std::string X = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                    "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n";
    X += "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n";
    X += std::string("<pdfaid:part>") + ArchivePart(Level) + "</pdfaid:part>\n";
    X += "<pdfaid:conformance>B</pdfaid:conformance>\n";
    X += "</rdf:Description>\n";
    X += "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n";
    X += "<dc:format>application/pdf</dc:format>\n";
    // Title and description are language alternatives in XMP and need an Alt with an "x-default"
    // entry, while the creator is an ordered list and takes a Seq.
    X += "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + EscapeXml(Info.Title()) +
         "</rdf:li></rdf:Alt></dc:title>\n";
    X += "<dc:creator><rdf:Seq><rdf:li>" + EscapeXml(Info.Author()) + "</rdf:li></rdf:Seq></dc:creator>\n";
    X += "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">" + EscapeXml(Info.Subject()) +
         "</rdf:li></rdf:Alt></dc:description>\n";
    X += "</rdf:Description>\n";
    X += "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n";
    X += "<xmp:CreatorTool>" + EscapeXml(Info.Creator()) + "</xmp:CreatorTool>\n";
    // The date needs no escaping, as XmpDate produces only digits, signs, colons and the letter T.
    X += "<xmp:CreateDate>" + XmpDate(Info.CreationDate) + "</xmp:CreateDate>\n";
    X += "</rdf:Description>\n";
    X += "<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n";
    X += "<pdf:Producer>" + EscapeXml(Info.Producer()) + "</pdf:Producer>\n";
    X += "<pdf:Keywords>" + EscapeXml(Info.Keywords()) + "</pdf:Keywords>\n";
    X += "</rdf:Description>\n";
    // The "w" in the closing instruction marks the packet as one that may be edited in place.
    X += "</rdf:RDF>\n"
         "</x:xmpmeta>\n"
         "<?xpacket end=\"w\"?>";
    return X;
}

} // namespace vellora
