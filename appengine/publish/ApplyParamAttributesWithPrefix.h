#pragma once

#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/parser/SkinAttributeReaders.h"
#include "core/attributes/INamedAttributes.h"
#include "datamodel/objects/IParamInfo.h"

#include <string>

namespace Velk::AppEngine {

// Refines a published parameter's description from the element's
// attributes named prefix + "." + field: the object fields (name, comment,
// lock and persistence settings), then "max", "min" and "default", each
// kept when missing. The value texts are the publisher's and stay.
inline bool ApplyParamAttributesWithPrefix(CSkinModelFactory& factory, Velk::DataModel::Objects::IParamInfo& info,
                                           const Velk::Containers::IConstNamedAttributes& attributes,
                                           const char* prefix)
{
    const bool result = factory.ApplyObjectAttributesWithPrefix(info, attributes, prefix);
    const std::string base = std::string(prefix ? prefix : "") + ".";
    info.SetMax(GetFloatAttribute(attributes, (base + "max").c_str(), info.GetMax()));
    info.SetMin(GetFloatAttribute(attributes, (base + "min").c_str(), info.GetMin()));
    info.SetDefault(GetFloatAttribute(attributes, (base + "default").c_str(), info.GetDefault()));
    return result;
}

} // namespace Velk::AppEngine
