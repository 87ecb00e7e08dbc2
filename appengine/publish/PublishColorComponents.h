#pragma once

#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/model/ISkinModel.h"
#include "appengine/publish/ApplyParamAttributesWithPrefix.h"
#include "appengine/wrappers/TCaptureValueWrapper.h"
#include "core/attributes/INamedAttributes.h"
#include "core/color/CColor.h"
#include "datamodel/objects/CParamInfo.h"
#include "datamodel/objects/CParamValueToText.h"
#include "graphics/surface/DrawingUtilities.h"

#include <functional>
#include <string>
#include <type_traits>

namespace Velk::AppEngine {

// Drawers keep their colours as three bytes of their own kind; components
// are read and written through Velk::Core::CColor.
inline Velk::Core::CColor ToComponentColor(const Velk::Core::CColor& color) { return color; }
inline Velk::Core::CColor ToComponentColor(const Velk::Graphics::CColor3& color)
{
    return Velk::Core::CColor(color.r, color.g, color.b);
}
template <class TColor>
TColor FromComponentColor(const Velk::Core::CColor& color)
{
    if constexpr (std::is_same_v<TColor, Velk::Core::CColor>)
        return color;
    else
        return TColor {color.red, color.green, color.blue};
}

// Publishes a colour of an owner as <baseName>.r, .g and .b, continuous
// parameters from 0 to 1, each only when the skin refers to it. The
// element's r., g. and b. attributes refine the descriptions. getter: any
// callable giving the owner's colour (Core or Graphics form); setter: any
// callable taking the owner and a colour of that form. events: null gives
// each component a private provider. True when nothing had to be
// published, else whether everything succeeded (a failing row does not
// stop the others).
template <class TOwner, class TGetter, class TSetter>
bool PublishColorComponents(CSkinModelFactory& factory, const char* baseName,
                            const Velk::Containers::IConstNamedAttributes& attributes, TOwner* owner, TGetter getter,
                            TSetter setter, Velk::Core::IEventProvider* events = nullptr)
{
    using namespace Velk::DataModel::Objects;
    using Velk::Core::CColor;
    using TColor = std::decay_t<std::invoke_result_t<TGetter, TOwner&>>;
    if (!baseName || !owner)
        return true;
    ISkinModel* model = factory.GetTargetModel();
    if (!model)
        return false;
    struct SComponent
    {
        const char* name;
        float (CColor::*get)() const;
        void (CColor::*set)(float);
    };
    static const SComponent components[] = {{"r", &CColor::GetRed, &CColor::SetRed},
                                            {"g", &CColor::GetGreen, &CColor::SetGreen},
                                            {"b", &CColor::GetBlue, &CColor::SetBlue}};
    const std::function<CColor(TOwner&)> read = [getter](TOwner& o) {
        return ToComponentColor(std::invoke(getter, o));
    };
    const std::function<void(TOwner&, const CColor&)> write = [setter](TOwner& o, const CColor& color) {
        std::invoke(setter, o, FromComponentColor<TColor>(color));
    };
    bool result = true;
    for (const SComponent& component : components) {
        const std::string id = std::string(baseName) + "." + component.name;
        if (!factory.IsRequired(id.c_str()))
            continue;
        CParamInfo info(kParamTypeContinuous);
        info.SetName(component.name);
        info.SetMin(0);
        info.SetMax(1);
        info.SetDefault((read(*owner).*component.get)());
        info.SetValueToText(new CParamValueToText("%.2f", false, "{value}"), true);
        result = ApplyParamAttributesWithPrefix(factory, info, attributes, component.name) && result;
        auto* wrapper = Velk::DataModel::CreateCaptureValueSubStructWrapper<TOwner, CColor, float, float>(
            owner, info, read, write, component.get, component.set, events);
        result = model->AddParam(id.c_str(), wrapper, &factory.GetRequiredIdSet(), true) && result;
    }
    return result;
}

} // namespace Velk::AppEngine
