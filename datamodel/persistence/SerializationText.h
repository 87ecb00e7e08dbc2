#pragma once

#include "core/serialization/IReadWriteDataStream.h"

namespace Velk::Serialization {

// "content" key alphabet ("A-Za-z0-9._", no padding): a valid XML element
// name. New text (array new) that the caller deletes.
char* EncodeName(const void* bytes, unsigned length);

// Reads a typed object's content: under EncodeName("content" + type), else
// under "content".
bool DeSerializeContent(const IReadDataStream& stream, IDeSerialize& object, const char* typeName);

// Copies a UTF-8 text for XML character data and attribute values: '&', '<',
// '>', '"' and '\'' become entities; a well-formed hexadecimal character
// reference ("&#x" + 1 to 6 hex digits + ";") of a character XML 1.0 allows
// passes through; TAB, LF and CR become "&#x09;", "&#x0A;", "&#x0D;"; other
// control bytes, which XML 1.0 cannot carry at all, are dropped. Null for a
// null or empty text; otherwise new text (array new) that the caller deletes.
char* EscapeXmlText(const char* text);

// A stream without entries: every read and write answers false; it reports
// the partial flag and context it was given.
class CEmptyDataObject : public virtual IReadWriteDataStream
{
public:
    CEmptyDataObject(const Velk::Containers::IConstNamedAttributes* context, bool partial)
        : m_partial(partial)
        , m_context(context)
    {
    }

    bool IsIncremental() const override { return m_partial; }
    bool ReadObject(const char*, IDeSerialize&) const override { return false; }
    bool ReadBytes(const char*, void**, unsigned*) const override { return false; }
    bool ReadBytes(const char*, void**, int*) const override { return false; }
    bool ReadString(const char*, char**) const override { return false; }
    bool ReadDouble(const char*, double&) const override { return false; }
    bool ReadFloat(const char*, float&) const override { return false; }
    bool ReadInt64(const char*, int64_t&) const override { return false; }
    bool ReadInt(const char*, int&) const override { return false; }
    bool ReadBool(const char*, bool&) const override { return false; }
    bool ReadBytesInto(const char*, void*, unsigned*) const override { return false; }
    const Velk::Containers::IConstNamedAttributes* GetContext() const override { return m_context; }

    bool WriteObject(const char*, const ISerialize&) override { return false; }
    bool WriteBytes(const char*, const void*, unsigned) override { return false; }
    bool WriteString(const char*, const char*) override { return false; }
    bool WriteDouble(const char*, const double&) override { return false; }
    bool WriteFloat(const char*, const float&) override { return false; }
    bool WriteInt64(const char*, const int64_t&) override { return false; }
    bool WriteInt(const char*, const int&) override { return false; }
    bool WriteBool(const char*, const bool&) override { return false; }

private:
    bool m_partial;
    const Velk::Containers::IConstNamedAttributes* m_context;
};

} // namespace Velk::Serialization
