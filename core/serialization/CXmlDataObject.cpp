#include "core/serialization/CXmlDataObject.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <tinyxml2.h>
#include <utf8.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <locale>
#include <mutex>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "core/serialization/Base64.h"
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

// ---- what XML 1.0 can hold ----

bool IsXmlChar(uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

bool IsNameStartChar(uint32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(uint32_t c)
{
    return IsNameStartChar(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Calls accept for each code point of a valid UTF-8 text; false at invalid UTF-8 or at
// the first code point that accept refuses.
template <class Accept>
bool EveryCodePoint(const char* text, Accept&& accept)
{
    const char* end = text + std::strlen(text);
    if (utf8::find_invalid(text, end) != end)
        return false;
    for (const char* p = text; p != end;) {
        if (!accept(utf8::unchecked::next(p)))
            return false;
    }
    return true;
}

// Text that XML 1.0 can hold: valid UTF-8 without control characters other than TAB,
// LF and CR. Anything else would make the whole document unreadable for XML tools.
bool IsXmlText(const char* text)
{
    return EveryCodePoint(text, [](uint32_t c) { return IsXmlChar(c); });
}

// A name that can stand as an element or attribute name; anything else would make the
// printed document unreadable, losing every value in it.
bool IsXmlName(const char* name)
{
    if (!name || !*name)
        return false;
    bool first = true;
    return EveryCodePoint(name, [&first](uint32_t c) {
        const bool ok = first ? IsNameStartChar(c) : IsNameChar(c);
        first = false;
        return ok;
    });
}

bool IsXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// ---- printing ----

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
        bool blanks = *text != 0;
        for (const char* p = text; *p && blanks; ++p)
            blanks = IsXmlSpace(*p);
        const char* run = text;
        for (const char* p = text; *p; ++p) {
            const char* reference = nullptr;
            switch (*p) {
            case '&': reference = "&amp;"; break;
            case '<': reference = "&lt;"; break;
            case '>': reference = "&gt;"; break;
            case '"': reference = attribute ? "&quot;" : nullptr; break;
            case '\'': reference = attribute ? "&apos;" : nullptr; break;
            case '\r': reference = "&#13;"; break;
            case '\t': reference = attribute || (blanks && p == text) ? "&#9;" : nullptr; break;
            case '\n': reference = attribute || (blanks && p == text) ? "&#10;" : nullptr; break;
            case ' ': reference = blanks && p == text ? "&#32;" : nullptr; break;
            default: break;
            }
            if (!reference)
                continue;
            Write(run, size_t(p - run));
            Write(reference);
            run = p + 1;
        }
        Write(run, std::strlen(run));
    }

    bool m_compact;
    int m_depth = 0;
    bool m_tooDeep = false;
};

// ---- reading documents beyond tinyxml2's depth ----

void InitLibXml()
{
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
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
    InitLibXml();
    xmlDoc* parsed = xmlReadMemory(text, int(length), nullptr, "UTF-8",
                                   XML_PARSE_HUGE | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!parsed)
        return false;
    const xmlNode* root = xmlDocGetRootElement(parsed);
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
    xmlFreeDoc(parsed);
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
    if (m_mode == 0)
        return m_element->Attribute(name);
    const XMLElement* child = FindChild(name);
    return child ? child->GetText() : nullptr;
}

bool CXmlBaseDataObject::Has(const char* name) const
{
    if (!m_element || !name)
        return false;
    if (m_mode == 0 && m_element->Attribute(name))
        return true;
    return FindChild(name) != nullptr;
}

bool CXmlBaseDataObject::Remove(const char* name)
{
    if (!m_element)
        return false;
    if (!name)
        return true;
    if (m_mode == 0)
        m_element->DeleteAttribute(name);
    if (XMLElement* child = FindChild(name))
        m_element->DeleteChild(child);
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
    Remove(name);
    if (m_mode == 0) {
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
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(precision);
    out << value;
    if (!out)
        return false;
    return WriteText(name, out.str().c_str(), typeElement);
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
    if (!CanWrite(name))
        return false;
    char* text = EncodeBytesAsText(data, data ? size : 0);
    const bool ok = WriteText(name, text, "DATA");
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

CXmlDocHolder::CXmlDocHolder() : m_document(new XMLDocument(true, tinyxml2::PRESERVE_WHITESPACE)) {}

CXmlDocHolder::~CXmlDocHolder() { delete m_document; }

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
    m_document->Clear();
    SetElement(text && ParseText(text, std::strlen(text)) ? m_document->FirstChildElement() : nullptr);
    delete[] text;
}

CXmlDataObject::~CXmlDataObject() = default;

void CXmlDataObject::Reset(const char* rootName)
{
    m_document->Clear();
    m_document->InsertEndChild(m_document->NewDeclaration());
    XMLElement* root = m_document->NewElement(IsXmlName(rootName) ? rootName : "Root");
    m_document->InsertEndChild(root);
    SetElement(root);
}

bool CXmlDataObject::ParseText(const char* text, size_t length)
{
    const tinyxml2::XMLError result = m_document->Parse(text, length);
    if (result == tinyxml2::XML_ELEMENT_DEPTH_EXCEEDED) {
        m_document->Clear();
        return ParseDeepDocument(*m_document, text, length);
    }
    return result == tinyxml2::XML_SUCCESS;
}

bool CXmlDataObject::LoadFile(const char* path)
{
    m_document->Clear();
    SetElement(nullptr);
    if (!path)
        return false;
    const tinyxml2::XMLError result = m_document->LoadFile(path);
    if (result == tinyxml2::XML_ELEMENT_DEPTH_EXCEEDED) {
        m_document->Clear();
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof())
            return false;
        if (!ParseDeepDocument(*m_document, text.data(), text.size()))
            return false;
    } else if (result != tinyxml2::XML_SUCCESS) {
        return false;
    }
    SetElement(m_document->FirstChildElement());
    return GetElement() != nullptr;
}

bool CXmlDataObject::Parse(const char* text, size_t length)
{
    m_document->Clear();
    SetElement(nullptr);
    if (!text || !ParseText(text, length))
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
    CPrinter printer(true);
    m_document->Print(&printer);
    if (text)
        *text = printer.IsComplete() ? CopyText(printer.CStr()) : nullptr;
    return printer.IsComplete();
}

} // namespace Velk::Serialization
