#pragma once

// Stream helpers of the model state tests: the incremental view and small
// readers of the written form.

#include "core/serialization/IReadDataStream.h"
#include "core/serialization/ISerialize.h"
#include "../support/IncrementalView.h"

#include <string>
#include <vector>

namespace AppEngineTest {

using Velk::Serialization::IDeSerialize;
using Velk::Serialization::IReadDataStream;

using VelkTestSupport::CIncrementalView;

// The written form of one list section: its count and entry names.
struct CSectionProbe : public IDeSerialize
{
    explicit CSectionProbe(const char* prefix)
        : prefix(prefix)
    {
    }
    bool DeSerializeFrom(const IReadDataStream& stream) override
    {
        if (!stream.ReadInt((prefix + "Count").c_str(), count))
            return false;
        for (int i = 0; i < count; ++i) {
            struct CName : IDeSerialize
            {
                std::string name;
                bool DeSerializeFrom(const IReadDataStream& s) override
                {
                    char* text = nullptr;
                    if (!s.ReadString("name", &text))
                        return false;
                    name = text ? text : "";
                    delete[] text;
                    return true;
                }
            } entry;
            if (!stream.ReadObject((prefix + std::to_string(i)).c_str(), entry))
                return false;
            names.push_back(entry.name);
        }
        return true;
    }
    std::string prefix;
    int count = -1;
    std::vector<std::string> names;
};

} // namespace AppEngineTest
