#pragma once

// Reading and changing a plug-in state's text (as SaveStateText writes it)
// in the host-call tests, and finding a parameter of the product's model.
#include "appengine/model/ISkinModel.h"
#include "core/runtime/IDynamicObject.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "datamodel/runtime/ModelTypeInfo.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace VelkPluginTest {

// `state` with the parameter `index` set to `value`.
inline std::string WithParam(std::string state, int index, double value)
{
    const std::string key = " param" + std::to_string(index) + "=\"";
    const size_t at = state.find(key) + key.size();
    state.replace(at, state.find('"', at) - at, std::to_string(value));
    return state;
}

// The number after `name` (an attribute's value, in the first element that
// has it), or `missing`.
inline double NumberAfter(const std::string& text, const char* name, double missing = 0)
{
    const size_t at = text.find(name);
    if (at == std::string::npos)
        return missing;
    const size_t start = text.find_first_of("-0123456789", at + std::strlen(name));
    const size_t end = text.find_first_not_of("-+.0123456789e", start);
    return std::atof(text.substr(start, end - start).c_str());
}

// The state's preset name, empty when it names none.
inline std::string PresetNameIn(const std::string& text)
{
    const std::string key = "presetName=\"";
    const size_t name = text.find(key);
    if (name == std::string::npos)
        return std::string();
    const size_t start = name + key.size();
    return text.substr(start, text.find('"', start) - start);
}

// Which of the tests' two skins, "One" and "Two", a state names: 0 or 1, or
// -1 for neither or both.
inline int SkinIn(const std::string& text)
{
    const bool one = text.find("One/skin.xml") != std::string::npos;
    const bool two = text.find("Two/skin.xml") != std::string::npos;
    return one == two ? -1 : (one ? 0 : 1);
}

inline Velk::DataModel::ModelFaces::IParam* FindModelParam(Velk::AppEngine::ISkinModel& model, const char* id)
{
    auto* object = model.GetObjectsDictionary().GetObject(id);
    return object ? static_cast<Velk::DataModel::ModelFaces::IParam*>(
                        object->GetInterface(Velk::Runtime::ModelInterfaceIds::kCaptureParam))
                  : nullptr;
}

} // namespace VelkPluginTest
