// The add-on's arrays and dictionaries, their calls that run script code
// guarded: see ContainerGuard.h.

#include "core/system/HeldLocks.h"
#include "script/bindings/ContainerGuard.h"

#include "script/bindings/ScriptLibraries.h"
#include "script/bindings/CForwardingEngine.h"
#include "script/bindings/LongCalls.h"
#include "script/bindings/ScriptMemory.h"
#include "script/engine/ScriptAccess.h"

#include <angelscript.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptany.h>
#include <angelscript/scriptdictionary.h>
#include <angelscript/scripthandle.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

namespace Velk::AngelScriptEngine {

using namespace AngelScript;

namespace {

// Few containers are in use at once (one per call that runs script code
// under way), so a short list does.
Velk::System::TMutex<Velk::System::ELockKind::Script> g_inUseLock;
std::vector<const void*> g_inUse;
std::atomic<int> g_inUseCount {0};
std::atomic<uint64_t> g_growthsLeftUnmade {0};

// After a growth to `asked` elements.
void NoteGrowth(const CScriptArray& array, asUINT asked)
{
    if (array.GetSize() < asked)
        g_growthsLeftUnmade.fetch_add(1, std::memory_order_relaxed);
}

bool AnyInUse()
{
    return g_inUseCount.load(std::memory_order_acquire) > 0;
}

void MarkInUse(const void* container)
{
    if (!container)
        return;
    std::lock_guard lock(g_inUseLock);
    g_inUse.push_back(container);
    g_inUseCount.fetch_add(1, std::memory_order_release);
}

void UnmarkInUse(const void* container)
{
    if (!container)
        return;
    std::lock_guard lock(g_inUseLock);
    const auto found = std::find(g_inUse.rbegin(), g_inUse.rend(), container);
    if (found != g_inUse.rend()) {
        g_inUse.erase(std::next(found).base());
        g_inUseCount.fetch_sub(1, std::memory_order_release);
    }
}

} // namespace

uint64_t CountGrowthsLeftUnmade()
{
    return g_growthsLeftUnmade.load(std::memory_order_relaxed);
}

CContainerInUse::CContainerInUse(const void* first, const void* second)
    : m_first(first)
    , m_second(second != first ? second : nullptr)
{
    MarkInUse(m_first);
    MarkInUse(m_second);
}

CContainerInUse::~CContainerInUse()
{
    UnmarkInUse(m_second);
    UnmarkInUse(m_first);
}

bool IsContainerInUse(const void* container)
{
    if (!container || !AnyInUse())
        return false;
    std::lock_guard lock(g_inUseLock);
    return std::find(g_inUse.begin(), g_inUse.end(), container) != g_inUse.end();
}

bool RefuseChangeInUse(const void* container, const char* what)
{
    if (!IsContainerInUse(container))
        return false;
    RaiseScriptException((std::string(what) + " cannot be changed while one of its own calls runs script code").c_str());
    return true;
}

bool RefuseArrayChange(const CScriptArray* array)
{
    return RefuseChangeInUse(array, "The array");
}

void CHeldObjects::Hold(void* object, asITypeInfo* type)
{
    if (!object || !type)
        return;
    const asDWORD flags = type->GetFlags();
    if (flags & asOBJ_REF) {
        if (flags & asOBJ_NOCOUNT)
            return;
        m_engine->AddRefScriptObject(object, type);
        m_held.push_back({object, type});
    } else if ((flags & asOBJ_VALUE) && (flags & asOBJ_GC)) {
        // A value that holds references (a handle's wrapper): its copy
        // holds them too.
        if (void* copy = m_engine->CreateScriptObjectCopy(object, type))
            m_held.push_back({copy, type});
    }
}

void CHeldObjects::HoldElements(CScriptArray& array, size_t start, size_t end)
{
    const int typeId = array.GetElementTypeId();
    if (!(typeId & asTYPEID_MASK_OBJECT) || !MayRunScript(m_engine, typeId))
        return;
    asITypeInfo* type = array.GetArrayObjectType()->GetSubType();
    end = std::min<size_t>(end, array.GetSize());
    void** slots = static_cast<void**>(array.GetBuffer());
    m_held.reserve(m_held.size() + (end > start ? end - start : 0));
    for (size_t i = start; i < end; ++i)
        Hold(slots[i], type);
}

void CHeldObjects::ReleaseAll()
{
    // What is released may hold more of this list's objects: it is taken
    // first, so that nothing is released twice.
    std::vector<CHeld> held = std::move(m_held);
    m_held.clear();
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        m_engine->ReleaseScriptObject(it->object, it->type);
}

bool MayRunScript(asIScriptEngine* engine, int typeId)
{
    if (typeId & asTYPEID_OBJHANDLE)
        return true;
    if (!(typeId & asTYPEID_MASK_OBJECT))
        return false;
    if (engine && typeId == engine->GetStringFactoryReturnTypeId())
        return false;
    asITypeInfo* type = engine ? engine->GetTypeInfoById(typeId) : nullptr;
    if (!type)
        return true;
    const asDWORD flags = type->GetFlags();
    // Reference types: script classes and containers of anything; values
    // only when they hold references.
    return (flags & asOBJ_REF) || (flags & asOBJ_GC) || (flags & asOBJ_SCRIPT_OBJECT);
}

namespace {

const char* const kArray = "The array";
const char* const kDictionary = "The dictionary";
const char* const kDictionaryValue = "The dictionary value";

asIScriptEngine* EngineOf(const CScriptArray& array)
{
    return array.GetArrayObjectType()->GetEngine();
}

bool ElementsMayRunScript(const CScriptArray& array)
{
    return MayRunScript(EngineOf(array), array.GetElementTypeId());
}

// Objects (not handles) are made and assigned with their constructors and
// opAssign as they come in.
bool InsertsMayRunScript(const CScriptArray& array)
{
    const int typeId = array.GetElementTypeId();
    return !(typeId & asTYPEID_OBJHANDLE) && ElementsMayRunScript(array);
}

// Arrays

CScriptArray& ArrayAssign(const CScriptArray& other, CScriptArray* self)
{
    if (RefuseArrayChange(self) || &other == self)
        return *self;
    const CKept<CScriptArray> kept(self);
    const CKept<CScriptArray> keptOther(&other);
    CHeldObjects held(EngineOf(*self));
    held.HoldElements(*self, 0, self->GetSize());
    {
        const CContainerInUse use(ElementsMayRunScript(*self) ? self : nullptr,
                                  ElementsMayRunScript(*self) ? &other : nullptr);
        *self = other;
    }
    return *self;
}

void ArrayInsertAt(asUINT index, void* value, CScriptArray* self)
{
    if (RefuseArrayChange(self))
        return;
    const CKept<CScriptArray> kept(self);
    const CContainerInUse use(InsertsMayRunScript(*self) ? self : nullptr);
    const asUINT asked = self->GetSize() + 1;
    self->InsertAt(index, value);
    NoteGrowth(*self, asked);
}

void ArrayInsertArrayAt(asUINT index, const CScriptArray& other, CScriptArray* self)
{
    if (RefuseArrayChange(self))
        return;
    const bool runs = InsertsMayRunScript(*self);
    const CKept<CScriptArray> kept(self);
    const CKept<CScriptArray> keptOther(&other);
    const CContainerInUse use(runs ? self : nullptr, runs ? &other : nullptr);
    const asUINT asked = self->GetSize() + other.GetSize();
    self->InsertAt(index, other);
    NoteGrowth(*self, asked);
}

void ArrayInsertLast(void* value, CScriptArray* self)
{
    if (RefuseArrayChange(self))
        return;
    const CKept<CScriptArray> kept(self);
    const CContainerInUse use(InsertsMayRunScript(*self) ? self : nullptr);
    const asUINT asked = self->GetSize() + 1;
    self->InsertLast(value);
    NoteGrowth(*self, asked);
}

void ArrayRemoveRange(asUINT start, asUINT count, CScriptArray* self)
{
    if (RefuseArrayChange(self))
        return;
    CHeldObjects held(EngineOf(*self));
    if (start < self->GetSize())
        held.HoldElements(*self, start, start + std::min<size_t>(count, self->GetSize() - start));
    self->RemoveRange(start, count);
}

void ArrayRemoveAt(asUINT index, CScriptArray* self)
{
    if (RefuseArrayChange(self))
        return;
    CHeldObjects held(EngineOf(*self));
    if (index < self->GetSize())
        held.HoldElements(*self, index, size_t(index) + 1);
    self->RemoveAt(index);
}

void ArrayRemoveLast(CScriptArray* self)
{
    if (RefuseArrayChange(self))
        return;
    CHeldObjects held(EngineOf(*self));
    if (self->GetSize() > 0)
        held.HoldElements(*self, self->GetSize() - 1, self->GetSize());
    self->RemoveLast();
}

void ArrayResize(asUINT length, CScriptArray* self)
{
    if (RefuseArrayChange(self))
        return;
    const CKept<CScriptArray> kept(self);
    CHeldObjects held(EngineOf(*self));
    held.HoldElements(*self, length, self->GetSize());
    const CContainerInUse use(length > self->GetSize() && InsertsMayRunScript(*self) ? self : nullptr);
    self->Resize(length);
    NoteGrowth(*self, length);
}

void ArrayReserve(asUINT length, CScriptArray* self)
{
    if (!RefuseArrayChange(self))
        self->Reserve(length);
}

void ArrayReverse(CScriptArray* self)
{
    if (!RefuseArrayChange(self))
        self->Reverse();
}

// Comparisons of arrays count: each element compared is a step of a long
// call (LongCalls.h), and an array's comparison reached through an element's
// (an array of arrays, an object whose opEquals compares arrays) steps in
// the same call. A call told to end answers "not equal" / "not found"; the
// run stops at its next line.

// The add-on's comparison of two elements: opEquals, else opCmp, of the
// element type (a script's or a registered one), run on the context given.
struct CArrayAccess : CScriptArray
{
    using CScriptArray::Equals;
};

// The add-on's own cache of an array type's element comparisons
// (scriptarray.cpp keeps it in the type's user data), read for the two
// functions it found.
constexpr asPWORD kArrayCache = 1000;
struct SArrayComparisons
{
    asIScriptFunction* cmpFunc;
    asIScriptFunction* eqFunc;
};

SArrayCache* CacheOf(const CScriptArray& array)
{
    return reinterpret_cast<SArrayCache*>(array.GetArrayObjectType()->GetUserData(kArrayCache));
}

bool CanCompareElements(SArrayCache* cache)
{
    const auto* comparisons = reinterpret_cast<const SArrayComparisons*>(cache);
    return comparisons && (comparisons->cmpFunc || comparisons->eqFunc);
}

// Where element comparisons run, as the add-on's: the caller's context,
// nested, or one of the engine's. A call told to end stops the caller's run
// (a stop asked inside a nested registered call would end with that call).
class CCompareContext
{
public:
    CCompareContext(asIScriptEngine* engine, const CLongCall& call)
        : m_engine(engine)
        , m_call(call)
    {
        m_context = asGetActiveContext();
        if (m_context && m_context->GetEngine() == engine && m_context->PushState() >= 0) {
            m_nested = true;
        } else {
            m_context = engine->RequestContext();
        }
    }
    ~CCompareContext()
    {
        if (!m_context)
            return;
        if (m_nested) {
            const asEContextState state = m_context->GetState();
            m_context->PopState();
            if (state == asEXECUTION_ABORTED || m_call.Stopped())
                m_context->Abort();
        } else {
            m_engine->ReturnContext(m_context);
        }
    }
    CCompareContext(const CCompareContext&) = delete;
    CCompareContext& operator=(const CCompareContext&) = delete;

