#pragma once

#include "core/runtime/IIterator.h"

#include <iterator>

namespace Velk::Containers {

// Iterators over a range of a standard container (which must outlive them
// and not change while they are used).
template <class TIterator, class T = typename std::iterator_traits<TIterator>::value_type>
class TStdIterator : public IConstIterator<T>
{
public:
    TStdIterator(TIterator begin, TIterator end) : m_begin(begin), m_end(end), m_current(end) {}

    bool IsDone() const override { return m_current == m_end; }
    void Stop() override { m_current = m_end; }
    void Start() override { m_current = m_begin; }
    void Next() override
    {
        if (m_current != m_end)
            ++m_current;
    }
    const T* GetValue() const override { return IsDone() ? nullptr : &*m_current; }

private:
    TIterator m_begin;
    TIterator m_end;
    TIterator m_current;
};

// The same from the last element to the first.
template <class TContainer>
class TStdReverseIterator : public TStdIterator<typename TContainer::const_reverse_iterator>
{
public:
    explicit TStdReverseIterator(const TContainer& container)
        : TStdIterator<typename TContainer::const_reverse_iterator>(container.rbegin(), container.rend())
    {
    }
};

template <class TContainer>
TStdIterator<typename TContainer::const_iterator>* NewStdIterator(const TContainer& container)
{
    return new TStdIterator<typename TContainer::const_iterator>(container.begin(), container.end());
}

// An iterator that walks both ways.
template <class T>
class I2WaysIterator
{
public:
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual void Last() = 0;
    virtual void Previous() = 0;
    virtual bool IsDone() const = 0;
    virtual T GetValue() const = 0;
    virtual ~I2WaysIterator() = default;
};

// Both ways over a standard vector, each element converted on reading.
template <class TVector, class T, class TConvert>
class TStd2WaysIterator : public I2WaysIterator<T>
{
public:
    TStd2WaysIterator(const TVector& vector, TConvert convert = TConvert())
        : m_vector(vector), m_convert(convert), m_index(-1)
    {
    }

    void First() override { m_index = m_vector.empty() ? -1 : 0; }
    void Next() override
    {
        if (m_index >= 0 && ++m_index >= long(m_vector.size()))
            m_index = -1;
    }
    void Last() override { m_index = long(m_vector.size()) - 1; }
    void Previous() override
    {
        if (m_index >= 0)
            --m_index;
    }
    bool IsDone() const override { return m_index < 0 || m_index >= long(m_vector.size()); }
    T GetValue() const override { return m_convert(m_vector[size_t(m_index)]); }

private:
    const TVector& m_vector;
    TConvert m_convert;
    long m_index;
};

} // namespace Velk::Containers
