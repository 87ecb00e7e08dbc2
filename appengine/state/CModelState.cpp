#include "appengine/state/CModelState.h"

#include "appengine/state/CMetadataItemPersistentProxy.h"
#include "appengine/state/ICustomPropertyInit.h"
#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IValueSerialize.h"
#include "core/serialization/IWriteDataStream.h"
#include "core/system/HeldLocks.h"
#include "datamodel/collections/ICollection.h"
#include "datamodel/groups/IObjectsGroup.h"
#include "datamodel/objects/ICurveInfo.h"
#include "datamodel/objects/IParamInfo.h"
#include "datamodel/objects/IStringInfo.h"
#include "datamodel/persistence/CDataModelPersistencyPolicy.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "datamodel/runtime/CDepthGuard.h"
#include "datamodel/runtime/CDynamicObjectsDictionary.h"
#include "datamodel/runtime/CollectNames.h"

#include <boost/unordered_map.hpp>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <functional>
#include <string>
#include <vector>

namespace Velk::Serialization {

using Velk::AppEngine::CModelState;

TSerializableNamedValue<CModelState>::TSerializableNamedValue()
    : m_value(std::make_unique<CModelState>())
{
}

TSerializableNamedValue<CModelState>::TSerializableNamedValue(const char* name)
    : m_name(name)
    , m_value(std::make_unique<CModelState>())
{
}

TSerializableNamedValue<CModelState>::TSerializableNamedValue(const TSerializableNamedValue& other)
    : m_name(other.m_name)
    , m_value(std::make_unique<CModelState>(*other.m_value))
{
}

TSerializableNamedValue<CModelState>& TSerializableNamedValue<CModelState>::operator=(const TSerializableNamedValue& other)
{
    if (this != &other) {
        m_name = other.m_name;
        *m_value = *other.m_value;
    }
    return *this;
}

TSerializableNamedValue<CModelState>::~TSerializableNamedValue() = default;

bool TSerializableNamedValue<CModelState>::SerializeTo(IWriteDataStream& stream) const
{
    const bool nameOk = stream.WriteString("name", m_name.GetString());
    const bool valueOk = stream.WriteObject("value", *m_value);
    return nameOk && valueOk;
}

bool TSerializableNamedValue<CModelState>::DeSerializeFrom(const IReadDataStream& stream)
{
    const bool nameOk = ReadEntryName(stream, m_name);
    const bool valueOk = stream.ReadObject("value", *m_value);
    return nameOk && valueOk;
}

namespace {

// The long texts entries hold, by length and content hash: an equal text
// takes the buffer already held. Entries whose buffer went are swept as the
// table grows.
class CSharedTexts
{
public:
    std::shared_ptr<const std::string> Share(const char* text, size_t length)
    {
        const std::string_view view(text, length);
        const size_t hash = std::hash<std::string_view>()(view);
        std::lock_guard lock(m_mutex);
        auto range = m_texts.equal_range(hash);
        for (auto it = range.first; it != range.second; ++it)
            if (auto held = it->second.lock(); held && *held == view)
                return held;
        auto made = std::make_shared<const std::string>(view);
        if (m_texts.size() >= m_sweepAt) {
            for (auto it = m_texts.begin(); it != m_texts.end();)
                it = it->second.expired() ? m_texts.erase(it) : std::next(it);
            m_sweepAt = std::max<size_t>(64, m_texts.size() * 2);
        }
        m_texts.emplace(hash, made);
        return made;
    }

private:
    Velk::System::TMutex<Velk::System::ELockKind::ModelCopy> m_mutex;
    std::unordered_multimap<size_t, std::weak_ptr<const std::string>> m_texts;
    size_t m_sweepAt = 64;
};

CSharedTexts& SharedTexts()
{
    static auto* texts = new CSharedTexts;
    return *texts;
}

} // namespace

void CSharedStringEntry::SetValue(const char* value)
{
    if (!value) {
        m_value.reset();
        return;
    }
    const size_t length = std::strlen(value);
    if (m_value && m_value->size() == length && std::memcmp(m_value->data(), value, length) == 0)
        return;
    m_value = length >= kSharedFrom ? SharedTexts().Share(value, length) : std::make_shared<const std::string>(value, length);
}

bool CSharedStringEntry::SerializeTo(IWriteDataStream& stream) const
{
    const bool nameOk = stream.WriteString("name", m_name.GetString());
    const bool valueOk = stream.WriteString("value", GetValue());
    return nameOk && valueOk;
}

bool CSharedStringEntry::DeSerializeFrom(const IReadDataStream& stream)
{
    const bool nameOk = ReadEntryName(stream, m_name);
    char* text = nullptr;
    const bool valueOk = stream.ReadString("value", &text);
    if (valueOk)
        SetValue(text);
    delete[] text;
    return nameOk && valueOk;
}

} // namespace Velk::Serialization

