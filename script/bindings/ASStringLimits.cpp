// The add-on's "string" type with its size limit: the add-on registers it
// through a filter that passes every registration on to the engine, except
// those that make a string grow in one call, which get the same declaration
// with a function that first checks the engine's size limit, and those whose
// cost could grow faster than their inputs (the searches, split, the sorts of
// arrays), which get functions of linear or bounded cost. What strings and
// arrays keep is counted in the window's script memory (ScriptMemory.h):
// the string's copies, assignments and growth through the same filter, the
// arrays through the add-on's memory functions.

#include "script/bindings/CForwardingEngine.h"
#include "script/bindings/ContainerGuard.h"
#include "script/bindings/ScriptMemory.h"

#include "appengine/access/CScriptMemoryAccount.h"
#include "appengine/access/CSkinAuthority.h"
#include "script/bindings/ArraySort.h"
#include "script/bindings/LongCalls.h"
#include "script/bindings/ScriptLibraries.h"
#include "script/engine/ASCallingConvention.h"
#include "script/engine/CASEngine.h"
#include "script/engine/LinearSearch.h"
#include "script/engine/ScriptAccess.h"

#include <angelscript.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptdictionary.h>
#include <angelscript/scriptstdstring.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Velk::AngelScriptEngine {

using namespace AngelScript;

namespace {

// True when a string of size bytes is allowed; else raises "String size limit
// exceeded".
bool Fits(uint64_t size)
{
    asIScriptContext* context = asGetActiveContext();
    const CASEngine* wrapper = context ? CASEngine::FromEngine(context->GetEngine()) : nullptr;
    if (!wrapper || size <= wrapper->GetMaxObjectBytes())
        return true;
    RaiseScriptException("String size limit exceeded");
    return false;
}

// The engine keeps strings in its stack frames at 4-byte boundaries, below
// what std::string asks for, so the checked methods never touch a string
// themselves: they measure it through the add-on's string factory and grow it
// through the add-on's own functions. Those are called through their own
// types (a function of the add-on may be the program's own copy of a standard
// library template, which checks the type it is called through).
constexpr asPWORD kStringFactoryUserData = 0x564B5346; // "VKSF"

uint64_t Length(asIScriptEngine* engine, const void* text)
{
    const auto* factory = engine ? static_cast<asIStringFactory*>(engine->GetUserData(kStringFactoryUserData)) : nullptr;
    asUINT length = 0;
    if (factory && text)
        factory->GetRawStringData(text, nullptr, &length);
    return length;
}

uint64_t Length(const void* text)
{
    asIScriptContext* context = asGetActiveContext();
    return Length(context ? context->GetEngine() : nullptr, text);
}

template <class F>
struct TOriginalMethod
{
    std::atomic<F> native {nullptr};
    std::atomic<asGENFUNC_t> generic {nullptr};

