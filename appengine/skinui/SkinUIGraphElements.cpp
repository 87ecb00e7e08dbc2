// Graphs of model curves and the grids that go with them.
#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/factory/TConnectCommand.h"
#include "appengine/model/ISkinModel.h"
#include "appengine/parser/SkinAttributeReaders.h"
#include "appengine/publish/ApplyParamAttributesWithPrefix.h"
#include "appengine/wrappers/TCaptureValueWrapper.h"
#include "datamodel/objects/CParamInfo.h"
#include "appengine/skinui/CSkinUIElementsHandler.h"
#include "appengine/skinwidget/ISkinUI.h"
#include "core/events/TCommand.h"
#include "datamodel/objects/IParamInfo.h"
#include "datamodel/runtime/ModelTypeInfo.h"
#include "datamodel/objects/CEnumToText.h"
#include "appengine/publish/PublishFontProperties.h"
#include "widgets/plotwidgets/CGUIColorScaleViewer.h"
#include "widgets/plotwidgets/CGUICurveGridViewer.h"
#include "widgets/plotwidgets/CGUIRuler.h"
#include "widgets/plotwidgets/CGUICurveOverTimeColorMap.h"
#include "widgets/plotwidgets/CGUICurveViewer.h"
#include "widgets/plotwidgets/CGUISurfaceColorMap.h"
#include "widgets/plotwidgets/CGUIGrid.h"
#include "widgets/plotwidgets/CXYCurvesViewer.h"

#include <functional>
#include <string>
#include <type_traits>

