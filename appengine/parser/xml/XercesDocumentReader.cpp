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
#include <unordered_map>
#include <utility>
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

    // Name and replacement text (UTF-8) of each internal entity.
    const std::vector<std::pair<std::string, std::string>>& GetEntities() const { return m_entities; }

    void internalEntityDecl(const XMLCh* const name, const XMLCh* const value) override
    {
        std::string text;
        AppendUtf8(text, value);
        if (text.size() > m_longest)
            m_longest = text.size();
        m_entities.emplace_back(Utf8(name), std::move(text));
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
    std::vector<std::pair<std::string, std::string>> m_entities;
};

bool IsXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A character of a name or reference as the view shows it (a wide unit
// outside ASCII included).
bool IsNameChar(char c)
{
    return !(IsXmlSpace(c) || c == '=' || c == '"' || c == '\'' || c == '<' || c == '>' || c == '/' || c == '&' ||
             c == ';' || c == '%' || c == '[' || c == ']' || c == '(' || c == ')' || c == '|' || c == ',' || c == '?' ||
             c == '*' || c == '+' || c == '#' || c == '\0');
}

// Skips a comment or processing instruction at i (to the view's end when
// unended); false when none starts there.
bool SkipCommentOrInstruction(std::string_view view, size_t& i)
{
    for (const auto& [open, close] : {std::pair<std::string_view, std::string_view> {"<!--", "-->"}, {"<?", "?>"}}) {
        if (view.compare(i, open.size(), open) == 0) {
            const size_t end = view.find(close, i + open.size());
            i = end == std::string_view::npos ? view.size() : end + close.size();
            return true;
        }
    }
    return false;
}

// Whether an attribute value literal refers to an entity (a character
// reference is none).
bool HasEntityReference(std::string_view literal)
{
    for (size_t at = literal.find('&'); at != std::string_view::npos; at = literal.find('&', at + 1))
        if (at + 1 >= literal.size() || literal[at + 1] != '#')
            return true;
    return false;
}

// The document type declaration of a skin, read by its grammar (in the
// view, where a unit outside ASCII is no markup).
struct SDoctype
{
    // Where it starts and the index past its '>' (npos: there is none, or
    // it does not end: the reader says what is wrong).
    size_t start = std::string_view::npos;
    size_t end = std::string_view::npos;
    // What it holds that is not read, or null. The XML reader bounds the
    // entities the document expands, but not those that parameter entities
    // and attribute defaults expand inside the declaration.
    const char* refused = nullptr;
};

SDoctype ReadDoctype(std::string_view view)
{
    constexpr const char* kParameterEntities = "parameter entities are not read";
    constexpr const char* kDefaults = "entity references in attribute defaults are not read";
    SDoctype doctype;
    const size_t n = view.size();
    size_t i = 0;
    // A byte order mark, the XML declaration, spaces, comments and
    // instructions may come first.
    if (view.compare(0, 3, "\xEF\xBB\xBF") == 0)
        i = 3;
    else if (n > 0 && view[0] == Velk::Serialization::kXmlWideUnit)
        i = 1;
    while (i < n) {
        if (IsXmlSpace(view[i]))
            ++i;
        else if (!SkipCommentOrInstruction(view, i))
            break;
    }
    if (view.compare(i, 9, "<!DOCTYPE") != 0)
        return doctype;
    doctype.start = i;
    i += 9;
    // Its name and external identifier, up to the internal subset or the end.
    while (i < n && view[i] != '[') {
        const char c = view[i];
        if (c == '>') {
            doctype.end = i + 1;
            return doctype;
        }
        if (c == '"' || c == '\'') {
            const size_t close = view.find(c, i + 1);
            if (close == std::string_view::npos)
                return doctype;
            i = close;
        }
        ++i;
    }
    if (i >= n)
        return doctype;
    ++i;
    // The internal subset: declarations, comments, instructions, spaces and
    // parameter entity references, to ']' S? '>'.
    while (i < n) {
        const char c = view[i];
        if (IsXmlSpace(c)) {
            ++i;
            continue;
        }
        if (c == ']') {
            ++i;
            while (i < n && IsXmlSpace(view[i]))
                ++i;
            if (i < n && view[i] == '>')
                doctype.end = i + 1;
            return doctype;
        }
        if (c == '%') {
            doctype.refused = kParameterEntities;
            return doctype;
        }
        if (SkipCommentOrInstruction(view, i))
            continue;
        if (view.compare(i, 2, "<!") != 0)
            return doctype;
        // A declaration: its keyword, then names and literals to its '>'.
        size_t k = i + 2;
        while (k < n && IsNameChar(view[k]))
            ++k;
        const std::string_view keyword = view.substr(i + 2, k - i - 2);
        bool external = false;
        for (i = k; i < n && view[i] != '>';) {
            const char d = view[i];
            if (d == '"' || d == '\'') {
                const size_t close = view.find(d, i + 1);
                if (close == std::string_view::npos)
                    return doctype;
                const std::string_view literal = view.substr(i + 1, close - i - 1);
                // An entity's value may refer to parameter entities, an
                // attribute's default to general ones; identifiers are text.
                if (keyword == "ENTITY" && !external && literal.find('%') != std::string_view::npos) {
                    doctype.refused = kParameterEntities;
                    return doctype;
                }
                if (keyword == "ATTLIST" && HasEntityReference(literal)) {
                    doctype.refused = kDefaults;
                    return doctype;
                }
                i = close + 1;
                continue;
            }
            // A parameter entity declared, or referred to inside a declaration.
            if (d == '%') {
                doctype.refused = kParameterEntities;
                return doctype;
            }
            if (IsNameChar(d)) {
                size_t w = i;
                while (w < n && IsNameChar(view[w]))
                    ++w;
                const std::string_view word = view.substr(i, w - i);
                if (word == "SYSTEM" || word == "PUBLIC")
                    external = true;
                i = w;
                continue;
            }
            ++i;
        }
        if (i >= n)
            return doctype;
        ++i;
    }
    return doctype;
}

// What the internal entities of a document make of its attributes: each
// value's length with its references expanded, known before the reader
// builds any of it. Names are compared in the view's form, where a run of
// characters outside ASCII is one wide unit: two names alike there count
// as the longer.
class CEntityLengths
{
public:
    // Past this a length only counts as too long.
    static constexpr size_t kHuge = size_t(1) << 60;

    struct SFound
    {
        size_t at = 0;
        bool afterElement = false;
        std::string element;
        std::string attribute;
        // The entity whose markup holds it, for one found in a reference.
        std::string entity;
    };

    void Add(const std::string& name, const std::string& value)
    {
        SEntity& entity = m_entities[Key(name)];
        if (value.size() >= entity.value.size())
            entity.value = value;
    }

    bool IsEmpty() const { return m_entities.empty(); }

    // The first attribute in the markup (the document after its type
    // declaration) longer than limit, expanded.
    bool FindLongAttribute(std::string_view markup, size_t offset, size_t limit, SFound& found)
    {
        return Longest(markup, 0, limit, &found, offset) > limit;
    }

private:
    struct SEntity
    {
        std::string value;
        size_t length = kUnknown;
        size_t longestAttribute = kUnknown;
        bool expanding = false;
    };
    static constexpr size_t kUnknown = size_t(-1);
    // Entities nest no deeper in a real document.
    static constexpr int kMaxDepth = 64;

    static std::string Key(std::string_view name)
    {
        std::string key;
        for (const char c : name) {
            const bool wide = static_cast<unsigned char>(c) >= 0x80;
            if (!wide || key.empty() || key.back() != Velk::Serialization::kXmlWideUnit)
                key.push_back(wide ? Velk::Serialization::kXmlWideUnit : c);
        }
        return key;
    }

    static size_t Add(size_t a, size_t b) { return std::min(a + std::min(b, kHuge), kHuge); }

    // The reference at text[i] ('&'): its name, and i past its ';'; false
    // when none is there.
    static bool Reference(std::string_view text, size_t& i, std::string_view& name)
    {
        size_t end = i + 1;
        if (end < text.size() && text[end] == '#')
            ++end;
        while (end < text.size() && IsNameChar(text[end]))
            ++end;
        if (end >= text.size() || text[end] != ';' || end == i + 1)
            return false;
        name = text.substr(i + 1, end - i - 1);
        i = end + 1;
        return true;
    }

    // Bytes of UTF-8 a character reference makes.
    static size_t CharacterBytes(std::string_view name)
    {
        uint32_t code = 0;
        const bool hex = name.size() > 1 && name[1] == 'x';
        for (size_t k = hex ? 2 : 1; k < name.size() && code <= 0x10FFFF; ++k) {
            const char c = name[k];
            const int digit = c >= '0' && c <= '9' ? c - '0'
                              : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                            : 0;
            code = code * (hex ? 16 : 10) + uint32_t(digit);
        }
        return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    }

    SEntity* Find(std::string_view name)
    {
        const auto it = m_entities.find(Key(name));
        return it == m_entities.end() ? nullptr : &it->second;
    }

    // Runs one measure of an entity once, guarding against recursion (which
    // the reader refuses) and depth.
    template <class Measure>
    size_t OfEntity(SEntity& entity, size_t SEntity::*memo, int depth, Measure measure)
    {
        if (entity.*memo != kUnknown)
            return entity.*memo;
        if (depth >= kMaxDepth)
            return kHuge;
        if (entity.expanding)
            return 0;
        entity.expanding = true;
        const size_t result = measure(std::string_view(entity.value), depth + 1);
        entity.expanding = false;
        entity.*memo = result;
        return result;
    }

    // Bytes a value makes, its references expanded.
    size_t Length(std::string_view text, int depth)
    {
        size_t length = 0;
        for (size_t i = 0; i < text.size() && length < kHuge;) {
            std::string_view name;
            if (text[i] != '&' || !Reference(text, i, name)) {
                ++length;
                ++i;
                continue;
            }
            if (name[0] == '#') {
                length = Add(length, CharacterBytes(name));
            } else if (name == "lt" || name == "gt" || name == "amp" || name == "apos" || name == "quot") {
                length = Add(length, 1);
            } else if (SEntity* entity = Find(name)) {
                length = Add(length, OfEntity(*entity, &SEntity::length, depth,
                                              [this](std::string_view value, int d) { return Length(value, d); }));
            }
        }
        return length;
    }

    // The longest attribute value that markup makes, expanded; with found,
    // stops at the first one longer than limit.
    size_t Longest(std::string_view text, int depth, size_t limit, SFound* found, size_t offset = 0)
    {
        const size_t n = text.size();
        size_t longest = 0;
        bool sawElement = false;
        for (size_t i = 0; i < n;) {
            const char c = text[i];
            if (c == '&') {
                const size_t at = i;
                std::string_view name;
                if (!Reference(text, i, name))
                    ++i;
                else if (SEntity* entity = Find(name)) {
                    const size_t inside =
                        OfEntity(*entity, &SEntity::longestAttribute, depth, [this](std::string_view value, int d) {
                            return Longest(value, d, kUnknown, nullptr);
                        });
                    longest = std::max(longest, inside);
                    if (found && inside > limit) {
                        found->at = offset + at;
                        found->afterElement = sawElement;
                        found->entity = std::string(name);
                        return longest;
                    }
                }
                continue;
            }
            if (c != '<') {
                ++i;
                continue;
            }
            if (SkipCommentOrInstruction(text, i))
                continue;
            if (text.compare(i, 9, "<![CDATA[") == 0) {
                const size_t close = text.find("]]>", i + 9);
                i = close == std::string_view::npos ? n : close + 3;
                continue;
            }
            // A tag: its names and quoted values.
            const size_t open = i;
            const bool start = i + 1 < n && text[i + 1] != '/' && text[i + 1] != '!';
            std::string_view element;
            std::string_view attribute;
            for (++i; i < n && text[i] != '>' && text[i] != '<';) {
                const char d = text[i];
                if (d == '"' || d == '\'') {
                    const size_t close = std::min(text.find(d, i + 1), n);
                    const size_t length = Length(text.substr(i + 1, close - i - 1), depth);
                    longest = std::max(longest, length);
                    if (found && length > limit) {
                        found->at = offset + open;
                        found->afterElement = sawElement;
                        found->element = std::string(element);
                        found->attribute = std::string(attribute);
                        return longest;
                    }
                    i = close + 1;
                } else if (IsNameChar(d)) {
                    const size_t w = i;
                    while (i < n && IsNameChar(text[i]))
                        ++i;
                    (element.empty() ? element : attribute) = text.substr(w, i - w);
                } else {
                    ++i;
                }
            }
            if (start)
                sawElement = true;
        }
        return longest;
    }

    std::unordered_map<std::string, SEntity> m_entities;
};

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
        size_t stride = 1;
        std::string wide;
        const std::string_view view = Velk::Serialization::XmlAsciiView(data ? data : "", size, stride, wide);
        const SDoctype doctype = ReadDoctype(view);
        if (doctype.refused) {
            CLineSourceScope lines(*sink, CNoLines::Get());
            sink->OnXmlMessage(2, 1, (std::string("document type declaration: ") + doctype.refused).c_str());
            return Velk::AppEngine::kXmlReadCompleted;
        }
        // Where it is unsure, the entities are measured as well.
        const bool hasDoctype = doctype.start != std::string_view::npos || view.find("<!DOCTYPE") != std::string_view::npos;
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
        size_t readable = cut.active ? std::min(size, longest.markup * stride) : size;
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
            // An attribute its entities make too long ends the document
            // before the markup that holds it, as one its bytes make too long.
            CEntityLengths entities;
            for (const auto& [entity, value] : scan.GetEntities())
                if (!entity.empty() && entity[0] != '%')
                    entities.Add(entity, value);
            const size_t from = doctype.end != std::string_view::npos ? doctype.end : 0;
            CEntityLengths::SFound found;
            if (scan.IsComplete() && !entities.IsEmpty() && limits->attributeBytes > 0 && from * stride < readable &&
                entities.FindLongAttribute(view.substr(from, readable / stride - from), from, limits->attributeBytes,
                                           found)) {
                cut.active = true;
                cut.line = 1 + int(std::count(view.begin(), view.begin() + std::ptrdiff_t(found.at), '\n'));
                cut.message = (found.entity.empty() ? "attribute '" + Shown(found.attribute) + "' of <" +
                                                          Shown(found.element) + ">"
                                                    : "an attribute in entity '" + Shown(found.entity) + "'") +
                              " is longer than " + std::to_string(limits->attributeBytes) +
                              " bytes as read, its entities expanded; the document is not read further";
                if (!found.afterElement) {
                    CLineSourceScope lines(*sink, CNoLines::Get());
                    sink->OnXmlMessage(2, cut.line, cut.message.c_str());
                    return Velk::AppEngine::kXmlReadCompleted;
                }
                readable = found.at * stride;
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
