#include "script/bindings/ArraySort.h"

#include "script/bindings/ContainerGuard.h"
#include "script/bindings/LongCalls.h"
#include "script/engine/CASEngine.h"
#include "script/engine/ScriptAccess.h"

#include <angelscript.h>
#include <angelscript/scriptarray.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velk::AngelScriptEngine {

using namespace AngelScript;

namespace {

// Keys whose unsigned order is the values' order.
uint64_t KeyOf(int8_t value) { return uint8_t(value) ^ 0x80u; }
uint64_t KeyOf(uint8_t value) { return value; }
uint64_t KeyOf(int16_t value) { return uint16_t(value) ^ 0x8000u; }
uint64_t KeyOf(uint16_t value) { return value; }
uint64_t KeyOf(int32_t value) { return uint32_t(value) ^ 0x80000000u; }
uint64_t KeyOf(uint32_t value) { return value; }
uint64_t KeyOf(int64_t value) { return uint64_t(value) ^ (uint64_t(1) << 63); }
uint64_t KeyOf(uint64_t value) { return value; }

// -0 and +0 are equal and keep their order; NaNs go past the infinities.
uint64_t KeyOf(float value)
{
    uint32_t bits = std::bit_cast<uint32_t>(value);
    if ((bits & 0x7FFFFFFFu) == 0)
        bits = 0;
    return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

uint64_t KeyOf(double value)
{
    uint64_t bits = std::bit_cast<uint64_t>(value);
    const uint64_t sign = uint64_t(1) << 63;
    if ((bits & ~sign) == 0)
        bits = 0;
    return (bits & sign) ? ~bits : (bits | sign);
}

struct CBool
{
    uint8_t byte;
};
uint64_t KeyOf(CBool value) { return value.byte != 0; }

// A stable sort by keys, a byte a pass: linear in the count.
template <class T>
void RadixSort(void* first, size_t count, bool ascending)
{
    T* data = static_cast<T*>(first);
    std::vector<T> spare(count);
    T* from = data;
    T* to = spare.data();
    const uint64_t flip = ascending ? 0 : ~uint64_t(0);
    for (unsigned shift = 0; shift < 8 * sizeof(T); shift += 8) {
        size_t places[257] = {};
        for (size_t i = 0; i < count; ++i)
            ++places[(((KeyOf(from[i]) ^ flip) >> shift) & 0xFF) + 1];
        if (std::find(std::begin(places), std::end(places), count) != std::end(places))
            continue;
        for (int digit = 0; digit < 256; ++digit)
            places[digit + 1] += places[digit];
        for (size_t i = 0; i < count; ++i)
            to[places[((KeyOf(from[i]) ^ flip) >> shift) & 0xFF]++] = from[i];
        std::swap(from, to);
    }
    if (from != data)
        std::memcpy(data, from, count * sizeof(T));
    CountCallWork(count * sizeof(T) * 4);
}

bool SortValues(int typeId, void* first, size_t count, bool ascending)
{
    switch (typeId) {
    case asTYPEID_BOOL: RadixSort<CBool>(first, count, ascending); return true;
    case asTYPEID_INT8: RadixSort<int8_t>(first, count, ascending); return true;
    case asTYPEID_UINT8: RadixSort<uint8_t>(first, count, ascending); return true;
    case asTYPEID_INT16: RadixSort<int16_t>(first, count, ascending); return true;
    case asTYPEID_UINT16: RadixSort<uint16_t>(first, count, ascending); return true;
    case asTYPEID_INT32: RadixSort<int32_t>(first, count, ascending); return true;
    case asTYPEID_UINT32: RadixSort<uint32_t>(first, count, ascending); return true;
    case asTYPEID_INT64: RadixSort<int64_t>(first, count, ascending); return true;
    case asTYPEID_UINT64: RadixSort<uint64_t>(first, count, ascending); return true;
    case asTYPEID_FLOAT: RadixSort<float>(first, count, ascending); return true;
    case asTYPEID_DOUBLE: RadixSort<double>(first, count, ascending); return true;
    default:
        // Enumerations.
        if (typeId > asTYPEID_DOUBLE && !(typeId & ~asTYPEID_MASK_SEQNBR)) {
            RadixSort<int32_t>(first, count, ascending);
            return true;
        }
        return false;
    }
}

size_t Log2(size_t count)
{
    return size_t(std::bit_width(count));
}

// A stable merge sort that never reads or writes outside items, whatever
// less answers (an order that changes its mind gives some order of the same
// items): insertion into short runs, then merges of runs. step is called for
// each item placed; once it answers false the sort ends, with items in no
// particular state (false).
template <class T, class F, class S>
bool MergeSort(std::vector<T>& items, F&& less, S&& step)
{
    const size_t n = items.size();
    constexpr size_t kRun = 8;
    for (size_t low = 0; low < n; low += kRun) {
        const size_t high = std::min(low + kRun, n);
        for (size_t i = low + 1; i < high; ++i) {
            const T item = items[i];
            size_t j = i;
            for (; j > low && less(item, items[j - 1]); --j)
                items[j] = items[j - 1];
            items[j] = item;
        }
        if (!step())
            return false;
    }
    if (n <= kRun)
        return true;
    std::vector<T> spare(n);
    T* from = items.data();
    T* to = spare.data();
    for (size_t width = kRun; width < n; width *= 2) {
        for (size_t low = 0; low < n; low += 2 * width) {
            const size_t middle = std::min(low + width, n);
            const size_t high = std::min(low + 2 * width, n);
            size_t i = low;
            size_t j = middle;
            size_t k = low;
            while (i < middle && j < high) {
                to[k++] = less(from[j], from[i]) ? from[j++] : from[i++];
                if (!step())
                    return false;
            }
            while (i < middle)
                to[k++] = from[i++];
            while (j < high)
                to[k++] = from[j++];
        }
        std::swap(from, to);
    }
    if (from != items.data())
        std::copy(from, from + n, items.data());
    return true;
}

template <class T, class F>
void MergeSort(std::vector<T>& items, F&& less)
{
    MergeSort(items, std::forward<F>(less), [] { return true; });
}

// The script code an order runs, on the active context (nested) or one of
// the engine's. Once a call does not finish (an exception, the run's budget),
// the order answers without calling: the sort then leaves the array as it
// was.
class CScriptOrder
{
public:
    explicit CScriptOrder(asIScriptEngine* engine)
        : m_engine(engine)
    {
        m_context = asGetActiveContext();
        if (m_context && m_context->GetEngine() == engine && m_context->PushState() >= 0) {
            m_nested = true;
        } else {
            m_context = engine->RequestContext();
        }
    }
    ~CScriptOrder() { End(); }
    // Back to the caller's run (an exception of the order raised there); a
    // long call told to end stops it.
    void End(bool stopped = false)
    {
        if (!m_context)
            return;
        asIScriptContext* context = m_context;
        m_context = nullptr;
        if (m_nested) {
            const asEContextState state = context->GetState();
            context->PopState();
            if (state == asEXECUTION_ABORTED || stopped)
                context->Abort();
            else if (!m_exception.empty())
                context->SetException(m_exception.c_str());
        } else {
            m_engine->ReturnContext(context);
        }
    }
    CScriptOrder(const CScriptOrder&) = delete;
    CScriptOrder& operator=(const CScriptOrder&) = delete;

    bool Usable() const { return m_context != nullptr; }
    bool Failed() const { return m_failed; }
    size_t Calls() const { return m_calls; }

    // less(a, b) of a function taking the two by reference.
    bool CallLess(asIScriptFunction* less, void* a, void* b)
    {
        if (m_failed)
            return false;
        ++m_calls;
        if (m_context->Prepare(less) < 0 || m_context->SetArgAddress(0, a) < 0 || m_context->SetArgAddress(1, b) < 0)
            return Fail();
        if (m_context->Execute() != asEXECUTION_FINISHED)
            return Fail();
        return *static_cast<bool*>(m_context->GetAddressOfReturnValue());
    }

    // a.opCmp(b) < 0.
    bool CallCompare(asIScriptFunction* compare, void* a, void* b)
    {
        if (m_failed)
            return false;
        ++m_calls;
        if (m_context->Prepare(compare) < 0 || m_context->SetObject(a) < 0 || m_context->SetArgObject(0, b) < 0)
            return Fail();
        if (m_context->Execute() != asEXECUTION_FINISHED)
            return Fail();
        return int(m_context->GetReturnDWord()) < 0;
    }

private:
    bool Fail()
    {
        m_failed = true;
        if (m_context->GetState() == asEXECUTION_EXCEPTION) {
            const char* text = m_context->GetExceptionString();
            m_exception = text && *text ? text : "Exception in the sort's order";
        }
        return false;
    }

    asIScriptEngine* m_engine;
    asIScriptContext* m_context = nullptr;
    bool m_nested = false;
    bool m_failed = false;
    size_t m_calls = 0;
    std::string m_exception;
};

// The elements [start, end) of an array as they are in its storage (values,
// or pointers to objects): the sorts work on such a copy, with the objects
// held, and write the order back only when the array still holds just
// what they took.
template <class T>
class CSortedCopy
{
public:
    CSortedCopy(CScriptArray& array, size_t start, size_t end)
        : m_array(array)
        , m_start(start)
        , m_held(array.GetArrayObjectType()->GetEngine())
    {
        const T* first = static_cast<const T*>(array.GetBuffer()) + start;
        m_taken.assign(first, first + (end - start));
        items = m_taken;
        m_held.HoldElements(array, start, end);
    }
    // False with an exception raised when the array changed meanwhile.
    bool WriteBack()
    {
        if (m_array.GetSize() < m_start + m_taken.size() ||
            !std::equal(m_taken.begin(), m_taken.end(), static_cast<const T*>(m_array.GetBuffer()) + m_start)) {
            RaiseScriptException("The array was changed while it was sorted");
            return false;
        }
        std::copy(items.begin(), items.end(), static_cast<T*>(m_array.GetBuffer()) + m_start);
        return true;
    }

    std::vector<T> items;

private:
    CScriptArray& m_array;
    size_t m_start;
    std::vector<T> m_taken;
    CHeldObjects m_held;
};

// The method the add-on's sorts order objects by: int opCmp(const T&in) (or
// taking a handle), the only one of its kind; null with the add-on's
// exception otherwise.
asIScriptFunction* FindCompare(CScriptArray& array)
{
    const int typeId = array.GetElementTypeId();
    asITypeInfo* type = array.GetArrayObjectType()->GetEngine()->GetTypeInfoById(typeId);
    const bool mustBeConst = (typeId & asTYPEID_HANDLETOCONST) != 0;
    const int mask = ~(asTYPEID_OBJHANDLE | asTYPEID_HANDLETOCONST);
    asIScriptFunction* found = nullptr;
    bool several = false;
    for (asUINT i = 0; type && i < type->GetMethodCount(); ++i) {
        asIScriptFunction* method = type->GetMethodByIndex(i);
        if (method->GetParamCount() != 1 || (mustBeConst && !method->IsReadOnly()) ||
            std::strcmp(method->GetName(), "opCmp") != 0)
            continue;
        asDWORD flags = 0;
        if (method->GetReturnTypeId(&flags) != asTYPEID_INT32 || flags != asTM_NONE)
            continue;
        int parameterType = 0;
        method->GetParam(0, &parameterType, &flags);
        if ((parameterType & mask) != (typeId & mask))
            continue;
        if (flags & asTM_INREF) {
            if ((parameterType & asTYPEID_OBJHANDLE) || (mustBeConst && !(flags & asTM_CONST)))
                continue;
        } else if (!(parameterType & asTYPEID_OBJHANDLE) ||
                   (mustBeConst && !(parameterType & asTYPEID_HANDLETOCONST))) {
            continue;
        }
        several = found != nullptr;
        found = method;
        if (several)
            break;
    }
    if (found && !several)
        return found;
    const std::string name = type ? type->GetName() : "";
    RaiseScriptException(
        ("Type '" + name + "' " + (several ? "has multiple matching opCmp methods" : "does not have a matching opCmp method"))
            .c_str());
    return nullptr;
}

// Objects and handles by their opCmp: nulls first, stably. Each comparison
// is a step of a long call, and what an opCmp compares inside (arrays) steps
// in the same call: once it is to end, the array stays as it was.
void SortObjects(CScriptArray& array, asIScriptFunction* compare, size_t start, size_t end, bool ascending)
{
    asIScriptEngine* engine = array.GetArrayObjectType()->GetEngine();
    CSortedCopy<void*> copy(array, start, end);
    CLongCall call(engine);
    CScriptOrder order(engine);
    if (!order.Usable())
        return;
    bool done = false;
    {
        const CContainerInUse use(&array);
        done = MergeSort(
            copy.items,
            [&](void* a, void* b) {
                if (!call.Step())
                    return false;
                if (!ascending)
                    std::swap(a, b);
                if (!a || !b)
                    return !a && b;
                return order.CallCompare(compare, a, b);
            },
            [&call] { return !call.Stopped(); });
    }
    CountCallWork(order.Calls() * 64);
    order.End(call.Stopped());
    if (done && !order.Failed())
        copy.WriteBack();
}

// A string with its first 8 bytes as a number whose order is theirs (the
// bytes as unsigned, missing ones as 0): most comparisons end there, on the
// sort's own memory, without reading the strings.
struct SKeyedString
{
    uint64_t key;
    const std::string* text;
};

__attribute__((no_sanitize("alignment"))) uint64_t PrefixKey(const std::string* text)
{
    unsigned char bytes[8] = {};
    std::memcpy(bytes, text->data(), std::min<size_t>(text->size(), 8));
    uint64_t key = 0;
    for (const unsigned char byte : bytes)
        key = (key << 8) | byte;
    return key;
}

// The engine keeps strings at 4-byte boundaries (see ASStringLimits.cpp).
__attribute__((no_sanitize("alignment"))) bool TextLess(const std::string* a, const std::string* b)
{
    return *a < *b;
}

// Strings by their bytes, stably. On a script thread the engine is handed
// over as the sort goes: the array is in use meanwhile, so nothing the others
// run changes its storage (a string they change in place is sorted by
// whatever it held when compared).
void SortStrings(CScriptArray& array, size_t start, size_t end, bool ascending)
{
    CSortedCopy<const std::string*> copy(array, start, end);
    CLongCall call(array.GetArrayObjectType()->GetEngine());
    std::vector<SKeyedString> keyed(copy.items.size());
    for (size_t i = 0; i < keyed.size(); ++i)
        keyed[i] = {PrefixKey(copy.items[i]), copy.items[i]};
    const auto less = [](const SKeyedString& a, const SKeyedString& b) {
        return a.key != b.key ? a.key < b.key : TextLess(a.text, b.text);
    };
    bool done = false;
    {
        const CContainerInUse use(&array);
        const auto step = [&call] { return call.Step(); };
        done = ascending ? MergeSort(keyed, less, step)
                         : MergeSort(keyed, [&less](const SKeyedString& a, const SKeyedString& b) { return less(b, a); },
                                     step);
    }
    const size_t count = end - start;
    CountCallWork(count * Log2(count) * 16);
    if (!done)
        return;
    for (size_t i = 0; i < keyed.size(); ++i)
        copy.items[i] = keyed[i].text;
    copy.WriteBack();
}

// Sorts count elements from startAt: values by their value, strings by
// their bytes, other objects by their opCmp.
void SortRange(CScriptArray& array, asUINT startAt, asUINT count, bool ascending)
{
    if (RefuseArrayChange(&array))
        return;
    const CKept<CScriptArray> kept(&array);
    const int typeId = array.GetElementTypeId();
    asIScriptEngine* engine = array.GetArrayObjectType()->GetEngine();
    const bool value = !(typeId & ~asTYPEID_MASK_SEQNBR);
    const bool text = !value && typeId == engine->GetStringFactoryReturnTypeId();
    asIScriptFunction* compare = !value && !text ? FindCompare(array) : nullptr;
    if (!value && !text && !compare)
        return;
    if (count < 2)
        return;
    if (startAt >= array.GetSize() || uint64_t(startAt) + count > array.GetSize()) {
        RaiseScriptException("Index out of bounds");
        return;
    }
    if (value) {
        const size_t size = size_t(engine->GetSizeOfPrimitiveType(typeId));
        SortValues(typeId, static_cast<char*>(array.GetBuffer()) + size * startAt, count, ascending);
    } else if (text) {
        SortStrings(array, startAt, size_t(startAt) + count, ascending);
    } else {
        SortObjects(array, compare, startAt, size_t(startAt) + count, ascending);
    }
}

void SortAscAll(CScriptArray* array)
{
    SortRange(*array, 0, array->GetSize(), true);
}

void SortAscRange(asUINT startAt, asUINT count, CScriptArray* array)
{
    SortRange(*array, startAt, count, true);
}

void SortDescAll(CScriptArray* array)
{
    SortRange(*array, 0, array->GetSize(), false);
}

void SortDescRange(asUINT startAt, asUINT count, CScriptArray* array)
{
    SortRange(*array, startAt, count, false);
}

template <class T>
void SortWithAs(CScriptArray& array, size_t start, size_t end, bool objects, asIScriptFunction* less,
                CScriptOrder& order, CLongCall& call)
{
    CSortedCopy<T> copy(array, start, end);
    bool done = false;
    {
        const CContainerInUse use(&array);
        done = MergeSort(
            copy.items,
            [&](const T& a, const T& b) {
                if (!call.Step())
                    return false;
                // Objects by their address; values and handles by where they lie.
                void* left = objects ? reinterpret_cast<void*>(uintptr_t(a)) : const_cast<T*>(&a);
                void* right = objects ? reinterpret_cast<void*>(uintptr_t(b)) : const_cast<T*>(&b);
                return order.CallLess(less, left, right);
            },
            [&call] { return !call.Stopped(); });
    }
    order.End(call.Stopped());
    if (done && !order.Failed())
        copy.WriteBack();
}

// sort(less, startAt, count), as the add-on's (a stable sort), in n log n
// calls of less, on a copy: less sees the elements (its arguments are the
// copy's), the array stays as it was until the sort is done. Each call of
// less is a step of a long call, as in SortObjects.
void SortWith(asIScriptFunction* less, asUINT startAt, asUINT count, CScriptArray* array)
{
    if (RefuseArrayChange(array) || count < 2 || !less)
        return;
    const asUINT size = array->GetSize();
    if (startAt >= size) {
        RaiseScriptException("Index out of bounds");
        return;
    }
    const size_t end = size_t(std::min<uint64_t>(uint64_t(startAt) + count, size));
    const CKept<CScriptArray> kept(array);
    const int typeId = array->GetElementTypeId();
    asIScriptEngine* engine = array->GetArrayObjectType()->GetEngine();
    const bool objects = (typeId & asTYPEID_MASK_OBJECT) && !(typeId & asTYPEID_OBJHANDLE);
    const size_t elementSize = (typeId & asTYPEID_MASK_OBJECT) ? sizeof(void*)
                                                               : size_t(engine->GetSizeOfPrimitiveType(typeId));
    CLongCall call(engine);
    CScriptOrder order(engine);
    if (!order.Usable())
        return;
    switch (elementSize) {
    case 1: SortWithAs<uint8_t>(*array, startAt, end, false, less, order, call); break;
    case 2: SortWithAs<uint16_t>(*array, startAt, end, false, less, order, call); break;
    case 4: SortWithAs<uint32_t>(*array, startAt, end, false, less, order, call); break;
    default: SortWithAs<uintptr_t>(*array, startAt, end, objects, less, order, call); break;
    }
    CountCallWork(order.Calls() * 64);
}

struct CSort
{
    const char* declaration;
    asSFuncPtr function;
};

} // namespace

const asSFuncPtr* FindArraySort(const char* declaration)
{
    static const CSort kSorts[] = {
        {"void sortAsc()", asFUNCTION(SortAscAll)},
        {"void sortAsc(uint startAt, uint count)", asFUNCTION(SortAscRange)},
        {"void sortDesc()", asFUNCTION(SortDescAll)},
        {"void sortDesc(uint startAt, uint count)", asFUNCTION(SortDescRange)},
        {"void sort(const less &in, uint startAt = 0, uint count = uint(-1))", asFUNCTION(SortWith)},
    };
    if (!declaration)
        return nullptr;
    if (const asSFuncPtr* guard = FindArrayGuard(declaration))
        return guard;
    for (const CSort& sort : kSorts) {
        if (std::strcmp(declaration, sort.declaration) == 0)
            return &sort.function;
    }
    return nullptr;
}

} // namespace Velk::AngelScriptEngine
