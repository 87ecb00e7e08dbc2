// VIEW_3D, the OpenGL view of a skin, and the 3D objects placed in it:
// COLOR_SURFACE_3D, GRID_3D, XY_CURVES_3D and GL_OBJECT_3D, whose content a
// script draws. Objects nest; each is added to the open 3D container after
// the sibling that ended last.
#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/model/IAppScriptEngine.h"
#include "appengine/model/IScriptSystemAccess.h"
#include "appengine/model/ISkinModel.h"
#include "appengine/parser/SkinAttributeReaders.h"
#include "appengine/publish/ApplyParamAttributesWithPrefix.h"
#include "appengine/skinui/CSkinUIElementsHandler.h"
#include "appengine/skinwidget/ISkinUI.h"
#include "appengine/wrappers/TCaptureValueWrapper.h"
#include "core/events/TCommand.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/actions/CAction.h"
#include "datamodel/links/IDisconnect.h"
#include "datamodel/objects/CEnumToText.h"
#include "datamodel/objects/CParamInfo.h"
#include "datamodel/objects/CStringInfo.h"
#include "gui/opengl/C3DCompositeObject.h"
#include "gui/opengl/CGUI3DObjectViewer.h"
#include "widgets/objects3d/Objects3D.h"

#include <cfloat>
#include <cmath>
#include <string>