    asIScriptContext* Get() const { return m_context; }
    // A comparison was aborted (the run or the thread stops): the rest
    // would be aborted too.
    bool Aborted() const { return m_context->GetState() == asEXECUTION_ABORTED; }

private:
    asIScriptEngine* m_engine;
    const CLongCall& m_call;
    asIScriptContext* m_context = nullptr;
    bool m_nested = false;
};

// Compares elements in place; false once the call is to end.
bool ElementsEqual(const CScriptArray& array, const void* a, const void* b, CCompareContext& context,
                   SArrayCache* cache, bool& equal)
{
    equal = (array.*(&CArrayAccess::Equals))(a, b, context.Get(), cache);
    return !context.Aborted();
}

constexpr size_t kNotThere = SIZE_MAX;
constexpr size_t kWorkPerObjectComparison = 64;

// Values are compared as the add-on compares them: by ==, so that a NaN
// equals nothing and -0 equals +0.
struct CBoolValue
{
    uint8_t byte;
    bool operator==(CBoolValue other) const { return (byte != 0) == (other.byte != 0); }
};

// The first of count values from a (and b) where a differs from b (match
// false) or equals the value at b (match true): count when there is none,
// kNotThere when the call is to end first.
template <class T, bool kMatch>
size_t ScanValues(const void* a, const void* b, size_t count, CLongCall& call)
{
    const T* values = static_cast<const T*>(a);
    const T* others = static_cast<const T*>(b);
    for (size_t done = 0; done < count;) {
        const size_t end = std::min(count, done + CLongCall::kStepsPerLook);
        for (size_t i = done; i < end; ++i) {
            if ((values[i] == (kMatch ? others[0] : others[i])) == kMatch) {
                call.Steps(i + 1 - done);
                return i;
            }
        }
        if (!call.Steps(end - done))
            return kNotThere;
        done = end;
    }
    return count;
}

template <bool kMatch>
size_t ScanValues(int typeId, const void* a, const void* b, size_t count, CLongCall& call)
{
    switch (typeId) {
    case asTYPEID_BOOL: return ScanValues<CBoolValue, kMatch>(a, b, count, call);
    case asTYPEID_INT8: return ScanValues<int8_t, kMatch>(a, b, count, call);
    case asTYPEID_UINT8: return ScanValues<uint8_t, kMatch>(a, b, count, call);
    case asTYPEID_INT16: return ScanValues<int16_t, kMatch>(a, b, count, call);
    case asTYPEID_UINT16: return ScanValues<uint16_t, kMatch>(a, b, count, call);
    case asTYPEID_INT32: return ScanValues<int32_t, kMatch>(a, b, count, call);
    case asTYPEID_UINT32: return ScanValues<uint32_t, kMatch>(a, b, count, call);
    case asTYPEID_INT64: return ScanValues<int64_t, kMatch>(a, b, count, call);
    case asTYPEID_UINT64: return ScanValues<uint64_t, kMatch>(a, b, count, call);
    case asTYPEID_FLOAT: return ScanValues<float, kMatch>(a, b, count, call);
    case asTYPEID_DOUBLE: return ScanValues<double, kMatch>(a, b, count, call);
    // Enumerations.
    default: return ScanValues<int32_t, kMatch>(a, b, count, call);
    }
}

bool IsValueArray(const CScriptArray& array)
{
    return !(array.GetElementTypeId() & ~asTYPEID_MASK_SEQNBR);
}

// While a call may hand the engine over, the arrays it reads are kept and in
// use: nothing another thread runs meanwhile moves their storage.
struct CReadWhileHandedOver
{
    CReadWhileHandedOver(const CLongCall& call, const CScriptArray* first, const CScriptArray* second)
        : kept(call.HandsOver() ? first : nullptr)
        , keptOther(call.HandsOver() ? second : nullptr)
        , use(call.HandsOver() ? first : nullptr, call.HandsOver() ? second : nullptr)
    {
    }
    const CKept<CScriptArray> kept;
    const CKept<CScriptArray> keptOther;
    const CContainerInUse use;
};

// opEquals or opCmp run on the elements in place: they are held, and the
// arrays stay as they are meanwhile.
int ArrayFindFrom(asUINT startAt, void* value, const CScriptArray* self)
{
    CScriptArray& array = *const_cast<CScriptArray*>(self);
    asIScriptEngine* engine = EngineOf(array);
    const size_t size = array.GetSize();
    if (IsValueArray(array)) {
        if (startAt >= size)
            return -1;
        // Short, and in no long call: the add-on's own loop.
        if (size - startAt < CLongCall::kStepsPerLook && !CLongCall::InCall(engine))
            return self->Find(startAt, value);
        CLongCall call(engine);
        const CReadWhileHandedOver reading(call, self, nullptr);
        const size_t elementSize = size_t(engine->GetSizeOfPrimitiveType(array.GetElementTypeId()));
        const size_t count = size - startAt;
        const size_t at = ScanValues<true>(array.GetElementTypeId(),
                                           static_cast<const char*>(array.GetBuffer()) + elementSize * startAt, value,
                                           count, call);
        CountCallWork((at < count ? at + 1 : count) * elementSize);
        return at < count ? int(startAt + at) : -1;
    }
    SArrayCache* cache = CacheOf(array);
    // The add-on raises its exception when the elements have no comparison.
    if (!CanCompareElements(cache) || startAt >= size)
        return self->Find(startAt, value);
    const bool runs = ElementsMayRunScript(array);
    const CKept<CScriptArray> kept(self);
    CHeldObjects held(engine);
    if (runs)
        held.HoldElements(array, startAt, size);
    CLongCall call(engine);
    const CContainerInUse use(runs || call.HandsOver() ? self : nullptr);
    CCompareContext context(engine, call);
    if (!context.Get())
        return -1;
    int found = -1;
    size_t compared = 0;
    for (size_t i = startAt; i < size; ++i) {
        bool equal = false;
        ++compared;
        if (!ElementsEqual(array, array.At(asUINT(i)), value, context, cache, equal))
            break;
        if (equal) {
            found = int(i);
            break;
        }
        if (!call.Step())
            break;
    }
    CountCallWork(compared * kWorkPerObjectComparison);
    return found;
}

int ArrayFind(void* value, const CScriptArray* self)
{
    return ArrayFindFrom(0, value, self);
}

bool ArrayEquals(const CScriptArray& other, const CScriptArray* self)
{
    if (self->GetArrayObjectType() != other.GetArrayObjectType() || self->GetSize() != other.GetSize())
        return false;
    CScriptArray& array = *const_cast<CScriptArray*>(self);
    asIScriptEngine* engine = EngineOf(array);
    const size_t size = array.GetSize();
    if (IsValueArray(array)) {
        if (size < CLongCall::kStepsPerLook && !CLongCall::InCall(engine))
            return *self == other;
        CLongCall call(engine);
        const CReadWhileHandedOver reading(call, self, &other);
        const size_t at = ScanValues<false>(array.GetElementTypeId(), array.GetBuffer(),
                                            const_cast<CScriptArray&>(other).GetBuffer(), size, call);
        const size_t elementSize = size_t(engine->GetSizeOfPrimitiveType(array.GetElementTypeId()));
        CountCallWork((at < size ? at + 1 : size) * elementSize * 2);
        return at == size;
    }
    const bool runs = ElementsMayRunScript(array);
    const CKept<CScriptArray> kept(self);
    const CKept<CScriptArray> keptOther(&other);
    CHeldObjects held(engine);
    if (runs) {
        held.HoldElements(array, 0, size);
        held.HoldElements(const_cast<CScriptArray&>(other), 0, size);
    }
    CLongCall call(engine);
    const bool inUse = runs || call.HandsOver();
    const CContainerInUse use(inUse ? self : nullptr, inUse ? &other : nullptr);
    CCompareContext context(engine, call);
    if (!context.Get())
        return false;
    SArrayCache* cache = CacheOf(array);
    bool equal = true;
    size_t compared = 0;
    for (size_t i = 0; i < size && equal; ++i) {
        ++compared;
        if (!ElementsEqual(array, array.At(asUINT(i)), other.At(asUINT(i)), context, cache, equal) || !call.Step())
            equal = false;
    }
    CountCallWork(compared * kWorkPerObjectComparison);
    return equal;
}

struct CGuard
{
    const char* declaration;
    asSFuncPtr function;
};

// Dictionaries

asIScriptEngine* ActiveEngine()
{
    asIScriptContext* context = asGetActiveContext();
    return context ? context->GetEngine() : nullptr;
}

// The entry of key, or null (without the exception the add-on's const
// index raises).
const CScriptDictValue* FindEntry(const CScriptDictionary& dictionary, const std::string& key)
{
    return dictionary.Exists(key) ? dictionary[key] : nullptr;
}

void HoldValue(CHeldObjects& held, asIScriptEngine* engine, const CScriptDictValue* entry)
{
    if (!entry || !engine)
        return;
    const int typeId = entry->GetTypeId();
    if (!(typeId & asTYPEID_MASK_OBJECT) || !MayRunScript(engine, typeId))
        return;
    const void* address = entry->GetAddressOfValue();
    void* object = (typeId & asTYPEID_OBJHANDLE) ? *static_cast<void* const*>(address) : const_cast<void*>(address);
    held.Hold(object, engine->GetTypeInfoById(typeId));
}

// Every entry's value held; true when one of the entries is in use.
bool HoldAllValues(CHeldObjects& held, asIScriptEngine* engine, const CScriptDictionary& dictionary)
{
    bool inUse = false;
    const bool anyInUse = AnyInUse();
    for (auto it = dictionary.begin(); it != dictionary.end(); ++it) {
        const CScriptDictValue* entry = dictionary[it.GetKey()];
        if (anyInUse && IsContainerInUse(entry))
            inUse = true;
        HoldValue(held, engine, entry);
    }
    return inUse;
}

bool RefuseEntryInUse(const CScriptDictValue* entry)
{
    return RefuseChangeInUse(entry, kDictionaryValue);
}

void DictionarySet(const std::string& key, void* value, int typeId, CScriptDictionary* self)
{
    asIScriptEngine* engine = ActiveEngine();
    if (!engine || RefuseChangeInUse(self, kDictionary))
        return;
    const CScriptDictValue* entry = FindEntry(*self, key);
    if (RefuseEntryInUse(entry))
        return;
    const CKept<CScriptDictionary> kept(self);
    CHeldObjects held(engine);
    HoldValue(held, engine, entry);
    const bool copies = !(typeId & asTYPEID_OBJHANDLE) && MayRunScript(engine, typeId);
    const CContainerInUse use(copies ? self : nullptr);
    self->Set(key, value, typeId);
}

template <class T>
void DictionarySetNumber(const std::string& key, const T& value, CScriptDictionary* self)
{
    asIScriptEngine* engine = ActiveEngine();
    if (!engine || RefuseChangeInUse(self, kDictionary))
        return;
    const CScriptDictValue* entry = FindEntry(*self, key);
    if (RefuseEntryInUse(entry))
        return;
    CHeldObjects held(engine);
    HoldValue(held, engine, entry);
    self->Set(key, value);
}

// An int64 or a double the engine passes by reference lies at a 4-byte
// boundary of its stack: it is read by bytes, never bound as a reference.
template <class T>
T NumberAt(const void* value)
{
    T number;
    std::memcpy(&number, value, sizeof number);
    return number;
}

template <class T>
void DictionarySetNumberAt(const std::string& key, const void* value, CScriptDictionary* self)
{
    DictionarySetNumber<T>(key, NumberAt<T>(value), self);
}

bool DictionaryDelete(const std::string& key, CScriptDictionary* self)
{
    asIScriptEngine* engine = ActiveEngine();
    if (!engine || RefuseChangeInUse(self, kDictionary))
        return false;
    const CScriptDictValue* entry = FindEntry(*self, key);
    if (RefuseEntryInUse(entry))
        return false;
    CHeldObjects held(engine);
    HoldValue(held, engine, entry);
    return self->Delete(key);
}

void DictionaryDeleteAll(CScriptDictionary* self)
{
    asIScriptEngine* engine = ActiveEngine();
    if (!engine || RefuseChangeInUse(self, kDictionary))
        return;
    CHeldObjects held(engine);
    if (HoldAllValues(held, engine, *self)) {
        RaiseScriptException((std::string(kDictionaryValue) +
                              " cannot be changed while one of its own calls runs script code")
                                 .c_str());
        return;
    }
    self->DeleteAll();
}

CScriptDictionary& DictionaryAssign(const CScriptDictionary& other, CScriptDictionary* self)
{
    asIScriptEngine* engine = ActiveEngine();
    if (!engine || &other == self || RefuseChangeInUse(self, kDictionary))
        return *self;
    const CKept<CScriptDictionary> kept(self);
    CHeldObjects held(engine);
    if (HoldAllValues(held, engine, *self)) {
        RaiseScriptException((std::string(kDictionaryValue) +
                              " cannot be changed while one of its own calls runs script code")
                                 .c_str());
        return *self;
    }
    const CKept<CScriptDictionary> keptOther(&other);
    const CContainerInUse use(self, &other);
    *self = other;
    return *self;
}

// The collector breaks a cycle: what it releases goes once the dictionary is empty.
void DictionaryReleaseAll(asIScriptEngine* engine, CScriptDictionary* self)
{
    CHeldObjects held(engine);
    HoldAllValues(held, engine, *self);
    self->ReleaseAllReferences(engine);
}

template <class TSet>
CScriptDictValue& ValueSet(CScriptDictValue* self, TSet&& set, bool copies)
{
    asIScriptEngine* engine = ActiveEngine();
    if (!engine || RefuseEntryInUse(self))
        return *self;
    CHeldObjects held(engine);
    HoldValue(held, engine, self);
    const CContainerInUse use(copies ? self : nullptr);
    set(engine);
    return *self;
}

CScriptDictValue& ValueAssignAny(void* value, int typeId, CScriptDictValue* self)
{
    asIScriptEngine* engine = ActiveEngine();
    const bool copies = !(typeId & asTYPEID_OBJHANDLE) && MayRunScript(engine, typeId);
    return ValueSet(
        self, [&](asIScriptEngine* e) { self->Set(e, value, typeId); }, copies);
}

CScriptDictValue& ValueAssignValue(const CScriptDictValue& other, CScriptDictValue* self)
{
    if (&other == self)
        return *self;
    asIScriptEngine* engine = ActiveEngine();
    const int typeId = other.GetTypeId();
    const bool copies = !(typeId & asTYPEID_OBJHANDLE) && MayRunScript(engine, typeId);
    return ValueSet(
        self, [&](asIScriptEngine* e) { self->Set(e, const_cast<CScriptDictValue&>(other)); }, copies);
}

CScriptDictValue& ValueAssignDouble(double value, CScriptDictValue* self)
{
    return ValueSet(
        self, [&](asIScriptEngine* e) { self->Set(e, value); }, false);
}

CScriptDictValue& ValueAssignInt(asINT64 value, CScriptDictValue* self)
{
    return ValueSet(
        self, [&](asIScriptEngine* e) { self->Set(e, value); }, false);
}

const CGuard kDictionaryGuards[] = {
    {"dictionary &opAssign(const dictionary &in)", asFUNCTION(DictionaryAssign)},
    {"void set(const string &in, const ?&in)", asFUNCTION(DictionarySet)},
    {"void set(const string &in, const int64&in)", asFUNCTION(DictionarySetNumberAt<asINT64>)},
    {"void set(const string &in, const double&in)", asFUNCTION(DictionarySetNumberAt<double>)},
    {"bool delete(const string &in)", asFUNCTION(DictionaryDelete)},
    {"void deleteAll()", asFUNCTION(DictionaryDeleteAll)},
    {"bool erase(const string &in)", asFUNCTION(DictionaryDelete)},
    {"void clear()", asFUNCTION(DictionaryDeleteAll)},
};

const CGuard kValueGuards[] = {
    {"dictionaryValue &opAssign(const dictionaryValue &in)", asFUNCTION(ValueAssignValue)},
    {"dictionaryValue &opHndlAssign(const ?&in)", asFUNCTION(ValueAssignAny)},
    {"dictionaryValue &opAssign(const ?&in)", asFUNCTION(ValueAssignAny)},
    {"dictionaryValue &opAssign(double)", asFUNCTION(ValueAssignDouble)},
    {"dictionaryValue &opAssign(int64)", asFUNCTION(ValueAssignInt)},
};

// "any" and "ref": a store or an assignment releases the value held
// before; it is held until the call returned (a destructor that stores into
// the same holder released it twice).

void HoldAnyValue(CHeldObjects& held, asIScriptEngine* engine, const CScriptAny& any)
{
    const int typeId = any.GetTypeId();
    if (!(typeId & asTYPEID_MASK_OBJECT) || !MayRunScript(engine, typeId))
        return;
    asITypeInfo* type = engine->GetTypeInfoById(typeId);
    if (!type || !(type->GetFlags() & asOBJ_REF))
        return;
    // A handle retrieved is a reference counted for the caller.
    void* object = nullptr;
    if (any.Retrieve(&object, typeId | asTYPEID_OBJHANDLE) && object)
        held.Adopt(object, type);
}

const char* const kAny = "The any";

// A store of an object copies it (a script class's constructor and
// opAssign run): the holder is half set meanwhile, and in use.
void AnyStore(void* value, int typeId, CScriptAny* self)
{
    asIScriptEngine* engine = ActiveEngine();
    if (!engine || RefuseChangeInUse(self, kAny))
        return;
    const CKept<CScriptAny> kept(self);
    CHeldObjects held(engine);
    HoldAnyValue(held, engine, *self);
    const bool copies = !(typeId & asTYPEID_OBJHANDLE) && MayRunScript(engine, typeId);
    const CContainerInUse use(copies ? self : nullptr);
    self->Store(value, typeId);
}

template <class T>
void AnyStoreNumber(const void* value, CScriptAny* self)
{
    asIScriptEngine* engine = ActiveEngine();
    if (!engine || RefuseChangeInUse(self, kAny))
        return;
    T number = NumberAt<T>(value);
    CHeldObjects held(engine);
    HoldAnyValue(held, engine, *self);
    self->Store(number);
}

CScriptAny& AnyAssign(CScriptAny& other, CScriptAny* self)
{
    asIScriptEngine* engine = ActiveEngine();
    if (!engine || &other == self || RefuseChangeInUse(self, kAny))
        return *self;
    const CKept<CScriptAny> kept(self);
    const CKept<CScriptAny> keptOther(&other);
    CHeldObjects held(engine);
    HoldAnyValue(held, engine, *self);
    const CContainerInUse use(self, &other);
    *self = other;
    return *self;
}

void AnyReleaseAll(asIScriptEngine* engine, CScriptAny* self)
{
    CHeldObjects held(engine);
    HoldAnyValue(held, engine, *self);
    self->ReleaseAllHandles(engine);
}

// The add-on's own assignment from any handle.
struct CHandleAccess : CScriptHandle
{
    using CScriptHandle::Assign;
};

void HoldHandle(CHeldObjects& held, CScriptHandle& handle)
{
    held.Hold(handle.GetRef(), handle.GetType());
}

CScriptHandle& HandleAssignAny(void* value, int typeId, CScriptHandle* self)
{
    asIScriptEngine* engine = ActiveEngine();
    if (!engine)
        return *self;
    CHeldObjects held(engine);
    HoldHandle(held, *self);
    return (self->*(&CHandleAccess::Assign))(value, typeId);
}

CScriptHandle& HandleAssign(const CScriptHandle& other, CScriptHandle* self)
{
    asIScriptEngine* engine = ActiveEngine();
    if (!engine || &other == self)
        return *self;
    CHeldObjects held(engine);
    HoldHandle(held, *self);
    *self = other;
    return *self;
}

void HandleReleaseAll(asIScriptEngine* engine, CScriptHandle* self)
{
    CHeldObjects held(engine);
    HoldHandle(held, *self);
    self->ReleaseReferences(engine);
}

// By name and the parameter's type: the add-on's declarations differ a
// little between its versions.
const asSFuncPtr* FindHolderGuard(const char* obj, const char* declaration)
{
    static const asSFuncPtr anyStore = asFUNCTION(AnyStore);
    static const asSFuncPtr anyStoreInt = asFUNCTION(AnyStoreNumber<asINT64>);
    static const asSFuncPtr anyStoreDouble = asFUNCTION(AnyStoreNumber<double>);
    static const asSFuncPtr anyAssign = asFUNCTION(AnyAssign);
    static const asSFuncPtr handleAssignAny = asFUNCTION(HandleAssignAny);
    static const asSFuncPtr handleAssign = asFUNCTION(HandleAssign);
    const std::string text = declaration ? declaration : "";
    const size_t open = text.find('(');
    if (open == std::string::npos)
        return nullptr;
    const std::string head = text.substr(0, open);
    const std::string parameters = text.substr(open);
    const auto named = [&](const char* name) {
        const size_t at = head.rfind(name);
        return at != std::string::npos && at + std::strlen(name) == head.find_last_not_of(' ') + 1;
    };
    if (std::strcmp(obj, "any") == 0) {
        if (named("store")) {
            if (parameters.find('?') != std::string::npos)
                return &anyStore;
            if (parameters.find("int64") != std::string::npos)
                return &anyStoreInt;
            if (parameters.find("double") != std::string::npos)
                return &anyStoreDouble;
        } else if (named("opAssign") && parameters.find("any") != std::string::npos) {
            return &anyAssign;
        }
    } else if (std::strcmp(obj, "ref") == 0 && named("opHndlAssign")) {
        if (parameters.find('?') != std::string::npos)
            return &handleAssignAny;
        if (parameters.find("ref") != std::string::npos)
            return &handleAssign;
    }
    return nullptr;
}

template <size_t N>
const asSFuncPtr* FindGuard(const CGuard (&guards)[N], const char* declaration)
{
    if (!declaration)
        return nullptr;
    for (const CGuard& guard : guards) {
        if (std::strcmp(guard.declaration, declaration) == 0)
            return &guard.function;
    }
    return nullptr;
}

// Passes every registration on, the changing calls of dictionaries and of
// the value holders replaced by their guarded ones.
class CContainerFilter : public CForwardingEngine
{
public:
    using CForwardingEngine::CForwardingEngine;

