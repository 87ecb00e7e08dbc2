#pragma once

#include "core/containers/CCharString.h"
#include "core/containers/IValueVector.h"

#include <memory>

namespace Velk::Audio::DSP {

// A fixed number of owned strings seen as a value vector of texts; indexes are
// the caller's to keep in range.
class CDynamicStringsValues : public virtual Velk::Containers::IValueVector<const char*>
{
public:
    explicit CDynamicStringsValues(int32_t count = 0)
        : m_count(count > 0 ? count : 0), m_strings(m_count > 0 ? new Velk::Core::CCharString[size_t(m_count)] : nullptr)
    {
    }
    CDynamicStringsValues(const CDynamicStringsValues& other)
        : IConstCount(), Velk::Containers::IConstValueVector<const char*>(),
          Velk::Containers::IValueVector<const char*>(), m_count(other.m_count),
          m_strings(m_count > 0 ? new Velk::Core::CCharString[size_t(m_count)] : nullptr)
    {
        for (int32_t i = 0; i < m_count; ++i)
            m_strings[size_t(i)] = other.m_strings[size_t(i)];
    }
    CDynamicStringsValues& operator=(const CDynamicStringsValues&) = delete;

    int32_t GetCount() const override { return m_count; }
    const char* GetValue(int32_t index) const override { return m_strings[size_t(index)].GetString(); }
    void SetValue(int32_t index, const char* value) override { m_strings[size_t(index)] = value; }

private:
    int32_t m_count;
    std::unique_ptr<Velk::Core::CCharString[]> m_strings;
};

} // namespace Velk::Audio::DSP