namespace Velk::AppEngine {

using namespace Velk::DataModel::ModelFaces;
using Velk::Containers::IConstNamedAttributes;
using Velk::DataModel::IConstObjectInfo;
using Velk::DataModel::IDataModelPersistencyPolicy;
using Velk::Runtime::IConstDynamicObjectsDictionary;
using Velk::Runtime::IDynamicObject;
using Velk::Serialization::IReadDataStream;
using Velk::Serialization::IWriteDataStream;

namespace {

// Nesting of group and metadata states being captured, applied or read on
// this thread: a group holding itself, or a hostile stream, stops there.
thread_local int t_nesting = 0;

const IDataModelPersistencyPolicy* Policy()
{
    return Velk::DataModel::GetDefaultPersistencyPolicy();
}

// Byte order of unsigned characters: a prefix sorts first.
bool NameLess(const char* a, const char* b)
{
    return std::strcmp(a ? a : "", b ? b : "") < 0;
}

template <class TList>
void SortByName(TList& list)
{
    // std::list::sort is stable: equal names keep their order.
    list.sort([](const auto& a, const auto& b) { return NameLess(a.GetName(), b.GetName()); });
}

std::string EntryName(const char* prefix, size_t index)
{
    return std::string(prefix) + std::to_string(index);
}

std::string CountName(const char* prefix)
{
    return std::string(prefix) + "Count";
}

// "name" without the given suffix; false when the name does not end so.
bool StripSuffix(const char* name, const char* suffix, std::string& result)
{
    const size_t length = name ? std::strlen(name) : 0;
    const size_t suffixLength = std::strlen(suffix);
    if (length < suffixLength || std::strcmp(name + length - suffixLength, suffix) != 0)
        return false;
    result.assign(name, length - suffixLength);
    return true;
}

// Reads nothing: tells whether an object of that name is there.
class CPresenceProbe : public Velk::Serialization::IDeSerialize
{
public:
    bool DeSerializeFrom(const IReadDataStream&) override { return true; }
};

bool HasObject(const IReadDataStream& stream, const char* name)
{
    CPresenceProbe probe;
    return stream.ReadObject(name, probe);
}

// What an entry that was not written is told as: its name, a string's
// length (the one value that grows without bound), a nested state's own
// failure.
template <class TEntry>
std::string DescribeUnwritten(const TEntry& entry)
{
    return std::string("'") + (entry.GetName() ? entry.GetName() : "") + "'";
}

std::string DescribeUnwritten(const CModelState::StringEntry& entry)
{
    const size_t length = entry.GetLength();
    return std::string("'") + (entry.GetName() ? entry.GetName() : "") + "' (" + std::to_string(length) +
           " bytes long)";
}

std::string DescribeUnwritten(const CModelState::StateEntry& entry)
{
    const std::string inner = entry.GetValue().GetWriteFailure();
    return std::string("'") + (entry.GetName() ? entry.GetName() : "") + "'" + (inner.empty() ? "" : " (" + inner + ")");
}

template <class TEntry>
class CListWriter : public Velk::Serialization::ISerialize
{
public:
    CListWriter(const char* prefix, const std::list<TEntry>& list, std::string& failure)
        : m_prefix(prefix)
        , m_list(list)
        , m_failure(failure)
    {
    }
    bool SerializeTo(IWriteDataStream& stream) const override
    {
        bool ok = stream.WriteInt(CountName(m_prefix).c_str(), static_cast<int>(m_list.size()));
        size_t index = 0;
        for (const TEntry& entry : m_list) {
            const bool written = stream.WriteObject(EntryName(m_prefix, index++).c_str(), entry);
            if (!written && m_failure.empty())
                m_failure = DescribeUnwritten(entry);
            ok = written && ok;
        }
        return ok;
    }

private:
    const char* m_prefix;
    const std::list<TEntry>& m_list;
    std::string& m_failure;
};

template <class TEntry>
bool WriteSection(IWriteDataStream& stream, const char* section, const char* prefix, const std::list<TEntry>& list,
                  std::string& failure)
{
    if (list.empty())
        return true;
    std::string entry;
    CListWriter<TEntry> writer(prefix, list, entry);
    const bool ok = stream.WriteObject(section, writer);
    if (!ok && failure.empty())
        failure = "the entry " + (entry.empty() ? std::string() : entry + " ") + "of section \"" + section +
                  "\" could not be written";
    return ok;
}

template <class TEntry>
class CListReader : public Velk::Serialization::IDeSerialize
{
public:
    using NewEntry = std::function<void(TEntry&)>;

