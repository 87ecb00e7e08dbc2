#include "core/serialization/CXmlDataObject.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <tinyxml2.h>
#include <utf8.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <locale>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "core/files/ConfinedFiles.h"
#include "core/serialization/Base64.h"
#include "core/serialization/NumberText.h"
#include "core/serialization/TNameTable.h"
#include "core/serialization/ParseXmlContent.h"
#include "core/serialization/XmlMarkupScan.h"
#include "core/serialization/XmlNames.h"
#include "core/utilities/StringFunctions.h"

namespace Velk::Serialization {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace {

// Element levels a document may have: the root, the objects below it and a value
// element of modes 1 and 2.
constexpr int kMaxElementDepth = CXmlBaseDataObject::kMaxObjectDepth + 2;

// A copy the caller frees with delete[]; a missing text reads as empty.
char* CopyText(const char* text)
{
    return Velk::CoreUtilities::DuplicateString(Velk::CoreUtilities::NonNull(text));
}

const char* const kNameAttribute = "name";

// Bytes of a text as the document prints it, in an attribute or as element text.
size_t PrintedSize(const char* text, bool attribute)
{
    size_t size = 0;
    for (const char* p = text; *p; ++p) {
        switch (*p) {
        case '&':
            size += 5;
            break;
        case '<':
        case '>':
            size += 4;
            break;
        case '"':
        case '\'':
            size += attribute ? 6 : 1;
            break;
        default:
            ++size;
        }
    }
    return size;
}

bool IsXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// ---- names of large elements ----

// tinyxml2 keeps an element's attributes in a list that it searches from the head for
// every read and write, which makes an element with many values quadratic to write and
// read. Elements of a data object's document with more than a few attributes and children
// get an index of their names, kept in the element's user data: finding a name costs a
// hash lookup and appending a new one no walk. Documents of data objects are changed only
// through data objects, which keep the indexes up to date; an element of another document
// has none.

// The user data of documents whose elements may carry an index.
char g_indexedDocument;

// The first attribute of an element: tinyxml2 appends a new attribute behind the last one
// that its search visits, so a search that starts at the last attribute appends at once.
struct CRootAttributeTag
{
    using type = tinyxml2::XMLAttribute* XMLElement::*;
};
CRootAttributeTag::type RootAttributeMember(CRootAttributeTag);
template <class Tag, typename Tag::type Member>
struct TExposeMember
{
    friend typename Tag::type RootAttributeMember(Tag) { return Member; }
};
template struct TExposeMember<CRootAttributeTag, &XMLElement::_rootAttribute>;
static_assert(TIXML2_MAJOR_VERSION >= 6 && TIXML2_MAJOR_VERSION <= 10,
              "the attribute list of this tinyxml2 is not known");

class CElementIndex
{
public:
    // Elements with up to this many attributes and children are searched as they are.
    static constexpr int kSmall = 16;

    // The index of an element, built on first use; null for a small element and for an
    // element of a document that is no data object's.
    static CElementIndex* Of(XMLElement* element)
    {
        if (auto* index = static_cast<CElementIndex*>(element->GetUserData()))
            return index;
        const XMLDocument* document = element->GetDocument();
        if (!document || document->GetUserData() != &g_indexedDocument)
            return nullptr;
        int count = 0;
        for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a && count <= kSmall; a = a->Next())
            ++count;
        for (const XMLElement* c = element->FirstChildElement(); c && count <= kSmall; c = c->NextSiblingElement())
            ++count;
        if (count <= kSmall)
            return nullptr;
        auto* index = new CElementIndex(*element);
        element->SetUserData(index);
        return index;
    }

    // Drops the indexes of a node and of everything below it, before they go.
    static void DropBelow(tinyxml2::XMLNode* node)
    {
        std::vector<tinyxml2::XMLNode*> pending {node};
        while (!pending.empty()) {
            tinyxml2::XMLNode* n = pending.back();
            pending.pop_back();
            if (XMLElement* e = n->ToElement())
                Drop(e);
            for (tinyxml2::XMLNode* c = n->FirstChild(); c; c = c->NextSibling())
                if (c->ToElement())
                    pending.push_back(c);
        }
    }

    // Drops the index of one element (one that a write of another layout mode changes).
    static void Drop(XMLElement* element)
    {
        delete static_cast<CElementIndex*>(element->GetUserData());
        element->SetUserData(nullptr);
    }

    const tinyxml2::XMLAttribute* FindAttribute(const char* name) const { return m_attributes.Find(name); }

    // The first child element of that name.
    XMLElement* FindChild(const char* name) const { return m_children.Find(name); }

