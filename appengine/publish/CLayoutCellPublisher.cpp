#include "appengine/publish/CLayoutCellPublisher.h"

#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/objects/TActionWrapper.h"
#include "appengine/parser/SkinAttributeReaders.h"
#include "appengine/publish/LayoutBounds.h"
#include "appengine/wrappers/TCaptureValueWrapper.h"
#include "core/attributes/INamedAttributes.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/objects/CEnumToText.h"
#include "datamodel/objects/CParamInfo.h"
#include "datamodel/objects/CParamValueToText.h"
#include "gui/layout/CGroupLayoutCell.h"
#include "gui/layout/CWidgetLayoutCell.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace Velk::AppEngine {

using Velk::Containers::IConstNamedAttributes;
using Velk::Core::C2DPoint;
using Velk::Core::C2DSize;
using Velk::Core::C2DVector;
using Velk::Core::Align::EHAlign;
using Velk::Core::Align::EVAlign;
using Velk::CoreUtilities::IsNullOrEmpty;
using Velk::CoreUtilities::StringEquals;
using Velk::DataModel::Objects::CEnumToText;
using Velk::DataModel::Objects::CParamInfo;
using Velk::DataModel::Objects::CParamValueToText;
using Velk::DataModel::Objects::IConstParamInfo;
using Velk::DataModel::Objects::IParamInfo;
using Velk::DataModel::Objects::TActionWrapper;
using Velk::Layout::CGroupLayoutCell;
using Velk::Layout::IGroupLayoutCell;
using Velk::Layout::ILayoutCell;
using Velk::Layout::ILayoutOptions;
namespace Bounds = LayoutBounds;

namespace {

constexpr double kIntMax = 2147483647.0;

// The integer rows show whole numbers.
CParamValueToText* IntegerText()
{
    return new CParamValueToText("%.0f", false, "{value}");
}

C2DSize SizeOf(const ILayoutCell& cell)
{
    C2DSize size;
    cell.GetSize(size);
    return size;
}

int HAlignOf(const IConstNamedAttributes& attributes, const char* name)
{
    const char* value = attributes.GetValue(name);
    if (StringEquals(value, "left"))
        return 0;
    if (StringEquals(value, "right"))
        return 2;
    return 1;
}

int VAlignOf(const IConstNamedAttributes& attributes, const char* name)
{
    const char* value = attributes.GetValue(name);
    if (StringEquals(value, "top"))
        return 0;
    if (StringEquals(value, "bottom"))
        return 2;
    return 1;
}

int Alignment(int value)
{
    return std::clamp(value, 0, 2);
}

// A finite number read from an attribute, else the default.
double FiniteAttribute(const IConstNamedAttributes& attributes, const char* name, double defaultValue)
{
    const double value = GetFloatAttribute(attributes, name, defaultValue);
    return std::isfinite(value) ? value : defaultValue;
}

// "50%": 0.5; false for anything else.
bool ReadPercentage(const char* text, float& ratio)
{
    if (IsNullOrEmpty(text))
        return false;
    const size_t length = std::strlen(text);
    if (text[length - 1] != '%')
        return false;
    const std::string number(text, length - 1);
    double value = 0.0;
    if (!ParseWholeDouble(number.c_str(), value))
        return false;
    double bounded = 0.0;
    if (!Bounds::Finite(value * 0.01, 0.0, Bounds::kMaxRatio, bounded))
        return false;
    ratio = static_cast<float>(bounded);
    return true;
}

} // namespace

struct CLayoutCellPublisher::SRow
{
    const char* key;
    const char* name;
    double min;
    double max;
    double defaultValue;
    bool integer;
};

CLayoutCellPublisher::CLayoutCellPublisher(CSkinModelFactory& factory)
    : m_factory(factory)
{
}

bool CLayoutCellPublisher::IsWanted(const std::string& full) const
{
    return m_factory.IsRequired(full.c_str());
}

bool CLayoutCellPublisher::ApplyParamAttributesWithPrefix(IParamInfo& info, const IConstNamedAttributes& attributes,
                                                          const char* prefix)
{
    const bool described = m_factory.ApplyObjectAttributesWithPrefix(info, attributes, prefix);
    const std::string base = std::string(prefix ? prefix : "") + ".";
    info.SetMin(FiniteAttribute(attributes, (base + "min").c_str(), info.GetMin()));
    info.SetMax(FiniteAttribute(attributes, (base + "max").c_str(), info.GetMax()));
    info.SetDefault(FiniteAttribute(attributes, (base + "default").c_str(), info.GetDefault()));
    return described;
}

