#include "core/serialization/CMemDataObject.h"

#include <algorithm>
#include <utility>
#include <cstring>
#include <limits>
#include <vector>

#include "core/serialization/CDataBuffer.h"
#include "core/serialization/DataRecord.h"
#include "core/serialization/LittleEndian.h"
#include "core/serialization/TStdContainerSerializer.h"
#include "core/utilities/StringFunctions.h"

namespace Velk::Serialization {

namespace {

constexpr size_t kHeaderSize = 12;
const uint8_t kMagic[4] = {'V', 'k', 'M', 'm'};

bool NameLess(const char* a, const char* b)
{
    // strcmp compares as unsigned bytes; a null name sorts first.
    return std::strcmp(a ? a : "", b ? b : "") < 0;
}

std::vector<const char*> SortedNames(const CMemDataObject::Map& map)
{
    std::vector<const char*> names;
    names.reserve(map.size());
    for (const auto& entry : map)
        names.push_back(entry.first);
    std::sort(names.begin(), names.end(), NameLess);
    return names;
}

} // namespace

CMemDataObject::CMemDataObject(const Velk::Containers::IConstNamedAttributes* context) : m_context(context) {}

CMemDataObject::CMemDataObject(const CMemDataObject& other)
    : IReadDataStream(), IWriteDataStream(), IReadWriteDataStream(), ISerialize(), IDeSerialize(), ISerializable(),
      TCellDataReader<CDataBuffer>(), m_context(other.GetContext())
{
    for (const auto& entry : other.m_map)
        entry.second->WriteTo(*this, entry.first);
}

CMemDataObject::~CMemDataObject() { Clear(); }

bool CMemDataObject::Insert(const char* name, CDataBuffer* buffer)
{
    if (!Velk::CoreUtilities::InsertCharKeyCopy(m_map, name, buffer).second) {
        delete buffer;
        return false;
    }
    return true;
}

bool CMemDataObject::Has(const char* name) const { return name && m_map.find(name) != m_map.end(); }

bool CMemDataObject::Remove(const char* name)
{
    if (!name)
        return true;
    auto it = m_map.find(name);
    if (it != m_map.end()) {
        CDataBuffer* buffer = it->second;
        m_map.erase(it); // frees the name copy
        delete buffer;
    }
    return true;
}

void CMemDataObject::Clear()
{
    for (auto& entry : m_map)
        delete entry.second;
    m_map.clear();
}

const CDataBuffer* CMemDataObject::Find(const char* name) const
{
    if (!name)
        return nullptr;
    auto it = m_map.find(name);
    return it == m_map.end() ? nullptr : it->second;
}

// ---- writers ----

template <class Setter>
bool CMemDataObject::WriteWith(const char* name, Setter&& setter)
{
    // The new value is built before the old one goes, so that an object may write a
    // value derived from the one it replaces.
    CDataBuffer* buffer = new CDataBuffer(m_context);
    const bool ok = setter(*buffer);
    Remove(name);
    if (ok)
        Insert(name, buffer);
    else
        delete buffer;
    return ok;
}

bool CMemDataObject::WriteObject(const char* name, const ISerialize& object)
{
    // As in the XML object, a nested object that failed part of its write is
    // kept with what it wrote, and the failure is reported.
    bool ok = true;
    WriteWith(name, [&](CDataBuffer& b) {
        ok = b.SetObject(object);
        return true;
    });
    return ok;
}

bool CMemDataObject::WriteBytes(const char* name, const void* data, unsigned size)
{
    return WriteWith(name, [&](CDataBuffer& b) { return b.SetBytes(data, size); });
}

bool CMemDataObject::WriteString(const char* name, const char* text)
{
    return WriteWith(name, [&](CDataBuffer& b) { return b.SetString(text); });
}

bool CMemDataObject::WriteDouble(const char* name, const double& value)
{
    return WriteWith(name, [&](CDataBuffer& b) { return b.SetDouble(value); });
}

bool CMemDataObject::WriteFloat(const char* name, const float& value)
{
    return WriteWith(name, [&](CDataBuffer& b) { return b.SetFloat(value); });
}

bool CMemDataObject::WriteInt64(const char* name, const int64_t& value)
{
    return WriteWith(name, [&](CDataBuffer& b) { return b.SetInt64(value); });
}

bool CMemDataObject::WriteInt(const char* name, const int& value)
{
    return WriteWith(name, [&](CDataBuffer& b) { return b.SetInt(value); });
}

bool CMemDataObject::WriteBool(const char* name, const bool& value)
{
    return WriteWith(name, [&](CDataBuffer& b) { return b.SetBool(value); });
}

// ---- readers ----

bool CMemDataObject::IsIncremental() const { return m_incremental; }

const Velk::Containers::IConstNamedAttributes* CMemDataObject::GetContext() const { return m_context; }

// ---- binary block ----

uint64_t CMemDataObject::GetBinarySize() const
{
    uint64_t total = kHeaderSize;
    for (const auto& entry : m_map)
        total += std::strlen(entry.first) + 1 + entry.second->GetBinarySize();
    return total;
}

bool CMemDataObject::ExportBinaryAt(uint8_t* destination, size_t capacity, size_t* written) const
{
    *written = 0;
    if (capacity < kHeaderSize || m_map.size() > std::numeric_limits<uint32_t>::max())
        return false;
    std::memcpy(destination, kMagic, 4);
    PutLE32(destination + 4, static_cast<uint32_t>(m_map.size()));
    PutLE32(destination + 8, 0);
    size_t pos = kHeaderSize;
    bool ok = true;
    for (const auto& entry : m_map) {
        const size_t nameSize = std::strlen(entry.first) + 1;
        if (capacity - pos < nameSize) {
            ok = false;
            break;
        }
        std::memcpy(destination + pos, entry.first, nameSize);
        pos += nameSize;
        size_t recordSize = 0;
        const bool recordOk = entry.second->ExportBinaryAt(destination + pos, capacity - pos, &recordSize);
        pos += recordSize;
        if (!recordOk) {
            ok = false;
            break;
        }
    }
    *written = pos;
    return ok;
}

bool CMemDataObject::ExportBinary(void* destination, unsigned* size) const
{
    return ExportWholeBinary(*this, destination, size);
}

bool CMemDataObject::ImportBinaryAt(const uint8_t* source, size_t available, size_t* consumed, int depth)
{
    Clear();
    *consumed = 0;
    if (!source || available < kHeaderSize || std::memcmp(source, kMagic, 4) != 0)
        return false;
    // The count is only a bound: entries are read while input remains, so a count larger
    // than the data sizes nothing.
    const uint64_t count = GetLE64(source + 4);
    size_t pos = kHeaderSize;
    for (uint64_t read = 0; read < count; ++read) {
        if (pos == available)
            break;
        const char* name = reinterpret_cast<const char*>(source + pos);
        const void* nul = std::memchr(name, 0, available - pos);
        if (!nul || nul == name)
            return false;
        const size_t nameSize = static_cast<size_t>(static_cast<const char*>(nul) - name) + 1;
        pos += nameSize;
        if (pos == available)
            return false;
        CDataBuffer* buffer = new CDataBuffer(nullptr);
        size_t recordSize = 0;
        const bool ok = buffer->ImportBinaryAt(source + pos, available - pos, &recordSize, depth);
        Insert(name, buffer);
        if (!ok)
            return false;
        pos += recordSize;
    }
    *consumed = pos;
    return true;
}

bool CMemDataObject::ImportBinary(const void* source, unsigned* size)
{
    if (!size)
        return false;
    size_t consumed = 0;
    const bool ok = ImportBinaryAt(static_cast<const uint8_t*>(source), *size, &consumed, 0);
    *size = ok ? static_cast<unsigned>(consumed) : 0;
    return ok;
}

// ---- named form ----

bool CMemDataObject::SerializeTo(IWriteDataStream& stream) const
{
    const std::vector<const char*> sorted = SortedNames(m_map);
    const std::list<const char*> names(sorted.begin(), sorted.end());
    const TStdContainerSerializer<std::list<const char*>> idsWriter(names, "id");
    const bool idsOk = stream.WriteObject("ids", idsWriter);
    const CMemDataSerializer dataWriter(*this);
    const bool dataOk = stream.WriteObject("data", dataWriter);
    return idsOk && dataOk;
}

bool CMemDataObject::DeSerializeFrom(const IReadDataStream& stream)
{
    std::list<char*> read(m_map.size(), nullptr);
    TStdContainerDeSerializer<char*, std::list<char*>> idsReader(read, "id");
    const bool result = stream.ReadObject("ids", idsReader);

    const std::vector<const char*> current = SortedNames(m_map);

    std::list<const char*> keep;
    if (!stream.IsIncremental()) {
        keep.assign(read.begin(), read.end());
    } else {
        size_t i = 0;
        for (const char* name : read) {
            if (name)
                keep.push_back(name);
            else if (i < current.size())
                keep.push_back(current[i]);
            ++i;
        }
    }

    std::vector<const char*> keepSorted(keep.begin(), keep.end());
    std::sort(keepSorted.begin(), keepSorted.end(), NameLess);
    std::vector<const char*> toRemove;
    std::set_difference(current.begin(), current.end(), keepSorted.begin(), keepSorted.end(),
                        std::back_inserter(toRemove), NameLess);
    // Kept names that point into the map stay valid: only names absent from keep go.
    for (const char* name : toRemove)
        Remove(name);

    CMemDataDeSerializer dataReader(*this, keep);
    stream.ReadObject("data", dataReader);

    for (char* name : read)
        delete[] name;
    return result;
}

// ---- serializers ----

bool CMemDataObject::CMemDataSerializer::SerializeTo(IWriteDataStream& stream) const
{
    bool ok = true;
    for (const auto& entry : m_object.m_map) {
        if (!stream.WriteObject(entry.first, static_cast<const ISerialize&>(*entry.second)))
            ok = false;
    }
    return ok;
}

bool CMemDataObject::CMemDataDeSerializer::DeSerializeFrom(const IReadDataStream& stream)
{
    bool ok = true;
    for (const char* name : m_names) {
        if (!name)
            continue; // a name the stream did not carry
        auto it = m_object.m_map.find(name);
        if (it != m_object.m_map.end()) {
            if (!stream.ReadObject(name, *it->second))
                ok = false;
        } else {
            CDataBuffer* buffer = new CDataBuffer(nullptr);
            if (!stream.ReadObject(name, *buffer))
                ok = false;
            m_object.Insert(name, buffer);
        }
    }
    return ok;
}

bool CMemDataObjectWriter::SerializeTo(IWriteDataStream& stream) const
{
    if (!m_object)
        return false;
    bool ok = true;
    for (const auto& entry : m_object->GetMap()) {
        if (!entry.second->WriteTo(stream, entry.first))
            ok = false;
    }
    return ok;
}

} // namespace Velk::Serialization