    void RemoveAttribute(XMLElement& element, const char* name)
    {
        const tinyxml2::XMLAttribute* attribute = m_attributes.Find(name);
        if (!attribute)
            return;
        const bool last = attribute == m_last;
        m_attributes.Remove(name); // before the name it views goes
        element.DeleteAttribute(name);
        if (last) {
            m_last = nullptr;
            for (const tinyxml2::XMLAttribute* a = element.FirstAttribute(); a; a = a->Next())
                m_last = const_cast<tinyxml2::XMLAttribute*>(a);
        }
    }

    // Removes `child`, the first child element of its name.
    void RemoveChild(XMLElement& element, XMLElement* child)
    {
        XMLElement* next = child->NextSiblingElement(child->Name());
        m_children.Remove(child->Name());
        DropBelow(child);
        element.DeleteChild(child);
        if (next)
            m_children.Add(next->Name(), next);
    }

    // Appends an attribute whose name the element does not have.
    void AppendAttribute(XMLElement& element, const char* name, const char* value)
    {
        if (m_last && m_last->Next())
            Rebuild(element); // appended to behind the index's back
        tinyxml2::XMLAttribute*& root = element.*RootAttributeMember(CRootAttributeTag {});
        tinyxml2::XMLAttribute* added;
        if (!m_last) {
            element.SetAttribute(name, value);
            added = root;
        } else {
            // The search starts at the last attribute; the head comes back whatever happens.
            struct CRestore
            {
                tinyxml2::XMLAttribute*& root;
                tinyxml2::XMLAttribute* head;
                ~CRestore() { root = head; }
            } restore {root, root};
            root = m_last;
            element.SetAttribute(name, value);
            added = const_cast<tinyxml2::XMLAttribute*>(m_last->Next());
        }
        m_last = added;
        m_attributes.Add(added->Name(), added);
    }

    // Notes a child element appended at the end.
    void AddChild(XMLElement* child)
    {
        if (!m_children.Find(child->Name()))
            m_children.Add(child->Name(), child);
    }

    void Reset()
    {
        m_attributes.Clear();
        m_children.Clear();
        m_last = nullptr;
    }

private:
    explicit CElementIndex(XMLElement& element) { Rebuild(element); }

    void Rebuild(XMLElement& element)
    {
        Reset();
        for (const tinyxml2::XMLAttribute* a = element.FirstAttribute(); a; a = a->Next()) {
            m_last = const_cast<tinyxml2::XMLAttribute*>(a);
            m_attributes.Add(a->Name(), m_last);
        }
        for (XMLElement* c = element.FirstChildElement(); c; c = c->NextSiblingElement())
            AddChild(c); // the first of a name stays
    }

    // The names are those held by the attributes and elements themselves.
    TNameTable<tinyxml2::XMLAttribute> m_attributes;
    TNameTable<XMLElement> m_children;
    tinyxml2::XMLAttribute* m_last = nullptr;
};

// ---- printing ----

// The characters written as references (and the NUL that ends a text): in attribute
// values the markup characters, both quotes, TAB, LF and CR (an XML parser reads the
// first two as spaces and the last as LF); in texts the markup characters and CR.
struct CEscapes
{
    bool marks[256] = {};
    constexpr explicit CEscapes(bool attribute)
    {
        for (unsigned char c : {'\0', '&', '<', '>', '\r'})
            marks[c] = true;
        if (attribute)
            for (unsigned char c : {'"', '\'', '\t', '\n'})
                marks[c] = true;
    }
};
constexpr CEscapes kAttributeEscapes {true};
constexpr CEscapes kTextEscapes {false};

const char* Reference(char c)
{
    switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&apos;";
    case '\r': return "&#13;";
    case '\t': return "&#9;";
    case '\n': return "&#10;";
    default: return "&#32;";
    }
}

// The first character at or after p that escaped marks (the NUL at the latest).
const char* SkipPlain(const char* p, const bool* escaped)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    // Four at a time, each checked before the next is read: nothing past the NUL is read.
    for (;; u += 4) {
        if (escaped[u[0]])
            return reinterpret_cast<const char*>(u);
        if (escaped[u[1]])
            return reinterpret_cast<const char*>(u + 1);
        if (escaped[u[2]])
            return reinterpret_cast<const char*>(u + 2);
        if (escaped[u[3]])
            return reinterpret_cast<const char*>(u + 3);
    }
}

// A text as the printers write it: runs of plain characters (run(p, n)) between the
// references of escaped ones (reference(r)). A text of blanks alone begins with a
// reference: tinyxml2 drops blank texts.
template <class Run, class Ref>
void ForEachEscaped(const char* text, bool attribute, Run&& run, Ref&& reference)
{
    const char* p = text;
    if (IsXmlSpace(*p)) {
        const char* q = p;
        while (IsXmlSpace(*q))
            ++q;
        if (!*q) {
            reference(Reference(*p));
            ++p;
        }
    }
    const bool* escaped = attribute ? kAttributeEscapes.marks : kTextEscapes.marks;
    const char* start = p;
    for (;; ++p) {
        p = SkipPlain(p, escaped);
        if (!*p)
            break;
        run(start, size_t(p - start));
        reference(Reference(*p));
        start = p + 1;
    }
    run(start, size_t(p - start));
}

