// The "utf8" namespace: an iterator over the code points of a script string,
// and validation, repair and counting, on utfcpp.

#include "script/bindings/ScriptLibraries.h"
#include "script/engine/ASCallingConvention.h"
#include "script/engine/ScriptAccess.h"

#include <angelscript.h>
#include <utf8.h>

#include <cstring>
#include <new>
#include <string>

namespace Velk::AngelScriptEngine {

using namespace AngelScript;

namespace {

class CUtf8Iterator
{
public:
    CUtf8Iterator() = default;
    explicit CUtf8Iterator(const std::string& text)
        : m_text(text)
    {
    }
    // The position keeps its byte offset, unless the source stands before
    // its first code point.
    CUtf8Iterator(const CUtf8Iterator& other)
        : m_text(other.m_text)
        , m_position(other.m_beforeFirst ? 0 : other.m_position)
        , m_beforeFirst(other.m_beforeFirst)
    {
    }
    CUtf8Iterator& operator=(const CUtf8Iterator& other) = default;

    std::string First()
    {
        m_position = 0;
        m_beforeFirst = false;
        return Next(0);
    }

    std::string Last()
    {
        m_position = m_text.size();
        return Previous(1);
    }

    std::string Next(asUINT inc)
    {
        if (inc != 0) {
            if (m_beforeFirst) {
                --inc;
                m_beforeFirst = false;
            }
            for (; inc > 0; --inc) {
                if (!StepForward())
                    return std::string();
            }
        }
        return m_beforeFirst ? std::string() : Current();
    }

    std::string Previous(asUINT inc)
    {
        for (; inc > 0; --inc) {
            if (m_position == 0) {
                m_beforeFirst = true;
                return std::string();
            }
            if (!StepBack())
                return std::string();
        }
        std::string current = Current();
        if (!current.empty())
            m_beforeFirst = false;
        else if (m_position >= m_text.size())
            m_beforeFirst = true;
        return current;
    }

    int Index() const
    {
        if (m_beforeFirst || m_position >= m_text.size())
            return -1;
        return int(m_position);
    }

private:
    using Iterator = std::string::const_iterator;

    Iterator At(size_t position) const { return m_text.cbegin() + std::string::difference_type(position); }

    // The code point at the position as UTF-8, or empty when there is none.
    std::string Current() const
    {
        Iterator it = At(m_position);
        utf8::uint32_t codePoint = 0;
        if (utf8::internal::validate_next(it, m_text.cend(), codePoint) != utf8::internal::UTF8_OK)
            return std::string();
        if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return std::string();
        std::string encoded;
        utf8::append(char32_t(codePoint), std::back_inserter(encoded));
        return encoded;
    }

    bool StepForward()
    {
        Iterator it = At(m_position);
        if (utf8::internal::validate_next(it, m_text.cend()) != utf8::internal::UTF8_OK)
            return false;
        m_position = size_t(it - m_text.cbegin());
        return true;
    }

    // Back over the trail bytes to a lead byte whose sequence ends exactly at
    // the position; false (the position unchanged) for ill-formed bytes.
    bool StepBack()
    {
        size_t start = m_position;
        do {
            --start;
        } while (start > 0 && m_position - start < 4 && utf8::internal::is_trail(m_text[start]));
        Iterator it = At(start);
        if (utf8::internal::validate_next(it, m_text.cend()) != utf8::internal::UTF8_OK
            || size_t(it - m_text.cbegin()) != m_position)
            return false;
        m_position = start;
        return true;
    }

