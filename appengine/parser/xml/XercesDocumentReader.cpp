// The XML module: Xerces-C's SAX2 reader behind the one entry point that
// libvelk opens on first use (appengine/parser/XmlDocumentReader.h). Skins
// come from anyone: nothing outside the document is read, entity expansion
// is bounded.

#include "appengine/parser/IXmlDocumentSink.h"
#include "core/serialization/XmlMarkupScan.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/InputSource.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

using Velk::AppEngine::IXmlDocumentSink;
using Velk::AppEngine::IXmlLineSource;

namespace {

// The library is initialised once for the process and terminated at exit.
struct CXercesLibrary
{
    bool initialised = false;
    ~CXercesLibrary()
    {
        if (initialised) {
            try {
                xercesc::XMLPlatformUtils::Terminate();
            } catch (...) {
            }
        }
    }
};

void InitialiseXmlLibrary()
{
    static std::once_flag once;
    static CXercesLibrary library;
    std::call_once(once, [] {
        try {
            xercesc::XMLPlatformUtils::Initialize("en_US");
            library.initialised = true;
        } catch (...) {
        }
    });
}

void AppendUtf8(std::string& out, const XMLCh* text)
{
    if (!text)
        return;
    for (const XMLCh* p = text; *p; ++p) {
        uint32_t c = *p;
        if (c < 0x80) {
            out.push_back(char(c));
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(p[1]) - 0xDC00);
            ++p;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        }
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

std::u16string ToUtf16(const char* text)
{
    std::u16string out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*p) {
        uint32_t c = *p;
        int extra = 0;
        if (c >= 0xF0 && c < 0xF8) {
            c &= 0x07;
            extra = 3;
        } else if (c >= 0xE0) {
            c &= 0x0F;
            extra = 2;
        } else if (c >= 0xC0) {
            c &= 0x1F;
            extra = 1;
        } else if (c >= 0x80) {
            c = 0xFFFD;
        }
        ++p;
        for (int i = 0; i < extra; ++i, ++p) {
            if ((*p & 0xC0) != 0x80) {
                c = 0xFFFD;
                break;
            }
            c = (c << 6) | (*p & 0x3F);
        }
        if (c >= 0x10000 && c <= 0x10FFFF) {
            c -= 0x10000;
            out.push_back(char16_t(0xD800 + (c >> 10)));
            out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(char16_t(c > 0x10FFFF ? 0xFFFD : c));
        }
    }
    return out;
}

std::string Utf8(const XMLCh* text)
{
    std::string out;
    AppendUtf8(out, text);
    return out;
}

// Thrown out of the reader to end a document that went past a limit.
struct SStopRead
{
};

// Where a document is cut before an attribute too long to read: the reader
// gets the bytes before the element that holds it, and the end it meets
// there is told as the attribute's refusal.
struct SCut
{
    bool active = false;
    // The reader asked for bytes past the cut.
    bool reached = false;
    bool told = false;
    int line = 0;
    std::string message;
};

// The document's bytes up to the cut.
class CCutStream final : public xercesc::BinInputStream
{
public:
    CCutStream(const XMLByte* data, XMLSize_t size, SCut& cut) : m_data(data), m_size(size), m_cut(cut) {}
    XMLFilePos curPos() const override { return m_position; }
    XMLSize_t readBytes(XMLByte* const to, const XMLSize_t maxToRead) override
    {
        const XMLSize_t count = std::min(maxToRead, m_size - m_position);
        if (count == 0)
            m_cut.reached = true;
        std::memcpy(to, m_data + m_position, count);
        m_position += count;
        return count;
    }
    const XMLCh* getContentType() const override { return nullptr; }

private:
    const XMLByte* m_data;
    XMLSize_t m_size;
    XMLSize_t m_position = 0;
    SCut& m_cut;
};

class CCutSource final : public xercesc::InputSource
{
public:
    CCutSource(const XMLByte* data, XMLSize_t size, const XMLCh* systemId, SCut& cut)
        : xercesc::InputSource(systemId), m_data(data), m_size(size), m_cut(cut)
    {
    }
    xercesc::BinInputStream* makeStream() const override { return new CCutStream(m_data, m_size, m_cut); }

private:
    const XMLByte* m_data;
    XMLSize_t m_size;
    SCut& m_cut;
};

// A name as a message shows it: a long one is cut short.
std::string Shown(const std::string& name)
{
    constexpr size_t kShown = 64;
    return name.size() > kShown ? name.substr(0, kShown) + "..." : name;
}

// Receives the reader's events for one document and hands them to the sink.
class CXmlHandler final : public xercesc::DefaultHandler, public IXmlLineSource
{
public:
    // allowedText: the attribute text the document may hand on in all.
    CXmlHandler(IXmlDocumentSink& sink, size_t allowedText, size_t expandedTextLimit, size_t maxDepth,
                size_t attributeBytes, SCut& cut)
        : m_sink(sink)
        , m_allowedText(allowedText)
        , m_expandedTextLimit(expandedTextLimit)
        , m_maxDepth(maxDepth)
        , m_attributeBytes(attributeBytes)
        , m_cut(cut)
    {
    }