    void Keep(const asSFuncPtr& pointer, asDWORD convention)
    {
        if (convention == asCALL_GENERIC)
            generic.store(reinterpret_cast<asGENFUNC_t>(pointer.ptr.f.func), std::memory_order_relaxed);
        else
            native.store(reinterpret_cast<F>(pointer.ptr.f.func), std::memory_order_relaxed);
    }
    F Native() const { return native.load(std::memory_order_relaxed); }
    void CallGeneric(asIScriptGeneric* gen) const { generic.load(std::memory_order_relaxed)(gen); }
};

TOriginalMethod<void (*)(asUINT, std::string&)> g_resize;
TOriginalMethod<std::string& (*)(const std::string&, std::string&)> g_addAssign;
TOriginalMethod<std::string (*)(const std::string&, const std::string&)> g_add;
TOriginalMethod<void (*)(asUINT, const std::string&, std::string&)> g_insert;
TOriginalMethod<void (*)(const std::string&, std::string*)> g_copyConstruct;
TOriginalMethod<void (*)(std::string*)> g_destruct;

// The engine's string, as the add-on's functions take it: named here, never
// touched (its 4-byte alignment is the engine's, not a fault of ours).
__attribute__((no_sanitize("alignment"))) std::string& StringAt(void* text)
{
    return *static_cast<std::string*>(text);
}

__attribute__((no_sanitize("alignment"))) const std::string& StringAt(const void* text)
{
    return *static_cast<const std::string*>(text);
}

const std::string g_empty;

using Velk::AppEngine::CScriptMemoryAccount;
using AccountPtr = std::shared_ptr<CScriptMemoryAccount>;

CASEngine* ActiveWrapper()
{
    asIScriptContext* context = asGetActiveContext();
    return context ? CASEngine::FromEngine(context->GetEngine()) : nullptr;
}

const AccountPtr* AccountOf(const CASEngine* wrapper)
{
    const Velk::AppEngine::CSkinAuthority* authority = wrapper ? wrapper->GetAuthority() : nullptr;
    return authority && authority->GetScriptMemory() ? &authority->GetScriptMemory() : nullptr;
}

// The script exception of a refusal, and the window's one line about it.
void RefuseMemory(CASEngine* wrapper, CScriptMemoryAccount& account)
{
    if (account.ClaimRefusalReport() && wrapper)
        wrapper->LogMessage(0, account.DescribeRefusal().c_str());
    RaiseScriptException(CScriptMemoryAccount::GetExceptionText());
}

// A string's own buffer: none while it fits in the object (libstdc++ keeps
// 15 bytes there).
constexpr size_t kLocalCapacity = 15;

size_t HeapBytesFor(uint64_t size)
{
    return size > kLocalCapacity ? size_t(size) + 1 : 0;
}

__attribute__((no_sanitize("alignment"))) size_t HeapBytes(const void* text)
{
    const size_t capacity = StringAt(text).capacity();
    return capacity > kLocalCapacity ? capacity + 1 : 0;
}

__attribute__((no_sanitize("alignment"))) size_t CapacityOf(const void* text)
{
    return StringAt(text).capacity();
}

__attribute__((no_sanitize("alignment"))) uint64_t SizeOf(const void* text)
{
    return StringAt(text).size();
}

// What each string a script keeps was charged, by its address: a string's
// buffer only changes through the calls below (or the application's own,
// which charge nothing), so what is given back when it goes is what it was
// charged, to the account it was charged to. Strings that fit in their
// object are never here.
struct SStringCharge
{
    AccountPtr account;
    size_t bytes = 0;
};

// Never destroyed either.
std::mutex& g_stringChargesLock = *new std::mutex();

std::unordered_map<const void*, SStringCharge>& StringCharges()
{
    // Never destroyed: strings may go while the process ends.
    static auto* charges = new std::unordered_map<const void*, SStringCharge>();
    return *charges;
}

// What one of the tables holds charged to key (0: nothing).
size_t ChargedIn(const std::unordered_map<const void*, SStringCharge>& charges, const void* key)
{
    const std::lock_guard<std::mutex> lock(g_stringChargesLock);
    const auto found = charges.find(key);
    return found == charges.end() ? 0 : found->second.bytes;
}

size_t ChargedTo(const void* text)
{
    return ChargedIn(StringCharges(), text);
}

// True when text may grow to size bytes: its window's account has room for
// the buffer it would need beyond what it was charged (a string that grows
// takes at least twice the room it had).
bool AdmitGrowth(const void* text, uint64_t size)
{
    const size_t capacity = CapacityOf(text);
    if (size <= capacity)
        return true;
    const size_t need = HeapBytesFor(std::max<uint64_t>(size, 2 * uint64_t(capacity)));
    CASEngine* wrapper = ActiveWrapper();
    const AccountPtr* account = AccountOf(wrapper);
    if (!account)
        return true;
    const size_t charged = ChargedTo(text);
    if (need <= charged || (*account)->HasRoom(need - charged))
        return true;
    RefuseMemory(wrapper, **account);
    return false;
}

// The charge of key in charges becomes bytes: to the account it was charged
// to, else to account (none: nothing is charged).
void SettleIn(std::unordered_map<const void*, SStringCharge>& charges, const void* key, size_t bytes,
              const AccountPtr* account)
{
    const std::lock_guard<std::mutex> lock(g_stringChargesLock);
    const auto found = charges.find(key);
    if (found != charges.end()) {
        SStringCharge& charge = found->second;
        if (bytes > charge.bytes)
            charge.account->ForceCharge(bytes - charge.bytes);
        else
            charge.account->Credit(charge.bytes - bytes);
        charge.bytes = bytes;
        if (bytes == 0)
            charges.erase(found);
        return;
    }
    if (!account || bytes == 0)
        return;
    (*account)->ForceCharge(bytes);
    charges.emplace(key, SStringCharge {*account, bytes});
}

// Charges what text's buffer holds beyond its charge (to the account it
// was charged to, else the running script's), or gives back what it holds
// less.
void SettleString(const void* text, const AccountPtr* account)
{
    SettleIn(StringCharges(), text, HeapBytes(text), account);
}

void SettleString(const void* text)
{
    SettleString(text, AccountOf(ActiveWrapper()));
}

// Settles text after a change when its buffer changed.
class CStringChange
{
public:
    explicit CStringChange(const void* text)
        : m_text(text)
        , m_before(HeapBytes(text))
    {
    }
    CStringChange(const CStringChange&) = delete;
    CStringChange& operator=(const CStringChange&) = delete;
    ~CStringChange()
    {
        if (HeapBytes(m_text) != m_before)
            SettleString(m_text);
    }

private:
    const void* m_text;
    const size_t m_before;
};

// A string goes: its charge is given back. One that never left its object
// was never charged (a buffer only grows).
void ForgetString(const void* text)
{
    if (HeapBytes(text) == 0)
        return;
    const std::lock_guard<std::mutex> lock(g_stringChargesLock);
    auto& charges = StringCharges();
    const auto found = charges.find(text);
    if (found == charges.end())
        return;
    found->second.account->Credit(found->second.bytes);
    charges.erase(found);
}

// The bytes of a string of the engine's.
std::string_view View(const void* text)
{
    const std::string& string = StringAt(text);
    return std::string_view(string.data(), string.size());
}

// An empty result for a refused call, made by the add-on in the engine's place.
std::string Empty()
{
    if (const auto add = g_add.Native())
        return add(g_empty, g_empty);
    return std::string();
}

void Resize(asUINT size, void* text)
{
    if (Fits(size) && AdmitGrowth(text, size)) {
        const CStringChange change(text);
        g_resize.Native()(size, StringAt(text));
    }
}

void* AddAssign(const void* other, void* text)
{
    const uint64_t size = Length(text) + Length(other);
    if (!Fits(size) || !AdmitGrowth(text, size))
        return text;
    const CStringChange change(text);
    return &g_addAssign.Native()(StringAt(other), StringAt(text));
}

// Assignment of a string, made of the add-on's own calls (emptied, then
// the other appended) so that its growth is checked and counted.
void* Assign(const void* other, void* text)
{
    if (other == text)
        return text;
    const uint64_t size = SizeOf(other);
    if (!Fits(size) || !AdmitGrowth(text, size))
        return text;
    const CStringChange change(text);
    g_resize.Native()(0, StringAt(text));
    g_addAssign.Native()(StringAt(other), StringAt(text));
    return text;
}

// A copy a script keeps (an array's element, a dictionary's value, a
// variable): counted; one that does not fit is made empty.
void CopyConstruct(const void* other, void* text)
{
    CASEngine* wrapper = ActiveWrapper();
    const AccountPtr* account = AccountOf(wrapper);
    const size_t need = HeapBytesFor(SizeOf(other));
    if (account && need > 0 && !(*account)->HasRoom(need)) {
        g_copyConstruct.Native()(g_empty, &StringAt(text));
        RefuseMemory(wrapper, **account);
        return;
    }
    g_copyConstruct.Native()(StringAt(other), &StringAt(text));
    if (account && HeapBytes(text) > 0)
        SettleString(text, account);
}

void Destruct(void* text)
{
    ForgetString(text);
    g_destruct.Native()(&StringAt(text));
}

std::string Add(const void* text, const void* other)
{
    if (!Fits(Length(text) + Length(other)))
        return Empty();
    return g_add.Native()(StringAt(text), StringAt(other));
}

// As the add-on: a position past the end is the standard library's
// exception, which the engine turns into a script exception.
void Insert(asUINT position, const void* other, void* text)
{
    const uint64_t size = Length(text) + Length(other);
    if (Fits(size) && AdmitGrowth(text, size)) {
        const CStringChange change(text);
        g_insert.Native()(position, StringAt(other), StringAt(text));
    }
}

// The same checks where the engine only calls generic functions.
void ResizeGeneric(asIScriptGeneric* gen)
{
    if (Fits(gen->GetArgDWord(0)))
        g_resize.CallGeneric(gen);
}

void AddAssignGeneric(asIScriptGeneric* gen)
{
    if (!Fits(Length(gen->GetEngine(), gen->GetObject()) + Length(gen->GetEngine(), gen->GetArgAddress(0)))) {
        gen->SetReturnAddress(gen->GetObject());
        return;
    }
    g_addAssign.CallGeneric(gen);
}

void AddGeneric(asIScriptGeneric* gen)
{
    if (!Fits(Length(gen->GetEngine(), gen->GetObject()) + Length(gen->GetEngine(), gen->GetArgAddress(0)))) {
        gen->SetReturnObject(const_cast<std::string*>(&g_empty));
        return;
    }
    g_add.CallGeneric(gen);
}

void InsertGeneric(asIScriptGeneric* gen)
{
    if (Fits(Length(gen->GetEngine(), gen->GetObject()) + Length(gen->GetEngine(), gen->GetArgAddress(1))))
        g_insert.CallGeneric(gen);
}

// The add-on's join, called once its size is checked.
struct COriginal
{
    asSFuncPtr pointer {0};
    asDWORD convention = 0;
};
COriginal g_join;

// The size of join(array, delimiter), counted before anything is allocated.
uint64_t JoinedSize(const CScriptArray* array, const void* delimiter)
{
    if (!array || !delimiter)
        return 0;
    uint64_t total = 0;
    for (asUINT i = 0; i < array->GetSize(); ++i)
        total += Length(array->At(i));
    if (array->GetSize() > 1)
        total += Length(delimiter) * (array->GetSize() - 1);
    return total;
}

// join, as the add-on's, in steps (LongCalls.h): on a script thread the
// array is kept in use while the engine is handed over, and a part another
// thread grew meanwhile is measured again as it is appended.
std::string JoinNative(const CScriptArray& array, const void* delimiter)
{
    if (!Fits(JoinedSize(&array, delimiter)))
        return Empty();
    asIScriptContext* context = asGetActiveContext();
    if (!context)
        return Empty();
    const CKept<CScriptArray> kept(&array);
    const CContainerInUse use(&array);
    CLongCall call(context->GetEngine());
    const std::string separator(View(delimiter));
    std::string joined;
    joined.reserve(size_t(JoinedSize(&array, delimiter)));
    const asUINT count = array.GetSize();
    for (asUINT i = 0; i < count; ++i) {
        const std::string& part = StringAt(array.At(i));
        const uint64_t size = joined.size() + part.size() + (i + 1 < count ? separator.size() : 0);
        if (!Fits(size))
            return Empty();
        joined += part;
        if (i + 1 < count)
            joined += separator;
        if (!call.Step())
            return Empty();
    }
    CountCallWork(joined.size() + count * 16);
    // Made by the add-on into the engine's place (see Empty).
    if (const auto add = g_add.Native())
        return add(joined, g_empty);
    return joined;
}

void JoinGeneric(asIScriptGeneric* gen)
{
    const auto* array = static_cast<const CScriptArray*>(gen->GetArgObject(0));
    if (!Fits(JoinedSize(array, gen->GetArgObject(1)))) {
        gen->SetReturnObject(const_cast<std::string*>(&g_empty));
        return;
    }
    reinterpret_cast<asGENFUNC_t>(g_join.pointer.ptr.f.func)(gen);
}

// formatInt, formatUInt and formatFloat as the add-on's (the same options:
// "l" left, "0" zeros, "+" and " " for the sign, "h"/"H" hex, "e"/"E"
// exponent), but the C library formats only what a value can show: the
// width is padded here, and a precision past a double's last exact digit
// adds zeros here too. The C library's time and buffers grow with both, and
// nothing counted them; what is made here is checked against the string
// limit and the window's memory before it is made, and counted as the
// call's work.
struct SFormat
{
    bool left = false;
    bool zeros = false;
    std::string flags; // the sign flags the C library still gets
};

SFormat ReadFormat(std::string_view options)
{
    SFormat format;
    format.left = options.find('l') != std::string_view::npos;
    format.zeros = options.find('0') != std::string_view::npos;
    if (options.find('+') != std::string_view::npos)
        format.flags += '+';
    if (options.find(' ') != std::string_view::npos)
        format.flags += ' ';
    return format;
}

// A double's exact decimal digits: at most 1074 after the point, and at most
// 767 significant ones, so digits asked beyond these are zeros.
constexpr asUINT kFixedDigits = 1074;
constexpr asUINT kExponentDigits = 767;

// True when a result of size bytes may be made now: the string limit, and
// the window's memory (what is made is copied once into the engine's place).
bool AdmitFormatted(uint64_t size)
{
    if (!Fits(size))
        return false;
    CASEngine* wrapper = ActiveWrapper();
    const AccountPtr* account = AccountOf(wrapper);
    if (account && !(*account)->HasRoom(2 * HeapBytesFor(size))) {
        RefuseMemory(wrapper, **account);
        return false;
    }
    CountCallWork(size_t(size));
    return true;
}

// text padded to width as the C library would: spaces after (left), zeros
// after the sign (zeros, numbers only) or spaces before.
std::string Padded(std::string text, const SFormat& format, asUINT width, bool number)
{
    if (width <= text.size())
        return text;
    const size_t fill = width - text.size();
    if (format.left)
        text.append(fill, ' ');
    else if (format.zeros && number) {
        const size_t at = !text.empty() && (text[0] == '-' || text[0] == '+' || text[0] == ' ') ? 1 : 0;
        text.insert(at, fill, '0');
    } else
        text.insert(0, fill, ' ');
    return text;
}

// The engine's string of text (see Empty).
std::string Made(const std::string& text)
{
    if (const auto add = g_add.Native())
        return add(text, g_empty);
    return text;
}

template <class Value>
std::string FormatInteger(Value value, std::string_view options, asUINT width, const char* plain)
{
    const SFormat format = ReadFormat(options);
    std::string spec = "%" + format.flags + "ll";
    if (options.find('h') != std::string_view::npos)
        spec += 'x';
    else if (options.find('H') != std::string_view::npos)
        spec += 'X';
    else
        spec += plain;
    char digits[32];
    const int length = std::snprintf(digits, sizeof digits, spec.c_str(), value);
    if (length < 0 || !AdmitFormatted(std::max<uint64_t>(width, uint64_t(length))))
        return Empty();
    return Made(Padded(std::string(digits, size_t(length)), format, width, true));
}

std::string FormatIntNative(asINT64 value, const std::string& options, asUINT width)
{
    return FormatInteger(static_cast<long long>(value), View(&options), width, "d");
}

std::string FormatUIntNative(asQWORD value, const std::string& options, asUINT width)
{
    return FormatInteger(static_cast<unsigned long long>(value), View(&options), width, "u");
}

std::string FormatFloatNative(double value, const std::string& options, asUINT width, asUINT precision)
{
    const SFormat format = ReadFormat(options);
    const bool exponent = options.find('e') != std::string_view::npos || options.find('E') != std::string_view::npos;
    const char conversion = options.find('e') != std::string_view::npos ? 'e'
                            : options.find('E') != std::string_view::npos ? 'E'
                                                                           : 'f';
    const bool finite = std::isfinite(value);
    // The C library ignores the precision of infinities and NaNs.
    const asUINT shown = finite ? std::min(precision, exponent ? kExponentDigits : kFixedDigits) : precision;
    const uint64_t zeros = finite ? precision - shown : 0;
    const std::string spec = "%" + format.flags + ".*" + conversion;
    const int length = std::snprintf(nullptr, 0, spec.c_str(), int(std::min<asUINT>(shown, kFixedDigits)), value);
    if (length < 0 || !AdmitFormatted(std::max<uint64_t>(width, uint64_t(length) + zeros)))
        return Empty();
    std::string text(size_t(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), spec.c_str(), int(std::min<asUINT>(shown, kFixedDigits)), value);
    text.resize(size_t(length));
    if (zeros > 0) {
        // Before the exponent, or at the end.
        const size_t at = exponent ? text.find_last_of("eE") : text.size();
        text.insert(at == std::string::npos ? text.size() : at, size_t(zeros), '0');
    }
    return Made(Padded(std::move(text), format, width, finite));
}

// The generic forms, for engines that call registered functions so.
void FormatIntGeneric(asIScriptGeneric* gen)
{
    const std::string made = FormatIntNative(asINT64(gen->GetArgQWord(0)),
                                             StringAt(gen->GetArgObject(1)), gen->GetArgDWord(2));
    gen->SetReturnObject(const_cast<std::string*>(&made));
}

void FormatUIntGeneric(asIScriptGeneric* gen)
{
    const std::string made = FormatUIntNative(gen->GetArgQWord(0), StringAt(gen->GetArgObject(1)), gen->GetArgDWord(2));
    gen->SetReturnObject(const_cast<std::string*>(&made));
}

void FormatFloatGeneric(asIScriptGeneric* gen)
{
    const std::string made = FormatFloatNative(gen->GetArgDouble(0), StringAt(gen->GetArgObject(1)),
                                               gen->GetArgDWord(2), gen->GetArgDWord(3));
    gen->SetReturnObject(const_cast<std::string*>(&made));
}

// A dictionary's entries are counted by their keys and what an entry takes
// beside (its node and value's object; a value's string counts as a copy):
// charged as they come, given back as they go and with the dictionary.
constexpr size_t kDictionaryEntryBytes = 128;

size_t EntryBytes(const void* key)
{
    return kDictionaryEntryBytes + HeapBytesFor(SizeOf(key));
}

size_t EntriesBytes(const CScriptDictionary& dictionary)
{
    size_t bytes = 0;
    for (auto it = dictionary.begin(); it != dictionary.end(); ++it)
        bytes += EntryBytes(&it.GetKey());
    return bytes;
}

std::unordered_map<const void*, SStringCharge>& DictionaryCharges()
{
    static auto* charges = new std::unordered_map<const void*, SStringCharge>();
    return *charges;
}

size_t ChargedToDictionary(const void* dictionary)
{
    return ChargedIn(DictionaryCharges(), dictionary);
}

// The dictionary's charge becomes bytes (to the account it was charged to,
// else the running script's).
void SettleDictionary(const void* dictionary, size_t bytes)
{
    SettleIn(DictionaryCharges(), dictionary, bytes, AccountOf(ActiveWrapper()));
}

// True when the dictionary may hold bytes in all.
bool AdmitDictionary(const void* dictionary, size_t bytes)
{
    CASEngine* wrapper = ActiveWrapper();
    const AccountPtr* account = AccountOf(wrapper);
    if (!account)
        return true;
    const size_t charged = ChargedToDictionary(dictionary);
    if (bytes <= charged || (*account)->HasRoom(bytes - charged))
        return true;
    RefuseMemory(wrapper, **account);
    return false;
}

// Runs a change that adds key when it is new, counted.
template <class F>
bool AddEntry(CScriptDictionary* dictionary, const void* key, F&& change)
{
    if (dictionary->Exists(StringAt(key))) {
        change();
        return true;
    }
    const size_t bytes = ChargedToDictionary(dictionary) + EntryBytes(key);
    if (!AdmitDictionary(dictionary, bytes))
        return false;
    change();
    if (dictionary->Exists(StringAt(key)))
        SettleDictionary(dictionary, bytes);
    return true;
}

void DictionarySet(const void* key, void* value, int typeId, CScriptDictionary* dictionary)
{
    AddEntry(dictionary, key, [&] { GuardedDictionarySet(StringAt(key), value, typeId, dictionary); });
}

void DictionarySetInt(const void* key, const asINT64& value, CScriptDictionary* dictionary)
{
    AddEntry(dictionary, key, [&] { GuardedDictionarySetInt(StringAt(key), value, dictionary); });
}

void DictionarySetDouble(const void* key, const double& value, CScriptDictionary* dictionary)
{
    AddEntry(dictionary, key, [&] { GuardedDictionarySetDouble(StringAt(key), value, dictionary); });
}

// A refused new entry gives no value: the script's exception stops it.
CScriptDictValue* DictionaryIndex(const void* key, CScriptDictionary* dictionary)
{
    CScriptDictValue* value = nullptr;
    AddEntry(dictionary, key, [&] { value = (*dictionary)[StringAt(key)]; });
    return value;
}

bool DictionaryDelete(const void* key, CScriptDictionary* dictionary)
{
    const size_t bytes = EntryBytes(key);
    if (!GuardedDictionaryDelete(StringAt(key), dictionary))
        return false;
    const size_t charged = ChargedToDictionary(dictionary);
    SettleDictionary(dictionary, charged > bytes ? charged - bytes : 0);
    return true;
}

void DictionaryDeleteAll(CScriptDictionary* dictionary)
{
    GuardedDictionaryDeleteAll(dictionary);
    SettleDictionary(dictionary, EntriesBytes(*dictionary));
}

CScriptDictionary* DictionaryAssign(const CScriptDictionary* other, CScriptDictionary* dictionary)
{
    if (other == dictionary || !AdmitDictionary(dictionary, EntriesBytes(*other)))
        return dictionary;
    GuardedDictionaryAssign(*other, dictionary);
    SettleDictionary(dictionary, EntriesBytes(*dictionary));
    return dictionary;
}

void DictionaryRelease(CScriptDictionary* dictionary)
{
    // The last reference: its entries go with it.
    if (dictionary->GetRefCount() == 1)
        SettleDictionary(dictionary, 0);
    dictionary->Release();
}

std::atomic<asGENFUNC_t> g_dictionaryListFactory {nullptr};

// A dictionary made from a list in the script's text: counted once made.
void DictionaryListFactory(asIScriptGeneric* gen)
{
    g_dictionaryListFactory.load(std::memory_order_relaxed)(gen);
    auto* made = *static_cast<CScriptDictionary**>(gen->GetAddressOfReturnLocation());
    if (made)
        SettleDictionary(made, EntriesBytes(*made));
}

// The dictionary's calls that add or remove entries, by declaration.
const asSFuncPtr* FindDictionaryCall(const std::string& name, const char* declaration)
{
    static const asSFuncPtr set = asFUNCTION(DictionarySet);
    static const asSFuncPtr setInt = asFUNCTION(DictionarySetInt);
    static const asSFuncPtr setDouble = asFUNCTION(DictionarySetDouble);
    static const asSFuncPtr index = asFUNCTION(DictionaryIndex);
    static const asSFuncPtr remove = asFUNCTION(DictionaryDelete);
    static const asSFuncPtr removeAll = asFUNCTION(DictionaryDeleteAll);
    static const asSFuncPtr assign = asFUNCTION(DictionaryAssign);
    const std::string text = declaration ? declaration : "";
    if (name == "set")
        return text.find("?&") != std::string::npos        ? &set
               : text.find("int64") != std::string::npos   ? &setInt
               : text.find("double") != std::string::npos  ? &setDouble
                                                           : nullptr;
    if (name == "opIndex")
        return text.find(") const") == std::string::npos ? &index : nullptr;
    if (name == "delete")
        return &remove;
    if (name == "deleteAll")
        return &removeAll;
    if (name == "opAssign")
        return &assign;
    return nullptr;
}

// The searches, with the add-on's results (-1 for nothing found) in linear
// time. The "Last" ones take an int start: a negative one is the end.

using Search = size_t (*)(std::string_view, std::string_view, size_t);

template <Search Find>
int SearchFromStart(const void* pattern, asUINT start, const void* text)
{
    const std::string_view haystack = View(text);
    const std::string_view needle = View(pattern);
    CountCallWork(haystack.size() + needle.size());
    return int(Find(haystack, needle, start));
}

template <Search Find>
int SearchFromEnd(const void* pattern, int start, const void* text)
{
    const std::string_view haystack = View(text);
    const std::string_view needle = View(pattern);
    CountCallWork(haystack.size() + needle.size());
    return int(Find(haystack, needle, start < 0 ? LinearSearch::npos : size_t(start)));
}

struct CSearch
{
    const char* name;
    asSFuncPtr function;
};

const CSearch kSearches[] = {
    {"findFirst", asFUNCTION(SearchFromStart<&LinearSearch::Find>)},
    {"findFirstOf", asFUNCTION(SearchFromStart<&LinearSearch::FindFirstOf>)},
    {"findFirstNotOf", asFUNCTION(SearchFromStart<&LinearSearch::FindFirstNotOf>)},
    {"findLast", asFUNCTION(SearchFromEnd<&LinearSearch::FindLast>)},
    {"findLastOf", asFUNCTION(SearchFromEnd<&LinearSearch::FindLastOf>)},
    {"findLastNotOf", asFUNCTION(SearchFromEnd<&LinearSearch::FindLastNotOf>)},
};

// The strings [first, first + count) of a new array that a script is about
// to keep: charged as copies are, under one hold of the lock. False, with the
// refusal raised, when the account has no room for them.
bool ChargeNewStrings(void* const* first, size_t count, CASEngine* wrapper, const AccountPtr* account)
{
    if (!account)
        return true;
    size_t bytes = 0;
    for (size_t i = 0; i < count; ++i)
        bytes += HeapBytes(first[i]);
    if (bytes == 0)
        return true;
    if (!(*account)->HasRoom(bytes)) {
        RefuseMemory(wrapper, **account);
        return false;
    }
    (*account)->ForceCharge(bytes);
    const std::lock_guard<std::mutex> lock(g_stringChargesLock);
    auto& charges = StringCharges();
    for (size_t i = 0; i < count; ++i) {
        const size_t heap = HeapBytes(first[i]);
        if (heap == 0)
            continue;
        SStringCharge& charge = charges[first[i]];
        if (charge.account)
            charge.account->Credit(charge.bytes);
        charge = SStringCharge {*account, heap};
    }
    return true;
}

// split, as the add-on's, in two passes over the text: the parts are
// counted, the array's room taken once (refused beyond the engine's limit),
// then filled in steps. An empty delimiter gives the whole text as one part.
// On a script thread the engine is handed over as it goes (LongCalls.h): the
// text and the delimiter are read from copies of the call's own then, counted
// while it keeps them, and the array is the call's alone until it returns. A
// call told to end returns an empty array (the run stops at its next line).
CScriptArray* Split(const void* delimiter, const void* text)
{
    asIScriptContext* context = asGetActiveContext();
    if (!context)
        return nullptr;
    asIScriptEngine* engine = context->GetEngine();
    CASEngine* wrapper = CASEngine::FromEngine(engine);
    asITypeInfo* type = engine->GetTypeInfoByDecl("array<string>");
    if (!type)
        return nullptr;
    CLongCall call(engine);
    std::string_view whole = View(text);
    std::string_view separator = View(delimiter);
    std::string ownText;
    std::string ownSeparator;
    std::shared_ptr<void> kept;
    if (call.HandsOver()) {
        kept = KeepScriptMemory(HeapBytesFor(whole.size()) + HeapBytesFor(separator.size()));
        if (!kept)
            return nullptr;
        ownText.assign(whole);
        ownSeparator.assign(separator);
        whole = ownText;
        separator = ownSeparator;
    }
    const auto stopped = [type] { return CScriptArray::Create(type, 0u); };
    size_t parts = 1;
    if (!separator.empty()) {
        for (size_t at = LinearSearch::Find(whole, separator); at != LinearSearch::npos;
             at = LinearSearch::Find(whole, separator, at + separator.size())) {
            ++parts;
            if (!call.Step())
                return stopped();
        }
    }
    CountCallWork(2 * whole.size() + parts * 64);
    if (parts > UINT32_MAX / sizeof(void*) ||
        (wrapper && parts * sizeof(void*) > wrapper->GetMaxObjectBytes())) {
        RaiseScriptException("Array size limit exceeded");
        return nullptr;
    }
    CScriptArray* array = CScriptArray::Create(type, 0u);
    if (!array)
        return nullptr;
    array->Reserve(asUINT(parts));
    const AccountPtr* account = AccountOf(wrapper);
    size_t from = 0;
    for (size_t done = 0; done < parts;) {
        // A chunk of parts at a time: made, filled and charged.
        const size_t chunk = std::min(parts - done, CLongCall::kStepsPerLook);
        array->Resize(asUINT(done + chunk));
        if (array->GetSize() != done + chunk || context->GetState() == asEXECUTION_EXCEPTION) {
            array->Release();
            return nullptr;
        }
        void** slots = static_cast<void**>(array->GetBuffer()) + done;
        for (size_t i = 0; i < chunk; ++i) {
            const bool last = done + i + 1 == parts;
            const size_t at = last ? whole.size() : LinearSearch::Find(whole, separator, from);
            StringAt(slots[i]).assign(whole.data() + from, at - from);
            from = at + separator.size();
        }
        if (!ChargeNewStrings(slots, chunk, wrapper, account)) {
            array->Release();
            return nullptr;
        }
        done += chunk;
        bool going = true;
        for (size_t i = 0; i < chunk && going; ++i)
            going = call.Step();
        if (!going) {
            array->Release();
            return stopped();
        }
    }
    return array;
}

// parseFloat in the "C" conventions, as the add-on's, without switching the
// process's locale under every other thread as the add-on did.
double ParseFloat(const std::string& text, asUINT* byteCount)
{
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", nullptr);
    char* end = nullptr;
    const double value = strtod_l(text.c_str(), &end, cLocale);
    if (byteCount)
        *byteCount = asUINT(end - text.c_str());
    return value;
}

std::string Name(const char* declaration)
{
    const std::string text = declaration ? declaration : "";
    const size_t open = text.find('(');
    if (open == std::string::npos)
        return std::string();
    size_t end = open;
    while (end > 0 && text[end - 1] == ' ')
        --end;
    size_t start = end;
    while (start > 0 && (std::isalnum(static_cast<unsigned char>(text[start - 1])) || text[start - 1] == '_'))
        --start;
    return text.substr(start, end - start);
}

const CSearch* FindSearch(const std::string& name)
{
    for (const CSearch& search : kSearches) {
        if (name == search.name)
            return &search;
    }
    return nullptr;
}

bool TakesString(const char* declaration)
{
    const std::string text = declaration ? declaration : "";
    const size_t open = text.find('(');
    return open != std::string::npos && text.find("string", open) != std::string::npos;
}

// Passes every call on to the engine; see the top of the file.
class CRegistrationFilter : public CForwardingEngine
{
public:
    using CForwardingEngine::CForwardingEngine;

