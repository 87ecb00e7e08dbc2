#pragma once

#include <cstddef>

#include "core/serialization/IReadWriteDataStream.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

namespace Velk::Serialization {

// Data stream over one XML element (not owned). Mode 0 stores scalars as attributes and
// nested objects as child elements; mode 1 stores scalars as child elements holding the
// text; mode 2 uses typed elements ("INTEGER", "DOUBLE", ..., "OBJECT") with a "name"
// attribute. Numbers are always written and read in the "C" conventions.
class CXmlBaseDataObject : public virtual IReadWriteDataStream
{
public:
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
    void SetElement(tinyxml2::XMLElement* element) { m_element = element; }
    void SetState(int mode, const Velk::Containers::IConstNamedAttributes* context, bool incremental);

private:
    tinyxml2::XMLElement* FindChild(const char* name) const;
    // Text of a scalar: the attribute (mode 0) or the first text of the matching child.
    const char* FindText(const char* name) const;
    bool CanWrite(const char* name) const;
    bool WriteText(const char* name, const char* text, const char* typeElement);
    template <class T>
    bool ReadNumber(const char* name, T& value) const;
    template <class T>
    bool WriteNumber(const char* name, const T& value, int precision, const char* typeElement);

    tinyxml2::XMLElement* m_element;
    int m_mode;
    const Velk::Containers::IConstNamedAttributes* m_context;
    bool m_incremental;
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
    tinyxml2::XMLDocument* m_document;
};

// XML data object owning its document: the text and file form of presets, settings,
// clipboard data and exports.
class CXmlDataObject : public CXmlDocHolder, public CXmlBaseDataObject
{
public:
    explicit CXmlDataObject(const char* rootName = "Root", int mode = 0);
    CXmlDataObject(const CXmlDataObject& other);
    CXmlDataObject& operator=(const CXmlDataObject&) = delete;
    ~CXmlDataObject() override;

    bool LoadFile(const char* path);
    bool Parse(const char* text, size_t length);
    bool SaveFile(const char* path) const;
    // Compact print of the whole document (array new; the caller deletes it).
    bool ToString(char** text) const;

private:
    void Reset(const char* rootName);
};

} // namespace Velk::Serialization
