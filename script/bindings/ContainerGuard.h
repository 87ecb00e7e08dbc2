#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace AngelScript {
struct asSFuncPtr;
class asIScriptEngine;
class asITypeInfo;
class CScriptArray;
class CScriptDictionary;
} // namespace AngelScript

// Registered calls of arrays and dictionaries that run script code (order
// functions, opCmp, opEquals, constructors, opAssign, destructors) while
// they work in the container's storage. Such a call marks its containers in
// use: a change that code tries on them meanwhile is refused with a script
// exception. What a call releases (elements removed, values replaced) is
// held until it returned, so that destructors run on a container that is
// whole again.
namespace Velk::AngelScriptEngine {

// Marks up to two containers in use for a scope. Marks are seen by every
// thread: a script thread may hand the engine on in the middle of a call.
class CContainerInUse
{
public:
    explicit CContainerInUse(const void* first, const void* second = nullptr);
    ~CContainerInUse();
    CContainerInUse(const CContainerInUse&) = delete;
    CContainerInUse& operator=(const CContainerInUse&) = delete;

private:
    const void* m_first;
    const void* m_second;
};

bool IsContainerInUse(const void* container);

// Growths of an array (resize, inserts) that left it as it was because a new
// element was not made (its constructor raised, its block was refused): this
// library's arrays grow whole or not at all, where the library as Debian
// ships it keeps the unmade elements. The
// differential fuzz oracle reads it to know such runs' ends differ.
uint64_t CountGrowthsLeftUnmade();

// Keeps a counted container alive for a scope: the code a call runs may
// drop the last handle to it (or another thread may, while the engine is
// handed on).
template <class T>
class CKept
{
public:
    explicit CKept(const T* container)
        : m_container(container)
    {
        if (m_container)
            m_container->AddRef();
    }
    ~CKept()
    {
        if (m_container)
            m_container->Release();
    }
    CKept(const CKept&) = delete;
    CKept& operator=(const CKept&) = delete;

private:
    const T* m_container;
};
// True, with "<what> cannot be changed while one of its own calls runs
// script code" raised, when the container is in use.
bool RefuseChangeInUse(const void* container, const char* what);

// RefuseChangeInUse for an array. (A store into an element, or a removal,
// writes the array whole before it releases what it replaced: the library is
// built with that order, so a destructor it runs may change the array.)
bool RefuseArrayChange(const AngelScript::CScriptArray* array);

// References to objects held for a scope: an object type's reference taken,
// a value that may hold references copied; released (last first) at the end.
class CHeldObjects
{
public:
    explicit CHeldObjects(AngelScript::asIScriptEngine* engine)
        : m_engine(engine)
    {
    }
    ~CHeldObjects() { ReleaseAll(); }
    CHeldObjects(const CHeldObjects&) = delete;
    CHeldObjects& operator=(const CHeldObjects&) = delete;

    // Holds the object (not a handle to it) of that type; null is nothing.
    void Hold(void* object, AngelScript::asITypeInfo* type);
    // Takes over a reference already counted for the holder.
    void Adopt(void* object, AngelScript::asITypeInfo* type)
    {
        if (object && type)
            m_held.push_back({object, type});
    }
    // Holds elements [start, end) of an array of objects or handles.
    void HoldElements(AngelScript::CScriptArray& array, size_t start, size_t end);
    void ReleaseAll();

private:
    struct CHeld
    {
        void* object;
        AngelScript::asITypeInfo* type;
    };
    AngelScript::asIScriptEngine* m_engine;
    std::vector<CHeld> m_held;
};

// Whether an element or value of that type may run script code when it is
// made, copied, compared or released (primitives and strings never do).
bool MayRunScript(AngelScript::asIScriptEngine* engine, int typeId);

// For one of the add-on's array method declarations, the guarded function
// that replaces it (object last); null for any other.
const AngelScript::asSFuncPtr* FindArrayGuard(const char* declaration);

// The dictionary's changes, guarded as their registered calls are (the
// memory account's calls go through these).
void GuardedDictionarySet(const std::string& key, void* value, int typeId, AngelScript::CScriptDictionary* self);
void GuardedDictionarySetInt(const std::string& key, const std::int64_t& value, AngelScript::CScriptDictionary* self);
void GuardedDictionarySetDouble(const std::string& key, const double& value, AngelScript::CScriptDictionary* self);
bool GuardedDictionaryDelete(const std::string& key, AngelScript::CScriptDictionary* self);
void GuardedDictionaryDeleteAll(AngelScript::CScriptDictionary* self);
void GuardedDictionaryAssign(const AngelScript::CScriptDictionary& other, AngelScript::CScriptDictionary* self);

} // namespace Velk::AngelScriptEngine