    int RegisterObjectMethod(const char* obj, const char* declaration, const asSFuncPtr& funcPointer,
                             asDWORD callConv, void* auxiliary, int compositeOffset, bool isCompositeIndirect) override
    {
        if (obj && std::strcmp(obj, "string") == 0) {
            const std::string name = Name(declaration);
            const bool generic = callConv == asCALL_GENERIC;
            const asDWORD expected = name == "opAdd" ? asCALL_CDECL_OBJFIRST : asCALL_CDECL_OBJLAST;
            CASFunction replacement {};
            bool replaced = generic || callConv == expected || (name == "opAssign" && callConv == asCALL_THISCALL);
            if (!replaced) {
                // An add-on whose calls we do not know keeps its unchecked method.
            } else if (name == "resize") {
                g_resize.Keep(funcPointer, callConv);
                replacement = generic ? Generic(&ResizeGeneric) : CASFunction {asFUNCTION(Resize), expected};
            } else if (name == "opAddAssign" && TakesString(declaration)) {
                g_addAssign.Keep(funcPointer, callConv);
                replacement = generic ? Generic(&AddAssignGeneric) : CASFunction {asFUNCTION(AddAssign), expected};
            } else if (name == "opAdd" && TakesString(declaration)) {
                g_add.Keep(funcPointer, callConv);
                replacement = generic ? Generic(&AddGeneric) : CASFunction {asFUNCTION(Add), expected};
            } else if (name == "opAssign" && TakesString(declaration) && !generic) {
                // Made of resize and opAddAssign, which are the add-on's too.
                replacement = {asFUNCTION(Assign), asCALL_CDECL_OBJLAST};
            } else if (name == "insert") {
                g_insert.Keep(funcPointer, callConv);
                replacement = generic ? Generic(&InsertGeneric) : CASFunction {asFUNCTION(Insert), expected};
            } else if (const CSearch* search = FindSearch(name); search && !generic) {
                replacement = {search->function, expected};
            } else if (name == "split" && !generic) {
                replacement = {asFUNCTION(Split), expected};
            } else {
                replaced = false;
            }
            if (replaced)
                return m_engine->RegisterObjectMethod(obj, declaration, replacement.pointer, replacement.convention);
        }
        if (obj && std::strcmp(obj, "dictionary") == 0 && callConv == asCALL_THISCALL) {
            if (const asSFuncPtr* call = FindDictionaryCall(Name(declaration), declaration))
                return m_engine->RegisterObjectMethod(obj, declaration, *call, asCALL_CDECL_OBJLAST);
        }
        if (obj && std::strcmp(obj, "array<T>") == 0 && callConv == asCALL_THISCALL) {
            if (const asSFuncPtr* sort = FindArraySort(declaration))
                return m_engine->RegisterObjectMethod(obj, declaration, *sort, asCALL_CDECL_OBJLAST);
        }
        return m_engine->RegisterObjectMethod(obj, declaration, funcPointer, callConv, auxiliary, compositeOffset,
                                              isCompositeIndirect);
    }