    CListReader(const char* prefix, std::list<TEntry>& list, NewEntry newEntry)
        : m_prefix(prefix)
        , m_list(list)
        , m_newEntry(std::move(newEntry))
    {
    }

    bool DeSerializeFrom(const IReadDataStream& stream) override
    {
        m_entered = true;
        const bool incremental = stream.IsIncremental();
        int count = 0;
        if (!stream.ReadInt(CountName(m_prefix).c_str(), count) || count < 0) {
            // A complete read needs the count; the list stays as it was.
            if (!incremental) {
                m_failure = "its count \"" + CountName(m_prefix) + "\" is missing";
                return false;
            }
            count = static_cast<int>(m_list.size());
        }
        const size_t wanted = static_cast<size_t>(count);
        bool ok = true;
        size_t index = 0;
        auto it = m_list.begin();
        for (; it != m_list.end() && index < wanted; ++it, ++index)
            if (!stream.ReadObject(EntryName(m_prefix, index).c_str(), *it)) {
                NoteFailure(index, it->GetName());
                ok = false;
            }
        m_list.erase(it, m_list.end());
        // New entries only as far as the stream holds them: a count that
        // promises more makes no empty entries.
        for (; index < wanted; ++index) {
            const std::string name = EntryName(m_prefix, index);
            if (!HasObject(stream, name.c_str())) {
                if (m_failure.empty())
                    m_failure = "it holds fewer entries than its count says";
                ok = false;
                break;
            }
            TEntry entry;
            if (m_newEntry)
                m_newEntry(entry);
            if (!stream.ReadObject(name.c_str(), entry)) {
                NoteFailure(index, entry.GetName());
                ok = false;
            }
            if (ok || incremental)
                m_list.push_back(std::move(entry));
        }
        return ok || incremental;
    }

    bool WasEntered() const { return m_entered; }
    // Why the read failed (the first entry that could not be read); empty
    // when nothing failed.
    const std::string& GetFailure() const { return m_failure; }

private:
    void NoteFailure(size_t index, const char* name)
    {
        if (!m_failure.empty())
            return;
        m_failure = "its entry \"" + EntryName(m_prefix, index) + "\"";
        if (name && *name)
            m_failure += " (" + std::string(name) + ")";
        m_failure += " cannot be read";
    }