namespace Velk::AppEngine {

using H = CSkinUIElementsHandler;
using Velk::CoreUtilities::IsNullOrEmpty;
using Velk::DataModel::Objects::CParamInfo;
using Velk::DataModel::Objects::IConstParamInfo;
using Velk::GUI::OpenGL::I3DObject;
namespace GW = Velk::DataModel::GUIWidgets;
namespace GL = Velk::GUI::OpenGL;
namespace Objects = Velk::DataModel::Objects;

namespace {

// The object of GL_OBJECT_3D: its drawing is a script's, run with the
// script engine's system access off whatever the application allows, since
// skins come from anyone. Neither the script nor the engine is owned.
class C3DGLScriptObject : public GL::C3DObjectBase, public virtual Velk::Core::IDisconnect
{
public:
    C3DGLScriptObject(Velk::Core::ICommand* script, IScriptSystemAccess* access) : m_script(script), m_access(access)
    {
    }
    // Forgets the script (and its engine): nothing is drawn from then on.
    void Disconnect() override
    {
        m_script = nullptr;
        m_access = nullptr;
    }
    // The view draws the object again.
    void Invalidate() { RelayChildChange(); }

protected:
    void DrawObject() override
    {
        if (!m_script)
            return;
        const bool previous = m_access ? m_access->SetSystemAccess(false) : false;
        try {
            m_script->Execute();
        } catch (...) {
        }
        if (m_access)
            m_access->SetSystemAccess(previous);
    }

private:
    Velk::Core::ICommand* m_script;
    IScriptSystemAccess* m_access;
};

std::string Identifier(const char* id, const char* suffix)
{
    return std::string(id) + suffix;
}

// Within what a float holds; NaN gives the fallback.
float ToFloat(double value, float fallback)
{
    if (std::isnan(value))
        return fallback;
    if (value > FLT_MAX)
        return FLT_MAX;
    if (value < -FLT_MAX)
        return -FLT_MAX;
    return float(value);
}

float FloatAttribute(const H::Attributes& attributes, const char* name, float fallback)
{
    return ToFloat(GetFloatAttribute(attributes, name, double(fallback)), fallback);
}

// "points" 0, "wireframe" 1, anything else 2.
int ReadDrawStyle(const H::Attributes& attributes, const char* prefix)
{
    const std::string name = std::string(prefix ? prefix : "") + "draw_style";
    const char* value = attributes.GetValue(name.c_str());
    if (value && std::string(value) == "points")
        return GW::k3DPoints;
    if (value && std::string(value) == "wireframe")
        return GW::k3DWireframe;
    return GW::k3DSolid;
}

// One published value of the view.
struct SViewRow
{
    const char* suffix;
    double min;
    double max;
    float (GL::COpenGLWidget::*get)() const;
    void (GL::COpenGLWidget::*set)(float);
    // Transform rows: their own change event, the view's capture, the
    // persistent viewpoint and (translations) the parameter applier.
    Velk::Core::IEventProvider* (GL::COpenGLWidget::*events)();
    bool numeric;
};

const SViewRow kRatioRows[] = {
    {".x_ratio", 0, 1, &GL::COpenGLWidget::GetRatioX, &GL::COpenGLWidget::SetRatioX, nullptr, false},
    {".y_ratio", 0, 1, &GL::COpenGLWidget::GetRatioY, &GL::COpenGLWidget::SetRatioY, nullptr, false},
    {".z_ratio", 0, 1, &GL::COpenGLWidget::GetRatioZ, &GL::COpenGLWidget::SetRatioZ, nullptr, false},
};
const SViewRow kTransformRows[] = {
    {".transform.rx", -180, 180, &GL::COpenGLWidget::GetRotationX, &GL::COpenGLWidget::SetRotationX,
     &GL::COpenGLWidget::GetRotationXChangedEvent, false},
    {".transform.ry", -180, 180, &GL::COpenGLWidget::GetRotationY, &GL::COpenGLWidget::SetRotationY,
     &GL::COpenGLWidget::GetRotationYChangedEvent, false},
    {".transform.rz", -180, 180, &GL::COpenGLWidget::GetRotationZ, &GL::COpenGLWidget::SetRotationZ,
     &GL::COpenGLWidget::GetRotationZChangedEvent, false},
    {".transform.tx", -10, 10, &GL::COpenGLWidget::GetTranslationX, &GL::COpenGLWidget::SetTranslationX,
     &GL::COpenGLWidget::GetTranslationXChangedEvent, true},
    {".transform.ty", -10, 10, &GL::COpenGLWidget::GetTranslationY, &GL::COpenGLWidget::SetTranslationY,
     &GL::COpenGLWidget::GetTranslationYChangedEvent, true},
    {".transform.tz", -20, 0, &GL::COpenGLWidget::GetTranslationZ, &GL::COpenGLWidget::SetTranslationZ,
     &GL::COpenGLWidget::GetTranslationZChangedEvent, true},
};

// Publishes one row when the skin uses it; with persistent set its
// identifier also joins the persistent set, whatever the registration gave.
bool PublishViewRow(CSkinModelFactory& factory, GL::COpenGLWidget& view, const char* id, const SViewRow& row,
                    const H::Attributes& attributes, bool persistent)
{
    ISkinModel* model = factory.GetTargetModel();
    const std::string name = Identifier(id, row.suffix);
    if (!model || !factory.IsRequired(name.c_str()))
        return true;
    const char* prefix = row.suffix + 1;
    CParamInfo info(Objects::kParamTypeContinuous, 0, 0, 0);
    info.SetName(name.c_str());
    bool result = true;
    const double current = double((view.*row.get)());
    if (row.numeric) {
        info.SetMin(row.min);
        info.SetMax(row.max);
        info.SetDefault(current);
        result = ApplyParamAttributesWithPrefix(factory, info, attributes, prefix);
    } else {
        result = factory.ApplyObjectAttributesWithPrefix(info, attributes, prefix);
        info.SetMin(row.min);
        info.SetMax(row.max);
        info.SetDefault(current);
    }
    info.SetType(Objects::kParamTypeContinuous);
    Velk::Core::IEventProvider* events = row.events ? (view.*row.events)() : nullptr;
    Velk::Core::ICapture* capture = row.events ? &view.GetCapture() : nullptr;
    auto* wrapper = Velk::DataModel::CreateCaptureValueWrapper<IConstParamInfo, GL::COpenGLWidget, float, float>(
        &view, info, row.get, row.set, events, capture);
    result = model->AddParam(name.c_str(), wrapper, &factory.GetRequiredIdSet(), true) && result;
    if (persistent)
        factory.AddPersistentId(name.c_str());
    return result;
}

} // namespace

// ----------------------------------------------------------------- context

I3DObject* H::Get3DContainer() const
{
    return static_cast<I3DObject*>(m_3DStack.empty() ? m_rootState.scene3D : m_3DStack.back());
}

namespace {

// The 3D stack holds I3DObject pointers as void.
void* AsScene(I3DObject* object)
{
    return static_cast<void*>(object);
}

} // namespace

bool H::EndView3D()
{
    Pop3DContext();
    PopPlacementContext();
    PopStyleContext();
    return true;
}

bool H::End3DObject()
{
    Pop3DContext();
    return true;
}

// ---------------------------------------------------------------- pre-parse

bool H::PreParseView3D(const Attributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (!IsNullOrEmpty(id) && IsAttributeTrue(attributes, "persistent_viewpoint"))
        for (const SViewRow& row : kTransformRows)
            m_modelFactory->AddIdentifiers(Identifier(id, row.suffix).c_str());
    return CollectDragDropIds(attributes);
}

// ------------------------------------------------------------------ viewer

bool H::StartView3D(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    if (Get3DContainer()) {
        Log(0, "Cannot instantiate a 3D viewer within another");
        // The element's end pops a 3D level and a placement of its own.
        Push3DContext(AsScene(Get3DContainer()));
        PushPlacementContext(SPlacementFrame{GetWindowHost(), GetWidgetHost(), GetLightWidgetHost(), GetHostExtra()},
                             GetLastCreated());
        return false;
    }
    auto* root = new GL::C3DCompositeObject();
    Push3DContext(AsScene(root));
    m_current3DObject = nullptr;
    auto* viewer = new GL::CGUI3DObjectViewer(root);

    viewer->SetRatioX(FloatAttribute(attributes, "x_ratio", 1.0f));
    viewer->SetRatioY(FloatAttribute(attributes, "y_ratio", 1.0f));
    viewer->SetRatioZ(FloatAttribute(attributes, "z_ratio", 1.0f));
    // The skin's viewpoint is also where a reset of the view goes back to.
    const float tx = FloatAttribute(attributes, "transform.tx", 0.0f);
    const float ty = FloatAttribute(attributes, "transform.ty", 0.0f);
    const float tz = FloatAttribute(attributes, "transform.tz", -2.0f);
    const float rx = FloatAttribute(attributes, "transform.rx", 0.0f);
    const float ry = FloatAttribute(attributes, "transform.ry", 0.0f);
    const float rz = FloatAttribute(attributes, "transform.rz", 0.0f);
    viewer->SetDefaultTranslationX(tx);
    viewer->SetDefaultTranslationY(ty);
    viewer->SetDefaultTranslationZ(tz);
    viewer->SetDefaultRotationX(rx);
    viewer->SetDefaultRotationY(ry);
    viewer->SetDefaultRotationZ(rz);
    viewer->SetTranslationX(tx);
    viewer->SetTranslationY(ty);
    viewer->SetTranslationZ(tz);
    viewer->SetRotationX(rx);
    viewer->SetRotationY(ry);
    viewer->SetRotationZ(rz);
    ApplyWidgetSize(*viewer, attributes);
    const bool persistent = IsAttributeTrue(attributes, "persistent_viewpoint");

    bool result = true;
    const char* id = attributes.GetValue("id");
    if (!IsNullOrEmpty(id)) {
        CSkinModelFactory& factory = GetModelFactory();
        for (const SViewRow& row : kRatioRows)
            result = PublishViewRow(factory, *viewer, id, row, attributes, false) && result;
        if (m_skinUI)
            m_skinUI->AddCaptureSource(&viewer->GetCapture());
        for (const SViewRow& row : kTransformRows)
            result = PublishViewRow(factory, *viewer, id, row, attributes, persistent) && result;
        const struct
        {
            const char* suffix;
            const char* (GL::COpenGLWidgetBase::*get)() const;
        } texts[] = {{".vendor", &GL::COpenGLWidgetBase::GetVendor},
                     {".renderer", &GL::COpenGLWidgetBase::GetRenderer},
                     {".version", &GL::COpenGLWidgetBase::GetVersion}};
        ISkinModel* model = factory.GetTargetModel();
        for (const auto& text : texts) {
            const std::string name = Identifier(id, text.suffix);
            if (!model || !factory.IsRequired(name.c_str()))
                continue;
            Objects::CStringInfo info(name.c_str(), nullptr, nullptr);
            auto* wrapper = Velk::DataModel::CreateConstCaptureValueWrapper<Objects::IConstStringInfo,
                                                                            GL::COpenGLWidgetBase, const char*>(
                viewer, info, text.get);
            result = model->AddConstString(name.c_str(), wrapper, &factory.GetRequiredIdSet(), true) && result;
        }
    }
    const bool applied = ApplyNativeWidgetAttributes(*viewer, attributes, true);
    const bool attached = AttachWindowWidget(viewer, attributes, true, true, true, true, true);
    return result && applied && attached;
}

// ----------------------------------------------------------------- objects

bool H::Apply3DObjectAttributes(I3DObject& object, const Attributes& attributes)
{
    object.SetAlpha(FloatAttribute(attributes, "opacity", 1.0f));
    object.SetVisible(!IsAttributeFalse(attributes, "visible"));
    GL::C3DPoint position;
    position.x = FloatAttribute(attributes, "x_position", 0.0f);
    position.y = FloatAttribute(attributes, "y_position", 0.0f);
    position.z = FloatAttribute(attributes, "z_position", 0.0f);
    object.SetPosition(position);

    const char* id = attributes.GetValue("id");
    CSkinModelFactory& factory = GetModelFactory();
    ISkinModel* model = factory.GetTargetModel();
    if (IsNullOrEmpty(id) || !model)
        return true;
    bool result = true;
    const std::string opacity = Identifier(id, ".opacity");
    if (factory.IsRequired(opacity.c_str())) {
        CParamInfo info(Objects::kParamTypeContinuous, 0, 0, 0);
        info.SetName(opacity.c_str());
        result = factory.ApplyObjectAttributesWithPrefix(info, attributes, "opacity") && result;
        info.SetMin(0);
        info.SetMax(1);
        info.SetDefault(object.GetAlpha());
        info.SetType(Objects::kParamTypeContinuous);
        auto* wrapper = Velk::DataModel::CreateCaptureValueWrapper<IConstParamInfo, I3DObject, float, float>(
            &object, info, &I3DObject::GetAlpha, &I3DObject::SetAlpha);
        result = model->AddParam(opacity.c_str(), wrapper, &factory.GetRequiredIdSet(), true) && result;
    }
    const std::string visible = Identifier(id, ".visible");
    if (factory.IsRequired(visible.c_str())) {
        CParamInfo info(Objects::kParamTypeContinuous, 0, 0, 0);
        info.SetName(visible.c_str());
        result = factory.ApplyObjectAttributesWithPrefix(info, attributes, "visible") && result;
        info.SetMin(0);
        info.SetMax(1);
        info.SetDefault(object.IsVisible() ? 1 : 0);
        info.SetType(Objects::kParamTypeBoolean);
        info.SetValueToText(new Objects::CEnumToText("false;true"), true);
        auto* wrapper = Velk::DataModel::CreateCaptureValueWrapper<IConstParamInfo, I3DObject, bool, bool>(
            &object, info, &I3DObject::IsVisible, &I3DObject::SetVisible);
        result = model->AddParam(visible.c_str(), wrapper, &factory.GetRequiredIdSet(), true) && result;
    }
    return result;
}

namespace {

// The container check every 3D object starts with; on refusal the
// element's end still finds a 3D level to pop.
bool Check3DContainer(H& handler, I3DObject*& container)
{
    container = handler.Get3DContainer();
    if (container)
        return true;
    handler.Log(0, "Cannot create 3D Object outside of a 3D Viewer");
    handler.Push3DContext(nullptr);
    return false;
}

} // namespace

namespace {

// The container inserts before the child it is given, while an element goes
// after the sibling that ended last: while the skin is built in document
// order that sibling is the container's last child, so the object is
// appended.
void AddAfterLastEnded(I3DObject& container, I3DObject* object)
{
    container.AddChild(object, nullptr);
}

} // namespace

bool H::StartColorSurface3D(const Attributes& attributes)
{
    I3DObject* container = nullptr;
    if (!Check3DContainer(*this, container))
        return false;
    auto* surface = new GW::C3DColorSurface();
    AddAfterLastEnded(*container, surface);
    Push3DContext(AsScene(surface));
    m_current3DObject = nullptr;
    bool result = Apply3DObjectAttributes(*surface, attributes);

    Velk::DataModel::Controls::CSurfaceViewer& viewer = surface->GetSurfaceViewer();
    BindSurface("surface_id", viewer, attributes);
    result = ApplyXYZParamViewAttributes(viewer.GetXConfig(), viewer.GetYConfig(), viewer.GetZConfig(), attributes) &&
             result;
    Velk::Graphics::CColor3 low;
    Velk::Graphics::CColor3 high;
    ReadColorAttribute(low, attributes, "low_color", Velk::Graphics::CColor3{0, 0, 0});
    ReadColorAttribute(high, attributes, "high_color", Velk::Graphics::CColor3{255, 255, 255});
    surface->SetLowColor(low);
    surface->SetHighColor(high);
    surface->SetDrawStyle(ReadDrawStyle(attributes, nullptr));

    const char* id = attributes.GetValue("id");
    CSkinModelFactory& factory = GetModelFactory();
    ISkinModel* model = factory.GetTargetModel();
    if (IsNullOrEmpty(id) || !model)
        return result;
    const std::string style = Identifier(id, ".draw_style");
    if (factory.IsRequired(style.c_str())) {
        CParamInfo info(Objects::kParamTypeContinuous, 0, 0, 0);
        info.SetName(style.c_str());
        result = factory.ApplyObjectAttributesWithPrefix(info, attributes, "draw_style") && result;
        info.SetMin(1);
        info.SetMax(2);
        info.SetDefault(surface->GetDrawStyle());
        info.SetType(Objects::kParamTypeInteger);
        info.SetValueToText(new Objects::CEnumToText("wireframe;solid", 1), true);
        auto* wrapper = Velk::DataModel::CreateCaptureValueWrapper<IConstParamInfo, GW::C3DColorSurface, int, int>(
            surface, info, &GW::C3DColorSurface::GetDrawStyle, &GW::C3DColorSurface::SetDrawStyle);
        result = model->AddParam(style.c_str(), wrapper, &factory.GetRequiredIdSet(), true) && result;
    }
    return result;
}

bool H::StartGrid3D(const Attributes& attributes)
{
    I3DObject* container = nullptr;
    if (!Check3DContainer(*this, container))
        return false;
    auto* grid = new GW::C3DGrid();
    AddAfterLastEnded(*container, grid);
    Push3DContext(AsScene(grid));
    m_current3DObject = nullptr;
    bool result = Apply3DObjectAttributes(*grid, attributes);
    const char* prefixes[3] = {"x_", "y_", "z_"};
    for (int axis = 0; axis < 3; ++axis) {
        result = ApplyParamViewAttributes(grid->GetConfig(axis), attributes, prefixes[axis]) && result;
        BindParamInfo("param_info_id", grid->GetConfig(axis), attributes, prefixes[axis]);
    }
    return result;
}

bool H::StartXyCurves3D(const Attributes& attributes)
{
    I3DObject* container = nullptr;
    if (!Check3DContainer(*this, container))
        return false;
    auto* curves = new GW::C3DXYZCurves();
    AddAfterLastEnded(*container, curves);
    Push3DContext(AsScene(curves));
    m_current3DObject = nullptr;
    bool result = Apply3DObjectAttributes(*curves, attributes);
    BindCurve("curve_id", curves->GetXCurveViewer(), attributes, "x_");
    BindCurve("curve_id", curves->GetYCurveViewer(), attributes, "y_");
    result = ApplyXYViewAttributes(curves->GetXCurveViewer(), attributes, "x_curve.") && result;
    result = ApplyXYViewAttributes(curves->GetYCurveViewer(), attributes, "y_curve.") && result;
    Velk::Graphics::CColor3 colour;
    ReadColorAttribute(colour, attributes, "color", GetTextColor());
    curves->SetColor(colour);
    curves->SetSamplesCount(GetIntAttribute(attributes, "positions_count", 1024));

    const char* id = attributes.GetValue("id");
    CSkinModelFactory& factory = GetModelFactory();
    ISkinModel* model = factory.GetTargetModel();
    if (IsNullOrEmpty(id) || !model)
        return result;
    const std::string count = Identifier(id, ".positions_count");
    if (factory.IsRequired(count.c_str())) {
        CParamInfo info(Objects::kParamTypeInteger, 0, 2147483647.0, curves->GetSamplesCount());
        info.SetName(count.c_str());
        result = ApplyParamAttributesWithPrefix(factory, info, attributes, "positions_count") && result;
        auto* wrapper = Velk::DataModel::CreateCaptureValueWrapper<IConstParamInfo, GW::C3DXYZCurves, int, int>(
            curves, info, &GW::C3DXYZCurves::GetSamplesCount, &GW::C3DXYZCurves::SetSamplesCount);
        result = model->AddParam(count.c_str(), wrapper, &factory.GetRequiredIdSet(), true) && result;
    }
    return result;
}

bool H::StartGLObject3D(const Attributes& attributes)
{
    I3DObject* container = nullptr;
    if (!Check3DContainer(*this, container))
        return false;
    CSkinModelFactory& factory = GetModelFactory();
    ISkinModel* model = factory.GetTargetModel();
    IAppScriptEngine* engine = model ? factory.GetExistingScriptEngine() : nullptr;
    // Skipped or refused: the element's end pops the container again, and
    // what the element holds goes into the container.
    const auto keepLevel = [&] {
        Push3DContext(AsScene(container));
        m_current3DObject = nullptr;
    };
    if (!engine) {
        Log(0, "no script engine available, cannot use script.");
        keepLevel();
        return true;
    }
    const char* script = attributes.GetValue("render_script");
    if (IsNullOrEmpty(script)) {
        Log(0, "render_script attribute is empty");
        keepLevel();
        return false;
    }
    const char* id = attributes.GetValue("id");
    Velk::Core::ICommand* command = CompileRenderScript(*engine, script, "OpenGL", attributes);
    auto* object = new C3DGLScriptObject(command, dynamic_cast<IScriptSystemAccess*>(engine));
    AddAfterLastEnded(*container, object);
    Push3DContext(AsScene(object));
    m_current3DObject = nullptr;
    const bool result = Apply3DObjectAttributes(*object, attributes);
    // The scene owns the object; it lets go of the model's script first.
    if (m_skinUI)
        m_skinUI->AddDisconnectCommand(
            new Velk::Core::TCommand<Velk::Core::IDisconnect>(object, &Velk::Core::IDisconnect::Disconnect));
    if (IsNullOrEmpty(id))
        return result;
    const std::string invalidate = Identifier(id, ".Invalidate");
    if (model && factory.IsRequired(invalidate.c_str())) {
        auto* action = new Objects::CAction(
            new Velk::Core::TCommand<C3DGLScriptObject>(object, &C3DGLScriptObject::Invalidate), true);
        action->GetWritableInfo().SetName("Invalidate");
        model->AddActionWithDisconnect(invalidate.c_str(), action, &factory.GetRequiredIdSet(), true);
    }
    return result;
}

} // namespace Velk::AppEngine