template <class TMake>
bool CLayoutCellPublisher::PublishNumber(const std::string& id, const SRow& row, const IConstNamedAttributes& attributes,
                                         TMake make, bool readOnly)
{
    const std::string full = id + "." + row.key;
    if (!IsWanted(full))
        return true;
    CParamInfo info(Velk::DataModel::Objects::kParamTypeContinuous, 0.0, 0.0, 0.0);
    info.SetName(row.name);
    info.SetMin(row.min);
    info.SetMax(row.max);
    info.SetDefault(row.defaultValue);
    bool result = ApplyParamAttributesWithPrefix(info, attributes, row.key);
    if (row.integer)
        info.SetValueToText(IntegerText(), true);
    info.SetType(row.integer ? 1 : 2);
    ISkinModel* model = m_factory.GetTargetModel();
    const ISkinModel::Filter* filter = &m_factory.GetRequiredIdSet();
    if constexpr (std::is_convertible_v<decltype(make(info)), ISkinModel::IParam*>) {
        if (!readOnly)
            return model->AddParam(full.c_str(), make(info), filter, true) && result;
    }
    return model->AddConstParam(full.c_str(), make(info), filter, true) && result;
}

template <class TMake>
bool CLayoutCellPublisher::PublishEnum(const std::string& id, const char* key, const char* name, const char* items,
                                       int current, bool boolean, const IConstNamedAttributes& attributes, TMake make)
{
    const std::string full = id + "." + key;
    if (!IsWanted(full))
        return true;
    CParamInfo info(Velk::DataModel::Objects::kParamTypeContinuous, 0.0, 0.0, 0.0);
    info.SetName(name);
    // Object attributes only: the range of a list is its items.
    bool result = m_factory.ApplyObjectAttributesWithPrefix(info, attributes, key);
    info.SetMin(0);
    info.SetMax(boolean ? 1 : 2);
    info.SetValueToText(new CEnumToText(items), true);
    info.SetDefault(current);
    info.SetType(boolean ? 0 : 1);
    result = m_factory.GetTargetModel()->AddParam(full.c_str(), make(info), &m_factory.GetRequiredIdSet(), true) &&
             result;
    return result;
}

bool CLayoutCellPublisher::PublishActions(const std::string& id, ILayoutCell& cell)
{
    bool result = true;
    for (auto [key, member] : {std::pair<const char*, void (ILayoutCell::*)()>{"BeginLayoutChange",
                                                                              &ILayoutCell::BeginLayoutChange},
                               {"EndLayoutChange", &ILayoutCell::EndLayoutChange}}) {
        const std::string full = id + "." + key;
        if (!IsWanted(full))
            continue;
        result = m_factory.GetTargetModel()->AddAction(full.c_str(), new TActionWrapper<ILayoutCell>(&cell, member),
                                                       &m_factory.GetRequiredIdSet(), true);
        if (!result)
            break;
    }
    return result;
}