// tinyxml2's printer with the escapes that make its output both XML 1.0 and readable
// back unchanged: TAB, LF and CR become character references in attribute values (an
// XML parser would read them as spaces), CR in texts (it would become LF), and a text of
// blanks alone starts with a reference (tinyxml2 drops blank texts). It refuses to go
// deeper than a document may be read.
class CPrinter : public tinyxml2::XMLPrinter
{
public:
    explicit CPrinter(bool compact)
        : XMLPrinter(nullptr, compact)
        , m_compact(compact)
    {
    }

    bool IsComplete() const { return !m_tooDeep; }

    bool VisitEnter(const XMLElement& element, const tinyxml2::XMLAttribute* attribute) override
    {
        if (++m_depth > kMaxElementDepth) {
            m_tooDeep = true;
            return false;
        }
        const tinyxml2::XMLNode* parent = element.Parent();
        const XMLElement* parentElement = parent ? parent->ToElement() : nullptr;
        OpenElement(element.Name(), parentElement ? CompactMode(*parentElement) : m_compact);
        for (; attribute; attribute = attribute->Next()) {
            Putc(' ');
            Write(attribute->Name());
            Write("=\"");
            WriteEscaped(attribute->Value(), true);
            Putc('"');
        }
        return true;
    }

    bool VisitExit(const XMLElement& element) override
    {
        // Called for a refused element too, which was never opened.
        if (m_depth-- > kMaxElementDepth)
            return false;
        return XMLPrinter::VisitExit(element);
    }

    bool Visit(const tinyxml2::XMLText& text) override
    {
        if (text.CData())
            return XMLPrinter::Visit(text);
        PushText("", false); // seals the open element and marks it as holding text
        WriteEscaped(text.Value(), false);
        return true;
    }

private:
    void WriteEscaped(const char* text, bool attribute)
    {
        ForEachEscaped(
            text, attribute, [this](const char* run, size_t n) { Write(run, n); },
            [this](const char* reference) { Write(reference); });
    }

    bool m_compact;
    int m_depth = 0;
    bool m_tooDeep = false;
};

// The compact print of a document, as CPrinter(true) gives it, written straight into the
// block that the caller gets: sized once from the lengths of the document's names and
// texts (references only grow it past its margin), with no buffer grown by doubling and
// no copy of the finished text.
class CCompactPrinter
{
public:
    // Null for a document deeper than a document may be read.
    char* Print(const XMLDocument& document)
    {
        size_t size = 0;
        if (!Measure(document, 0, size))
            return nullptr;
        const size_t capacity = size + size / 16 + 64;
        m_text.reset(new char[capacity]);
        m_cursor = m_text.get();
        m_end = m_cursor + capacity;
        WriteNode(document);
        *m_cursor = 0;
        return m_text.release();
    }

private:
    // Bytes of the text before references, false beyond the depth limit.
    static bool Measure(const tinyxml2::XMLNode& node, int depth, size_t& size)
    {
        if (const XMLElement* element = node.ToElement()) {
            if (depth > kMaxElementDepth)
                return false;
            const size_t name = std::strlen(element->Name());
            size += 2 * name + 5; // "<name" and "></name>" or "/>"
            for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next())
                size += std::strlen(a->Name()) + std::strlen(a->Value()) + 4;
        } else if (const tinyxml2::XMLText* text = node.ToText()) {
            size += std::strlen(text->Value()) + 12;
        } else if (!node.ToDocument()) {
            size += std::strlen(node.Value()) + 7;
        } else if (static_cast<const XMLDocument&>(node).HasBOM()) {
            size += 3;
        }
        for (const tinyxml2::XMLNode* child = node.FirstChild(); child; child = child->NextSibling())
            if (!Measure(*child, depth + (node.ToElement() || node.ToDocument() ? 1 : 0), size))
                return false;
        return true;
    }

    void WriteNode(const tinyxml2::XMLNode& node)
    {
        if (const XMLElement* element = node.ToElement()) {
            Put("<");
            Put(element->Name());
            for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
                Put(" ");
                Put(a->Name());
                Put("=\"");
                PutEscaped(a->Value(), true);
                Put("\"");
            }
            if (!element->FirstChild()) {
                Put("/>");
                return;
            }
            Put(">");
            WriteChildren(node);
            Put("</");
            Put(element->Name());
            Put(">");
        } else if (const tinyxml2::XMLText* text = node.ToText()) {
            if (text->CData()) {
                Put("<![CDATA[");
                Put(text->Value());
                Put("]]>");
            } else {
                PutEscaped(text->Value(), false);
            }
        } else if (node.ToComment()) {
            Put("<!--");
            Put(node.Value());
            Put("-->");
        } else if (node.ToDeclaration()) {
            Put("<?");
            Put(node.Value());
            Put("?>");
        } else if (node.ToUnknown()) {
            Put("<!");
            Put(node.Value());
            Put(">");
        } else {
            if (static_cast<const XMLDocument&>(node).HasBOM())
                Put("\xEF\xBB\xBF");
            WriteChildren(node);
        }
    }

    void WriteChildren(const tinyxml2::XMLNode& node)
    {
        for (const tinyxml2::XMLNode* child = node.FirstChild(); child; child = child->NextSibling())
            WriteNode(*child);
    }

    void PutEscaped(const char* text, bool attribute)
    {
        ForEachEscaped(
            text, attribute, [this](const char* run, size_t n) { Put(run, n); },
            [this](const char* reference) { Put(reference); });
    }

    void Put(const char* text) { Put(text, std::strlen(text)); }
    void Put(const char* text, size_t n)
    {
        if (size_t(m_end - m_cursor) <= n)
            Grow(n);
        std::memcpy(m_cursor, text, n);
        m_cursor += n;
    }

    // Room for n more bytes and the NUL, when references outran the margin.
    void Grow(size_t n)
    {
        const size_t used = size_t(m_cursor - m_text.get());
        const size_t capacity = std::max(used + n + 1, (used + n) * 3 / 2 + 64);
        std::unique_ptr<char[]> text(new char[capacity]);
        std::memcpy(text.get(), m_text.get(), used);
        m_text = std::move(text);
        m_cursor = m_text.get() + used;
        m_end = m_text.get() + capacity;
    }

    std::unique_ptr<char[]> m_text;
    char* m_cursor = nullptr;
    char* m_end = nullptr;
};

