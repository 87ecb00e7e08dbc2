#pragma once

#include "core/containers/Array.h"
#include "core/containers/IConstVector.h"

#include <utility>

namespace Velk::Containers {

// A read-only vector whose elements are taken from other vectors through a
// table of (source, index in source) pairs. The sources must outlive it.
template <class T>
class TConstVectorMapper : public IConstVector<T>
{
public:
    using Mapping = std::pair<const IConstVector<T>*, int32_t>;
    using Table = Velk::Core::Array<Mapping>;

    TConstVectorMapper() = default;
    TConstVectorMapper(const TConstVectorMapper& other)
        : m_table(other.m_table)
    {
    }
    TConstVectorMapper& operator=(const TConstVectorMapper& other)
    {
        m_table = other.m_table;
        return *this;
    }
    ~TConstVectorMapper() override {}

    int32_t GetCount() const override { return m_table.GetCount(); }

    const T* GetAt(int32_t index) const override
    {
        const Mapping& mapping = m_table[index];
        return mapping.first->GetAt(mapping.second);
    }

    void AddMapping(const IConstVector<T>* source, int32_t index) { m_table.Add(Mapping(source, index)); }

    Table& GetTable() { return m_table; }
    const Table& GetTable() const { return m_table; }

private:
    Table m_table;
};

} // namespace Velk::Containers