    // Tells the refusal of the attribute the document was cut before, once
    // the reader got there.
    void TellCut()
    {
        if (!m_cut.active || !m_cut.reached || m_cut.told)
            return;
        m_cut.told = true;
        m_sink.OnXmlMessage(2, m_cut.line, m_cut.message.c_str());
    }

    size_t GetDeliveredText() const { return m_deliveredText; }

    int GetLineNumber() const override { return m_locator ? int(m_locator->getLineNumber()) : 0; }

    void setDocumentLocator(const xercesc::Locator* const locator) override { m_locator = locator; }

    void startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname,
                      const xercesc::Attributes& attributes) override
    {
        // The reader keeps every open element and looks through all of them
        // at each new one: a deep document would take time growing with the
        // square of its depth before any budget of the sink could refuse it.
        if (m_maxDepth > 0 && ++m_depth > m_maxDepth) {
            m_sink.OnXmlMessage(2, GetLineNumber(),
                                ("elements nested more than " + std::to_string(m_maxDepth) +
                                 " levels deep; the document is not read further")
                                    .c_str());
            throw SStopRead();
        }
        m_name.clear();
        AppendUtf8(m_name, qname);
        const XMLSize_t count = attributes.getLength();
        m_texts.resize(2 * count);
        m_pointers.resize(2 * count);
        for (XMLSize_t i = 0; i < count; ++i) {
            m_texts[2 * i].clear();
            m_texts[2 * i + 1].clear();
            AppendUtf8(m_texts[2 * i], attributes.getQName(i));
            AppendUtf8(m_texts[2 * i + 1], attributes.getValue(i));
        }
        for (size_t i = 0; i < m_texts.size(); ++i) {
            m_pointers[i] = m_texts[i].c_str();
            m_deliveredText += m_texts[i].size();
            // What the document holds was measured before it was read; this
            // is what its entities made of it.
            if (m_attributeBytes > 0 && m_texts[i].size() > m_attributeBytes) {
                m_sink.OnXmlMessage(2, GetLineNumber(),
                                    ("attribute '" + Shown(m_texts[i & ~size_t(1)]) + "' of <" + Shown(m_name) +
                                     "> is longer than " + std::to_string(m_attributeBytes) +
                                     " bytes as read, its entities expanded; the document is not read further")
                                        .c_str());
                throw SStopRead();
            }
        }
        // Entities and attribute defaults can make far more text than the
        // document holds: the document ends where they pass their share.
        if (m_deliveredText > m_allowedText) {
            m_sink.OnXmlMessage(2, GetLineNumber(),
                                ("entities and attribute defaults put in more than " +
                                 std::to_string(m_expandedTextLimit) + " bytes of text; the document is not read further")
                                    .c_str());
            throw SStopRead();
        }
        m_sink.OnXmlStart(m_name.c_str(), m_pointers.data(), count);
    }

    void endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname) override
    {
        if (m_depth > 0)
            --m_depth;
        m_name.clear();
        AppendUtf8(m_name, qname);
        m_sink.OnXmlEnd(m_name.c_str());
    }

    void warning(const xercesc::SAXParseException& e) override { Report(0, e); }
    void error(const xercesc::SAXParseException& e) override { Report(1, e); }
    void fatalError(const xercesc::SAXParseException& e) override { Report(2, e); }

    // A DTD the reader would have to fetch fails the document; other external
    // entities read as empty, with an error.
    void startDTD(const XMLCh* const, const XMLCh* const, const XMLCh* const systemId) override
    {
        if (systemId && *systemId) {
            m_dtdSystemId = systemId;
            m_sink.OnXmlMessage(2, GetLineNumber(), ("external DTD '" + Utf8(systemId) + "' is not loaded").c_str());
        }
    }

    xercesc::InputSource* resolveEntity(const XMLCh* const, const XMLCh* const systemId) override
    {
        if (!systemId || m_dtdSystemId != std::u16string(systemId))
            m_sink.OnXmlMessage(2, GetLineNumber(),
                                ("external entity '" + Utf8(systemId) + "' is not loaded").c_str());
        static const XMLByte kNothing[] = {0};
        return new xercesc::MemBufInputSource(kNothing, 0, systemId ? systemId : u"", false);
    }