// ---- reading documents beyond tinyxml2's depth ----

// libxml2, with the Unicode library it brings, is opened when the first
// document too deep for tinyxml2 arrives, not with libvelk: few processes
// ever read one.
struct CLibXml
{
    decltype(&xmlReadMemory) readMemory = nullptr;
    decltype(&xmlDocGetRootElement) rootElement = nullptr;
    decltype(&xmlFreeDoc) freeDoc = nullptr;
};

const CLibXml* LibXml()
{
    static CLibXml library;
    static bool opened = false;
    static std::once_flag once;
    std::call_once(once, [] {
        void* handle = dlopen(VELK_LIBXML2_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return;
        const auto init = reinterpret_cast<decltype(&xmlInitParser)>(dlsym(handle, "xmlInitParser"));
        library.readMemory = reinterpret_cast<decltype(&xmlReadMemory)>(dlsym(handle, "xmlReadMemory"));
        library.rootElement = reinterpret_cast<decltype(&xmlDocGetRootElement)>(dlsym(handle, "xmlDocGetRootElement"));
        library.freeDoc = reinterpret_cast<decltype(&xmlFreeDoc)>(dlsym(handle, "xmlFreeDoc"));
        opened = init && library.readMemory && library.rootElement && library.freeDoc;
        if (opened)
            init();
    });
    return opened ? &library : nullptr;
}

std::string QualifiedName(const xmlNs* ns, const xmlChar* name)
{
    std::string text;
    if (ns && ns->prefix)
        text.append(reinterpret_cast<const char*>(ns->prefix)).push_back(':');
    return text.append(reinterpret_cast<const char*>(name));
}

// An entity that was not expanded stays as its reference, as tinyxml2 keeps it.
void AppendContent(std::string& text, const xmlNode* node)
{
    if (node->type == XML_ENTITY_REF_NODE)
        text.append("&").append(reinterpret_cast<const char*>(node->name)).append(";");
    else if (node->content)
        text.append(reinterpret_cast<const char*>(node->content));
}

bool IsBlank(const std::string& text)
{
    for (char c : text)
        if (!IsXmlSpace(c))
            return false;
    return true;
}

// Copies the children of one libxml2 element into a tinyxml2 element; the element
// children are queued for the caller to copy in turn, so that no depth costs stack.
// Blank texts beside elements are layout and go, as tinyxml2 drops them.
struct CPendingElement
{
    const xmlNode* from;
    XMLElement* to;
    int depth;
};

void CopyChildren(const CPendingElement& item, std::vector<CPendingElement>& pending)
{
    XMLDocument* document = item.to->GetDocument();
    for (const xmlNs* ns = item.from->nsDef; ns; ns = ns->next) {
        std::string name = "xmlns";
        if (ns->prefix)
            name.append(":").append(reinterpret_cast<const char*>(ns->prefix));
        item.to->SetAttribute(name.c_str(), ns->href ? reinterpret_cast<const char*>(ns->href) : "");
    }
    for (const xmlAttr* a = item.from->properties; a; a = a->next) {
        std::string value;
        for (const xmlNode* v = a->children; v; v = v->next)
            AppendContent(value, v);
        item.to->SetAttribute(QualifiedName(a->ns, a->name).c_str(), value.c_str());
    }
    bool hasElements = false;
    for (const xmlNode* c = item.from->children; c && !hasElements; c = c->next)
        hasElements = c->type == XML_ELEMENT_NODE;
    std::string run;
    bool inRun = false;
    auto flush = [&] {
        if (inRun && !(hasElements && IsBlank(run)))
            item.to->InsertEndChild(document->NewText(run.c_str()));
        run.clear();
        inRun = false;
    };
    for (const xmlNode* c = item.from->children; c; c = c->next) {
        switch (c->type) {
        case XML_TEXT_NODE:
        case XML_ENTITY_REF_NODE:
            AppendContent(run, c);
            inRun = true;
            break;
        case XML_CDATA_SECTION_NODE: {
            flush();
            tinyxml2::XMLText* text = document->NewText(c->content ? reinterpret_cast<const char*>(c->content) : "");
            text->SetCData(true);
            item.to->InsertEndChild(text);
            break;
        }
        case XML_COMMENT_NODE:
            flush();
            item.to->InsertEndChild(document->NewComment(c->content ? reinterpret_cast<const char*>(c->content) : ""));
            break;
        case XML_ELEMENT_NODE: {
            flush();
            XMLElement* child = document->NewElement(QualifiedName(c->ns, c->name).c_str());
            item.to->InsertEndChild(child);
            pending.push_back({c, child, item.depth + 1});
            break;
        }
        default:
            break; // processing instructions and the like carry no values
        }
    }
    flush();
}

bool StartsWithDeclaration(const char* text, size_t length)
{
    size_t i = 0;
    if (length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0)
        i = 3;
    while (i < length && IsXmlSpace(text[i]))
        ++i;
    return length - i >= 5 && std::memcmp(text + i, "<?xml", 5) == 0;
}

// Reads a document that tinyxml2 refused for its depth alone. libxml2 parses without
// recursion; external entities are never loaded and entities never expanded.
bool ParseDeepDocument(XMLDocument& document, const char* text, size_t length)
{
    if (length > size_t(std::numeric_limits<int>::max()))
        return false;
    const CLibXml* libxml = LibXml();
    if (!libxml)
        return false;
    xmlDoc* parsed = libxml->readMemory(text, int(length), nullptr, "UTF-8",
                                        XML_PARSE_HUGE | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!parsed)
        return false;
    const xmlNode* root = libxml->rootElement(parsed);
    bool ok = root != nullptr;
    if (ok) {
        if (StartsWithDeclaration(text, length))
            document.InsertEndChild(document.NewDeclaration());
        XMLElement* top = document.NewElement(QualifiedName(root->ns, root->name).c_str());
        document.InsertEndChild(top);
        std::vector<CPendingElement> pending {{root, top, 1}};
        while (ok && !pending.empty()) {
            const CPendingElement item = pending.back();
            pending.pop_back();
            ok = item.depth <= kMaxElementDepth;
            if (ok)
                CopyChildren(item, pending);
        }
    }
    libxml->freeDoc(parsed);
    if (!ok)
        document.Clear();
    return ok;
}

// Infinities and NaN as the writer prints them; anything else is left to the lenient
// stream extraction.
template <class T>
bool ReadSpecialNumber(const char* text, T& value)
{
    if constexpr (std::is_floating_point_v<T>) {
        while (IsXmlSpace(*text))
            ++text;
        const bool negative = *text == '-';
        if (*text == '-' || *text == '+')
            ++text;
        if (std::strcmp(text, "inf") == 0) {
            value = negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
            return true;
        }
        if (std::strcmp(text, "nan") == 0) {
            value = negative ? -std::numeric_limits<T>::quiet_NaN() : std::numeric_limits<T>::quiet_NaN();
            return true;
        }
    }
    (void)text;
    (void)value;
    return false;
}

int DepthBelowRoot(const XMLElement* element)
{
    int depth = 0;
    for (const tinyxml2::XMLNode* n = element ? element->Parent() : nullptr; n && n->ToElement(); n = n->Parent())
        ++depth;
    return depth;
}

} // namespace