bool CLayoutCellPublisher::ApplyCellAttributes(IGroupLayoutCell& cell, const IConstNamedAttributes& attributes)
{
    cell.SetInternalAlign({HAlignOf(attributes, "internal_h_align"), VAlignOf(attributes, "internal_v_align")});
    cell.Show(!IsAttributeFalse(attributes, "display"));
    cell.SetOffset(C2DVector(Bounds::Length(GetIntAttribute(attributes, "h_offset", 0)),
                             Bounds::Length(GetIntAttribute(attributes, "v_offset", 0))));
    double scaling = 1.0;
    bool result = true;
    if (CSkinParser* parser = m_factory.GetParser()) {
        result = parser->ReadDoubleAttributeOrFormula(attributes, "scaling", scaling);
    } else if (const char* text = attributes.GetValue("scaling"); !IsNullOrEmpty(text)) {
        result = ParseWholeDouble(text, scaling);
    }
    double bounded = 1.0;
    if (!result || !Bounds::Finite(scaling, 0.0, Bounds::kMaxScaling, bounded))
        bounded = 1.0;
    cell.SetScale(bounded);
    cell.SetMinSize(C2DSize(Bounds::Limit(GetIntAttribute(attributes, "min_width", -1)),
                            Bounds::Limit(GetIntAttribute(attributes, "min_height", -1))));
    cell.SetMaxSize(C2DSize(Bounds::Limit(GetIntAttribute(attributes, "max_width", -1)),
                            Bounds::Limit(GetIntAttribute(attributes, "max_height", -1))));

    const char* idText = attributes.GetValue("id");
    if (IsNullOrEmpty(idText) || !result)
        return result;
    const std::string id(idText);
    ILayoutCell* layoutCell = &cell;
    IGroupLayoutCell* group = &cell;

    using DataModel::CreateCaptureValueWrapper;
    using DataModel::CreateCaptureValueSubStructWrapper;
    using DataModel::CreateConstCaptureValueSubStructWrapper;

    const auto margin = [&](const char* key, const char* name, const char* minName, const char* maxName, bool vertical) {
        const SRow row{key, name, double(GetIntAttribute(attributes, minName, -100)),
                       double(GetIntAttribute(attributes, maxName, 100)),
                       double(vertical ? group->GetVMargin() : group->GetHMargin()), true};
        return PublishNumber(id, row, attributes, [&](const IConstParamInfo& info) {
            return CreateCaptureValueWrapper<IConstParamInfo, IGroupLayoutCell, int, int>(
                group, info,
                [vertical](IGroupLayoutCell& c) { return vertical ? c.GetVMargin() : c.GetHMargin(); },
                [vertical](IGroupLayoutCell& c, int v) {
                    vertical ? c.SetVMargin(Bounds::Length(v)) : c.SetHMargin(Bounds::Length(v));
                });
        });
    };
    result = margin("h_margin", "H Margin", "min_h_margin", "max_h_margin", false);
    if (result)
        result = margin("v_margin", "V Margin", "min_v_margin", "max_v_margin", true);

    const auto alignment = [&](const char* key, const char* name, const char* items, bool vertical) {
        const int current = vertical ? group->GetInternalVAlign() : group->GetInternalHAlign();
        return PublishEnum(id, key, name, items, current, false, attributes, [&](const IConstParamInfo& info) {
            return CreateCaptureValueWrapper<IConstParamInfo, IGroupLayoutCell, int, int>(
                group, info,
                [vertical](IGroupLayoutCell& c) { return vertical ? c.GetInternalVAlign() : c.GetInternalHAlign(); },
                [vertical](IGroupLayoutCell& c, int v) {
                    vertical ? c.SetInternalVAlign(Alignment(v)) : c.SetInternalHAlign(Alignment(v));
                });
        });
    };
    if (result)
        result = alignment("internal_h_align", "Internal H-Align", "left;center;right", false);
    if (result)
        result = alignment("internal_v_align", "Internal V-Align", "top;center;bottom", true);
    if (result)
        result = PublishEnum(id, "display", "Display", "false;true", layoutCell->IsShown() ? 1 : 0, true, attributes,
                             [&](const IConstParamInfo& info) {
                                 return CreateCaptureValueWrapper<IConstParamInfo, ILayoutCell, bool, bool>(
                                     layoutCell, info, [](ILayoutCell& c) { return c.IsShown(); },
                                     [](ILayoutCell& c, bool v) { c.Show(v); });
                             });
    if (result) {
        const double current = layoutCell->GetScale();
        const SRow row{"scaling", "Scaling", 0.0, std::max(100.0, current), current, false};
        result = PublishNumber(id, row, attributes, [&](const IConstParamInfo& info) {
            return CreateCaptureValueWrapper<IConstParamInfo, ILayoutCell, double, double>(
                layoutCell, info, [](ILayoutCell& c) { return c.GetScale(); },
                [](ILayoutCell& c, double v) {
                    double bounded = 0.0;
                    if (Bounds::Finite(v, 0.0, Bounds::kMaxScaling, bounded))
                        c.SetScale(bounded);
                });
        });
    }

    // Width and height follow the cell's own size-changed event.
    const auto size = [&](const char* key, const char* name, bool vertical) {
        const C2DSize minimum = layoutCell->GetMinSize();
        const C2DSize maximum = layoutCell->GetMaxSize();
        const int low = vertical ? minimum.height : minimum.width;
        const int high = vertical ? maximum.height : maximum.width;
        const C2DSize current = SizeOf(*layoutCell);
        const SRow row{key, name, double(low > 0 ? low : 0), high < 0 ? kIntMax : double(high),
                       double(vertical ? current.height : current.width), true};
        return PublishNumber(id, row, attributes, [&](const IConstParamInfo& info) {
            return CreateCaptureValueSubStructWrapper<ILayoutCell, C2DSize, int, int>(
                layoutCell, info, [](ILayoutCell& c) { return SizeOf(c); },
                [vertical](ILayoutCell& c, const C2DSize& s) {
                    vertical ? c.SetExplicitHeight(s) : c.SetExplicitWidth(s);
                },
                [vertical](const C2DSize& s) { return vertical ? s.height : s.width; },
                [vertical](C2DSize& s, int v) { (vertical ? s.height : s.width) = Bounds::Size(v); },
                layoutCell->GetSizeChangedEvent());
        });
    };
    if (result)
        result = size("width", "Width", false);
    if (result)
        result = size("height", "Height", true);

    const auto limit = [&](const char* key, const char* name, bool maximum, bool vertical) {
        const C2DSize current = maximum ? layoutCell->GetMaxSize() : layoutCell->GetMinSize();
        const SRow row{key, name, -1.0, kIntMax, double(vertical ? current.height : current.width), true};
        return PublishNumber(id, row, attributes, [&](const IConstParamInfo& info) {
            return CreateCaptureValueSubStructWrapper<ILayoutCell, C2DSize, int, int>(
                layoutCell, info,
                [maximum](ILayoutCell& c) { return maximum ? c.GetMaxSize() : c.GetMinSize(); },
                [maximum](ILayoutCell& c, const C2DSize& s) { maximum ? c.SetMaxSize(s) : c.SetMinSize(s); },
                [vertical](const C2DSize& s) { return vertical ? s.height : s.width; },
                [vertical](C2DSize& s, int v) { (vertical ? s.height : s.width) = Bounds::Limit(v); });
        });
    };
    if (result)
        result = limit("min_width", "Min Width", false, false);
    if (result)
        result = limit("min_height", "Min Height", false, true);
    if (result)
        result = limit("max_width", "Max Width", true, false);
    if (result)
        result = limit("max_height", "Max Height", true, true);

    const auto position = [&](const char* key, const char* name, bool vertical) {
        const C2DPoint current = layoutCell->GetPosition();
        const SRow row{key, name, 0.0, kIntMax, double(vertical ? current.y : current.x), true};
        return PublishNumber(
            id, row, attributes,
            [&](const IConstParamInfo& info) {
                return CreateConstCaptureValueSubStructWrapper<ILayoutCell, C2DPoint, int>(
                    layoutCell, info, [](ILayoutCell& c) { return c.GetPosition(); },
                    [vertical](const C2DPoint& p) { return vertical ? p.y : p.x; },
                    layoutCell->GetPositionChangedEvent());
            },
            true);
    };
    if (result)
        result = position("h_position", "H Position", false);
    if (result)
        result = position("v_position", "V Position", true);

    const auto offset = [&](const char* key, const char* name, bool vertical) {
        const SRow row{key, name, 0.0, kIntMax, 0.0, true};
        return PublishNumber(id, row, attributes, [&](const IConstParamInfo& info) {
            return CreateCaptureValueSubStructWrapper<ILayoutCell, C2DVector, int, int>(
                layoutCell, info, [](ILayoutCell& c) { return c.GetOffset(); },
                [](ILayoutCell& c, const C2DVector& v) { c.SetOffset(v); },
                [vertical](const C2DVector& v) { return vertical ? v.y : v.x; },
                [vertical](C2DVector& s, int v) { (vertical ? s.y : s.x) = Bounds::Length(v); });
        });
    };
    if (result)
        result = offset("h_offset", "Horizontal Offset", false);
    if (result)
        result = offset("v_offset", "Vertical Offset", true);
    if (result)
        result = PublishActions(id, *layoutCell);
    return result;
}

