#pragma once

#include "core/runtime/IIterator.h"

namespace Velk::Containers {

// Iterator over a standard container that it does not own; the converter
// turns an element into the object handed out:
//   static const T* Convert(const TContainer::value_type&)
template <class T, class TContainer, class TConverter>
class TStdConstIterator : public IConstIterator<T>
{
public:
    explicit TStdConstIterator(const TContainer& container)
        : m_container(container)
        , m_position(container.end())
    {
    }

    bool IsDone() const override { return m_position == m_container.end(); }
    void Stop() override { m_position = m_container.end(); }
    void Start() override { m_position = m_container.begin(); }
    void Next() override
    {
        if (m_position != m_container.end())
            ++m_position;
    }
    const T* GetValue() const override { return TConverter::Convert(*m_position); }

private:
    const TContainer& m_container;
    typename TContainer::const_iterator m_position;
};

} // namespace Velk::Containers

namespace Velk::Core {

// Hands out the object that a container element points to.
struct TPointerToRefConverter
{
    template <class TElement>
    static const TElement* Convert(const TElement& element)
    {
        return &element;
    }
    template <class TElement>
    static const TElement* Convert(TElement* const& element)
    {
        return element;
    }
};

} // namespace Velk::Core