CXmlBaseDataObject::CXmlBaseDataObject(XMLElement* element, int mode,
                                       const Velk::Containers::IConstNamedAttributes* context, bool incremental)
    : m_element(element), m_mode(mode), m_context(context), m_incremental(incremental),
      m_depth(DepthBelowRoot(element))
{
}

CXmlBaseDataObject::CXmlBaseDataObject(XMLElement* element, const CXmlBaseDataObject& parent)
    : m_element(element), m_mode(parent.m_mode), m_context(parent.m_context), m_incremental(parent.m_incremental),
      m_depth(parent.m_depth + 1)
{
}

void CXmlBaseDataObject::SetElement(XMLElement* element)
{
    m_element = element;
    m_depth = DepthBelowRoot(element);
}

void CXmlBaseDataObject::SetState(int mode, const Velk::Containers::IConstNamedAttributes* context, bool incremental)
{
    m_mode = mode;
    m_context = context;
    m_incremental = incremental;
}

XMLElement* CXmlBaseDataObject::FindChild(const char* name) const
{
    if (!m_element || !name)
        return nullptr;
    if (m_mode == 0 && *name)
        if (const CElementIndex* index = CElementIndex::Of(m_element))
            return index->FindChild(name);
    if (m_mode != 2)
        return *name ? m_element->FirstChildElement(name) : nullptr;
    for (XMLElement* child = m_element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const char* n = child->Attribute(kNameAttribute);
        if (n && std::strcmp(n, name) == 0)
            return child;
    }
    return nullptr;
}