bool CLayoutCellPublisher::ApplyGroupAttributes(CGroupLayoutCell& cell, const IConstNamedAttributes& attributes)
{
    bool result = ApplyCellAttributes(cell, attributes);
    cell.SetReflow(IsAttributeTrue(attributes, "reflow"));
    cell.SetFlip(IsAttributeTrue(attributes, "flip"));
    double flex = 0.0;
    if (!Bounds::Finite(GetFloatAttribute(attributes, "spacing_flex", 0.0), -Bounds::kMaxFlex, Bounds::kMaxFlex, flex))
        flex = 0.0;
    cell.SetSpacingFlex(flex);

    const char* idText = attributes.GetValue("id");
    if (IsNullOrEmpty(idText) || !result)
        return result;
    const std::string id(idText);
    CGroupLayoutCell* group = &cell;
    using DataModel::CreateCaptureValueWrapper;

    result = PublishEnum(id, "layout_type", "Layout", "horizontal;vertical;stack", int(group->GetLayoutType()), false,
                         attributes, [&](const IConstParamInfo& info) {
                             return CreateCaptureValueWrapper<IConstParamInfo, CGroupLayoutCell, int, int>(
                                 group, info, [](CGroupLayoutCell& c) { return int(c.GetLayoutType()); },
                                 [](CGroupLayoutCell& c, int v) {
                                     c.SetLayoutType(static_cast<Velk::Layout::ELayoutType>(Alignment(v)));
                                 });
                         });
    if (result) {
        const SRow row{"spacing", "Spacing", double(GetIntAttribute(attributes, "min_spacing", -100)),
                       double(GetIntAttribute(attributes, "max_spacing", 100)), double(group->GetSpacing()), true};
        result = PublishNumber(id, row, attributes, [&](const IConstParamInfo& info) {
            return CreateCaptureValueWrapper<IConstParamInfo, CGroupLayoutCell, int, int>(
                group, info, [](CGroupLayoutCell& c) { return c.GetSpacing(); },
                [](CGroupLayoutCell& c, int v) { c.SetSpacing(Bounds::Length(v)); });
        });
    }
    if (result)
        result = PublishEnum(id, "reflow", "Reflow", "Off;On", group->GetReflow() ? 1 : 0, true, attributes,
                             [&](const IConstParamInfo& info) {
                                 return CreateCaptureValueWrapper<IConstParamInfo, CGroupLayoutCell, bool, bool>(
                                     group, info, [](CGroupLayoutCell& c) { return c.GetReflow(); },
                                     [](CGroupLayoutCell& c, bool v) { c.SetReflow(v); });
                             });
    return result;
}

