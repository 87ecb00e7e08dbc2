#pragma once

// Registration of native functions under either AngelScript's native calling
// conventions or its generic one. The generic form exists for builds of the
// library without native call support ("AS_MAX_PORTABILITY"); each generic
// wrapper reads the arguments from the call record, calls the very same
// function and stores its result, so both forms behave alike.

#include <angelscript.h>

#include <cstddef>
#include <cstring>
#include <new>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Velk::AngelScriptEngine {

// True when registrations must use the generic calling convention: the
// library reports "AS_MAX_PORTABILITY", or generic calls were forced.
bool UseGenericCalls();
// Forces the generic form on a library that supports native calls (it lets
// the generic wrappers be exercised); takes effect at the next registration.
void ForceGenericCalls(bool force);

// The declaration as the engine takes it: with unsafe references off, a bare
// "&" after a const value type (which would be "&inout") reads "&in", the
// same for every caller; anything else is left as it is.
std::string SafeDeclaration(AngelScript::asIScriptEngine* engine, const char* declaration);

// A function pointer with the calling convention it was made for.
struct CASFunction
{
    AngelScript::asSFuncPtr pointer;
    AngelScript::asDWORD convention;
};

namespace Detail {

using AngelScript::asIScriptGeneric;
using AngelScript::asUINT;

template <class T>
T GenericArg(asIScriptGeneric* gen, asUINT i)
{
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_lvalue_reference_v<T>)
        return *static_cast<U*>(gen->GetArgAddress(i));
    else if constexpr (std::is_pointer_v<U> || std::is_arithmetic_v<U> || std::is_enum_v<U>)
        return *static_cast<U*>(gen->GetAddressOfArg(i));
    else if constexpr (std::is_trivially_copyable_v<U>) {
        // Plain data on the script stack is only 4-byte aligned.
        U value;
        std::memcpy(static_cast<void*>(&value), gen->GetArgObject(i), sizeof(U));
        return value;
    } else
        return *static_cast<U*>(gen->GetArgObject(i));
}

template <class R, class F>
void GenericReturn(asIScriptGeneric* gen, F&& call)
{
    using U = std::remove_cvref_t<R>;
    if constexpr (std::is_void_v<R>) {
        call();
    } else if constexpr (std::is_lvalue_reference_v<R>) {
        gen->SetReturnAddress(const_cast<U*>(&call()));
    } else if constexpr (std::is_arithmetic_v<U> || std::is_enum_v<U> || std::is_pointer_v<U>) {
        // A handle result keeps the reference the function gave it.
        void* location = gen->GetAddressOfReturnLocation();
        *static_cast<AngelScript::asQWORD*>(location) = 0;
        *static_cast<U*>(location) = call();
    } else if constexpr (std::is_trivially_copyable_v<U>) {
        // The return location on the script stack is only 4-byte aligned.
        const U value = call();
        std::memcpy(gen->GetAddressOfReturnLocation(), static_cast<const void*>(&value), sizeof(U));
    } else {
        new (gen->GetAddressOfReturnLocation()) U(call());
    }
}

template <class T>
T* GenericObject(asIScriptGeneric* gen)
{
    return static_cast<T*>(gen->GetObject());
}

template <auto F, class Signature = decltype(F)>
struct TGenericFunction;

// Global function.
template <auto F, class R, class... A>
struct TGenericFunction<F, R (*)(A...)>
{
    static void Call(asIScriptGeneric* gen) { Invoke(gen, std::index_sequence_for<A...> {}); }
    template <std::size_t... I>
    static void Invoke(asIScriptGeneric* gen, std::index_sequence<I...>)
    {
        GenericReturn<R>(gen, [&]() -> R { return F(GenericArg<A>(gen, asUINT(I))...); });
    }
};

// Global function with the object as its last argument.
template <auto F, class Signature = decltype(F)>
struct TGenericObjLast;
template <auto F, class R, class... A>
struct TGenericObjLast<F, R (*)(A...)>
{
    static constexpr std::size_t kCount = sizeof...(A) - 1;
    using Object = std::remove_pointer_t<std::tuple_element_t<kCount, std::tuple<A...>>>;
    static void Call(asIScriptGeneric* gen) { Invoke(gen, std::make_index_sequence<kCount> {}); }
    template <std::size_t... I>
    static void Invoke(asIScriptGeneric* gen, std::index_sequence<I...>)
    {
        using Args = std::tuple<A...>;
        GenericReturn<R>(gen, [&]() -> R {
            return F(GenericArg<std::tuple_element_t<I, Args>>(gen, asUINT(I))..., GenericObject<Object>(gen));
        });
    }
};