    std::string m_text;
    size_t m_position = 0;
    bool m_beforeFirst = true;
};

// The engine keeps script values on a stack of 4-byte slots and aligns them
// no further, whatever the registration says: what it holds in place is a
// handle with no alignment needs, and the iterator lives on the heap.
class CUtf8IteratorSlot
{
public:
    CUtf8Iterator& Get() const
    {
        CUtf8Iterator* iterator = nullptr;
        std::memcpy(&iterator, m_bytes, sizeof(iterator));
        return *iterator;
    }
    void Set(CUtf8Iterator* iterator) { std::memcpy(m_bytes, &iterator, sizeof(iterator)); }

private:
    unsigned char m_bytes[sizeof(CUtf8Iterator*)];
};

static_assert(alignof(CUtf8IteratorSlot) == 1, "the slot must fit any script stack address");

void Construct(void* memory)
{
    (new (memory) CUtf8IteratorSlot())->Set(new CUtf8Iterator());
}

void ConstructFromString(const std::string& text, void* memory)
{
    (new (memory) CUtf8IteratorSlot())->Set(new CUtf8Iterator(text));
}

void CopyConstruct(const CUtf8IteratorSlot& other, void* memory)
{
    (new (memory) CUtf8IteratorSlot())->Set(new CUtf8Iterator(other.Get()));
}

void Destruct(CUtf8IteratorSlot* slot)
{
    delete &slot->Get();
    slot->~CUtf8IteratorSlot();
}

CUtf8IteratorSlot& Assign(const CUtf8IteratorSlot& other, CUtf8IteratorSlot* slot)
{
    slot->Get() = other.Get();
    return *slot;
}

std::string First(CUtf8IteratorSlot* it)
{
    return it->Get().First();
}

std::string Last(CUtf8IteratorSlot* it)
{
    return it->Get().Last();
}

std::string Next(asUINT inc, CUtf8IteratorSlot* it)
{
    return it->Get().Next(inc);
}

std::string Previous(asUINT inc, CUtf8IteratorSlot* it)
{
    return it->Get().Previous(inc);
}

int Index(CUtf8IteratorSlot* it)
{
    return it->Get().Index();
}

bool IsValid(const std::string& text)
{
    return utf8::is_valid(text.begin(), text.end());
}

std::string ReplaceInvalid(const std::string& text)
{
    std::string repaired;
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(repaired));
    return repaired;
}

asUINT Length(const std::string& text)
{
    try {
        return asUINT(utf8::distance(text.begin(), text.end()));
    } catch (const utf8::exception&) {
        RaiseScriptException("Invalid UTF-8 text");
        return 0;
    }
}

} // namespace

bool RegisterUtf8Binding(asIScriptEngine* e)
{
    const char* previous = e->GetDefaultNamespace();
    const std::string saved = previous ? previous : "";
    bool ok = e->SetDefaultNamespace("utf8") >= 0;
    const char* t = "iterator";
    ok &= e->RegisterObjectType(t, sizeof(CUtf8IteratorSlot), asOBJ_VALUE | asOBJ_APP_CLASS_CDAK | asOBJ_APP_CLASS_ALLINTS)
          >= 0;
    ok &= RegisterBehaviour(e, t, asBEHAVE_CONSTRUCT, "void f()", ObjLast<&Construct>()) >= 0;
    ok &= RegisterBehaviour(e, t, asBEHAVE_CONSTRUCT, "void f(const string &in)", ObjLast<&ConstructFromString>())
          >= 0;
    ok &= RegisterBehaviour(e, t, asBEHAVE_CONSTRUCT, "void f(const iterator& in)", ObjLast<&CopyConstruct>()) >= 0;
    ok &= RegisterBehaviour(e, t, asBEHAVE_DESTRUCT, "void f()", ObjLast<&Destruct>()) >= 0;
    ok &= RegisterMethod(e, t, "iterator& opAssign(const iterator& in)", ObjLast<&Assign>()) >= 0;
    ok &= RegisterMethod(e, t, "string first()", ObjLast<&First>()) >= 0;
    ok &= RegisterMethod(e, t, "string last()", ObjLast<&Last>()) >= 0;
    ok &= RegisterMethod(e, t, "string next(uint inc=1)", ObjLast<&Next>()) >= 0;
    ok &= RegisterMethod(e, t, "string previous(uint inc=1)", ObjLast<&Previous>()) >= 0;
    ok &= RegisterMethod(e, t, "int index()const", ObjLast<&Index>()) >= 0;
    ok &= RegisterGlobal(e, "bool isValid(const string& in)", Function<&IsValid>()) >= 0;
    ok &= RegisterGlobal(e, "string replaceInvalid(const string& in)", Function<&ReplaceInvalid>()) >= 0;
    ok &= RegisterGlobal(e, "uint length(const string& in)", Function<&Length>()) >= 0;
    ok &= e->SetDefaultNamespace(saved.c_str()) >= 0;
    return ok;
}

} // namespace Velk::AngelScriptEngine
