#pragma once

#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/model/ISkinModel.h"
#include "appengine/publish/ApplyParamAttributesWithPrefix.h"
#include "appengine/publish/FontWrapper.h"
#include "appengine/wrappers/TCaptureValueWrapper.h"
#include "core/attributes/INamedAttributes.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/objects/CEnumToText.h"
#include "datamodel/objects/CParamInfo.h"
#include "datamodel/objects/CParamValueToText.h"
#include "datamodel/objects/CStringInfo.h"

#include <string>

namespace Velk::AppEngine {

// Publishes an owner's font as <id>.font_size, .font_style, .font_weight
// and .font_face, each only when the skin refers to it; the rows share one
// FontWrapper that the model owns. True when nothing had to be published,
// else whether every description and registration succeeded (a failing row
// does not stop the others).
template <class TOwner>
bool PublishFontProperties(CSkinModelFactory& factory, double scale, const char* id,
                           const Velk::Containers::IConstNamedAttributes& attributes, TOwner* owner)
{
    using namespace Velk::DataModel::Objects;
    using Adapter = FontWrapper<TOwner>;
    if (Velk::CoreUtilities::IsNullOrEmpty(id) || !owner)
        return true;
    ISkinModel* model = factory.GetTargetModel();
    if (!model)
        return false;
    ISkinModelExposure* filter = &factory.GetRequiredIdSet();
    Adapter* adapter = nullptr;
    const auto adapt = [&]() {
        if (!adapter) {
            adapter = new Adapter(owner, scale);
            factory.HandToModel(adapter);
        }
        return adapter;
    };
    bool result = true;

    const std::string size = std::string(id) + ".font_size";
    if (factory.IsRequired(size.c_str())) {
        CParamInfo info(kParamTypeContinuous);
        info.SetName("Font Size");
        info.SetMin(0);
        info.SetMax(1638);
        info.SetDefault(adapt()->GetFontSize());
        info.SetValueToText(new CParamValueToText("%.0f", false, "{value}"), true);
        result = ApplyParamAttributesWithPrefix(factory, info, attributes, "font_size") && result;
        auto* wrapper = Velk::DataModel::CreateCaptureValueWrapper<IConstParamInfo, Adapter, double, double>(
            adapter, info, &Adapter::GetFontSize, &Adapter::SetFontSize);
        result = model->AddParam(size.c_str(), wrapper, filter, true) && result;
    }

    struct SSwitchRow
    {
        const char* suffix;
        const char* name;
        const char* items;
        const char* prefix;
        int (Adapter::*get)() const;
        void (Adapter::*set)(int);
    };
    const SSwitchRow rows[] = {
        {".font_style", "Font Style", "Normal;Italic", "font_style", &Adapter::IsItalic, &Adapter::SetItalic},
        {".font_weight", "Font Weight", "Normal;Bold", "font_weight", &Adapter::IsBold, &Adapter::SetBold},
    };
    for (const SSwitchRow& row : rows) {
        const std::string full = std::string(id) + row.suffix;
        if (!factory.IsRequired(full.c_str()))
            continue;
        CParamInfo info(kParamTypeContinuous);
        info.SetType(kParamTypeInteger);
        info.SetName(row.name);
        info.SetMin(0);
        info.SetMax(1);
        info.SetDefault((adapt()->*row.get)());
        info.SetValueToText(new CEnumToText(row.items), true);
        result = ApplyParamAttributesWithPrefix(factory, info, attributes, row.prefix) && result;
        auto* wrapper = Velk::DataModel::CreateCaptureValueWrapper<IConstParamInfo, Adapter, int, int>(
            adapter, info, row.get, row.set);
        result = model->AddParam(full.c_str(), wrapper, filter, true) && result;
    }

    const std::string face = std::string(id) + "." + "font_face";
    if (factory.IsRequired(face.c_str())) {
        CStringInfo info("Font Name", nullptr, adapt()->GetFontName());
        result = factory.ApplyObjectAttributesWithPrefix(info, attributes, "font_face") && result;
        auto* wrapper = Velk::DataModel::CreateCaptureValueWrapper<IConstStringInfo, Adapter, const char*, const char*>(
            adapter, info, &Adapter::GetFontName, &Adapter::SetFontName);
        result = model->AddString(face.c_str(), wrapper, filter, true) && result;
    }
    return result;
}

} // namespace Velk::AppEngine