    int RegisterGlobalFunction(const char* declaration, const asSFuncPtr& funcPointer, asDWORD callConv,
                               void* auxiliary) override
    {
        const std::string name = Name(declaration);
        const bool generic = callConv == asCALL_GENERIC;
        const bool native = callConv == asCALL_CDECL;
        CASFunction replacement {};
        bool replaced = true;
        if (name == "formatInt" && (generic || native)) {
            replacement = generic ? Generic(&FormatIntGeneric) : CASFunction {asFUNCTION(FormatIntNative), asCALL_CDECL};
        } else if (name == "formatUInt" && (generic || native)) {
            replacement = generic ? Generic(&FormatUIntGeneric) : CASFunction {asFUNCTION(FormatUIntNative), asCALL_CDECL};
        } else if (name == "formatFloat" && (generic || native)) {
            replacement = generic ? Generic(&FormatFloatGeneric) : CASFunction {asFUNCTION(FormatFloatNative), asCALL_CDECL};
        } else if (name == "parseFloat" && native) {
            replacement = {asFUNCTION(ParseFloat), asCALL_CDECL};
        } else if (name == "join" && (generic || native)) {
            g_join = {funcPointer, callConv};
            replacement = generic ? Generic(&JoinGeneric) : CASFunction {asFUNCTION(JoinNative), asCALL_CDECL};
        } else {
            replaced = false;
        }
        if (replaced)
            return m_engine->RegisterGlobalFunction(declaration, replacement.pointer, replacement.convention, auxiliary);
        return m_engine->RegisterGlobalFunction(declaration, funcPointer, callConv, auxiliary);
    }

