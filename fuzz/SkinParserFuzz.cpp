// The skin parser on arbitrary VUIML: one selector byte (bit 0: the root
// element "SKIN" is required, bit 1: unknown tags are reported), then the
// text. Every input ends with a log, never with a crash or a hang; what
// parses without error writes XML that libxml2 accepts, and a report of the
// log can always be made.
// The checks made before the XML reader reads a document refuse nothing a
// reader alone accepts under the limits: a document libxml2 reads without a
// word, holding nothing refused by design, is not refused for its document
// type declaration or for a long part, in UTF-8 or in UTF-16; and the scan
// reads a UTF-16 document as the same text with every code unit outside
// ASCII made a letter.
#include "appengine/access/ContentBudgets.h"
#include "appengine/parser/CSkinParserToXmlString.h"
#include "appengine/parser/LoadReport.h"
#include "appengine/parser/XmlDocumentReader.h"
#include "core/serialization/CMemMessageLog.h"
#include "core/serialization/XmlMarkupScan.h"
#include "fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The messages of one document read.
class CMessages final : public Velk::AppEngine::IXmlDocumentSink
{
public:
    void OnXmlStart(const char*, const char* const*, size_t) override {}
    void OnXmlEnd(const char*) override {}
    void OnXmlMessage(int, int, const char* message) override { messages.emplace_back(message ? message : ""); }
    void SetLineSource(const Velk::AppEngine::IXmlLineSource*) override {}
    std::vector<std::string> messages;
};

// Whether the reader refused the document before reading it: its type
// declaration, or a part its bytes make too long.
bool RefusedUnread(const std::string& data)
{
    Velk::AppEngine::SXmlReadLimits limits;
    limits.entityExpansions = 1000;
    limits.expandedText = size_t(32) << 20;
    limits.elementDepth = Velk::AppEngine::ContentBudgets::kMaxDocumentDepth;
    limits.attributeBytes = Velk::AppEngine::ContentBudgets::kMaxAttributeBytes;
    limits.nodeBytes = Velk::AppEngine::ContentBudgets::kMaxNodeBytes;
    CMessages sink;
    size_t expanded = 0;
    std::string reason;
    if (Velk::AppEngine::ReadXmlDocument(data, "f.xml", limits, expanded, sink, reason) != 0)
        return false;
    for (const std::string& message : sink.messages)
        if (message.rfind("document type declaration: ", 0) == 0 ||
            (message.find(" is longer than ") != std::string::npos &&
             message.find("its entities expanded") == std::string::npos))
            return true;
    return false;
}

// The code points of UTF-8 text; false where it is no UTF-8.
bool DecodeUtf8(const std::string& text, std::vector<uint32_t>& out)
{
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const int extra = byte < 0x80 ? 0 : byte >= 0xF0 && byte < 0xF5 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC2 ? 1 : -1;
        if (extra < 0 || (extra > 0 && i + size_t(extra) >= text.size()))
            return false;
        uint32_t code = extra == 0 ? byte : byte & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return false;
        out.push_back(code);
        i += size_t(extra) + 1;
    }
    return true;
}

void CheckTheScanOfWideText(const std::string& text)
{
    std::vector<uint32_t> codes;
    // A text beginning with U+0000 is no XML text, and its mark would read
    // as UTF-32's (FF FE 00 00).
    if (!DecodeUtf8(text, codes) || codes.empty() || codes[0] == 0xFEFF || codes[0] == 0)
        return;
    // UTF-16LE with a byte order mark, and the same units as ASCII (the
    // mark a letter too).
    std::string wide = "\xFF\xFE", ascii = "x";
    for (const uint32_t code : codes) {
        std::vector<uint32_t> units {code};
        if (code >= 0x10000)
            units = {0xD800 + ((code - 0x10000) >> 10), 0xDC00 + ((code - 0x10000) & 0x3FF)};
        for (const uint32_t unit : units) {
            wide += {char(unit & 0xFF), char(unit >> 8)};
            ascii += unit < 0x80 ? char(unit) : 'x';
        }
    }
    // Small limits: a part misread shows.
    const Velk::Serialization::SXmlMarkupLimits limits {16, 64};
    size_t stride = 1;
    std::string storage;
    Velk::Serialization::SXmlLongPart a, b;
    const bool wideFound = Velk::Serialization::FindLongXmlPart(
        Velk::Serialization::XmlAsciiView(wide.data(), wide.size(), stride, storage), limits, a);
    const bool asciiFound = Velk::Serialization::FindLongXmlPart(ascii, limits, b);
    FUZZ_CHECK(stride == 2);
    FUZZ_CHECK(wideFound == asciiFound);
    if (wideFound)
        FUZZ_CHECK(a.kind == b.kind && a.markup == b.markup && a.line == b.line);
    if (VelkFuzz::IsPlainXml(text))
        FUZZ_CHECK(!RefusedUnread(wide));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (64u << 10))
        return 0;
    // Nothing of the real home: the documents constant is made when missing.
    setenv("XDG_DOCUMENTS_DIR", "/tmp/velk-fuzz-documents", 0);
    VelkFuzz::CInput input(data, size);
    const uint8_t selector = input.Byte();
    const std::string text = input.Rest();

    Velk::CoreUtilities::CMemMessageLog log;
    Velk::AppEngine::CSkinParserToXmlString parser(&log);
    parser.ReportUnknownTags = (selector & 2) != 0;
    if (selector & 1)
        parser.SetRootElement("SKIN");
    // Relative includes look in a folder that does not exist.
    parser.SetSkinDirectory("/nonexistent-velk-fuzz/");
    const bool parsed = parser.ParseString(text.c_str());

    if (!parsed)
        FUZZ_CHECK(log.CountMessages(0) + log.CountMessages(1) > 0);
    const std::string xml = parser.GetXmlText();
    if (parsed && log.CountMessages(0) == 0 && !xml.empty())
        FUZZ_CHECK(VelkFuzz::IsWellFormedXml(xml));
    const Velk::AppEngine::SLoadReport report = Velk::AppEngine::BuildLoadReport(log, true, true, nullptr);
    FUZZ_CHECK(log.CountMessages(0) == 0 || report.kind == 0);

    if (VelkFuzz::IsPlainXml(text))
        FUZZ_CHECK(!RefusedUnread(text));
    CheckTheScanOfWideText(text);
    return 0;
}
