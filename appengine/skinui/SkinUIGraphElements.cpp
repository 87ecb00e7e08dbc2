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
#include "widgets/plotwidgets/CGUICurveViewer.h"
#include "widgets/plotwidgets/CGUIGrid.h"
#include "widgets/plotwidgets/CXYCurvesViewer.h"

#include <string>

namespace Velk::AppEngine {

using H = CSkinUIElementsHandler;
namespace GW = Velk::DataModel::GUIWidgets;
using Velk::DataModel::Objects::IConstParamInfo;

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

// <id>.x_extra_pixels and <id>.y_extra_pixels (read-only, following the
// drawer) and, for line graphs, <id>.anti_alias; each only when the skin
// refers to it.
template <class TDrawer>
bool PublishPlotProperties(CSkinModelFactory& factory, const H::Attributes& attributes, TDrawer& drawer,
                           bool antiAlias)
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
    if constexpr (requires(TDrawer& d) { d.SetAntiAlias(true); }) {
        const std::string name = std::string(id) + ".anti_alias";
        if (antiAlias && factory.IsRequired(name.c_str())) {
            CParamInfo info(kParamTypeBoolean, 0, 1, drawer.IsAntiAlias() ? 1 : 0);
            info.SetName(name.c_str());
            result = ApplyParamAttributesWithPrefix(factory, info, attributes, "anti_alias") && result;
            auto* wrapper = Velk::DataModel::CreateCaptureValueWrapper<IConstParamInfo, TDrawer, bool, bool>(
                &drawer, info, &TDrawer::IsAntiAlias, &TDrawer::SetAntiAlias);
            result = model->AddParam(name.c_str(), wrapper, &factory.GetRequiredIdSet(), true) && result;
        }
    }
    return result;
}

// The steps both curve graphs share once their curves are bound.
template <class TGraph>
bool FinishCurveGraph(H& handler, TGraph* graph, const H::Attributes& attributes)
{
    graph->ApplyOptions(attributes, handler.PixelScaleFactor());
    Velk::Graphics::CColor3 colour;
    ReadColorAttribute(colour, attributes, "color", handler.GetTextColor());
    graph->GetDrawer().SetColor(colour);
    handler.ApplyWidgetSize(*graph, attributes);
    const bool published = PublishPlotProperties(handler.GetModelFactory(), attributes, graph->GetDrawer(), true);
    return handler.AttachLightWidget(graph, attributes, false, true, true, true, true) && published;
}

} // namespace

bool H::StartCurveGraph(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    auto* graph = new GW::CGUICurveViewer();
    BindCurve("curve_id", graph->GetCurveViewer(), attributes);
    return FinishCurveGraph(*this, graph, attributes);
}

bool H::StartXyCurvesGraph(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    auto* graph = new GW::CXYCurvesViewer();
    BindCurve("curve_id", graph->GetXCurveViewer(), attributes, "x_");
    BindCurve("curve_id", graph->GetYCurveViewer(), attributes, "y_");
    return FinishCurveGraph(*this, graph, attributes);
}

bool H::StartGrid(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    auto* grid = new GW::CGUIGrid();
    grid->SetXParamInfo(nullptr);
    grid->SetYParamInfo(nullptr);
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
    }
    if (!any) {
        const char* element = m_parser ? m_parser->GetCurrentElementName() : "";
        Log(1, (std::string(element ? element : "") + ", not connected to any parameter information (x or y)").c_str());
    }
    grid->ApplyOptions(attributes, PixelScaleFactor());
    Velk::Graphics::CColor3 colour, origin, subdiv;
    ReadColorAttribute(colour, attributes, "color", GetTextColor());
    ReadColorAttribute(origin, attributes, "origin_color", colour);
    ReadColorAttribute(subdiv, attributes, "subdiv_color", colour);
    grid->GetDrawer().SetColor(colour);
    grid->GetDrawer().SetOriginColor(origin);
    grid->GetDrawer().SetSubdivColor(subdiv);
    ApplyWidgetSize(*grid, attributes);
    const bool published = PublishPlotProperties(GetModelFactory(), attributes, grid->GetDrawer(), false);
    return AttachLightWidget(grid, attributes, false, true, true, true, true) && published;
}

} // namespace Velk::AppEngine