    std::string m_failure;
    const char* m_prefix;
    std::list<TEntry>& m_list;
    NewEntry m_newEntry;
    bool m_entered = false;
};

template <class TEntry>
bool ReadSection(const IReadDataStream& stream, const char* section, const char* prefix, std::list<TEntry>& list,
                 std::string& failure, typename CListReader<TEntry>::NewEntry newEntry = nullptr)
{
    CListReader<TEntry> reader(prefix, list, std::move(newEntry));
    if (stream.ReadObject(section, reader))
        return true;
    if (reader.WasEntered()) {
        if (failure.empty())
            failure = "the section \"" + std::string(section) + "\": " +
                      (reader.GetFailure().empty() ? std::string("it cannot be read") : reader.GetFailure());
        return false;
    }
    // No such section: a complete state has an empty list there; an
    // incremental one keeps what it held.
    if (!stream.IsIncremental()) {
        list.clear();
        return true;
    }
    return false;
}

// The metadata items of a description, each behind its own proxy, that the
// policy lets through and that offer the given value interface.
class CMetadataDictionary
{
public:
    CMetadataDictionary(const IConstObjectInfo* info, const IConstNamedAttributes* context, bool loading)
    {
        const Velk::Runtime::INamedObjectsFactory* metadata = info ? info->GetMetaDataFactory() : nullptr;
        if (!metadata)
            return;
        const char* valueInterface = loading ? Velk::Serialization::IValueDeSerialize::InterfaceId
                                             : Velk::Serialization::IValueSerialize::InterfaceId;
        for (const std::string& item : Velk::Runtime::CollectNames(metadata->GetNames())) {
            const bool itemAllowed = loading ? Policy()->CanLoadMetaDataItem(context, metadata, item.c_str())
                                             : Policy()->CanSaveMetaDataItem(context, metadata, item.c_str());
            if (!itemAllowed || (loading && IsProtectedInPreset(context, item)))
                continue;
            auto* proxy = new CMetadataItemPersistentProxy(metadata, item.c_str());
            const auto* itemInfo = QueryConst<IConstObjectInfo>(proxy);
            const bool keep = proxy->GetInterface(valueInterface) &&
                              (loading ? Policy()->CanLoad(context, itemInfo) : Policy()->CanSave(context, itemInfo));
            if (!keep) {
                delete proxy;
                continue;
            }
            if (m_dictionary.AddObject(item.c_str(), proxy, true))
                ++m_count;
        }
    }

    int GetCount() const { return m_count; }
    const IConstDynamicObjectsDictionary& Get() const { return m_dictionary; }

private:
    // Presets come from other people: the items that decide what a preset
    // may change are never taken from one.
    static bool IsProtectedInPreset(const IConstNamedAttributes* context, const std::string& item)
    {
        const char* applicative = context ? context->GetValue(Velk::DataModel::kApplicativeContext) : nullptr;
        if (!applicative || std::strcmp(applicative, "Preset") != 0)
            return false;
        return item == "locked" || item == "lock_context" || item == "persistent" || item == "persistence_context";
    }

    Velk::Runtime::CDynamicObjectsDictionary m_dictionary;
    int m_count = 0;
};

// The custom property init of the data model's adapter: connecting prepares
// the adapter with the description, each value is adapted.
class CCustomPropertyInit : public virtual Velk::DataModel::Objects::ICustomPropertyInit
{
public:
    // Takes the adapter (may be null: then it does nothing).
    explicit CCustomPropertyInit(Velk::DataModel::Objects::ICustomPropertyAdapter* adapter)
        : m_adapter(adapter)
    {
    }

