#include "core/serialization/CIncrementalMemDataObject.h"

#include <cstring>
#include <limits>
#include <utility>

#include "core/serialization/CDataBuffer.h"
#include "core/serialization/DataRecord.h"
#include "core/utilities/StringFunctions.h"

namespace Velk::Serialization {

// ---- buffer ----

CIncrementalDataBuffer::CIncrementalDataBuffer(const Velk::Containers::IConstNamedAttributes* context)
    : m_context(context)
{
}

CIncrementalDataBuffer::~CIncrementalDataBuffer() { Clear(); }

void CIncrementalDataBuffer::Clear()
{
    if (m_type == kDataTypeObject)
        delete static_cast<CIncrementalMemDataObject*>(m_data);
    else
        FreeRecordBytes(m_data);
    m_data = nullptr;
    m_size = 0;
    m_type = kDataTypeNone;
}

CIncrementalMemDataObject* CIncrementalDataBuffer::GetNestedObject() const
{
    return m_type == kDataTypeObject ? static_cast<CIncrementalMemDataObject*>(m_data) : nullptr;
}

void CIncrementalDataBuffer::AdoptObject(CIncrementalMemDataObject* nested)
{
    Clear();
    m_data = nested;
    m_type = kDataTypeObject;
}

bool CIncrementalDataBuffer::SetNumber(int type, const void* value, unsigned size)
{
    Clear();
    m_data = AllocateRecordBytes(size);
    std::memcpy(m_data, value, size);
    m_size = size;
    m_type = type;
    return true;
}

bool CIncrementalDataBuffer::SetInt(const int& value)
{
    const int32_t v = value;
    return SetNumber(kDataTypeInt32, &v, 4);
}
bool CIncrementalDataBuffer::SetFloat(const float& value) { return SetNumber(kDataTypeFloat32, &value, 4); }
bool CIncrementalDataBuffer::SetDouble(const double& value) { return SetNumber(kDataTypeFloat64, &value, 8); }
bool CIncrementalDataBuffer::SetInt64(const int64_t& value) { return SetNumber(kDataTypeInt64, &value, 8); }
bool CIncrementalDataBuffer::SetBool(const bool& value)
{
    const uint8_t v = value ? 1 : 0;
    return SetNumber(kDataTypeBool, &v, 1);
}

bool CIncrementalDataBuffer::SetString(const char* text)
{
    Clear();
    if (!CopyRecordString(text, &m_data, &m_size))
        return false;
    m_type = kDataTypeString;
    return true;
}

bool CIncrementalDataBuffer::SetBytes(const void* data, int size)
{
    Clear();
    if (data && size > 0) {
        m_data = AllocateRecordBytes(static_cast<size_t>(size));
        std::memcpy(m_data, data, static_cast<size_t>(size));
        m_size = static_cast<unsigned>(size);
    }
    m_type = kDataTypeBytes;
    return true;
}

bool CIncrementalDataBuffer::SetObject(const ISerialize& object, const CIncrementalDataBuffer* previous, bool* unchanged)
{
    Clear();
    const CIncrementalMemDataObject* base = previous ? previous->GetNestedObject() : nullptr;
    auto* nested = new CIncrementalMemDataObject(base, false, m_context);
    m_data = nested;
    m_type = kDataTypeObject;
    const bool ok = object.SerializeTo(*nested);
    if (unchanged)
        *unchanged = nested->IsUnchanged();
    return ok;
}

CDataRecordView CIncrementalDataBuffer::View() const { return CDataRecordView(m_type, m_data, m_size); }

bool CIncrementalDataBuffer::GetInt(int& value) const { return View().GetInt(value); }
bool CIncrementalDataBuffer::GetFloat(float& value) const { return View().GetFloat(value); }
bool CIncrementalDataBuffer::GetDouble(double& value) const { return View().GetDouble(value); }
bool CIncrementalDataBuffer::GetInt64(int64_t& value) const { return View().GetInt64(value); }
bool CIncrementalDataBuffer::GetBool(bool& value) const { return View().GetBool(value); }
bool CIncrementalDataBuffer::GetString(char** text) const { return View().GetString(text); }
bool CIncrementalDataBuffer::GetBytes(void** data, unsigned* size) const { return View().GetBytes(data, size); }
bool CIncrementalDataBuffer::GetBytes(void** data, int* size) const { return View().GetBytes(data, size); }
bool CIncrementalDataBuffer::GetBytesInto(void* buffer, unsigned* size) const
{
    return View().GetBytesInto(buffer, size);
}

bool CIncrementalDataBuffer::GetObject(IDeSerialize& object) const
{
    const CIncrementalMemDataObject* nested = GetNestedObject();
    return nested && object.DeSerializeFrom(*nested);
}

bool CIncrementalDataBuffer::IsEqual(const CIncrementalDataBuffer& other) const
{
    if (m_type != other.m_type)
        return false;
    if (m_type == kDataTypeObject)
        return m_data == other.m_data;
    if (m_size != other.m_size)
        return false;
    if (!m_data || !other.m_data)
        return !m_data && !other.m_data;
    return std::memcmp(m_data, other.m_data, m_size) == 0;
}

bool CIncrementalDataBuffer::IsEqualInt(const int& value) const { return View().IsEqualInt(value); }
bool CIncrementalDataBuffer::IsEqualInt64(const int64_t& value) const { return View().IsEqualInt64(value); }
bool CIncrementalDataBuffer::IsEqualBool(const bool& value) const { return View().IsEqualBool(value); }
bool CIncrementalDataBuffer::IsEqualFloat(const float& value) const { return View().IsEqualFloat(value); }
bool CIncrementalDataBuffer::IsEqualDouble(const double& value) const { return View().IsEqualDouble(value); }
bool CIncrementalDataBuffer::IsEqualString(const char* text) const { return View().IsEqualString(text); }
bool CIncrementalDataBuffer::IsEqualBytes(const void* data, unsigned size) const
{
    return View().IsEqualBytes(data, size);
}

// ---- shared entry ----

void CIncrementalDataEntry::AddRef()
{
    ++m_refCount;
    m_events.Notify();
}

void CIncrementalDataEntry::Release()
{
    --m_refCount;
    m_events.Notify();
    if (m_refCount <= 0)
        delete this;
}

CIncrementalDataEntry::~CIncrementalDataEntry() { delete m_buffer; }

// ---- snapshot ----

CIncrementalMemDataObject::CIncrementalMemDataObject(const CIncrementalMemDataObject* base, bool incremental,
                                                     const Velk::Containers::IConstNamedAttributes* context)
    : m_base(base), m_unchanged(base != nullptr), m_incremental(incremental), m_context(context)
{
}

CIncrementalMemDataObject::CIncrementalMemDataObject(const Velk::Containers::IConstNamedAttributes* context)
    : CIncrementalMemDataObject(nullptr, false, context)
{
}

CIncrementalMemDataObject::~CIncrementalMemDataObject()
{
    Clear();
}

bool CIncrementalMemDataObject::Has(const char* name) const { return name && m_map.find(name) != m_map.end(); }

void CIncrementalMemDataObject::Clear()
{
    // Releasing an entry touches only the entry and what it owns, never this map.
    for (auto& entry : m_map)
        entry.second->Release();
    m_map.clear();
    m_unchanged = false;
}

bool CIncrementalMemDataObject::Remove(const char* name)
{
    if (!name)
        return true;
    auto it = m_map.find(name);
    if (it != m_map.end()) {
        CIncrementalDataEntry* entry = it->second;
        m_map.erase(it); // frees the name copy
        entry->Release();
    }
    return true;
}

bool CIncrementalMemDataObject::IsUnchanged() const
{
    return m_unchanged && m_base && m_map.size() == m_base->m_map.size();
}

const CIncrementalDataEntry* CIncrementalMemDataObject::FindEntry(const char* name) const
{
    if (!name)
        return nullptr;
    auto it = m_map.find(name);
    return it == m_map.end() ? nullptr : it->second;
}

const CIncrementalDataBuffer* CIncrementalMemDataObject::Find(const char* name) const
{
    const CIncrementalDataEntry* e = FindEntry(name);
    return e ? &e->GetBuffer() : nullptr;
}

void CIncrementalMemDataObject::Store(const char* name, CIncrementalDataEntry* entry)
{
    // Callers removed the name first and never pass an empty one.
    if (!Velk::CoreUtilities::InsertCharKeyCopy(m_map, name, entry).second)
        entry->Release();
}

// ---- writers ----

template <class Equal, class Setter>
bool CIncrementalMemDataObject::WriteValue(const char* name, Equal&& equal, Setter&& setter)
{
    if (Velk::CoreUtilities::IsNullOrEmpty(name)) {
        // Nothing is stored under an empty name, and the base has nothing
        // under it to match: the write still changes the snapshot.
        m_unchanged = false;
        return true;
    }
    Remove(name);
    if (m_base) {
        auto it = m_base->m_map.find(name);
        if (it != m_base->m_map.end() && equal(it->second->GetBuffer())) {
            it->second->AddRef();
            Store(name, it->second);
            return true;
        }
    }
    m_unchanged = false;
    auto* buffer = new CIncrementalDataBuffer(m_context);
    const bool ok = setter(*buffer);
    if (ok)
        Store(name, new CIncrementalDataEntry(buffer));
    else
        delete buffer;
    return ok;
}

bool CIncrementalMemDataObject::WriteBytes(const char* name, const void* data, unsigned size)
{
    if (size > static_cast<unsigned>(std::numeric_limits<int>::max()))
        return false;
    return WriteValue(
        name, [&](const CIncrementalDataBuffer& b) { return b.IsEqualBytes(data, size); },
        [&](CIncrementalDataBuffer& b) { return b.SetBytes(data, static_cast<int>(size)); });
}

bool CIncrementalMemDataObject::WriteString(const char* name, const char* text)
{
    return WriteValue(
        name, [&](const CIncrementalDataBuffer& b) { return b.IsEqualString(text); },
        [&](CIncrementalDataBuffer& b) { return b.SetString(text); });
}

bool CIncrementalMemDataObject::WriteDouble(const char* name, const double& value)
{
    return WriteValue(
        name, [&](const CIncrementalDataBuffer& b) { return b.IsEqualDouble(value); },
        [&](CIncrementalDataBuffer& b) { return b.SetDouble(value); });
}

bool CIncrementalMemDataObject::WriteFloat(const char* name, const float& value)
{
    return WriteValue(
        name, [&](const CIncrementalDataBuffer& b) { return b.IsEqualFloat(value); },
        [&](CIncrementalDataBuffer& b) { return b.SetFloat(value); });
}

bool CIncrementalMemDataObject::WriteInt64(const char* name, const int64_t& value)
{
    return WriteValue(
        name, [&](const CIncrementalDataBuffer& b) { return b.IsEqualInt64(value); },
        [&](CIncrementalDataBuffer& b) { return b.SetInt64(value); });
}

bool CIncrementalMemDataObject::WriteInt(const char* name, const int& value)
{
    return WriteValue(
        name, [&](const CIncrementalDataBuffer& b) { return b.IsEqualInt(value); },
        [&](CIncrementalDataBuffer& b) { return b.SetInt(value); });
}

bool CIncrementalMemDataObject::WriteBool(const char* name, const bool& value)
{
    return WriteValue(
        name, [&](const CIncrementalDataBuffer& b) { return b.IsEqualBool(value); },
        [&](CIncrementalDataBuffer& b) { return b.SetBool(value); });
}

bool CIncrementalMemDataObject::WriteObject(const char* name, const ISerialize& object)
{
    if (Velk::CoreUtilities::IsNullOrEmpty(name)) {
        m_unchanged = false; // as for values: nothing in the base matches it
        return true;
    }
    Remove(name);
    CIncrementalDataEntry* previous = nullptr;
    if (m_base) {
        auto it = m_base->m_map.find(name);
        if (it != m_base->m_map.end())
            previous = it->second;
    }
    auto* buffer = new CIncrementalDataBuffer(m_context);
    auto* entry = new CIncrementalDataEntry(buffer);
    bool unchangedHere = false;
    const bool ok = buffer->SetObject(object, previous ? &previous->GetBuffer() : nullptr, &unchangedHere);
    if (!unchangedHere)
        m_unchanged = false;
    if (!ok) {
        entry->Release();
        return false;
    }
    if (unchangedHere && previous) {
        entry->Release();
        previous->AddRef();
        Store(name, previous);
    } else {
        Store(name, entry);
    }
    return true;
}

// ---- difference ----

bool CIncrementalMemDataObject::MakeDifference(const CIncrementalMemDataObject& a, const CIncrementalMemDataObject& b,
                                               CIncrementalMemDataObject& result)
{
    if (b.m_base != &a && a.m_base != &b)
        return false;
    bool nothingLeftOut = true;
    for (const auto& [name, bEntry] : b.m_map) {
        auto it = a.m_map.find(name);
        if (it == a.m_map.end()) {
            bEntry->AddRef();
            result.Remove(name);
            result.Store(name, bEntry);
            continue;
        }
        CIncrementalDataEntry* aEntry = it->second;
        if (aEntry == bEntry) {
            nothingLeftOut = false;
            continue;
        }
        const CIncrementalMemDataObject* aNested = aEntry->GetBuffer().GetNestedObject();
        const CIncrementalMemDataObject* bNested = bEntry->GetBuffer().GetNestedObject();
        result.Remove(name);
        if (aNested && bNested) {
            auto* nestedDiff = new CIncrementalMemDataObject(nullptr, false, result.m_context);
            MakeDifference(*aNested, *bNested, *nestedDiff);
            if (nestedDiff->IsIncremental())
                nothingLeftOut = false;
            auto* buffer = new CIncrementalDataBuffer(result.m_context);
            buffer->AdoptObject(nestedDiff);
            result.Store(name, new CIncrementalDataEntry(buffer));
        } else {
            bEntry->AddRef();
            result.Store(name, bEntry);
        }
    }
    result.m_incremental = !nothingLeftOut;
    return true;
}

} // namespace Velk::Serialization
