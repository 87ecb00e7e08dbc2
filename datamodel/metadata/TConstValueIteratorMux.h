#pragma once

#include "core/containers/IConstValueIterator.h"

#include <cstddef>
#include <vector>

namespace Velk::Containers {

// Chains two owned iterators: the first one's values, then the second's.
template <class T>
class TConstValueIteratorMux : public IConstValueIterator<T>
{
public:
    TConstValueIteratorMux(IConstValueIterator<T>* first, IConstValueIterator<T>* second)
        : m_first(first)
        , m_second(second)
        , m_current(first)
    {
    }
    ~TConstValueIteratorMux() override
    {
        delete m_first;
        delete m_second;
    }
    TConstValueIteratorMux(const TConstValueIteratorMux&) = delete;
    TConstValueIteratorMux& operator=(const TConstValueIteratorMux&) = delete;

    bool IsDone() const override { return m_current->IsDone(); }
    void Stop() override
    {
        m_first->Stop();
        m_second->Stop();
    }
    void Start() override
    {
        m_first->Start();
        m_current = m_first;
        if (m_first->IsDone()) {
            m_second->Start();
            m_current = m_second;
        }
    }
    void Next() override
    {
        m_current->Next();
        if (m_current == m_first && m_first->IsDone()) {
            m_second->Start();
            m_current = m_second;
        }
    }
    T GetValue() const override { return m_current->GetValue(); }

private:
    IConstValueIterator<T>* m_first;
    IConstValueIterator<T>* m_second;
    IConstValueIterator<T>* m_current;
};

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

} // namespace Velk::Containers
