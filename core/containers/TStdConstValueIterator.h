#pragma once

#include "core/containers/CCharString.h"
#include "core/containers/IConstValueIterator.h"

#include <string>
#include <type_traits>
#include <utility>

namespace Velk::Containers {

namespace Detail {
template <class X>
struct IsPair : std::false_type
{
};
template <class A, class B>
struct IsPair<std::pair<A, B>> : std::true_type
{
};

// Default view of an element as a text: strings as their text, map entries as
// their key.
struct CTextOfElement
{
    template <class E>
    const char* operator()(const E& element) const
    {
        using D = std::remove_cv_t<E>;
        if constexpr (IsPair<D>::value)
            return (*this)(element.first);
        else if constexpr (std::is_same_v<D, Velk::Core::CCharString>)
            return element.GetString();
        else if constexpr (std::is_same_v<D, std::string>)
            return element.c_str();
        else
            return element;
    }
};
} // namespace Detail

// Iterator over a standard container that the owner keeps alive and
// unchanged while the iterator is used.
template <class TContainer, class T = const char*, class TGetter = Detail::CTextOfElement>
class TStdConstValueIterator : public IConstValueIterator<T>
{
public:
    explicit TStdConstValueIterator(const TContainer& container, TGetter getter = TGetter())
        : m_container(&container)
        , m_getter(getter)
        , m_it(container.end())
    {
    }

    bool IsDone() const override { return m_done; }
    void Stop() override
    {
        m_done = true;
        m_it = m_container->end();
    }
    void Start() override
    {
        m_it = m_container->begin();
        m_done = m_it == m_container->end();
    }
    void Next() override
    {
        if (m_done)
            return;
        ++m_it;
        m_done = m_it == m_container->end();
    }
    T GetValue() const override { return m_getter(*m_it); }

private:
    const TContainer* m_container;
    TGetter m_getter;
    typename TContainer::const_iterator m_it;
    bool m_done = true;
};

} // namespace Velk::Containers
