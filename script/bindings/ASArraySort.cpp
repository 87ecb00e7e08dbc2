#include "script/bindings/ArraySort.h"

#include "script/engine/ScriptAccess.h"

#include <angelscript.h>
#include <angelscript/scriptarray.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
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

// Sorts count elements from startAt: values and strings here, other objects
// by the add-on (by their opCmp, in n log n calls).
void SortRange(CScriptArray& array, asUINT startAt, asUINT count, bool ascending)
{
    const int typeId = array.GetElementTypeId();
    asIScriptEngine* engine = array.GetArrayObjectType()->GetEngine();
    const bool value = !(typeId & ~asTYPEID_MASK_SEQNBR);
    const bool text = !value && typeId == engine->GetStringFactoryReturnTypeId();
    if (!value && !text) {
        if (ascending)
            array.SortAsc(startAt, count);
        else
            array.SortDesc(startAt, count);
        return;
    }
    if (count < 2)
        return;
    if (startAt >= array.GetSize() || uint64_t(startAt) + count > array.GetSize()) {
        RaiseScriptException("Index out of bounds");
        return;
    }
    if (value) {
        const size_t size = size_t(engine->GetSizeOfPrimitiveType(typeId));
        SortValues(typeId, static_cast<char*>(array.GetBuffer()) + size * startAt, count, ascending);
        return;
    }
    // Strings are held by pointer; those the engine makes are aligned.
    auto** first = static_cast<std::string**>(array.GetBuffer()) + startAt;
    if (ascending)
        std::stable_sort(first, first + count, [](const std::string* a, const std::string* b) { return *a < *b; });
    else
        std::stable_sort(first, first + count, [](const std::string* a, const std::string* b) { return *b < *a; });
    CountCallWork(count * Log2(count) * 16);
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

template <class T, class F>
void StableSortAs(void* first, size_t count, F&& less)
{
    T* data = static_cast<T*>(first);
    std::stable_sort(data, data + count, [&less](const T& a, const T& b) { return less(&a, &b); });
}

// sort(less, startAt, count), as the add-on's (a stable sort), in n log n
// calls of less. Once a call does not finish (an exception, the run's
// budget), the rest of the sort compares nothing.
void SortWith(asIScriptFunction* less, asUINT startAt, asUINT count, CScriptArray* array)
{
    if (count < 2 || !less)
        return;
    const asUINT size = array->GetSize();
    if (startAt >= size) {
        RaiseScriptException("Index out of bounds");
        return;
    }
    const asUINT end = asUINT(std::min<uint64_t>(uint64_t(startAt) + count, size));
    const int typeId = array->GetElementTypeId();
    asIScriptEngine* engine = array->GetArrayObjectType()->GetEngine();
    const bool objects = (typeId & asTYPEID_MASK_OBJECT) && !(typeId & asTYPEID_OBJHANDLE);
    const size_t elementSize = (typeId & asTYPEID_MASK_OBJECT) ? sizeof(void*)
                                                               : size_t(engine->GetSizeOfPrimitiveType(typeId));

    asIScriptContext* context = asGetActiveContext();
    bool nested = false;
    if (context && context->GetEngine() == engine && context->PushState() >= 0)
        nested = true;
    else
        context = engine->RequestContext();
    if (!context)
        return;

    bool failed = false;
    size_t calls = 0;
    const auto compare = [&](const void* a, const void* b) {
        if (failed)
            return false;
        ++calls;
        void* left = objects ? *static_cast<void* const*>(a) : const_cast<void*>(a);
        void* right = objects ? *static_cast<void* const*>(b) : const_cast<void*>(b);
        if (context->Prepare(less) < 0 || context->SetArgAddress(0, left) < 0 ||
            context->SetArgAddress(1, right) < 0 || context->Execute() != asEXECUTION_FINISHED) {
            failed = true;
            return false;
        }
        return *static_cast<bool*>(context->GetAddressOfReturnValue());
    };
    void* first = static_cast<char*>(array->GetBuffer()) + elementSize * startAt;
    const size_t n = end - startAt;
    switch (elementSize) {
    case 1: StableSortAs<uint8_t>(first, n, compare); break;
    case 2: StableSortAs<uint16_t>(first, n, compare); break;
    case 4: StableSortAs<uint32_t>(first, n, compare); break;
    default: StableSortAs<uint64_t>(first, n, compare); break;
    }
    CountCallWork(calls * 64);

    if (nested) {
        const asEContextState state = context->GetState();
        context->PopState();
        if (state == asEXECUTION_ABORTED)
            context->Abort();
    } else {
        engine->ReturnContext(context);
    }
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
    for (const CSort& sort : kSorts) {
        if (std::strcmp(declaration, sort.declaration) == 0)
            return &sort.function;
    }
    return nullptr;
}

} // namespace Velk::AngelScriptEngine