bool CLayoutCellPublisher::ApplyCellOptions(ILayoutOptions* options, const IConstNamedAttributes& attributes)
{
    if (!options)
        return true;
    if (const char* h = attributes.GetValue("h_align"); StringEquals(h, "left") || StringEquals(h, "right"))
        options->SetHAlign(StringEquals(h, "left") ? Velk::Core::Align::Left : Velk::Core::Align::Right);
    if (const char* v = attributes.GetValue("v_align"); StringEquals(v, "top") || StringEquals(v, "bottom"))
        options->SetVAlign(StringEquals(v, "top") ? Velk::Core::Align::Top : Velk::Core::Align::Bottom);
    for (auto [name, vertical] : {std::pair{"h_position", false}, std::pair{"v_position", true}}) {
        const char* text = attributes.GetValue(name);
        if (!text)
            continue;
        int value = 0;
        if (!ParseWholeInt(text, value))
            value = 0;
        vertical ? options->SetVPosition(Bounds::Length(value)) : options->SetHPosition(Bounds::Length(value));
    }
    float ratio = 0.0f;
    if (ReadPercentage(attributes.GetValue("width"), ratio))
        options->SetRelativeWidth(ratio);
    if (ReadPercentage(attributes.GetValue("height"), ratio))
        options->SetRelativeHeight(ratio);
    double flex = 0.0;
    if (!Bounds::Finite(GetFloatAttribute(attributes, "flex", 0.0), 0.0, Bounds::kMaxFlex, flex))
        flex = 0.0;
    options->SetFlex(static_cast<float>(flex));

    const char* idText = attributes.GetValue("id");
    if (IsNullOrEmpty(idText))
        return true;
    const std::string id(idText);
    using DataModel::CreateCaptureValueWrapper;
    bool result = PublishEnum(id, "h_align", "H Align", "left;center;right", int(options->GetHAlign()), false,
                              attributes, [&](const IConstParamInfo& info) {
                                  return CreateCaptureValueWrapper<IConstParamInfo, ILayoutOptions, EHAlign, int>(
                                      options, info, [](ILayoutOptions& o) { return o.GetHAlign(); },
                                      [](ILayoutOptions& o, int v) { o.SetHAlign(EHAlign(Alignment(v))); });
                              });
    if (result)
        result = PublishEnum(id, "v_align", "V Align", "top;center;bottom", int(options->GetVAlign()), false,
                             attributes, [&](const IConstParamInfo& info) {
                                 return CreateCaptureValueWrapper<IConstParamInfo, ILayoutOptions, EVAlign, int>(
                                     options, info, [](ILayoutOptions& o) { return o.GetVAlign(); },
                                     [](ILayoutOptions& o, int v) { o.SetVAlign(EVAlign(Alignment(v))); });
                             });
    if (result) {
        const SRow row{"flex", "Flex", 0.0, 100.0, double(options->GetFlex()), true};
        result = PublishNumber(id, row, attributes, [&](const IConstParamInfo& info) {
            return CreateCaptureValueWrapper<IConstParamInfo, ILayoutOptions, float, double>(
                options, info, [](ILayoutOptions& o) { return o.GetFlex(); },
                [](ILayoutOptions& o, double v) {
                    double bounded = 0.0;
                    if (Bounds::Finite(v, 0.0, Bounds::kMaxFlex, bounded))
                        o.SetFlex(static_cast<float>(bounded));
                });
        });
    }
    return result;
}

