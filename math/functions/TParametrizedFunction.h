#pragma once

#include <cstring>
#include <list>
#include <unordered_map>

#include "core/containers/IConstValueIterator.h"
#include "core/serialization/CharKeyMap.h"
#include "math/functions/CConstant.h"
#include "math/functions/CFunctionsComposition.h"

namespace Velk::Math {

class CConstantFunction;
class CConstantBinaryFunction;

// A formula whose named parameters (constants, functions of one variable,
// functions of two variables) are set after it was built.
template <class T>
class TIParametrizedFunction
{
public:
    // The formula's function, still owned by this object.
    virtual T* GetFunction() const = 0;
    // True when at least one placeholder of the name took the value.
    virtual bool SetConstantParameter(const char* name, double value) = 0;
    virtual bool SetFunctionParameter(const char* name, const IFunction& function) = 0;
    virtual bool SetBinaryFunctionParameter(const char* name, const IBinaryFunction& function) = 0;
    // New iterators over the names, owned by the caller.
    virtual Velk::Containers::IConstValueIterator<const char*>* GetConstantParameterNames() const = 0;
    virtual Velk::Containers::IConstValueIterator<const char*>* GetFunctionParameterNames() const = 0;
    virtual Velk::Containers::IConstValueIterator<const char*>* GetBinaryFunctionParameterNames() const = 0;
    virtual ~TIParametrizedFunction() = default;
};

// The constant placeholder of each kind of function.
template <class T>
struct TConstantPlaceholder;
template <>
struct TConstantPlaceholder<IConstant> { using Type = CConstant; };
template <>
struct TConstantPlaceholder<IFunction> { using Type = CConstantFunction; };
template <>
struct TConstantPlaceholder<IBinaryFunction> { using Type = CConstantBinaryFunction; };

namespace Detail {

// Walks the keys of a name map in the map's own order.
template <class Map>
class TMapKeyIterator : public Velk::Containers::IConstValueIterator<const char*>
{
public:
    explicit TMapKeyIterator(const Map& map) : m_map(map), m_it(map.end()) {}
    bool IsDone() const override { return m_it == m_map.end(); }
    void Stop() override { m_it = m_map.end(); }
    void Start() override { m_it = m_map.begin(); }
    void Next() override
    {
        if (m_it != m_map.end())
            ++m_it;
    }
    const char* GetValue() const override { return m_it != m_map.end() ? m_it->first : nullptr; }

private:
    const Map& m_map;
    typename Map::const_iterator m_it;
};

} // namespace Detail

} // namespace Velk::Math

// The parametrized function that the parametrized formula builders fill.
// The maps own their keys and lists; the placeholders belong to the function tree.
template <class T>
class TParametrizedFunction : public Velk::Math::TIParametrizedFunction<T>
{
public:
    using ConstantPlaceholder = typename Velk::Math::TConstantPlaceholder<T>::Type;
    template <class P>
    using TNameMap = std::unordered_map<const char*, std::list<P*>*, Velk::Serialization::CCharKeyHash,
                                        Velk::Serialization::CCharKeyEqual>;

    TParametrizedFunction()
    {
        m_constants.max_load_factor(1.0f);
        m_functions.max_load_factor(1.0f);
        m_binaryFunctions.max_load_factor(1.0f);
    }
    TParametrizedFunction(const TParametrizedFunction&) = delete;
    TParametrizedFunction& operator=(const TParametrizedFunction&) = delete;

    ~TParametrizedFunction() override
    {
        Clear(m_constants);
        Clear(m_functions);
        Clear(m_binaryFunctions);
        delete m_function;
    }

    // Takes ownership of the built function, destroying the previous one.
    virtual void SetFunction(T* function)
    {
        if (function != m_function)
            delete m_function;
        m_function = function;
        Velk::Math::Detail::PrepareEvaluation(m_function);
    }

    T* GetFunction() const override { return m_function; }