    int RegisterObjectBehaviour(const char *obj, asEBehaviours behaviour, const char *declaration, const asSFuncPtr &funcPointer, asDWORD callConv, void *auxiliary, int compositeOffset, bool isCompositeIndirect) override
    {
        // The string's copies and its end, where what it keeps is counted.
        if (obj && std::strcmp(obj, "string") == 0 && callConv == asCALL_CDECL_OBJLAST) {
            if (behaviour == asBEHAVE_CONSTRUCT && TakesString(declaration)) {
                g_copyConstruct.Keep(funcPointer, callConv);
                return m_engine->RegisterObjectBehaviour(obj, behaviour, declaration, asFUNCTION(CopyConstruct), callConv);
            }
            if (behaviour == asBEHAVE_DESTRUCT) {
                g_destruct.Keep(funcPointer, callConv);
                return m_engine->RegisterObjectBehaviour(obj, behaviour, declaration, asFUNCTION(Destruct), callConv);
            }
        }
        if (obj && std::strcmp(obj, "dictionary") == 0) {
            if (behaviour == asBEHAVE_RELEASE && callConv == asCALL_THISCALL)
                return m_engine->RegisterObjectBehaviour(obj, behaviour, declaration, asFUNCTION(DictionaryRelease), asCALL_CDECL_OBJLAST);
            if (behaviour == asBEHAVE_LIST_FACTORY && callConv == asCALL_GENERIC) {
                g_dictionaryListFactory.store(reinterpret_cast<asGENFUNC_t>(funcPointer.ptr.f.func), std::memory_order_relaxed);
                return m_engine->RegisterObjectBehaviour(obj, behaviour, declaration, asFUNCTION(DictionaryListFactory), asCALL_GENERIC);
            }
        }
        return m_engine->RegisterObjectBehaviour(obj, behaviour, declaration, funcPointer, callConv, auxiliary, compositeOffset, isCompositeIndirect);
    }

