#pragma once

#include "datamodel/persistence/ModelObjectInterfaces.h"

#include <cstdint>
#include <cstring>

namespace Velk::AppEngine {

// The length of a string object's current value in bytes of UTF-8 text (0
// for a null value): the value of a string's ".length".
class CStringLength
{
public:
    explicit CStringLength(const DataModel::ModelFaces::IConstString* string)
        : m_string(string)
    {
    }

    int64_t GetLength() const
    {
        const char* value = m_string ? m_string->GetValue() : nullptr;
        return value ? static_cast<int64_t>(std::strlen(value)) : 0;
    }

private:
    const DataModel::ModelFaces::IConstString* m_string;
};

} // namespace Velk::AppEngine