const char* CXmlBaseDataObject::FindText(const char* name) const
{
    if (!m_element || !name)
        return nullptr;
    if (m_mode == 0) {
        if (const CElementIndex* index = CElementIndex::Of(m_element)) {
            const tinyxml2::XMLAttribute* attribute = index->FindAttribute(name);
            return attribute ? attribute->Value() : nullptr;
        }
        return m_element->Attribute(name);
    }
    const XMLElement* child = FindChild(name);
    return child ? child->GetText() : nullptr;
}

bool CXmlBaseDataObject::Has(const char* name) const
{
    if (!m_element || !name)
        return false;
    if (m_mode == 0 && FindText(name))
        return true;
    return FindChild(name) != nullptr;
}

bool CXmlBaseDataObject::Remove(const char* name)
{
    if (!m_element)
        return false;
    if (!name)
        return true;
    if (m_mode == 0) {
        if (CElementIndex* index = CElementIndex::Of(m_element)) {
            index->RemoveAttribute(*m_element, name);
            if (XMLElement* child = *name ? index->FindChild(name) : nullptr)
                index->RemoveChild(*m_element, child);
            return true;
        }
        m_element->DeleteAttribute(name);
    } else {
        CElementIndex::Drop(m_element);
    }
    if (XMLElement* child = FindChild(name)) {
        CElementIndex::DropBelow(child);
        m_element->DeleteChild(child);
    }
    return true;
}

void CXmlBaseDataObject::Clear()
{
    if (!m_element)
        return;
    if (m_mode == 0) {
        while (const tinyxml2::XMLAttribute* a = m_element->FirstAttribute()) {
            const std::string attributeName = a->Name();
            m_element->DeleteAttribute(attributeName.c_str());
        }
    }
    for (tinyxml2::XMLNode* child = m_element->FirstChild(); child; child = child->NextSibling())
        CElementIndex::DropBelow(child);
    CElementIndex::Drop(m_element);
    m_element->DeleteChildren();
}

bool CXmlBaseDataObject::IsIncremental() const { return m_incremental; }

const Velk::Containers::IConstNamedAttributes* CXmlBaseDataObject::GetContext() const { return m_context; }

// ---- writers ----

bool CXmlBaseDataObject::CanWrite(const char* name) const
{
    if (!m_element || !m_element->GetDocument() || !name || !*name)
        return false;
    // Mode 2 keeps names in an attribute value, where any text will do.
    return m_mode == 2 ? IsXmlText(name) : IsXmlName(name);
}

bool CXmlBaseDataObject::WriteText(const char* name, const char* text, const char* typeElement)
{
    if (!text)
        text = "";
    if (!CanWrite(name) || !IsXmlText(text))
        return false;
    return WriteCheckedText(name, text, typeElement);
}

bool CXmlBaseDataObject::WriteCheckedText(const char* name, const char* text, const char* typeElement)
{
    // What would not read back is not written.
    if (PrintedSize(text, m_mode == 0) > kMaxXmlDataBytes)
        return false;
    Remove(name);
    if (m_mode == 0) {
        if (CElementIndex* index = CElementIndex::Of(m_element))
            index->AppendAttribute(*m_element, name, text);
        else
            m_element->SetAttribute(name, text);
        return true;
    }
    XMLElement* child = m_element->GetDocument()->NewElement(m_mode == 2 ? typeElement : name);
    if (m_mode == 2)
        child->SetAttribute(kNameAttribute, name);
    if (*text)
        child->SetText(text);
    m_element->InsertEndChild(child);
    return true;
}

template <class T>
bool CXmlBaseDataObject::WriteNumber(const char* name, const T& value, int precision, const char* typeElement)
{
    if (!CanWrite(name))
        return false;
    // The text a classic-locale stream gives with that precision: general notation
    // ("%.*g") for floating point, where a float goes as its double; plain decimal for
    // integers. Either is plain ASCII that XML holds as it is.
    char text[64];
    char* end;
    if constexpr (std::is_floating_point_v<T>) {
        end = WriteGeneralNumber(text, text + sizeof text - 1, double(value), precision);
    } else {
        const std::to_chars_result result = std::to_chars(text, text + sizeof text - 1, value);
        end = result.ec == std::errc() ? result.ptr : nullptr;
    }
    if (!end)
        return false;
    *end = 0;
    return WriteCheckedText(name, text, typeElement);
}

