#pragma once

#include "core/containers/IConstValueIterator.h"

#include <cstddef>
#include <vector>

namespace Velk::Containers {

// Chains an ordered list of owned iterators (null entries are skipped).
template <class T>
class TConstValueIteratorStdMux : public IConstValueIterator<T>
{
public:
    explicit TConstValueIteratorStdMux(std::vector<IConstValueIterator<T>*> iterators)
        : m_iterators(std::move(iterators))
        , m_position(m_iterators.size())
    {
    }
    ~TConstValueIteratorStdMux() override
    {
        for (auto* iterator : m_iterators)
            delete iterator;
    }
    TConstValueIteratorStdMux(const TConstValueIteratorStdMux&) = delete;
    TConstValueIteratorStdMux& operator=(const TConstValueIteratorStdMux&) = delete;

    bool IsDone() const override
    {
        if (m_position >= m_iterators.size())
            return true;
        return !m_iterators[m_position] || m_iterators[m_position]->IsDone();
    }
    void Stop() override
    {
        for (auto* iterator : m_iterators)
            if (iterator)
                iterator->Stop();
        m_position = m_iterators.size();
    }
    void Start() override
    {
        m_position = 0;
        SkipFinished(true);
    }
    void Next() override
    {
        if (m_position < m_iterators.size() && m_iterators[m_position])
            m_iterators[m_position]->Next();
        SkipFinished(false);
    }
    T GetValue() const override { return m_iterators[m_position]->GetValue(); }

private:
    // Moves on past null and finished iterators, starting each one reached;
    // `startCurrent` also starts the one at the current position.
    void SkipFinished(bool startCurrent)
    {
        if (startCurrent && m_position < m_iterators.size() && m_iterators[m_position])
            m_iterators[m_position]->Start();
        while (m_position < m_iterators.size() &&
               (!m_iterators[m_position] || m_iterators[m_position]->IsDone())) {
            ++m_position;
            if (m_position < m_iterators.size() && m_iterators[m_position])
                m_iterators[m_position]->Start();
        }
    }

    std::vector<IConstValueIterator<T>*> m_iterators;
    std::size_t m_position;
};

// Chains two owned iterators: the first one's values, then the second's.
template <class T>
class TConstValueIteratorMux : public TConstValueIteratorStdMux<T>
{
public:
    TConstValueIteratorMux(IConstValueIterator<T>* first, IConstValueIterator<T>* second)
        : TConstValueIteratorStdMux<T>({first, second})
    {
    }
};

} // namespace Velk::Containers
