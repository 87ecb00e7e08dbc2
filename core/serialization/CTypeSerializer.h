#pragma once

#include <cstring>
#include <string>

#include "core/runtime/CObjectsFactory.h"
#include "core/runtime/TInterfaceTraits.h"
#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"

namespace Velk::Serialization {

// The entry name of a typed object's content: "content" + class id in the key alphabet.
std::string MakeTypeContentKey(const char* classId);

// Reads the content of a typed object: under the encoded key, else under "content".
bool ReadTypeContent(const IReadDataStream& stream, const char* classId, IDeSerialize& object);

// Writes a typed object (null allowed): "isNull", then "type" and the content.
// An object without a class id gets "isNull" false alone, and the write fails.
class CTypeSerializer : public virtual ISerialize
{
public:
    explicit CTypeSerializer(const ITypeSerializable* object) : m_object(object) {}
    bool SerializeTo(IWriteDataStream& stream) const override;

private:
    const ITypeSerializable* m_object;
};

// Told each object that a typed read creates, before its content is read.
template <class I>
class TICreatedObjectListener
{
public:
    virtual void OnObjectCreated(I* object) = 0;
    virtual ~TICreatedObjectListener() = default;
};

// Reads a typed object into the caller's pointer, re-creating it through the runtime
// registry by class id when the current object is of another class. The previous object
// is never destroyed here: its holder compares and destroys it. An optional listener
// sees each new object before its content is read.
template <class I>
class TRuntimeDeSerializer : public virtual IDeSerialize
{
public:
    explicit TRuntimeDeSerializer(I*& slot, TICreatedObjectListener<I>* listener = nullptr)
        : m_slot(slot)
        , m_listener(listener)
    {
    }

    bool DeSerializeFrom(const IReadDataStream& stream) override
    {
        const bool incremental = stream.IsIncremental();
        bool isNull = false;
        if (stream.ReadBool("isNull", isNull)) {
            if (isNull) {
                m_slot = nullptr;
                return true;
            }
        } else if (!incremental) {
            return false;
        }

        char* type = nullptr;
        if (!stream.ReadString("type", &type) || !type) {
            delete[] type;
            if (!incremental || !m_slot)
                return false;
            return ReadTypeContent(stream, m_slot->GetTypeId(), *m_slot);
        }
        bool ok = false;
        if (m_slot && m_slot->GetTypeId() && std::strcmp(m_slot->GetTypeId(), type) == 0) {
            ok = ReadTypeContent(stream, type, *m_slot);
        } else {
            const char* interfaceId = Velk::Runtime::TInterfaceTraits<I>::GetId();
            I* created = static_cast<I*>(Velk::Runtime::CreateObject(type, interfaceId));
            if (created) {
                if (m_listener)
                    m_listener->OnObjectCreated(created);
                ok = ReadTypeContent(stream, type, *created);
                if (!ok) {
                    if (!Velk::Runtime::DestroyObject(type, interfaceId, created))
                        delete created;
                    created = nullptr;
                }
            }
            m_slot = created;
        }
        delete[] type;
        return ok;
    }

private:
    I*& m_slot;
    TICreatedObjectListener<I>* m_listener;
};

// Inspects a typed entry without reading it: whether the stream is incremental and, on an
// incremental stream, whether "isNull" and "type" are present. An entry stored as null
// counts as having its type: it names what the object becomes (nothing), so that no
// reader clones the current object for an update that only drops it.
class CTypeDeSerializerTester : public virtual IDeSerialize
{
public:
    bool DeSerializeFrom(const IReadDataStream& stream) override;

    bool IsIncremental() const { return m_incremental; }
    bool HasIsNull() const { return m_hasIsNull; }
    bool HasType() const { return m_hasType; }

private:
    bool m_incremental = false;
    bool m_hasIsNull = false;
    bool m_hasType = false;
};

} // namespace Velk::Serialization