private:
    void Report(int kind, const xercesc::SAXParseException& e)
    {
        // Past the cut, what the reader finds wrong is that the document ends.
        if (m_cut.active && m_cut.reached) {
            TellCut();
            throw SStopRead();
        }
        m_sink.OnXmlMessage(kind, int(e.getLineNumber()), Utf8(e.getMessage()).c_str());
    }

    IXmlDocumentSink& m_sink;
    const xercesc::Locator* m_locator = nullptr;
    size_t m_allowedText;
    size_t m_expandedTextLimit;
    size_t m_deliveredText = 0;
    size_t m_maxDepth;
    size_t m_depth = 0;
    size_t m_attributeBytes;
    SCut& m_cut;
    std::u16string m_dtdSystemId;
    std::string m_name;
    std::vector<std::string> m_texts;
    std::vector<const char*> m_pointers;
};

// Unsets the sink's line source when the document is done, however it ends.
struct CLineSourceScope
{
    CLineSourceScope(IXmlDocumentSink& sink, const IXmlLineSource& lines) : m_sink(sink) { m_sink.SetLineSource(&lines); }
    ~CLineSourceScope() { m_sink.SetLineSource(nullptr); }
    IXmlDocumentSink& m_sink;
};

// No line is known before the reader starts.
class CNoLines final : public IXmlLineSource
{
public:
    static const CNoLines& Get()
    {
        static const CNoLines lines;
        return lines;
    }
    int GetLineNumber() const override { return 0; }
};

// Reads only the document type declaration, expanding no entity: the longest
// replacement text an internal entity has. A declaration that itself needs
// an expansion (a parameter entity, an entity in a default value) stops it
// short.
class CEntityScan final : public xercesc::DefaultHandler
{
public:
    size_t GetLongestEntity() const { return m_longest; }
    // False when the declarations could not be read to their end.
    bool IsComplete() const { return m_complete; }

    void internalEntityDecl(const XMLCh* const, const XMLCh* const value) override
    {
        std::string text;
        AppendUtf8(text, value);
        if (text.size() > m_longest)
            m_longest = text.size();
    }
    void endDTD() override
    {
        m_complete = true;
        throw SStopRead();
    }
    void startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const, const xercesc::Attributes&) override
    {
        m_complete = true;
        throw SStopRead();
    }
    xercesc::InputSource* resolveEntity(const XMLCh* const, const XMLCh* const systemId) override
    {
        static const XMLByte kNothing[] = {0};
        return new xercesc::MemBufInputSource(kNothing, 0, systemId ? systemId : u"", false);
    }

private:
    size_t m_longest = 0;
    bool m_complete = false;
};

// What a document type declaration of a skin may not hold, or null. The XML
// reader bounds the entities the document expands, but not those that
// parameter entities and attribute defaults expand inside the declaration.
const char* RefusedDeclarations(std::string_view view, bool& hasDoctype)
{
    const size_t doctype = view.find("<!DOCTYPE");
    hasDoctype = doctype != std::string::npos;
    if (!hasDoctype)
        return nullptr;
    const size_t subset = view.find('[', doctype);
    const size_t close = view.find('>', doctype);
    if (subset == std::string::npos || (close != std::string::npos && close < subset))
        return nullptr;
    const size_t end = view.find("]>", subset);
    const std::string_view declarations = view.substr(subset, end == std::string::npos ? std::string::npos : end - subset);
    if (declarations.find('%') != std::string::npos)
        return "parameter entities are not read";
    const size_t attlist = declarations.find("<!ATTLIST");
    if (attlist != std::string::npos && declarations.find('&', attlist) != std::string::npos)
        return "entity references in attribute defaults are not read";
    return nullptr;
}