    int RegisterStringFactory(const char *datatype, asIStringFactory *factory) override
    {
        m_engine->SetUserData(factory, kStringFactoryUserData);
        return m_engine->RegisterStringFactory(datatype, factory);
    }
};

} // namespace

bool RegisterLimitedString(asIScriptEngine* engine)
{
    CRegistrationFilter filter(engine);
    RegisterStdString(&filter);
    return engine->GetTypeInfoByName("string") != nullptr;
}

void RegisterLimitedStringUtils(asIScriptEngine* engine)
{
    CRegistrationFilter filter(engine);
    RegisterStdStringUtils(&filter);
}

void RegisterLimitedArray(asIScriptEngine* engine)
{
    CRegistrationFilter filter(engine);
    RegisterScriptArray(&filter, true);
}

void RegisterLimitedDictionary(asIScriptEngine* engine)
{
    CRegistrationFilter filter(engine);
    RegisterScriptDictionary(&filter);
}

namespace {

// Before each array block: the account it was charged to and how much.
struct alignas(16) SArrayBlock
{
    AccountPtr account;
    size_t bytes = 0;
};

} // namespace

Velk::AppEngine::CScriptMemoryAccount* GetActiveScriptMemory()
{
    const AccountPtr* account = AccountOf(ActiveWrapper());
    return account ? account->get() : nullptr;
}