    void Connect(const Velk::DataModel::Objects::IConstCustomPropertyInfo* info) override
    {
        if (info && m_adapter)
            m_adapter->Prepare(*info);
    }
    void Execute(Velk::DataModel::Objects::IDynamicPropertyValue* value) override
    {
        if (value && m_adapter)
            m_adapter->Adapt(value);
    }

private:
    std::unique_ptr<Velk::DataModel::Objects::ICustomPropertyAdapter> m_adapter;
};

// A new init made from the source's adapter; null when there is none.
Velk::DataModel::Objects::ICustomPropertyInit* CreateCustomPropertyInitOf(CModelState::InitFactory* factory)
{
    if (!factory)
        return nullptr;
    Velk::DataModel::Objects::ICustomPropertyAdapter* adapter = factory->CreateAdapter();
    return adapter ? new CCustomPropertyInit(adapter) : nullptr;
}

const IConstObjectInfo* InfoOf(const IDynamicObject* object)
{
    return QueryConst<IConstObjectInfo>(object);
}

} // namespace

CModelState::CModelState(InitFactory* factory)
    : m_factory(factory)
{
}

CModelState::CModelState(const CModelState& other)
    : m_params(other.m_params)
    , m_curves(other.m_curves)
    , m_surfaces(other.m_surfaces)
    , m_strings(other.m_strings)
    , m_properties(other.m_properties)
    , m_collectionCounts(other.m_collectionCounts)
    , m_groups(other.m_groups)
    , m_meta(other.m_meta)
    , m_factory(other.m_factory)
    , m_initialized(other.m_initialized)
    , m_context(other.m_context)
    , m_incremental(other.m_incremental)
{
}

CModelState& CModelState::operator=(const CModelState& other)
{
    if (this != &other) {
        m_params = other.m_params;
        m_curves = other.m_curves;
        m_surfaces = other.m_surfaces;
        m_strings = other.m_strings;
        m_properties = other.m_properties;
        m_collectionCounts = other.m_collectionCounts;
        m_groups = other.m_groups;
        m_meta = other.m_meta;
        m_factory = other.m_factory;
        m_initialized = other.m_initialized;
        m_context = other.m_context;
        m_incremental = other.m_incremental;
    }
    return *this;
}

CModelState::~CModelState()
{
    Clear();
}

void CModelState::Clear()
{
    m_params.clear();
    m_curves.clear();
    m_surfaces.clear();
    m_strings.clear();
    m_properties.clear();
    m_collectionCounts.clear();
    m_groups.clear();
    m_meta.clear();
    m_initialized = false;
    m_context.Clear();
    m_incremental = false;
}

void CModelState::SetContextAttributes(const IConstNamedAttributes* attributes)
{
    if (attributes)
        m_context = *attributes;
    else
        m_context.Clear();
}

void CModelState::SortAll()
{
    SortByName(m_params);
    SortByName(m_curves);
    SortByName(m_surfaces);
    SortByName(m_strings);
    SortByName(m_properties);
    SortByName(m_collectionCounts);
    SortByName(m_groups);
    SortByName(m_meta);
}

void CModelState::CaptureFrom(const IConstDynamicObjectsDictionary& dictionary, const IConstNamedAttributes* attributes,
                              bool incremental)
{
    Clear();
    SetContextAttributes(attributes);
    m_incremental = incremental;
    Velk::Runtime::CDepthGuard guard(t_nesting, kMaxNesting);
    if (guard.TooDeep())
        return;

    const std::vector<std::string> names = Velk::Runtime::CollectNames(dictionary.GetNames());
    // Counts go first and whatever the policy says: they shape the model.
    for (const std::string& name : names) {
        if (auto* collection = Query<Velk::DataModel::ICollection>(dictionary.GetObject(name.c_str())))
            m_collectionCounts.emplace_back((name + ".count").c_str(), collection->GetCount());
    }
    for (const std::string& name : names)
        CaptureObject(name.c_str(), dictionary.GetObject(name.c_str()));
    SortAll();
}

void CModelState::CaptureObject(const char* name, IDynamicObject* object)
{
    if (!object)
        return;
    const IConstNamedAttributes* context = &m_context;

    const IConstObjectInfo* info = InfoOf(object);
    if (info && info->GetMetaDataFactory()) {
        CMetadataDictionary metadata(info, context, false);
        if (metadata.GetCount() > 0) {
            StateEntry& entry = m_meta.emplace_back((std::string(name) + ".meta").c_str());
            entry.GetValue().SetCustomPropertyInitFactory(m_factory);
            entry.GetValue().CaptureFrom(metadata.Get(), context, m_incremental);
        }
    }
    if (auto* param = Query<IParam>(object); param && Policy()->CanSave(context, &param->GetInfo()))
        m_params.emplace_back(name, param->GetValue());
    if (auto* curve = Query<ICurve>(object); curve && Policy()->CanSave(context, &curve->GetInfo()))
        m_curves.emplace_back(name).SetValue(curve->GetValue().Clone());
    if (auto* surface = Query<ISurface>(object); surface && Policy()->CanSave(context, &surface->GetInfo()))
        m_surfaces.emplace_back(name).SetValue(surface->GetValue().Clone());
    if (auto* text = Query<IString>(object); text && Policy()->CanSave(context, &text->GetInfo()))
        m_strings.emplace_back(name, text->GetValue());
    if (auto* custom = Query<ICustom>(object); custom && Policy()->CanSave(context, &custom->GetInfo())) {
        PropertyEntry& entry = m_properties.emplace_back(name);
        entry.SetValue(custom->GetValue().Clone());
        if (Velk::DataModel::Objects::ICustomPropertyInit* init = CreateCustomPropertyInitOf(m_factory)) {
            init->Connect(&custom->GetInfo());
            entry.SetInitCommand(init);
        }
    }
    if (auto* group = Query<Velk::DataModel::IObjectsGroup>(object); group && Policy()->CanSave(context, &group->GetInfo())) {
        StateEntry& entry = m_groups.emplace_back(name);
        entry.GetValue().SetCustomPropertyInitFactory(m_factory);
        entry.GetValue().CaptureFrom(group->GetConstObjects(), context, m_incremental);
    }
}

bool CModelState::SerializeTo(IWriteDataStream& stream) const
{
    std::string& failure = m_writeFailure;
    failure.clear();
    bool ok = stream.WriteInt("version", kVersion);
    ok = WriteSection(stream, "params", "p", m_params, failure) && ok;
    ok = WriteSection(stream, "curves", "c", m_curves, failure) && ok;
    ok = WriteSection(stream, "surfaces", "s", m_surfaces, failure) && ok;
    ok = WriteSection(stream, "strings", "s", m_strings, failure) && ok;
    ok = WriteSection(stream, "collectionCounts", "c", m_collectionCounts, failure) && ok;
    ok = WriteSection(stream, "properties", "p", m_properties, failure) && ok;
    ok = WriteSection(stream, "groups", "g", m_groups, failure) && ok;
    ok = WriteSection(stream, "meta", "m", m_meta, failure) && ok;
    return ok;
}

bool CModelState::DeSerializeFrom(const IReadDataStream& stream)
{
    SetContextAttributes(stream.GetContext());
    m_incremental = stream.IsIncremental();
    Velk::Runtime::CDepthGuard guard(t_nesting, kMaxNesting);
    if (guard.TooDeep())
        return false;

    int version = 0;
    if (!stream.ReadInt("version", version))
        version = 0;
    const bool all = m_incremental;
    InitFactory* factory = m_factory;
    auto stateInit = [factory](StateEntry& entry) {
        if (factory)
            entry.GetValue().SetCustomPropertyInitFactory(factory);
    };
    auto propertyInit = [factory](PropertyEntry& entry) { entry.SetInitCommand(CreateCustomPropertyInitOf(factory)); };

    std::string& failure = m_readFailure;
    failure.clear();
    bool ok = ReadSection(stream, "params", "p", m_params, failure);
    ok = ReadSection(stream, "curves", "c", m_curves, failure) && ok;
    ok = ReadSection(stream, "surfaces", "s", m_surfaces, failure) && ok;
    ok = ReadSection(stream, "strings", "s", m_strings, failure) && ok;
    if (version >= 2 || all)
        ok = ReadSection(stream, "collectionCounts", "c", m_collectionCounts, failure) && ok;
    if (version >= 3 || all)
        ok = ReadSection<PropertyEntry>(stream, "properties", "p", m_properties, failure, propertyInit) && ok;
    if (version >= 4 || all)
        ok = ReadSection<StateEntry>(stream, "groups", "g", m_groups, failure, stateInit) && ok;
    if (version >= 5 || all)
        ok = ReadSection<StateEntry>(stream, "meta", "m", m_meta, failure, stateInit) && ok;
    if (ok || m_incremental)
        failure.clear();
    SortAll();
    return ok || m_incremental;
}

void CModelState::ApplyTo(const IConstDynamicObjectsDictionary& dictionary)
{
    Velk::Runtime::CDepthGuard guard(t_nesting, kMaxNesting);
    if (guard.TooDeep())
        return;
    const IConstNamedAttributes* context = &m_context;
    auto allowed = [context](const IConstObjectInfo* info) { return Policy()->CanLoad(context, info); };

    // 1. Counts first: a new count may create the objects that the values
    // below name, and further collections with counts of their own. Each
    // entry is applied at most once, so a count that a collection refuses
    // cannot make the pass start over without end.
    std::vector<bool> done(m_collectionCounts.size(), false);
    for (bool restart = true; restart;) {
        restart = false;
        size_t index = 0;
        for (auto it = m_collectionCounts.begin(); it != m_collectionCounts.end(); ++it, ++index) {
            std::string name;
            if (done[index] || !StripSuffix(it->GetName(), ".count", name))
                continue;
            IDynamicObject* object = dictionary.GetObject(name.c_str());
            auto* collection = Query<Velk::DataModel::ICollection>(object);
            if (!collection || collection->GetCount() == it->GetValue())
                continue;
            done[index] = true;
            const IConstObjectInfo* info = InfoOf(object);
            if (info && !allowed(info))
                continue;
            collection->SetCount(it->GetValue());
            restart = true;
            break;
        }
    }

    // 2. Metadata, through one proxy per item.
    for (StateEntry& entry : m_meta) {
        std::string name;
        if (!StripSuffix(entry.GetName(), ".meta", name))
            continue;
        const IConstObjectInfo* info = InfoOf(dictionary.GetObject(name.c_str()));
        if (!info || !info->GetMetaDataFactory())
            continue;
        CMetadataDictionary metadata(info, context, true);
        if (metadata.GetCount() > 0)
            entry.GetValue().ApplyTo(metadata.Get());
    }

    // 3. Groups, each with its own nested state.
    for (StateEntry& entry : m_groups) {
        auto* group = Query<Velk::DataModel::IObjectsGroup>(dictionary.GetObject(entry.GetName()));
        if (group && allowed(&group->GetInfo()))
            entry.GetValue().ApplyTo(group->GetObjects());
    }

    // 4. A complete state resets every loadable value it does not name.
    if (!m_incremental) {
        boost::unordered_map<std::string, IDynamicObject*> unnamed(11);
        for (const std::string& name : Velk::Runtime::CollectNames(dictionary.GetNames()))
            unnamed.emplace(name, dictionary.GetObject(name.c_str()));
        auto forget = [&unnamed](const char* name) { unnamed.erase(std::string(name ? name : "")); };
        for (const auto& e : m_params)
            forget(e.GetName());
        for (const auto& e : m_curves)
            forget(e.GetName());
        for (const auto& e : m_surfaces)
            forget(e.GetName());
        for (const auto& e : m_strings)
            forget(e.GetName());
        for (const auto& e : m_properties)
            forget(e.GetName());
        for (const auto& e : m_collectionCounts)
            forget(e.GetName());
        for (const auto& [name, object] : unnamed) {
            const IConstObjectInfo* info = InfoOf(object);
            if (!info || !allowed(info))
                continue;
            if (auto* param = Query<IParam>(object))
                param->SetValue(param->GetInfo().GetDefault());
            else if (auto* curve = Query<ICurve>(object))
                curve->SetValue(curve->GetInfo().GetDefaultFunction());
            else if (auto* surface = Query<ISurface>(object))
                surface->SetValue(surface->GetInfo().GetDefaultFunction());
            else if (auto* text = Query<IString>(object))
                text->SetValue(text->GetInfo().GetDefaultValue());
            else if (auto* custom = Query<ICustom>(object))
                custom->SetValue(custom->GetInfo().GetDefaultValue());
        }
    }

    // 5.-8. The values, in name order.
    for (const ParamEntry& entry : m_params)
        if (auto* param = Query<IParam>(dictionary.GetObject(entry.GetName())); param && allowed(&param->GetInfo()))
            param->SetValue(entry.GetValue());
    for (const CurveEntry& entry : m_curves)
        if (auto* curve = Query<ICurve>(dictionary.GetObject(entry.GetName()));
            curve && entry.GetValue() && allowed(&curve->GetInfo()))
            curve->SetValue(*entry.GetValue());
    for (const SurfaceEntry& entry : m_surfaces)
        if (auto* surface = Query<ISurface>(dictionary.GetObject(entry.GetName()));
            surface && entry.GetValue() && allowed(&surface->GetInfo()))
            surface->SetValue(*entry.GetValue());
    for (const StringEntry& entry : m_strings)
        if (auto* text = Query<IString>(dictionary.GetObject(entry.GetName())); text && allowed(&text->GetInfo()))
            text->SetValue(entry.GetValue());

    // 9. Custom properties: their values are prepared for the property once
    // per state (and again after RenewCustomPropertyInits).
    for (PropertyEntry& entry : m_properties) {
        auto* custom = Query<ICustom>(dictionary.GetObject(entry.GetName()));
        if (!custom)
            continue;
        if (!m_initialized && m_factory) {
            Velk::DataModel::Objects::ICustomPropertyInit* init = CreateCustomPropertyInitOf(m_factory);
            if (init)
                init->Connect(&custom->GetInfo());
            entry.SetInitCommand(init);
            if (init)
                init->Execute(entry.GetValue());
        }
        if (entry.GetValue() && allowed(&custom->GetInfo()))
            custom->SetValue(*entry.GetValue());
    }
    m_initialized = m_factory != nullptr;
}

CModelState::InitFactory* CModelState::SetCustomPropertyInitFactory(InitFactory* factory)
{
    InitFactory* previous = m_factory;
    if (factory == m_factory)
        return previous;
    m_factory = factory;
    RenewInits();
    for (StateEntry& entry : m_groups)
        entry.GetValue().SetCustomPropertyInitFactory(factory);
    for (StateEntry& entry : m_meta)
        entry.GetValue().SetCustomPropertyInitFactory(factory);
    return previous;
}

void CModelState::RenewInits()
{
    for (PropertyEntry& entry : m_properties)
        entry.SetInitCommand(CreateCustomPropertyInitOf(m_factory));
}

void CModelState::RenewCustomPropertyInits()
{
    RenewInits();
    for (StateEntry& entry : m_groups)
        entry.GetValue().RenewCustomPropertyInits();
    for (StateEntry& entry : m_meta)
        entry.GetValue().RenewCustomPropertyInits();
    m_initialized = false;
}

} // namespace Velk::AppEngine