bool CXmlBaseDataObject::WriteString(const char* name, const char* text) { return WriteText(name, text, "STRING"); }

bool CXmlBaseDataObject::WriteInt(const char* name, const int& value) { return WriteNumber(name, value, 14, "INTEGER"); }

bool CXmlBaseDataObject::WriteInt64(const char* name, const int64_t& value)
{
    const long long v = value;
    return WriteNumber(name, v, 23, "INTEGER64");
}

bool CXmlBaseDataObject::WriteFloat(const char* name, const float& value) { return WriteNumber(name, value, 11, "FLOAT"); }

bool CXmlBaseDataObject::WriteDouble(const char* name, const double& value)
{
    return WriteNumber(name, value, 20, "DOUBLE");
}

bool CXmlBaseDataObject::WriteBool(const char* name, const bool& value)
{
    const int v = value ? 1 : 0;
    return WriteNumber(name, v, 5, "BOOL");
}

bool CXmlBaseDataObject::WriteBytes(const char* name, const void* data, unsigned size)
{
    // Base64 of more bytes would not read back: refused before it is made.
    if (!CanWrite(name) || (size_t(data ? size : 0) + 2) / 3 * 4 > kMaxXmlDataBytes)
        return false;
    char* text = EncodeBytesAsText(data, data ? size : 0);
    const bool ok = WriteCheckedText(name, text, "DATA"); // Base64 is plain ASCII
    delete[] text;
    return ok;
}

bool CXmlBaseDataObject::WriteObject(const char* name, const ISerialize& object)
{
    // A level beyond what loads back is refused before it can cost the whole document.
    if (!CanWrite(name) || m_depth >= kMaxObjectDepth)
        return false;
    Remove(name);
    XMLElement* child = m_element->GetDocument()->NewElement(m_mode == 2 ? "OBJECT" : name);
    if (m_mode == 2)
        child->SetAttribute(kNameAttribute, name);
    m_element->InsertEndChild(child);
    if (m_mode == 0)
        if (CElementIndex* index = CElementIndex::Of(m_element))
            index->AddChild(child);
    CXmlBaseDataObject sub(child, *this);
    return object.SerializeTo(sub);
}

// ---- readers ----

template <class T>
bool CXmlBaseDataObject::ReadNumber(const char* name, T& value) const
{
    const char* text = FindText(name);
    if (!text)
        return false;
    if (ReadSpecialNumber(text, value))
        return true;
    // Lenient on purpose: stored files may hold texts that are no number; they read as 0.
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    T v{};
    in >> v;
    value = v;
    return true;
}

bool CXmlBaseDataObject::ReadInt(const char* name, int& value) const { return ReadNumber(name, value); }

bool CXmlBaseDataObject::ReadInt64(const char* name, int64_t& value) const
{
    long long v = 0;
    if (!ReadNumber(name, v))
        return false;
    value = v;
    return true;
}

bool CXmlBaseDataObject::ReadFloat(const char* name, float& value) const { return ReadNumber(name, value); }
bool CXmlBaseDataObject::ReadDouble(const char* name, double& value) const { return ReadNumber(name, value); }
bool CXmlBaseDataObject::ReadBool(const char* name, bool& value) const { return ReadNumber(name, value); }

bool CXmlBaseDataObject::ReadString(const char* name, char** text) const
{
    if (!text || !Has(name))
        return false;
    *text = CopyText(FindText(name));
    return true;
}

bool CXmlBaseDataObject::ReadBytes(const char* name, void** data, unsigned* size) const
{
    if (!data || !size || !Has(name))
        return false;
    *data = nullptr;
    *size = 0;
    const char* text = FindText(name);
    if (text) {
        unsigned n = 0;
        uint8_t* block = DecodeTextAsBytes(text, n);
        if (block) {
            *data = block;
            *size = n;
        }
    }
    return true;
}

bool CXmlBaseDataObject::ReadBytes(const char* name, void** data, int* size) const
{
    unsigned n = 0;
    if (!ReadBytes(name, data, &n))
        return false;
    if (size)
        *size = static_cast<int>(n);
    return true;
}

bool CXmlBaseDataObject::ReadBytesInto(const char* name, void* buffer, unsigned* size) const
{
    if (!size || !Has(name))
        return false;
    const char* text = FindText(name);
    if (!text)
        return true;
    const unsigned needed = DecodedTextSize(text, std::strlen(text));
    if (!buffer) {
        *size = needed;
        return true;
    }
    if (*size < needed) {
        *size = needed;
        return false;
    }
    *size = needed ? DecodeTextAsBytesInto(buffer, text) : 0;
    return true;
}