std::shared_ptr<void> KeepScriptMemory(size_t bytes)
{
    CASEngine* wrapper = ActiveWrapper();
    const AccountPtr* account = AccountOf(wrapper);
    if (!account)
        return std::make_shared<int>(0);
    if (!(*account)->Charge(bytes)) {
        RefuseMemory(wrapper, **account);
        return nullptr;
    }
    AccountPtr held = *account;
    return std::shared_ptr<void>(held.get(), [held, bytes](void*) { held->Credit(bytes); });
}

void* AllocateScriptArrayMemory(size_t size)
{
    asIScriptContext* context = asGetActiveContext();
    CASEngine* wrapper = context ? CASEngine::FromEngine(context->GetEngine()) : nullptr;
    if (size > SIZE_MAX / 2 || (wrapper && size > wrapper->GetMaxObjectBytes())) {
        if (context)
            context->SetException("Array size limit exceeded");
        return nullptr;
    }
    const AccountPtr* account = AccountOf(wrapper);
    const size_t bytes = size + sizeof(SArrayBlock);
    if (account && !(*account)->Charge(bytes)) {
        RefuseMemory(wrapper, **account);
        return nullptr;
    }
    void* memory = std::malloc(bytes);
    if (!memory) {
        if (account)
            (*account)->Credit(bytes);
        return nullptr;
    }
    auto* block = new (memory) SArrayBlock {account ? *account : nullptr, account ? bytes : 0};
    return block + 1;
}

void FreeScriptArrayMemory(void* memory)
{
    if (!memory)
        return;
    auto* block = static_cast<SArrayBlock*>(memory) - 1;
    if (block->account)
        block->account->Credit(block->bytes);
    block->~SArrayBlock();
    std::free(block);
}

} // namespace Velk::AngelScriptEngine
