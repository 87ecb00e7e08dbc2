#pragma once

// Helpers the analysis, projection and synthesis actions share: parameter
// positions and ';'-separated lists.
#include "datamodel/objects/IParamInfo.h"
#include "datamodel/objects/IParamValueToText.h"

#include <string>
#include <vector>

namespace Velk::AppEngine::ModelActions::PCASupport {

// The value's position (0..1) through the parameter's position mapper;
// linear over its range without one.
inline double ToPosition(const Velk::DataModel::Objects::IConstParamInfo& info, double value)
{
    if (const Velk::DataModel::Objects::IParamPositionMapper* mapper = info.GetPositionMapper())
        return mapper->ValueToPosition(value);
    const double range = info.GetMax() - info.GetMin();
    return range == 0.0 ? 0.0 : (value - info.GetMin()) / range;
}

inline double FromPosition(const Velk::DataModel::Objects::IConstParamInfo& info, double position)
{
    if (const Velk::DataModel::Objects::IParamPositionMapper* mapper = info.GetPositionMapper())
        return mapper->PositionToValue(position);
    return info.GetMin() + position * (info.GetMax() - info.GetMin());
}

// The items of a ';'-separated list, empty ones included; none for "".
inline std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> items;
    if (text.empty())
        return items;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(';', start);
        items.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return items;
        start = end + 1;
    }
}

} // namespace Velk::AppEngine::ModelActions::PCASupport