bool CXmlBaseDataObject::ReadObject(const char* name, IDeSerialize& object) const
{
    XMLElement* child = FindChild(name);
    if (!child)
        return false;
    CXmlBaseDataObject sub(child, *this);
    return object.DeSerializeFrom(sub);
}

// ---- document ----

CXmlDocHolder::CXmlDocHolder() : m_document(new XMLDocument(true, tinyxml2::PRESERVE_WHITESPACE))
{
    m_document->SetUserData(&g_indexedDocument);
}

CXmlDocHolder::~CXmlDocHolder()
{
    CElementIndex::DropBelow(m_document);
    delete m_document;
}

void CXmlDocHolder::ClearDocument()
{
    CElementIndex::DropBelow(m_document);
    m_document->Clear();
}

CXmlDataObject::CXmlDataObject(const char* rootName, int mode)
    : CXmlDocHolder(), CXmlBaseDataObject(nullptr, mode, nullptr, false)
{
    Reset(rootName);
}

CXmlDataObject::CXmlDataObject(const CXmlDataObject& other)
    : IReadDataStream(), IWriteDataStream(), IReadWriteDataStream(), CXmlDocHolder(),
      CXmlBaseDataObject(nullptr, other.GetMode(), other.GetContext(), other.IsIncremental())
{
    Reset("Root");
    char* text = nullptr;
    other.ToString(&text);
    ClearDocument();
    SetElement(text && ParseText(text, std::strlen(text), nullptr) ? m_document->FirstChildElement() : nullptr);
    delete[] text;
}

CXmlDataObject::~CXmlDataObject() = default;

void CXmlDataObject::Reset(const char* rootName)
{
    ClearDocument();
    m_document->InsertEndChild(m_document->NewDeclaration());
    XMLElement* root = m_document->NewElement(IsXmlName(rootName) ? rootName : "Root");
    m_document->InsertEndChild(root);
    SetElement(root);
}

bool CXmlDataObject::ParseText(const char* text, size_t length, const char* name)
{
    m_readRefused = false;
    if (ParseXmlContent(*m_document, text, length, kXmlDataLimits, name, &m_readError))
        return true;
    m_readRefused = !m_readError.empty();
    if (m_readRefused)
        return false;
    if (m_document->ErrorID() == tinyxml2::XML_ELEMENT_DEPTH_EXCEEDED) {
        ClearDocument();
        if (ParseDeepDocument(*m_document, text, length))
            return true;
    }
    const char* problem = m_document->ErrorID() != tinyxml2::XML_SUCCESS ? m_document->ErrorStr() : "nested too deep";
    m_readError = (name && *name ? std::string(name) + ": " : std::string()) + "not well-formed XML: " + problem;
    ClearDocument();
    return false;
}

bool CXmlDataObject::LoadFile(const char* path)
{
    ClearDocument();
    SetElement(nullptr);
    m_readError.clear();
    m_readRefused = false;
    if (!path)
        return false;
    // Read in one piece: the scan needs the whole text before tinyxml2 takes it, and a part too
    // long to read ends the read where it shows.
    std::string text;
    const auto decided = [](std::string_view beginning) { return HasLongXmlPart(beginning, kXmlDataLimits); };
    if (!Velk::System::ReadWholeFile(::open(path, O_RDONLY | O_CLOEXEC), text, std::numeric_limits<size_t>::max(),
                                     decided)) {
        m_readError = std::string(path) + ": the file could not be read";
        return false;
    }
    if (!ParseText(text.data(), text.size(), path))
        return false;
    SetElement(m_document->FirstChildElement());
    return GetElement() != nullptr;
}

bool CXmlDataObject::Parse(const char* text, size_t length, const char* name)
{
    ClearDocument();
    SetElement(nullptr);
    m_readError.clear();
    m_readRefused = false;
    if (!text || !ParseText(text, length, name))
        return false;
    SetElement(m_document->FirstChildElement());
    return GetElement() != nullptr;
}

bool CXmlDataObject::SaveFile(const char* path) const
{
    if (!path)
        return false;
    // Printed whole first: a document that cannot be printed leaves the file as it was.
    CPrinter printer(false);
    m_document->Print(&printer);
    if (!printer.IsComplete())
        return false;
    std::FILE* file = std::fopen(path, "w");
    if (!file)
        return false;
    const size_t size = size_t(printer.CStrSize() - 1);
    bool ok = std::fwrite(printer.CStr(), 1, size, file) == size;
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

bool CXmlDataObject::ToString(char** text) const
{
    char* printed = CCompactPrinter().Print(*m_document);
    if (text)
        *text = printed;
    else
        delete[] printed;
    return printed != nullptr;
}

} // namespace Velk::Serialization
