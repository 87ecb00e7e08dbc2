#pragma once

#include <cstddef>
#include <string>

#include "core/serialization/IReadWriteDataStream.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

namespace Velk::Serialization {

// Data stream over one XML element (not owned). Mode 0 stores scalars as attributes and
// nested objects as child elements; mode 1 stores scalars as child elements holding the
// text; mode 2 uses typed elements ("INTEGER", "DOUBLE", ..., "OBJECT") with a "name"
// attribute. Numbers are always written and read in the "C" conventions; infinities and
// NaN as "inf", "-inf" and "nan".
//
// What it writes is always well-formed XML 1.0 that reads back the same: a text that XML
// cannot hold (invalid UTF-8, or a control character other than TAB, LF and CR), a name
// that is no XML name (modes 0 and 1) and an object nested deeper than kMaxObjectDepth
// are refused, the write returning false and leaving the document as it was; so is a
// text that, as printed, would be longer than a data document may hold in one value
// (kMaxXmlDataBytes, XmlMarkupScan.h).
class CXmlBaseDataObject : public virtual IReadWriteDataStream
{
public:
    // Levels of objects below the root, as many as a binary block holds: deeper writes
    // are refused, and documents nested deeper do not load.
    static constexpr int kMaxObjectDepth = 1024;

    CXmlBaseDataObject(tinyxml2::XMLElement* element, int mode,
                       const Velk::Containers::IConstNamedAttributes* context, bool incremental);
    ~CXmlBaseDataObject() override = default;

    virtual bool Has(const char* name) const;
    virtual bool Remove(const char* name);
    virtual void Clear();

    // IReadDataStream
    bool IsIncremental() const override;
    bool ReadObject(const char* name, IDeSerialize& object) const override;
    bool ReadBytes(const char* name, void** data, unsigned* size) const override;
    bool ReadBytes(const char* name, void** data, int* size) const override;
    bool ReadString(const char* name, char** text) const override;
    bool ReadDouble(const char* name, double& value) const override;
    bool ReadFloat(const char* name, float& value) const override;
    bool ReadInt64(const char* name, int64_t& value) const override;
    bool ReadInt(const char* name, int& value) const override;
    bool ReadBool(const char* name, bool& value) const override;
    bool ReadBytesInto(const char* name, void* buffer, unsigned* size) const override;
    const Velk::Containers::IConstNamedAttributes* GetContext() const override;

    // IWriteDataStream
    bool WriteObject(const char* name, const ISerialize& object) override;
    bool WriteBytes(const char* name, const void* data, unsigned size) override;
    bool WriteString(const char* name, const char* text) override;
    bool WriteDouble(const char* name, const double& value) override;
    bool WriteFloat(const char* name, const float& value) override;
    bool WriteInt64(const char* name, const int64_t& value) override;
    bool WriteInt(const char* name, const int& value) override;
    bool WriteBool(const char* name, const bool& value) override;

    int GetMode() const { return m_mode; }
    tinyxml2::XMLElement* GetElement() const { return m_element; }

protected:
    void SetElement(tinyxml2::XMLElement* element);
    void SetState(int mode, const Velk::Containers::IConstNamedAttributes* context, bool incremental);

private:
    // A nested object one level below this one.
    CXmlBaseDataObject(tinyxml2::XMLElement* element, const CXmlBaseDataObject& parent);

    tinyxml2::XMLElement* FindChild(const char* name) const;
    // Text of a scalar: the attribute (mode 0) or the first text of the matching child.
    const char* FindText(const char* name) const;
    bool CanWrite(const char* name) const;
    bool WriteText(const char* name, const char* text, const char* typeElement);
    // WriteText for a name that CanWrite accepted and a text known to be XML text.
    bool WriteCheckedText(const char* name, const char* text, const char* typeElement);
    template <class T>
    bool ReadNumber(const char* name, T& value) const;
    template <class T>
    bool WriteNumber(const char* name, const T& value, int precision, const char* typeElement);

    tinyxml2::XMLElement* m_element;
    int m_mode;
    const Velk::Containers::IConstNamedAttributes* m_context;
    bool m_incremental;
    int m_depth = 0; // levels of the element below the root
};

// Owner of the tinyxml2 document of an XML data object.
class CXmlDocHolder
{
public:
    CXmlDocHolder();
    virtual ~CXmlDocHolder();
    CXmlDocHolder(const CXmlDocHolder&) = delete;
    CXmlDocHolder& operator=(const CXmlDocHolder&) = delete;

protected:
    // Empties the document (with what the data objects kept on its elements).
    void ClearDocument();

    tinyxml2::XMLDocument* m_document;
};

// XML data object owning its document: the text and file form of presets, settings,
// clipboard data and exports. Documents are read with tinyxml2; one that only its depth
// keeps tinyxml2 from reading (it stops at 100 levels, and a stored formula takes two
// per operator) is read with libxml2, up to the depth that writes allow.
class CXmlDataObject : public CXmlDocHolder, public CXmlBaseDataObject
{
public:
    explicit CXmlDataObject(const char* rootName = "Root", int mode = 0);
    CXmlDataObject(const CXmlDataObject& other);
    CXmlDataObject& operator=(const CXmlDataObject&) = delete;
    ~CXmlDataObject() override;

    // A document with a value, text or comment longer than kXmlDataLimits allow
    // (XmlMarkupScan.h) is refused before it is read. False, with the document empty,
    // for a file or text that is not read; GetReadError() then says why, naming the
    // file (or `name`).
    bool LoadFile(const char* path);
    bool Parse(const char* text, size_t length, const char* name = nullptr);
    const std::string& GetReadError() const { return m_readError; }
    // Whether the last read was refused for a part too long (not merely malformed).
    bool WasReadRefused() const { return m_readRefused; }
    // Indented layout; false, with the file untouched, when the document could not be
    // printed or the file not written.
    bool SaveFile(const char* path) const;
    // Compact print of the whole document (array new; the caller deletes it); false, with
    // no text, for a document nested beyond what loads back.
    bool ToString(char** text) const;

private:
    void Reset(const char* rootName);
    bool ParseText(const char* text, size_t length, const char* name);

    std::string m_readError;
    bool m_readRefused = false;
};

} // namespace Velk::Serialization
