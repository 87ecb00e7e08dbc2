#pragma once

// Where the registry and the type descriptors find the id strings of a type.
// By default an interface declares
//     static constexpr const char* InterfaceId = "{...}";
//     static constexpr const char* InterfaceName = "IName";   // only for TTypeInfo
// and a registrable class declares
//     static constexpr const char* ClassId = "{...}";      // (kClassId also accepted)
// A derived interface or class must declare its own: the inherited one would
// name its base. Types that cannot carry members (plain types, template
// instances owned elsewhere) specialise the traits instead.
namespace Velk::Runtime {

template <class T>
struct TInterfaceTraits
{
    static const char* GetId() { return T::InterfaceId; }
    static const char* GetName() { return T::InterfaceName; }
};

template <class T>
struct TClassTraits
{
    static const char* GetId()
    {
        if constexpr (requires { T::ClassId; })
            return T::ClassId;
        else
            return T::kClassId;
    }
};

// Plain types are registered under one id used as class and interface id.
inline constexpr const char* kCharTypeId = "{48317915-FFB3-43b3-BE98-21A9441D79C3}";
inline constexpr const char* kFloatTypeId = "{D7393EC0-18C1-4733-B0B0-26C5E5CBFBE9}";
inline constexpr const char* kDoubleTypeId = "{78341601-E4A6-4c98-88F4-79B2619C9AE1}";

template <>
struct TInterfaceTraits<char>
{
    static const char* GetId() { return kCharTypeId; }
    static const char* GetName() { return "char"; }
};
template <>
struct TClassTraits<char>
{
    static const char* GetId() { return kCharTypeId; }
};

template <>
struct TInterfaceTraits<float>
{
    static const char* GetId() { return kFloatTypeId; }
    static const char* GetName() { return "float"; }
};
template <>
struct TClassTraits<float>
{
    static const char* GetId() { return kFloatTypeId; }
};

template <>
struct TInterfaceTraits<double>
{
    static const char* GetId() { return kDoubleTypeId; }
    static const char* GetName() { return "double"; }
};
template <>
struct TClassTraits<double>
{
    static const char* GetId() { return kDoubleTypeId; }
};

} // namespace Velk::Runtime
