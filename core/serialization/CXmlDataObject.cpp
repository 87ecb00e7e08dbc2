#include "core/serialization/CXmlDataObject.h"

#include <tinyxml2.h>

#include <cstring>
#include <locale>
#include <sstream>
#include <string>

#include "core/serialization/Base64.h"
#include "core/utilities/StringFunctions.h"

namespace Velk::Serialization {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace {

// A copy the caller frees with delete[]; a missing text reads as empty.
char* CopyText(const char* text)
{
    return Velk::CoreUtilities::DuplicateString(Velk::CoreUtilities::NonNull(text));
}

const char* const kNameAttribute = "name";

bool IsNameStart(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

// A name that can stand as an element or attribute name. Anything else would make the
// printed document unreadable, losing every value in it.
bool IsXmlName(const char* name)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(name);
    if (!p || !IsNameStart(*p))
        return false;
    for (++p; *p; ++p) {
        if (!IsNameStart(*p) && !(*p >= '0' && *p <= '9') && *p != '-' && *p != '.')
            return false;
    }
    return true;
}

} // namespace

CXmlBaseDataObject::CXmlBaseDataObject(XMLElement* element, int mode,
                                       const Velk::Containers::IConstNamedAttributes* context, bool incremental)
    : m_element(element), m_mode(mode), m_context(context), m_incremental(incremental)
{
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
    // Mode 2 keeps names in an attribute value, where any text will do.
    return m_element && m_element->GetDocument() && name && *name && (m_mode == 2 || IsXmlName(name));
}

bool CXmlBaseDataObject::WriteText(const char* name, const char* text, const char* typeElement)
{
    if (!CanWrite(name))
        return false;
    Remove(name);
    if (!text)
        text = "";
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
    if (!CanWrite(name))
        return false;
    Remove(name);
    XMLElement* child = m_element->GetDocument()->NewElement(m_mode == 2 ? "OBJECT" : name);
    if (m_mode == 2)
        child->SetAttribute(kNameAttribute, name);
    m_element->InsertEndChild(child);
    CXmlBaseDataObject sub(child, m_mode, m_context, m_incremental);
    return object.SerializeTo(sub);
}

// ---- readers ----

template <class T>
bool CXmlBaseDataObject::ReadNumber(const char* name, T& value) const
{
    const char* text = FindText(name);
    if (!text)
        return false;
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
    CXmlBaseDataObject sub(child, m_mode, m_context, m_incremental);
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
    SetElement(m_document->Parse(text) == tinyxml2::XML_SUCCESS ? m_document->FirstChildElement() : nullptr);
    delete[] text;
}

CXmlDataObject::~CXmlDataObject() = default;

void CXmlDataObject::Reset(const char* rootName)
{
    m_document->Clear();
    m_document->InsertEndChild(m_document->NewDeclaration());
    XMLElement* root = m_document->NewElement(rootName && *rootName ? rootName : "Root");
    m_document->InsertEndChild(root);
    SetElement(root);
}

bool CXmlDataObject::LoadFile(const char* path)
{
    m_document->Clear();
    SetElement(nullptr);
    if (!path || m_document->LoadFile(path) != tinyxml2::XML_SUCCESS)
        return false;
    SetElement(m_document->FirstChildElement());
    return GetElement() != nullptr;
}

bool CXmlDataObject::Parse(const char* text, size_t length)
{
    m_document->Clear();
    SetElement(nullptr);
    if (!text || m_document->Parse(text, length) != tinyxml2::XML_SUCCESS)
        return false;
    SetElement(m_document->FirstChildElement());
    return GetElement() != nullptr;
}

bool CXmlDataObject::SaveFile(const char* path) const
{
    return path && m_document->SaveFile(path, false) == tinyxml2::XML_SUCCESS;
}

bool CXmlDataObject::ToString(char** text) const
{
    tinyxml2::XMLPrinter printer(nullptr, true);
    m_document->Print(&printer);
    if (text)
        *text = CopyText(printer.CStr());
    return true;
}

} // namespace Velk::Serialization