// Method, on the call's object or (as a global) on the auxiliary object.
template <auto M, bool kAsGlobal, class Signature = decltype(M)>
struct TGenericMethod;

template <class C, bool kAsGlobal>
C* Self(asIScriptGeneric* gen)
{
    return static_cast<C*>(kAsGlobal ? gen->GetAuxiliary() : gen->GetObject());
}

template <auto M, bool kAsGlobal, class C, class R, class... A>
struct TGenericMethod<M, kAsGlobal, R (C::*)(A...)>
{
    static void Call(asIScriptGeneric* gen) { Invoke(gen, std::index_sequence_for<A...> {}); }
    template <std::size_t... I>
    static void Invoke(asIScriptGeneric* gen, std::index_sequence<I...>)
    {
        C* self = Self<C, kAsGlobal>(gen);
        GenericReturn<R>(gen, [&]() -> R { return (self->*M)(GenericArg<A>(gen, asUINT(I))...); });
    }
};

template <auto M, bool kAsGlobal, class C, class R, class... A>
struct TGenericMethod<M, kAsGlobal, R (C::*)(A...) const>
{
    static void Call(asIScriptGeneric* gen) { Invoke(gen, std::index_sequence_for<A...> {}); }
    template <std::size_t... I>
    static void Invoke(asIScriptGeneric* gen, std::index_sequence<I...>)
    {
        const C* self = Self<C, kAsGlobal>(gen);
        GenericReturn<R>(gen, [&]() -> R { return (self->*M)(GenericArg<A>(gen, asUINT(I))...); });
    }
};

template <class M>
AngelScript::asSFuncPtr MethodPointer(M method)
{
    return AngelScript::asSMethodPtr<sizeof(M)>::Convert(method);
}

} // namespace Detail

// A global function (cdecl).
template <auto F>
CASFunction Function()
{
    if (UseGenericCalls())
        return {AngelScript::asFunctionPtr(&Detail::TGenericFunction<F>::Call), AngelScript::asCALL_GENERIC};
    return {AngelScript::asFunctionPtr(F), AngelScript::asCALL_CDECL};
}

// A global function called with the object as its last argument.
template <auto F>
CASFunction ObjLast()
{
    if (UseGenericCalls())
        return {AngelScript::asFunctionPtr(&Detail::TGenericObjLast<F>::Call), AngelScript::asCALL_GENERIC};
    return {AngelScript::asFunctionPtr(F), AngelScript::asCALL_CDECL_OBJLAST};
}

// A method of the script object's class.
template <auto M>
CASFunction Method()
{
    if (UseGenericCalls())
        return {AngelScript::asFunctionPtr(&Detail::TGenericMethod<M, false>::Call), AngelScript::asCALL_GENERIC};
    return {Detail::MethodPointer(M), AngelScript::asCALL_THISCALL};
}

// A method called as a global function on the registration's auxiliary object.
template <auto M>
CASFunction MethodAsGlobal()
{
    if (UseGenericCalls())
        return {AngelScript::asFunctionPtr(&Detail::TGenericMethod<M, true>::Call), AngelScript::asCALL_GENERIC};
    return {Detail::MethodPointer(M), AngelScript::asCALL_THISCALL_ASGLOBAL};
}

// A function that is generic in both forms.
inline CASFunction Generic(AngelScript::asGENFUNC_t function)
{
    return {AngelScript::asFunctionPtr(function), AngelScript::asCALL_GENERIC};
}

inline int RegisterGlobal(AngelScript::asIScriptEngine* engine, const char* declaration, const CASFunction& f,
                          void* auxiliary = nullptr)
{
    return engine->RegisterGlobalFunction(SafeDeclaration(engine, declaration).c_str(), f.pointer, f.convention,
                                          auxiliary);
}

inline int RegisterMethod(AngelScript::asIScriptEngine* engine, const char* type, const char* declaration,
                          const CASFunction& f)
{
    return engine->RegisterObjectMethod(type, SafeDeclaration(engine, declaration).c_str(), f.pointer, f.convention);
}

inline int RegisterBehaviour(AngelScript::asIScriptEngine* engine, const char* type,
                             AngelScript::asEBehaviours behaviour, const char* declaration, const CASFunction& f,
                             void* auxiliary = nullptr)
{
    return engine->RegisterObjectBehaviour(type, behaviour, SafeDeclaration(engine, declaration).c_str(), f.pointer,
                                           f.convention, auxiliary);
}

} // namespace Velk::AngelScriptEngine