    int RegisterObjectMethod(const char* obj, const char* declaration, const asSFuncPtr& funcPointer,
                             asDWORD callConv, void* auxiliary, int compositeOffset, bool isCompositeIndirect) override
    {
        // Only the add-on's own calls are known; its generic form keeps them.
        if (obj && callConv != asCALL_GENERIC) {
            const asSFuncPtr* guard = nullptr;
            // The memory account's own calls (not the add-on's) already go
            // through the guarded ones below.
            if (std::strcmp(obj, "dictionary") == 0)
                guard = callConv == asCALL_THISCALL ? FindGuard(kDictionaryGuards, declaration) : nullptr;
            else if (std::strcmp(obj, "dictionaryValue") == 0)
                guard = FindGuard(kValueGuards, declaration);
            else
                guard = FindHolderGuard(obj, declaration);
            if (guard)
                return m_engine->RegisterObjectMethod(obj, declaration, *guard, asCALL_CDECL_OBJLAST);
        }
        return m_engine->RegisterObjectMethod(obj, declaration, funcPointer, callConv, auxiliary, compositeOffset,
                                              isCompositeIndirect);
    }

    int RegisterObjectBehaviour(const char* obj, asEBehaviours behaviour, const char* declaration,
                                const asSFuncPtr& funcPointer, asDWORD callConv, void* auxiliary, int compositeOffset,
                                bool isCompositeIndirect) override
    {
        if (obj && behaviour == asBEHAVE_RELEASEREFS && callConv != asCALL_GENERIC) {
            if (std::strcmp(obj, "dictionary") == 0)
                return m_engine->RegisterObjectBehaviour(obj, behaviour, declaration,
                                                         asFUNCTION(DictionaryReleaseAll), asCALL_CDECL_OBJLAST);
            if (std::strcmp(obj, "any") == 0)
                return m_engine->RegisterObjectBehaviour(obj, behaviour, declaration, asFUNCTION(AnyReleaseAll),
                                                         asCALL_CDECL_OBJLAST);
            if (std::strcmp(obj, "ref") == 0)
                return m_engine->RegisterObjectBehaviour(obj, behaviour, declaration, asFUNCTION(HandleReleaseAll),
                                                         asCALL_CDECL_OBJLAST);
        }
        return m_engine->RegisterObjectBehaviour(obj, behaviour, declaration, funcPointer, callConv, auxiliary,
                                                 compositeOffset, isCompositeIndirect);
    }


};

const CGuard kArrayGuards[] = {
    {"array<T> &opAssign(const array<T>&in)", asFUNCTION(ArrayAssign)},
    {"void insertAt(uint index, const T&in value)", asFUNCTION(ArrayInsertAt)},
    {"void insertAt(uint index, const array<T>& arr)", asFUNCTION(ArrayInsertArrayAt)},
    {"void insertLast(const T&in value)", asFUNCTION(ArrayInsertLast)},
    {"void removeAt(uint index)", asFUNCTION(ArrayRemoveAt)},
    {"void removeLast()", asFUNCTION(ArrayRemoveLast)},
    {"void removeRange(uint start, uint count)", asFUNCTION(ArrayRemoveRange)},
    {"void reserve(uint length)", asFUNCTION(ArrayReserve)},
    {"void resize(uint length)", asFUNCTION(ArrayResize)},
    {"void set_length(uint) property", asFUNCTION(ArrayResize)},
    {"void reverse()", asFUNCTION(ArrayReverse)},
    {"int find(const T&in if_handle_then_const value) const", asFUNCTION(ArrayFind)},
    {"int find(uint startAt, const T&in if_handle_then_const value) const", asFUNCTION(ArrayFindFrom)},
    {"bool opEquals(const array<T>&in) const", asFUNCTION(ArrayEquals)},
    {"void push_back(const T&in)", asFUNCTION(ArrayInsertLast)},
    {"void pop_back()", asFUNCTION(ArrayRemoveLast)},
    {"void insert(uint index, const T&in value)", asFUNCTION(ArrayInsertAt)},
    {"void insert(uint index, const array<T>& arr)", asFUNCTION(ArrayInsertArrayAt)},
    {"void erase(uint)", asFUNCTION(ArrayRemoveAt)},
};

} // namespace

const asSFuncPtr* FindArrayGuard(const char* declaration)
{
    return FindGuard(kArrayGuards, declaration);
}

void GuardedDictionarySet(const std::string& key, void* value, int typeId, CScriptDictionary* self)
{
    DictionarySet(key, value, typeId, self);
}

void GuardedDictionarySetInt(const std::string& key, const std::int64_t& value, CScriptDictionary* self)
{
    DictionarySetNumber<asINT64>(key, value, self);
}

void GuardedDictionarySetDouble(const std::string& key, const double& value, CScriptDictionary* self)
{
    DictionarySetNumber<double>(key, value, self);
}

bool GuardedDictionaryDelete(const std::string& key, CScriptDictionary* self)
{
    return DictionaryDelete(key, self);
}

void GuardedDictionaryDeleteAll(CScriptDictionary* self)
{
    DictionaryDeleteAll(self);
}

void GuardedDictionaryAssign(const CScriptDictionary& other, CScriptDictionary* self)
{
    DictionaryAssign(other, self);
}

void RegisterGuardedHolders(asIScriptEngine* engine)
{
    CContainerFilter filter(engine);
    RegisterScriptHandle(&filter);
    RegisterScriptAny(&filter);
    // The memory account's filter over the guards: its calls count an entry
    // and leave the change itself to the guarded calls.
    RegisterLimitedDictionary(&filter);
}

} // namespace Velk::AngelScriptEngine
