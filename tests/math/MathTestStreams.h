#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "core/serialization/CMemDataObject.h"
#include "core/serialization/IWriteDataStream.h"
#include "core/serialization/IReadDataStream.h"
#include "../support/IncrementalView.h"

namespace VelkMathTest {

using VelkTestSupport::CIncrementalView;

// A nested object of integer fields, for hand-made stored records.
class CIntFields : public Velk::Serialization::ISerialize
{
public:
    CIntFields(std::initializer_list<std::pair<const char*, int>> fields) : m_fields(fields) {}
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override
    {
        bool ok = true;
        for (const auto& [name, value] : m_fields)
            ok = stream.WriteInt(name, value) && ok;
        return ok;
    }

private:
    std::vector<std::pair<const char*, int>> m_fields;
};

} // namespace VelkMathTest