namespace Velk::AppEngine {

using H = CSkinUIElementsHandler;
namespace GW = Velk::DataModel::GUIWidgets;
using Velk::DataModel::Objects::IConstParamInfo;
using Velk::DataModel::Objects::kParamTypeBoolean;
using Velk::DataModel::Objects::kParamTypeInteger;

bool H::PreParseCurveElement(const Attributes& attributes)
{
    m_modelFactory->AddRequiredIdFromAttribute(attributes, "curve_id");
    return CollectDragDropIds(attributes);
}

bool H::PreParseXYCurvesElement(const Attributes& attributes)
{
    m_modelFactory->AddRequiredIdFromAttribute(attributes, "x_curve_id");
    m_modelFactory->AddRequiredIdFromAttribute(attributes, "y_curve_id");
    return CollectDragDropIds(attributes);
}

bool H::PreParseGridElement(const Attributes& attributes)
{
    for (const char* name : {"x_param_info_id", "y_param_info_id", "z_param_info_id"})
        m_modelFactory->AddRequiredIdFromAttribute(attributes, name);
    return CollectDragDropIds(attributes);
}

namespace {

// One axis of a grid following the description of the parameter it names,
// connected at link time and let go when the skin disconnects.
class CGridAxisBinding
{
public:
    CGridAxisBinding(GW::CGUIGrid* grid, bool xAxis) : m_grid(grid), m_xAxis(xAxis) {}
    void Connect(Velk::DataModel::ModelFaces::IConstParam* param) { Set(&param->GetInfo()); }
    void Disconnect() { Set(nullptr); }

private:
    void Set(const IConstParamInfo* info)
    {
        if (m_xAxis)
            m_grid->SetXParamInfo(info);
        else
            m_grid->SetYParamInfo(info);
    }
    GW::CGUIGrid* m_grid;
    bool m_xAxis;
};

// One read-write row of a drawer: its suffix after the id, its description
// and the prefix of the element's attributes that refine it. Object
// attributes come right after the name; parameter attributes after the range
// and default, so that they win.
struct SDrawerRow
{
    const char* suffix;
    int type;
    double max;
    const char* text;
    const char* attributes;
    bool paramAttributes;
};

// The wrapper's owner is the drawer itself, whatever class declares the
// accessors; TSet is what the setter takes (int for enumerations).
template <class TValue, class TSet = TValue, class TOwner, class TGet, class TSetter>
bool PublishDrawerRow(CSkinModelFactory& factory, const H::Attributes& attributes, TOwner& owner,
                      const SDrawerRow& row, TGet get, TSetter set)
{
    using namespace Velk::DataModel::Objects;
    const char* id = attributes.GetValue("id");
    ISkinModel* model = factory.GetTargetModel();
    const std::string name = std::string(id ? id : "") + row.suffix;
    if (!id || !*id || !model || !factory.IsRequired(name.c_str()))
        return true;
    CParamInfo info;
    info.SetName(name.c_str());
    bool result = true;
    if (row.attributes && !row.paramAttributes)
        result = factory.ApplyObjectAttributesWithPrefix(info, attributes, row.attributes);
    info.SetType(row.type);
    info.SetMin(0);
    info.SetMax(row.max);
    info.SetDefault(double(std::invoke(get, owner)));
    if (row.text)
        info.SetValueToText(new CEnumToText(row.text), true);
    if (row.attributes && row.paramAttributes)
        result = ApplyParamAttributesWithPrefix(factory, info, attributes, row.attributes) && result;
    auto* wrapper = Velk::DataModel::CreateCaptureValueWrapper<IConstParamInfo, TOwner, TValue, TSet>(
        &owner, info, get, set);
    return model->AddParam(name.c_str(), wrapper, &factory.GetRequiredIdSet(), true) && result;
}

constexpr SDrawerRow kAntiAliasRow = {".anti_alias", kParamTypeBoolean, 1, "Off;On", "anti_alias", false};
constexpr SDrawerRow kGraphStyleRow = {".graph_style", kParamTypeInteger, 1, "Dots;Curve", "graph_style", false};
constexpr SDrawerRow kPositionsRow = {".positions_count", kParamTypeInteger, 2147483647.0, nullptr,
                                      "positions_count", true};
constexpr SDrawerRow kXSubdivRow = {".x_subdiv_count", kParamTypeInteger, 2147483647.0, nullptr, "x_subdiv_count",
                                    true};
constexpr SDrawerRow kYSubdivRow = {".y_subdiv_count", kParamTypeInteger, 2147483647.0, nullptr, "y_subdiv_count",
                                    true};
constexpr SDrawerRow kPausedRow = {".paused", kParamTypeBoolean, 1, "running;paused", "paused", false};

// <id>.x_extra_pixels and <id>.y_extra_pixels: read-only, following the
// drawer's zooms and size.
template <class TDrawer>
bool PublishExtraPixels(CSkinModelFactory& factory, const H::Attributes& attributes, TDrawer& drawer)
{
    using namespace Velk::DataModel::Objects;
    const char* id = attributes.GetValue("id");
    ISkinModel* model = factory.GetTargetModel();
    if (!id || !*id || !model)
        return true;
    bool result = true;
    const struct
    {
        const char* suffix;
        double (TDrawer::*get)() const;
    } extras[] = {{".x_extra_pixels", &TDrawer::GetXExtraPixels}, {".y_extra_pixels", &TDrawer::GetYExtraPixels}};
    for (const auto& row : extras) {
        const std::string name = std::string(id) + row.suffix;
        if (!factory.IsRequired(name.c_str()))
            continue;
        CParamInfo info(kParamTypeInteger, 0, 2147483647.0, (drawer.*row.get)());
        info.SetName(name.c_str());
        auto* wrapper = Velk::DataModel::CreateConstCaptureValueWrapper<IConstParamInfo, TDrawer, double>(
            &drawer, info, row.get, &drawer.GetExtraPixelsChangedEvent());
        result = model->AddConstParam(name.c_str(), wrapper, &factory.GetRequiredIdSet(), true) && result;
    }
    return result;
}

// The steps both curve graphs share once their curves are bound and their
// axes published.
template <class TGraph>
bool FinishCurveGraph(H& handler, TGraph* graph, const H::Attributes& attributes, bool result)
{
    Velk::Graphics::CColor3 colour;
    ReadColorAttribute(colour, attributes, "color", handler.GetTextColor());
    auto& drawer = graph->GetDrawer();
    drawer.SetColor(colour);
    handler.ApplyWidgetSize(*graph, attributes);
    CSkinModelFactory& factory = handler.GetModelFactory();
    result = PublishExtraPixels(factory, attributes, drawer) && result;
    using TDrawer = std::decay_t<decltype(drawer)>;
    result = PublishDrawerRow<bool>(factory, attributes, drawer, kAntiAliasRow, &TDrawer::IsAntiAlias,
                                    &TDrawer::SetAntiAlias) &&
             result;
    if constexpr (std::is_same_v<TDrawer, GW::CXYCurvesGraphics>) {
        using EStyle = GW::CXYCurvesGraphics::EGraphStyle;
        result = PublishDrawerRow<EStyle, int>(
                     factory, attributes, drawer, kGraphStyleRow,
                     [](TDrawer& d) { return d.GetGraphStyle() == GW::CXYCurvesGraphics::kCurve ? EStyle::kCurve
                                                                                                   : EStyle::kDots; },
                     &TDrawer::SetGraphStyle) &&
                 result;
        result = PublishDrawerRow<int>(factory, attributes, drawer, kPositionsRow, &TDrawer::GetPointsCount,
                                       &TDrawer::SetPointsCount) &&
                 result;
    }
    return handler.AttachLightWidget(graph, attributes, false, true, true, true, true) && result;
}

// The low and high colours of a colour map or scale, and the maps' smoothing.
template <class TDrawer>
void ApplyColorMapColours(TDrawer& drawer, const H::Attributes& attributes)
{
    Velk::Graphics::CColor3 low, high;
    ReadColorAttribute(low, attributes, "low_color", Velk::Graphics::CColor3 {0, 0, 0});
    ReadColorAttribute(high, attributes, "high_color", Velk::Graphics::CColor3 {255, 255, 255});
    drawer.SetLowColor(low);
    drawer.SetHighColor(high);
    if constexpr (requires { drawer.SetSmoothing(true); })
        drawer.SetSmoothing(!AttributeEquals(attributes, "anti_alias", "false") &&
                            !AttributeEquals(attributes, "anti_alias", "0"));
}

} // namespace

bool H::StartCurveGraph(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    auto* graph = new GW::CGUICurveViewer();
    BindCurve("curve_id", graph->GetCurveViewer(), attributes);
    graph->ApplyOptions(attributes, PixelScaleFactor());
    const bool result = ApplyXYViewAttributes(graph->GetCurveViewer(), attributes);
    return FinishCurveGraph(*this, graph, attributes, result);
}

bool H::StartXyCurvesGraph(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    auto* graph = new GW::CXYCurvesViewer();
    BindCurve("curve_id", graph->GetXCurveViewer(), attributes, "x_");
    BindCurve("curve_id", graph->GetYCurveViewer(), attributes, "y_");
    graph->ApplyOptions(attributes, PixelScaleFactor());
    bool result = ApplyXYViewAttributes(graph->GetXCurveViewer(), attributes, "x_curve.");
    result = ApplyXYViewAttributes(graph->GetYCurveViewer(), attributes, "y_curve.") && result;
    return FinishCurveGraph(*this, graph, attributes, result);
}

bool H::StartCurveGrid(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    auto* grid = new GW::CGUICurveGridViewer();
    BindCurve("curve_id", grid->GetCurveViewer(), attributes);
    grid->ApplyOptions(attributes, PixelScaleFactor());
    bool result = ApplyXYViewAttributes(grid->GetCurveViewer(), attributes);
    Velk::Graphics::CColor3 colour, origin, subdiv;
    ReadColorAttribute(origin, attributes, "origin_color", GetTextColor());
    ReadColorAttribute(colour, attributes, "color", GetTextColor());
    ReadColorAttribute(subdiv, attributes, "subdiv_color", colour);
    grid->GetDrawer().SetColor(colour);
    grid->GetDrawer().SetOriginColor(origin);
    grid->GetDrawer().SetSubdivColor(subdiv);
    ApplyWidgetSize(*grid, attributes);
    result = PublishExtraPixels(GetModelFactory(), attributes, grid->GetDrawer()) && result;
    return AttachLightWidget(grid, attributes, false, true, true, true, true) && result;
}

bool H::StartGrid(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    auto* grid = new GW::CGUIGrid();
    grid->SetXParamInfo(nullptr);
    grid->SetYParamInfo(nullptr);
    grid->ApplyOptions(attributes, PixelScaleFactor());
    bool result = true;
    bool any = false;
    for (const bool xAxis : {true, false}) {
        const char* id = attributes.GetValue(xAxis ? "x_param_info_id" : "y_param_info_id");
        if (!id)
            continue;
        any = true;
        auto* binding = new CGridAxisBinding(grid, xAxis);
        GetModelFactory().HandToModel(binding);
        AddLinkCommand(new TConnectCommand<CGridAxisBinding, Velk::DataModel::ModelFaces::IConstParam>(
            &GetModelFactory().GetObjectsDictionary(), binding, &CGridAxisBinding::Connect, id));
        if (m_skinUI)
            m_skinUI->AddDisconnectCommand(
                new Velk::Core::TCommand<CGridAxisBinding>(binding, &CGridAxisBinding::Disconnect));
        result = ApplyParamViewAttributes(xAxis ? grid->GetXConfig() : grid->GetYConfig(), attributes,
                                          xAxis ? "x_" : "y_") &&
                 result;
    }
    if (!any) {
        const char* element = m_parser ? m_parser->GetCurrentElementName() : "";
        Log(1, (std::string(element ? element : "") + ", not connected to any parameter information (x or y)").c_str());
    }
    Velk::Graphics::CColor3 colour, origin, subdiv;
    ReadColorAttribute(colour, attributes, "color", GetTextColor());
    ReadColorAttribute(origin, attributes, "origin_color", colour);
    ReadColorAttribute(subdiv, attributes, "subdiv_color", colour);
    auto& drawer = grid->GetDrawer();
    drawer.SetColor(colour);
    drawer.SetOriginColor(origin);
    drawer.SetSubdivColor(subdiv);
    ApplyWidgetSize(*grid, attributes);
    CSkinModelFactory& factory = GetModelFactory();
    result = PublishExtraPixels(factory, attributes, drawer) && result;
    using TDrawer = GW::CGridGraphics;
    result = PublishDrawerRow<int>(factory, attributes, drawer, kXSubdivRow, &TDrawer::GetXSubdivCount,
                                   &TDrawer::SetXSubdivCount) &&
             result;
    result = PublishDrawerRow<int>(factory, attributes, drawer, kYSubdivRow, &TDrawer::GetYSubdivCount,
                                   &TDrawer::SetYSubdivCount) &&
             result;
    return AttachLightWidget(grid, attributes, false, true, true, true, true) && result;
}

bool H::StartCurveOverTimeColorMap(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    ISkinModel* model = GetModelFactory().GetTargetModel();
    auto* map = new GW::CGUICurveOverTimeColorMap(model ? model->GetTimerProvider() : nullptr);
    auto& viewer = map->GetCurveViewer();
    BindCurve("curve_id", viewer, attributes);
    map->ApplyOptions(attributes);
    bool result = ApplyParamViewAttributes(viewer.GetXConfig(), attributes, "y_");
    result = ApplyParamViewAttributes(viewer.GetYConfig(), attributes, "z_") && result;
    auto& drawer = map->GetDrawer();
    ApplyColorMapColours(drawer, attributes);
    ApplyWidgetSize(*map, attributes);
    CSkinModelFactory& factory = GetModelFactory();
    result = PublishExtraPixels(factory, attributes, drawer) && result;
    using TDrawer = GW::CGUICurveOverTimeColorMapDrawer;
    result = PublishDrawerRow<bool>(factory, attributes, drawer, kPausedRow, &TDrawer::IsPaused, &TDrawer::SetPaused) &&
             result;
    return AttachLightWidget(map, attributes, false, true, true, true, true) && result;
}

bool H::StartSurfaceColormap2DPlot(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    auto* map = new GW::CGUISurfaceColorMap();
    auto& viewer = map->GetSurfaceViewer();
    BindSurface("surface_id", viewer, attributes);
    map->ApplyOptions(attributes);
    bool result = ApplyXYZParamViewAttributes(viewer.GetXConfig(), viewer.GetYConfig(), viewer.GetZConfig(), attributes);
    ApplyColorMapColours(map->GetDrawer(), attributes);
    ApplyWidgetSize(*map, attributes);
    result = PublishExtraPixels(GetModelFactory(), attributes, map->GetDrawer()) && result;
    return AttachLightWidget(map, attributes, false, true, true, true, true) && result;
}

bool H::StartColorScale(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    auto* scale = new GW::CGUIColorScaleViewer();
    BindParamInfo("param_info_id", scale->GetConfig(), attributes);
    scale->ApplyOptions(attributes);
    const bool result = ApplyParamViewAttributes(scale->GetConfig(), attributes);
    ApplyColorMapColours(scale->GetDrawer(), attributes);
    ApplyWidgetSize(*scale, attributes);
    return AttachLightWidget(scale, attributes, false, true, true, true, true) && result;
}

namespace {

// The labels of a ruler: their colour and the current font.
void ApplyLabelStyle(H& handler, GW::CGUIRulerGraphics& drawer, const H::Attributes& attributes)
{
    Velk::Graphics::CColor3 colour;
    ReadColorAttribute(colour, attributes, "color", handler.GetTextColor());
    drawer.SetTextColor(colour);
    if (const Velk::Graphics::CSharedFont* font = handler.GetCurrentFont())
        drawer.SetFont(font->GetDescription());
}

// The two rulers of a curve's axes.
template <class TRuler>
bool BuildCurveRuler(H& handler, TRuler* ruler, const H::Attributes& attributes)
{
    handler.BindCurve("curve_id", ruler->GetCurveViewer(), attributes);
    ruler->ApplyOptions(attributes);
    bool result = handler.ApplyXYViewAttributes(ruler->GetCurveViewer(), attributes);
    auto& drawer = ruler->GetDrawer();
    result = handler.ApplyValueTextAttributes(drawer.GetLabelText().GetTextConverter(), attributes) && result;
    ApplyLabelStyle(handler, drawer, attributes);
    handler.ApplyWidgetSize(*ruler, attributes);
    return handler.AttachLightWidget(ruler, attributes, false, true, true, true, true) && result;
}

} // namespace

bool H::StartCurveXScale(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    return BuildCurveRuler(*this, new GW::CGUIXCurveRuler(), attributes);
}

bool H::StartCurveYScale(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    return BuildCurveRuler(*this, new GW::CGUIYCurveRuler(), attributes);
}

bool H::StartRuler(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    auto* ruler = new GW::CGUIRuler();
    auto& drawer = ruler->GetDrawer();
    BindParamInfo("param_info_id", ruler->GetConfig(), attributes);
    bool result = ApplyParamViewAttributes(ruler->GetConfig(), attributes);
    result = ApplyValueTextAttributes(drawer.GetLabelText().GetTextConverter(), attributes) && result;
    // The text rows first; the ruler's own alignment defaults then apply.
    result = ApplyTextDrawerAttributes(drawer.GetTextDrawer(), attributes) && result;
    ruler->ApplyOptions(attributes, PixelScaleFactor());
    ApplyLabelStyle(*this, drawer, attributes);
    ApplyWidgetSize(*ruler, attributes);
    result = AttachLightWidget(ruler, attributes, false, false, true, true, true) && result;
    // Under the names the text drawer's fonts took; a refusal counts.
    return PublishFontProperties(GetModelFactory(), PixelScaleFactor(), attributes.GetValue("id"), attributes,
                                 &drawer) &&
           result;
}

bool H::PreParseParamInfoElement(const Attributes& attributes)
{
    m_modelFactory->AddRequiredIdFromAttribute(attributes, "param_info_id");
    return CollectDragDropIds(attributes);
}

bool H::PreParseSurfaceElement(const Attributes& attributes)
{
    m_modelFactory->AddRequiredIdFromAttribute(attributes, "surface_id");
    return CollectDragDropIds(attributes);
}

} // namespace Velk::AppEngine