// Nothing outside the document, no validation, no schema.
std::unique_ptr<xercesc::SAX2XMLReader> CreateReader(xercesc::DefaultHandler& handler,
                                                     xercesc::SecurityManager& security)
{
    std::unique_ptr<xercesc::SAX2XMLReader> reader(xercesc::XMLReaderFactory::createXMLReader());
    reader->setContentHandler(&handler);
    reader->setErrorHandler(&handler);
    reader->setEntityResolver(&handler);
    reader->setLexicalHandler(&handler);
    reader->setDeclarationHandler(&handler);
    reader->setFeature(xercesc::XMLUni::fgSAX2CoreValidation, false);
    reader->setFeature(xercesc::XMLUni::fgXercesLoadExternalDTD, false);
    reader->setFeature(xercesc::XMLUni::fgXercesDisableDefaultEntityResolution, true);
    // No schema either: a schema location is a file or an address to fetch.
    reader->setFeature(xercesc::XMLUni::fgXercesSchema, false);
    reader->setFeature(xercesc::XMLUni::fgXercesLoadSchema, false);
    reader->setProperty(xercesc::XMLUni::fgXercesSecurityManager, &security);
    return reader;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int VelkXmlReadDocument(const char* data, size_t size,
                                                                         const char* name,
                                                                         const Velk::AppEngine::SXmlReadLimits* limits,
                                                                         size_t* expandedText, IXmlDocumentSink* sink)
{
    if (!sink || !limits || (!data && size > 0))
        return Velk::AppEngine::kXmlReadInternalError;
    if (expandedText)
        *expandedText = 0;
    InitialiseXmlLibrary();
    try {
        const std::u16string systemId = ToUtf16(name);
        const XMLByte* bytes = reinterpret_cast<const XMLByte*>(data ? data : "");
        // Every expansion puts in at most the longest entity's text: so many
        // expansions keep within the text allowed.
        unsigned expansions = limits->entityExpansions;
        bool hasDoctype = false;
        size_t stride = 1;
        std::string wide;
        const std::string_view view = Velk::Serialization::XmlAsciiView(data ? data : "", size, stride, wide);
        if (const char* refused = RefusedDeclarations(view, hasDoctype)) {
            CLineSourceScope lines(*sink, CNoLines::Get());
            sink->OnXmlMessage(2, 1, (std::string("document type declaration: ") + refused).c_str());
            return Velk::AppEngine::kXmlReadCompleted;
        }
        // A value or node too long to read: the document ends before the
        // markup that holds it (where nothing would be handed on, it is not
        // read).
        SCut cut;
        Velk::Serialization::SXmlLongPart longest;
        if (Velk::Serialization::FindLongXmlPart(view, {limits->attributeBytes, limits->nodeBytes}, longest)) {
            cut.active = true;
            cut.line = longest.line;
            cut.message = Velk::Serialization::DescribeLongXmlPart(longest) + "; the document is not read further";
            if (!longest.afterElement) {
                CLineSourceScope lines(*sink, CNoLines::Get());
                sink->OnXmlMessage(2, cut.line, cut.message.c_str());
                return Velk::AppEngine::kXmlReadCompleted;
            }
        }
        const size_t readable = cut.active ? std::min(size, longest.markup * stride) : size;
        if (hasDoctype) {
            CEntityScan scan;
            xercesc::SecurityManager security;
            security.setEntityExpansionLimit(0);
            std::unique_ptr<xercesc::SAX2XMLReader> reader = CreateReader(scan, security);
            try {
                xercesc::MemBufInputSource input(bytes, readable, systemId.c_str(), false);
                reader->parse(input);
            } catch (const SStopRead&) {
            } catch (const xercesc::OutOfMemoryException&) {
                throw;
            } catch (...) {
                // The real read reports what is wrong with the document.
            }
            // Declarations that expand entities themselves are not read: the
            // read below stops where this one did, with the reader's error.
            if (!scan.IsComplete())
                expansions = 0;
            else if (scan.GetLongestEntity() > 0) {
                const size_t affordable = limits->expandedText / scan.GetLongestEntity();
                if (affordable < expansions)
                    expansions = unsigned(affordable);
            }
        }
        CXmlHandler handler(*sink, size + limits->expandedText, limits->expandedText, limits->elementDepth,
                            limits->attributeBytes, cut);
        CLineSourceScope lines(*sink, handler);
        xercesc::SecurityManager security;
        security.setEntityExpansionLimit(expansions);
        std::unique_ptr<xercesc::SAX2XMLReader> reader = CreateReader(handler, security);
        try {
            CCutSource input(bytes, readable, systemId.c_str(), cut);
            reader->parse(input);
        } catch (const SStopRead&) {
        }
        handler.TellCut();
        if (expandedText && handler.GetDeliveredText() > size)
            *expandedText = handler.GetDeliveredText() - size;
        return Velk::AppEngine::kXmlReadCompleted;
    } catch (const xercesc::OutOfMemoryException&) {
        return Velk::AppEngine::kXmlReadOutOfMemory;
    } catch (...) {
        return Velk::AppEngine::kXmlReadInternalError;
    }
}