    bool SetConstantParameter(const char* name, double value) override
    {
        std::list<ConstantPlaceholder*>* list = Find(m_constants, name);
        if (list == nullptr || list->empty())
            return false;
        for (ConstantPlaceholder* placeholder : *list)
            placeholder->SetValue(value);
        Velk::Math::Detail::PrepareEvaluation(m_function);
        return true;
    }

    bool SetFunctionParameter(const char* name, const Velk::Math::IFunction& function) override
    {
        if (!SetProxies(m_functions, name, function))
            return false;
        Velk::Math::Detail::PrepareEvaluation(m_function);
        return true;
    }

    bool SetBinaryFunctionParameter(const char* name, const Velk::Math::IBinaryFunction& function) override
    {
        if (!SetProxies(m_binaryFunctions, name, function))
            return false;
        Velk::Math::Detail::PrepareEvaluation(m_function);
        return true;
    }

    Velk::Containers::IConstValueIterator<const char*>* GetConstantParameterNames() const override
    {
        return new Velk::Math::Detail::TMapKeyIterator<TNameMap<ConstantPlaceholder>>(m_constants);
    }
    Velk::Containers::IConstValueIterator<const char*>* GetFunctionParameterNames() const override
    {
        return new Velk::Math::Detail::TMapKeyIterator<TNameMap<Velk::Math::CFunctionProxy>>(m_functions);
    }
    Velk::Containers::IConstValueIterator<const char*>* GetBinaryFunctionParameterNames() const override
    {
        return new Velk::Math::Detail::TMapKeyIterator<TNameMap<Velk::Math::CBinaryFunctionProxy>>(m_binaryFunctions);
    }

    // Used by the builders: register a placeholder under a non-empty name.
    bool AddConstantPlaceholder(const char* name, ConstantPlaceholder* placeholder)
    {
        return Add(m_constants, name, placeholder);
    }
    bool AddFunctionPlaceholder(const char* name, Velk::Math::CFunctionProxy* placeholder)
    {
        return Add(m_functions, name, placeholder);
    }
    bool AddBinaryFunctionPlaceholder(const char* name, Velk::Math::CBinaryFunctionProxy* placeholder)
    {
        return Add(m_binaryFunctions, name, placeholder);
    }

private:
    template <class P>
    static std::list<P*>* Find(const TNameMap<P>& map, const char* name)
    {
        if (name == nullptr)
            return nullptr;
        auto it = map.find(name);
        return it == map.end() ? nullptr : it->second;
    }

    template <class P>
    static bool Add(TNameMap<P>& map, const char* name, P* placeholder)
    {
        if (name == nullptr || name[0] == '\0' || placeholder == nullptr)
            return false;
        auto it = map.find(name);
        if (it == map.end()) {
            const size_t length = std::strlen(name);
            char* key = new char[length + 1];
            std::memcpy(key, name, length + 1);
            it = map.emplace(key, new std::list<P*>()).first;
        }
        it->second->push_back(placeholder);
        return true;
    }

    template <class P>
    static void Clear(TNameMap<P>& map)
    {
        for (auto& entry : map) {
            delete entry.second;
            delete[] entry.first;
        }
        map.clear();
    }

    // The first placeholder owns one clone; the others refer to it.
    template <class P, class F>
    static bool SetProxies(TNameMap<P>& map, const char* name, const F& function)
    {
        std::list<P*>* list = Find(map, name);
        if (list == nullptr || list->empty())
            return false;
        F* clone = function.Clone();
        bool first = true;
        for (P* proxy : *list) {
            proxy->SetValue(clone, first);
            first = false;
        }
        return true;
    }

    TNameMap<ConstantPlaceholder> m_constants;
    TNameMap<Velk::Math::CFunctionProxy> m_functions;
    TNameMap<Velk::Math::CBinaryFunctionProxy> m_binaryFunctions;
    T* m_function = nullptr;
};