CLayoutCellPublisher::SWidgetCellShape CLayoutCellPublisher::ReadWidgetCellShape(const IConstNamedAttributes& attributes)
{
    SWidgetCellShape shape;
    const char* type = attributes.GetValue("layout_type");
    shape.type = StringEquals(type, "row")           ? Velk::Layout::kLayoutHorizontal
                 : StringEquals(type, "layer_stack") ? Velk::Layout::kLayoutStack
                                                     : Velk::Layout::kLayoutVertical;
    const int margin = GetIntAttribute(attributes, "margin", 0);
    shape.hMargin = Bounds::Length(GetIntAttribute(attributes, "h_margin", margin));
    shape.vMargin = Bounds::Length(GetIntAttribute(attributes, "v_margin", margin));
    shape.spacing = Bounds::Length(GetIntAttribute(attributes, "spacing", 0));
    return shape;
}

void CLayoutCellPublisher::ApplyWidgetCellSize(Velk::GUI::CBaseWidgetLayoutCell& cell,
                                               const IConstNamedAttributes& attributes, bool applySizeSwitches,
                                               bool takeWidth, bool takeHeight, double pixelScaleFactor,
                                               const C2DSize& widgetSize)
{
    const bool autoWidth = GetFloatAttribute(attributes, "width", -1.0) == -1.0;
    const bool autoHeight = GetFloatAttribute(attributes, "height", -1.0) == -1.0;
    if (applySizeSwitches) {
        cell.SetAutoWidth(autoWidth);
        cell.SetAutoHeight(autoHeight);
    }
    const auto design = [pixelScaleFactor](int pixels) {
        if (!(pixelScaleFactor > 0.0) || !std::isfinite(pixelScaleFactor))
            return 0;
        return Bounds::Size(static_cast<int>(std::lround(pixels / pixelScaleFactor)));
    };
    if (takeWidth)
        cell.SetFixedWidth(design(widgetSize.width));
    if (takeHeight)
        cell.SetFixedHeight(design(widgetSize.height));
    if (IsAttributeTrue(attributes, "enable_resize"))
        cell.SetFollowsUserResize(true);
}

bool CLayoutCellPublisher::PublishWidgetVisible(Velk::GUI::CBaseWidgetLayoutCell& cell,
                                                const IConstNamedAttributes& attributes)
{
    const char* idText = attributes.GetValue("id");
    if (IsNullOrEmpty(idText))
        return true;
    const std::string full = std::string(idText) + ".visible";
    if (!IsWanted(full))
        return true;
    CParamInfo info(Velk::DataModel::Objects::kParamTypeContinuous, 0.0, 0.0, 0.0);
    info.SetName(full.c_str());
    bool result = m_factory.ApplyObjectAttributesWithPrefix(info, attributes, "visible");
    info.SetValueToText(new CEnumToText("Hide;Show"), true);
    info.SetMin(0);
    info.SetMax(1);
    info.SetDefault(cell.IsWidgetShown() ? 1 : 0);
    info.SetType(0);
    auto* wrapper = DataModel::CreateCaptureValueWrapper<IConstParamInfo, Velk::GUI::CBaseWidgetLayoutCell, bool, bool>(
        &cell, info, [](Velk::GUI::CBaseWidgetLayoutCell& c) { return c.IsWidgetShown(); },
        [](Velk::GUI::CBaseWidgetLayoutCell& c, bool v) { c.ShowWidget(v); });
    result = m_factory.GetTargetModel()->AddParam(full.c_str(), wrapper, &m_factory.GetRequiredIdSet(), true) && result;
    return result;
}

} // namespace Velk::AppEngine
