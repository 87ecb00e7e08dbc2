#include "core/serialization/CTypeSerializer.h"

#include <memory>

#include "core/serialization/Base64.h"

namespace Velk::Serialization {

std::string MakeTypeContentKey(const char* classId)
{
    const std::string plain = std::string("content") + (classId ? classId : "");
    std::unique_ptr<char[]> key(EncodeBytesAsKey(plain.data(), static_cast<unsigned>(plain.size())));
    return std::string(key.get());
}

bool ReadTypeContent(const IReadDataStream& stream, const char* classId, IDeSerialize& object)
{
    if (stream.ReadObject(MakeTypeContentKey(classId).c_str(), object))
        return true;
    return stream.ReadObject("content", object);
}

bool CTypeSerializer::SerializeTo(IWriteDataStream& stream) const
{
    const bool isNull = m_object == nullptr;
    const bool wrote = stream.WriteBool("isNull", isNull);
    if (!wrote || isNull)
        return wrote;
    // Without a class id the object could never be re-created: nothing more is
    // written, and the write fails.
    const char* type = m_object->GetTypeId();
    if (!type || !stream.WriteString("type", type))
        return false;
    return stream.WriteObject(MakeTypeContentKey(type).c_str(), *m_object);
}

bool CTypeDeSerializerTester::DeSerializeFrom(const IReadDataStream& stream)
{
    m_incremental = stream.IsIncremental();
    m_hasIsNull = false;
    m_hasType = false;
    if (m_incremental) {
        bool isNull = false;
        m_hasIsNull = stream.ReadBool("isNull", isNull);
        char* type = nullptr;
        // "isNull" true settles the object as fully as a type does: a reader
        // must not prepare a copy of the current object that the read then drops.
        m_hasType = stream.ReadString("type", &type) || (m_hasIsNull && isNull);
        delete[] type;
    }
    return true;
}

} // namespace Velk::Serialization
