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

namespace Velk::Serialization {

namespace {

constexpr size_t kHeaderSize = 12;
const uint8_t kMagic[4] = {'V', 'k', 'M', 'm'};
constexpr size_t kRecordHeader = 9; // type, size, reserved
// The smallest entry a block can hold before its end: a one-letter name and a record header.
constexpr size_t kMinEntrySize = 2 + kRecordHeader;
// Value bytes up to this size share the block of their entry.
constexpr size_t kLentBytes = 256;

bool NameLess(const char* a, const char* b)
{
    // strcmp compares as unsigned bytes; a null name sorts first.
    return std::strcmp(a ? a : "", b ? b : "") < 0;
}

std::vector<const char*> SortedNames(const CMemDataObject::Map& map)
{
    std::vector<const char*> names;
    names.reserve(map.size());
    for (const auto entry : map)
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
    m_map.Reserve(other.m_map.size());
    for (const auto entry : other.m_map)
        entry.second->WriteTo(*this, entry.first);
}

// The map gives its entries back as it goes, without emptying its table first.
CMemDataObject::~CMemDataObject() = default;

bool CMemDataObject::Has(const char* name) const { return m_map.Find(name) != nullptr; }

bool CMemDataObject::Remove(const char* name)
{
    Changed();
    m_map.Erase(name);
    return true;
}

void CMemDataObject::Clear()
{
    Changed();
    m_map.Clear();
}

const CDataBuffer* CMemDataObject::Find(const char* name) const
{
    const CMemDataEntry* entry = m_map.Find(name);
    return entry ? &entry->buffer : nullptr;
}

// ---- writers ----

template <class Read>
bool CMemDataObject::AddRead(const char* name, Read&& read)
{
    size_t length = 0;
    const uint32_t hash = name ? HashName(name, &length) : 0;
    if (length == 0 || length > UINT32_MAX || m_map.Find(name, length, hash)) {
        // Nothing is stored under a null or empty name, nor over a present one.
        CDataBuffer dropped(nullptr);
        return read(dropped);
    }
    Changed();
    CMemDataEntry* entry = m_map.Create(name, length, hash, 0, nullptr);
    const bool ok = read(entry->buffer);
    m_map.Insert(entry);
    return ok;
}

template <class Setter>
bool CMemDataObject::WriteWith(const char* name, Setter&& setter)
{
    size_t length = 0;
    const uint32_t hash = name ? HashName(name, &length) : 0;
    if (length == 0 || length > UINT32_MAX) {
        CDataBuffer dropped(m_context);
        return setter(dropped);
    }
    Changed();
    // The new value is built before the old one goes, so that an object may write a
    // value derived from the one it replaces (or under a name that the old one holds).
    CMemDataEntry* entry = m_map.Create(name, length, hash, 0, m_context);
    if (!setter(entry->buffer)) {
        // A failed write leaves nothing under the name.
        m_map.Erase(entry->Name(), length, hash);
        m_map.Destroy(entry);
        return false;
    }
    m_map.Put(entry);
    return true;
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
    const std::vector<CMemDataEntry*>& order = m_map.InOrder();
    size_t from = 0;
    uint64_t total = 0;
    if (m_sizeKnown.load(std::memory_order_acquire)) {
        const uint64_t known = m_ownSize.load(std::memory_order_relaxed);
        from = size_t(known >> 32);
        total = uint32_t(known);
    } else {
        total = kHeaderSize;
        from = order.size();
        for (size_t i = 0; i < order.size(); ++i) {
            const CMemDataEntry* entry = order[i];
            if (!entry)
                continue;
            total += entry->nameLength + 1;
            if (entry->buffer.m_type != kDataTypeObject)
                total += entry->buffer.GetScalarRecordSize();
            else if (from == order.size())
                from = i;
        }
        if (total <= UINT32_MAX && from <= UINT32_MAX) {
            m_ownSize.store(uint64_t(from) << 32 | total, std::memory_order_relaxed);
            m_sizeKnown.store(true, std::memory_order_release);
        }
    }
    for (size_t i = from; i < order.size(); ++i)
        if (const CMemDataEntry* entry = order[i]; entry && entry->buffer.m_type == kDataTypeObject)
            total += entry->buffer.GetBinarySize(); // type byte and nested block; the name is counted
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
    for (const CMemDataEntry* entry : m_map.InOrder()) {
        if (!entry)
            continue;
        const size_t nameSize = size_t(entry->nameLength) + 1;
        const CDataBuffer& buffer = entry->buffer;
        if (buffer.m_type != kDataTypeObject && capacity - pos >= nameSize &&
            capacity - pos - nameSize >= buffer.GetScalarRecordSize()) {
            CopyBytes(destination + pos, entry->Name(), nameSize);
            pos += nameSize;
            buffer.WriteScalarRecord(destination + pos);
            pos += buffer.GetScalarRecordSize();
            continue;
        }
        if (capacity - pos < nameSize) {
            ok = false;
            break;
        }
        std::memcpy(destination + pos, entry->Name(), nameSize);
        pos += nameSize;
        size_t recordSize = 0;
        const bool recordOk = buffer.ExportBinaryAt(destination + pos, capacity - pos, &recordSize);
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
    Changed();
    *consumed = 0;
    if (!source || available < kHeaderSize || std::memcmp(source, kMagic, 4) != 0) {
        Clear();
        return false;
    }
    // The count is only a bound: entries are read while input remains, so a count larger
    // than the data sizes nothing.
    const uint64_t count = GetLE64(source + 4);
    size_t pos = kHeaderSize;
    uint64_t read = 0;
    // A state read again over one of the same shape: while the block names the entries
    // held in their order, each keeps its cell, its place in the table and the nested
    // object or block it owns, and takes the new value. The first other name ends that;
    // what was held from there on goes, as if the object had been cleared first.
    size_t kept = 0;
    if (m_map.size() == m_map.InOrder().size()) {
        const std::vector<CMemDataEntry*>& order = m_map.InOrder();
        for (; read < count && kept < order.size() && pos != available; ++read) {
            CMemDataEntry* entry = order[kept];
            const size_t nameSize = size_t(entry->nameLength) + 1;
            if (available - pos <= nameSize || !SameBytes(source + pos, entry->Name(), nameSize))
                break;
            pos += nameSize;
            ++kept;
            const uint8_t* record = source + pos;
            const size_t left = available - pos;
            CDataBuffer& buffer = entry->buffer;
            const bool owned = buffer.OwnsMemory();
            buffer.m_context = nullptr;
            const uint8_t type = record[0];
            const uint32_t size = left >= kRecordHeader ? GetLE32(record + 1) : 0;
            size_t recordSize;
            bool ok = true;
            if (type < kDataTypeCount && type != kDataTypeObject && left >= kRecordHeader &&
                size <= left - kRecordHeader &&
                !(type == kDataTypeString && size > 0 && record[kRecordHeader + size - 1] != 0)) {
                buffer.ReplaceScalar(type, record + kRecordHeader, size, entry->Room(), entry->RoomSize());
                recordSize = kRecordHeader + size;
            } else {
                ok = buffer.ImportRecord(record, left, &recordSize, depth, entry->Room(), entry->RoomSize(), this);
            }
            if (!owned && buffer.OwnsMemory() && entry->blockSize != 0)
                m_map.NoteNewOwner();
            if (!ok) {
                // The failing entry stays with what it read, as in a cleared object.
                m_map.Truncate(kept);
                return false;
            }
            pos += recordSize;
        }
        if (kept == 0)
            Clear();
        else
            m_map.Truncate(kept);
    } else {
        Clear();
    }
    // Room for the entries the input can hold at most, so that a large count sizes nothing.
    m_map.Reserve(size_t(std::min<uint64_t>(count, (available - kHeaderSize) / kMinEntrySize)));
    const uint64_t seed = NameHashSeed();
    for (; read < count; ++read) {
        if (pos == available)
            break;
        const char* name = reinterpret_cast<const char*>(source + pos);
        size_t length = 0;
        bool terminated = false;
        const uint32_t hash = HashName(name, available - pos, &length, &terminated, seed);
        if (!terminated || length == 0)
            return false;
        pos += length + 1;
        if (pos == available)
            return false;
        const uint8_t* record = source + pos;
        const size_t left = available - pos;
        size_t recordSize = 0;
        bool ok;
        CMemDataEntries::CSlot& slot = m_map.Locate(name, length, hash);
        if (slot.ref) {
            // A later value of a present name is read past and dropped.
            CDataBuffer dropped(nullptr);
            ok = dropped.ImportBinaryAt(record, left, &recordSize, depth);
        } else {
            const uint8_t type = record[0];
            const uint32_t size = left >= kRecordHeader ? GetLE32(record + 1) : 0;
            const bool scalar = type < kDataTypeCount && type != kDataTypeObject && left >= kRecordHeader;
            // Small value bytes share the entry's block.
            const size_t room = scalar && size > CDataBuffer::kInlineSize && size <= kLentBytes ? size : 0;
            CMemDataEntry* entry = m_map.Create(name, length, hash, room, nullptr);
            if (scalar && size <= left - kRecordHeader &&
                !(type == kDataTypeString && size > 0 && record[kRecordHeader + size - 1] != 0)) {
                // A well-formed scalar record, taken straight into the new cell.
                entry->buffer.TakeScalar(type, record + kRecordHeader, size, entry->Room(), room);
                recordSize = kRecordHeader + size;
                ok = true;
            } else {
                // Nested objects share this object's arena: an import costs a few chunks.
                ok = entry->buffer.ImportRecord(record, left, &recordSize, depth, entry->Room(), room, this);
            }
            m_map.Place(slot, entry);
        }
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
    for (const auto entry : m_object.m_map) {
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
        m_object.Changed();
        if (CMemDataEntry* entry = m_object.m_map.FindForChange(name)) {
            if (!stream.ReadObject(name, entry->buffer))
                ok = false;
        } else if (!m_object.AddRead(name, [&](CDataBuffer& buffer) { return stream.ReadObject(name, buffer); })) {
            ok = false;
        }
    }
    return ok;
}

bool CMemDataObjectWriter::SerializeTo(IWriteDataStream& stream) const
{
    if (!m_object)
        return false;
    bool ok = true;
    for (const auto entry : m_object->GetMap()) {
        if (!entry.second->WriteTo(stream, entry.first))
            ok = false;
    }
    return ok;
}

} // namespace Velk::Serialization
