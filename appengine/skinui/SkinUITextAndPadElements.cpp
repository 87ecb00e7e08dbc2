// Value texts, tooltips, action buttons and the native controls bound to
// the model.
#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/model/ISkinModel.h"
#include "appengine/parser/SkinAttributeReaders.h"
#include "appengine/publish/ApplyParamAttributesWithPrefix.h"
#include "appengine/wrappers/TCaptureValueWrapper.h"
#include "appengine/publish/PublishFontProperties.h"
#include "appengine/skinui/CSkinUIElementsHandler.h"
#include "gui/layout/CWidgetLayoutCell.h"
#include "appengine/skinui/SkinUIStateImages.h"
#include "appengine/skinwidget/ISkinUI.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/objects/CParamInfo.h"
#include "datamodel/capture/CCaptureText.h"
#include "graphics/fonts/CSharedFont.h"
#include "gui/controls/CTooltip.h"
#include "gui/windows/CWindow.h"
#include "gui/windows/IWindow.h"
#include "widgets/buttons/CGUIImageActionButton.h"
#include "widgets/controls/CParamTextControl.h"
#include "widgets/controls/CStringControl.h"
#include "widgets/joystick/CGUIImageParamJoystick.h"
#include "widgets/pads/CGUIParamMouseCoordinates.h"
#include "widgets/pads/CParamScratchPad.h"
#include "widgets/native/CGUISysControls.h"
#include "widgets/text/CGUIParamTextWidget.h"

#include <cmath>
#include <string>

namespace Velk::AppEngine {

using H = CSkinUIElementsHandler;
namespace GW = Velk::DataModel::GUIWidgets;
using Velk::CoreUtilities::IsNullOrEmpty;

namespace {

bool IsOn(const H::Attributes& attributes, const char* name)
{
    return AttributeEquals(attributes, name, "true") || AttributeEquals(attributes, name, "1");
}

bool IsOff(const H::Attributes& attributes, const char* name)
{
    return AttributeEquals(attributes, name, "false") || AttributeEquals(attributes, name, "0");
}

int32_t RoundPixels(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double rounded = value >= 0 ? value + 0.5 : value - 0.5;
    if (rounded >= 2147483647.0)
        return 2147483647;
    if (rounded <= -2147483647.0)
        return -2147483647;
    return int32_t(rounded);
}

} // namespace

void H::SetHostExtra(void* extra)
{
    if (!m_placementStack.empty())
        m_placementStack.back().extra = extra;
}

bool H::PreParseValueTextElement(const Attributes& attributes)
{
    m_modelFactory->AddRequiredIdFromAttribute(attributes, "param_id");
    return CollectDragDropIds(attributes);
}

bool H::PreParseActionElement(const Attributes& attributes)
{
    for (const char* name : {"action_id", "action", "right_click_action_id"})
        m_modelFactory->AddRequiredIdFromAttribute(attributes, name);
    return CollectDragDropIds(attributes);
}

bool H::ApplyValueTextAttributes(Velk::DataModel::Objects::CParamDataToText& text, const Attributes& attributes,
                                 const char* prefix)
{
    return GetModelFactory().ApplyValueTextAttributes(text, attributes, prefix);
}

bool H::ApplyTooltipAttributes(Velk::GUI::Widgets::CTooltipBase& tooltip, const Attributes& attributes)
{
    if (IsOn(attributes, "show_on_click"))
        tooltip.SetShowOnClick(true);
    // The system tooltip font in the context's size mode, then the element's.
    Velk::Graphics::CSharedFont* current = GetCurrentFont();
    Velk::Graphics::CSharedFont font = current ? Velk::Graphics::CSharedFont(*current)
                                               : Velk::Graphics::CSharedFont(nullptr);
    font.SetDescription(GetTooltipFont());
    int32_t sizeMode = GetCurrentSizeMode();
    Velk::Graphics::IFontDescription& description = font.GetDescription();
    description.SetSize(description.GetSize(), sizeMode);
    ApplyFontAttributes(description, sizeMode, attributes);
    tooltip.SetFont(&font);
    return true;
}

bool H::LoadButtonImages(GW::CPushableImageWidgetGraphics& graphics, const Attributes& attributes)
{
    LoadStateImages(*this, attributes, "image", kPushableImageStates,
                    [&](int32_t state, auto* image, auto* mask) { graphics.SetImage(state, image, mask); });
    graphics.FitSizeToImages();
    return true;
}

static Velk::System::ITimerProvider* ModelTimers(H& handler)
{
    ISkinModel* model = handler.GetModelFactory().GetTargetModel();
    return model ? model->GetTimerProvider() : nullptr;
}

bool H::StartParamText(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    auto* widget = new GW::CGUIParamTextWidget();
    BindParamViewer("param_id", widget->GetViewer(), attributes);
    bool result = ApplyTextDrawerAttributes(widget->GetTextDrawer(), attributes);
    result = ApplyValueTextAttributes(widget->GetViewer().GetTextConverter(), attributes) && result;
    bool layoutWidth = false, layoutHeight = false;
    ApplyTextSize(widget->GetTextDrawer(), attributes, layoutWidth, layoutHeight);
    return AttachLightWidget(widget, attributes, false, false, !layoutWidth, !layoutHeight, true) && result;
}

bool H::StartParamTextControl(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    auto* widget = new GW::CGUIParamTextControl(nullptr, ModelTimers(*this));
    if (IsOff(attributes, "fine_edit_dialog_enabled"))
        widget->SetFineEditDialogEnabled(false);
    BindParam("param_id", widget->GetParamControl(), attributes);
    BindParamViewer("param_id", widget->GetViewer(), attributes);
    Velk::Graphics::CTextDrawer& drawer = widget->GetTextGraphics().GetTextDrawer();
    bool result = ApplyTextDrawerAttributes(drawer, attributes);
    result = ApplyValueTextAttributes(widget->GetViewer().GetTextConverter(), attributes) && result;

    GW::CParamKnobMouseControl& mouse = widget->GetMouseControl();
    mouse.SetResetModifierKey(AttributeEquals(attributes, "reset_modifier_key", "ctrl") ? 3 : 0);
    mouse.SetReverseWheel(AttributeEquals(attributes, "reverse_mouse_wheel", "true"));
    const int delay = GetIntAttribute(attributes, "mouse_wheel_end_capture_delay_ms", 200);
    mouse.SetWheelEndCaptureDelay(delay < 0 ? 0 : delay);

    // An unset state repeats the colour of the state before it in the chain.
    Velk::Graphics::CColor3 normal = GetTextColor(), disabled, hover, focus, pushed;
    ReadColorAttribute(disabled, attributes, "text_color_disabled", normal);
    ReadColorAttribute(hover, attributes, "text_color_hover", normal);
    ReadColorAttribute(focus, attributes, "text_color_focus", hover);
    ReadColorAttribute(pushed, attributes, "text_color_pushed", focus);
    GW::CTextControlGraphics& graphics = widget->GetTextGraphics();
    graphics.SetStateTextColor(GW::PushableWidget::Normal, normal);
    graphics.SetStateTextColor(GW::PushableWidget::Disabled, disabled);
    graphics.SetStateTextColor(GW::PushableWidget::MouseOver, hover);
    graphics.SetStateTextColor(GW::PushableWidget::Focused, focus);
    graphics.SetStateTextColor(GW::PushableWidget::Pushed, pushed);

    const double range = GetFloatAttribute(attributes, "pixel_range", -1.0);
    if (range != -1)
        widget->SetPixelRange(RoundPixels(range * PixelScaleFactor()));
    if (AttributeEquals(attributes, "orientation", "horizontal"))
        widget->SetHorizontal(true);
    result = ApplyParamControlAttributes(widget->GetParamControl(), attributes) && result;
    bool layoutWidth = false, layoutHeight = false;
    ApplyTextSize(drawer, attributes, layoutWidth, layoutHeight);
    return AttachLightWidget(widget, attributes, true, false, !layoutWidth, !layoutHeight, true) && result;
}

bool H::StartParamTextEditBox(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    auto* box = new GW::CGUISysParamTextEditBox(nullptr);
    BindParamTextControl("param_id", box->GetControl(), attributes);
    bool result = ApplyValueTextAttributes(box->GetControl().GetTextConverter(), attributes);
    result = SetUpTextEditBox(*box, attributes) && result;
    if (m_skinUI)
        m_skinUI->AddCaptureSource(&box->GetControl());
    return result;
}

// The steps the two tooltip elements share once their text source exists
// (owned here until handed to a tooltip).
static void PlaceTooltip(H& handler, const H::Attributes& attributes, const Velk::GUI::Widgets::TextValue* text)
{
    const int balloon = AttributeEquals(attributes, "tip_style", "balloon") ? 1 : 0;
    auto* shared = static_cast<Velk::GUI::Widgets::CTooltipBase*>(handler.GetHostExtra());
    Velk::GUI::ILightWidget* parent = handler.GetLightWidgetHost();
    // The area is the container the element stands in, not the whole widget
    // that hosts it: a CELL or ROW has no widget of its own. Directly inside a
    // widget, the area is that widget.
    const Velk::Layout::ILayoutCell* region = handler.GetContainer();
    if (const auto* own = dynamic_cast<const Velk::GUI::CLightWidgetLayoutCell*>(region); own && own->GetWidget() == parent)
        region = nullptr;
    if (shared && parent && !IsOff(attributes, "shared")) {
        shared->AddArea(parent, text, true, region);
        return;
    }
    auto* tooltip = new Velk::GUI::Widgets::CTooltipBase(text, balloon, true);
    tooltip->SetDefaultRegion(region);
    if (ISkinUI* skinUI = handler.GetSkinUI())
        skinUI->AddNativeWidget(tooltip);
    handler.ApplyTooltipAttributes(*tooltip, attributes);
    handler.AddOpenWidgetCommand(tooltip);
    handler.SetHostExtra(tooltip);
}

bool H::StartParamTooltip(const Attributes& attributes)
{
    auto* viewer = new Velk::DataModel::Controls::CParamTextViewer();
    BindParamViewer("param_id", *viewer, attributes);
    const bool result = ApplyValueTextAttributes(viewer->GetTextConverter(), attributes);
    PlaceTooltip(*this, attributes, viewer);
    return result;
}

bool H::StartTooltip(const Attributes& attributes)
{
    const Velk::GUI::Widgets::TextValue* text = nullptr;
    if (attributes.GetValue("string_id")) {
        auto* viewer = new Velk::DataModel::Controls::CStringViewer();
        BindString("string_id", *viewer, attributes);
        text = viewer;
    } else {
        auto* constant = new Velk::DataModel::CCaptureText();
        const char* value = attributes.GetValue("text");
        constant->SetValue(value ? value : "");
        text = constant;
    }
    PlaceTooltip(*this, attributes, text);
    return true;
}

template <class TButton>
static bool BuildActionButton(H& handler, TButton* button, const H::Attributes& attributes)
{
    if (attributes.GetValue("action_id") || attributes.GetValue("action"))
        handler.BindAction("action_id", button->GetActionControl(), attributes);
    if (attributes.GetValue("right_click_action_id"))
        handler.BindAction("right_click_action_id", button->GetRightClickActionControl(), attributes);
    bool result = handler.PublishPushedState(button->GetPushableState(), attributes);
    if (IsOn(attributes, "execute_on_mouse_down"))
        button->SetExecuteOnMouseDown(true);
    return handler.GetModelFactory().ExposeEnabledParam(*button, attributes, "default_keys_") && result;
}

bool H::StartImageActionButton(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    auto* button = new GW::CGUIImageActionButton();
    const bool loaded = LoadButtonImages(button->GetDrawer(), attributes);
    const bool exposed = BuildActionButton(*this, button, attributes) && loaded;
    const bool attached = AttachLightWidget(button, attributes, true, false, true, true, true);
    button->Enable(button->GetActionControl().IsEnabled());
    if (m_skinUI)
        m_skinUI->AddCaptureSource(&button->GetActionControl());
    return exposed && attached;
}

bool H::StartInvisibleActionButton(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    auto* button = new GW::CGUIInvisibleActionButton();
    ApplyWidgetSize(*button, attributes);
    const bool exposed = BuildActionButton(*this, button, attributes);
    const bool attached = AttachLightWidget(button, attributes, true, true, true, true, true);
    button->Enable(button->GetActionControl().IsEnabled());
    if (m_skinUI)
        m_skinUI->AddCaptureSource(&button->GetActionControl());
    return exposed && attached;
}

bool H::StartSystemActionButton(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    auto* button = new GW::CGUISysActionButton(nullptr);
    BindAction("action_id", button->GetControl(), attributes);
    Velk::GUI::IWindow* window = GetWindowHost();
    Velk::GUI::CDefaultButtonManager* manager = window ? window->GetDefaultButtonManager() : nullptr;
    const bool isDefault = IsOn(attributes, "default_button");
    if (manager) {
        // Registering makes it the default button while it has the focus.
        Velk::GUI::IButton* previous = manager->GetDefaultButton();
        manager->SetDefaultButton(button);
        if (!isDefault)
            manager->SetDefaultButton(previous);
    } else if (isDefault) {
        button->SetDefault(true);
    }
    button->SetFont(GetCurrentFont());
    ApplyWidgetSize(*button, attributes);
    const bool attached = AttachWindowWidget(button, attributes, false, true, true, true, true);
    button->Enable(button->GetControl().IsEnabled());
    if (m_skinUI)
        m_skinUI->AddCaptureSource(&button->GetControl());
    const bool published =
        PublishFontProperties(GetModelFactory(), PixelScaleFactor(), attributes.GetValue("id"), attributes, button);
    return attached && published;
}

bool H::StartSystemParamCheckbox(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    auto* box = new GW::CGUISysParamCheckBox(nullptr);
    BindParam("param_id", box->GetControl(), attributes);
    const bool result = ApplyParamControlAttributes(box->GetControl(), attributes);
    if (IsOn(attributes, "button_style"))
        box->SetPushLike(true);
    ApplyWidgetSize(*box, attributes);
    return AttachWindowWidget(box, attributes, false, true, true, true, true) && result;
}

bool H::StartSystemParamDropdownList(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    auto* list = new GW::CGUISysParamDropDownList(nullptr, true);
    BindParam("param_id", list->GetControl(), attributes);
    BindParamViewer("param_id", list->GetTextViewer(), attributes);
    bool result = ApplyParamControlAttributes(list->GetControl(), attributes);
    result = ApplyValueTextAttributes(list->GetTextViewer().GetTextConverter(), attributes) && result;
    list->SetFont(GetCurrentFont());
    ApplyWidgetSize(*list, attributes);
    result = AttachWindowWidget(list, attributes, false, true, true, true, true) && result;
    return PublishFontProperties(GetModelFactory(), PixelScaleFactor(), attributes.GetValue("id"), attributes, list) &&
           result;
}

// ---------------------------------------------------------------------- pads

bool H::PreParsePadElement(const Attributes& attributes)
{
    for (const char* name : {"x_param_id", "y_param_id", "z_param_id"})
        m_modelFactory->AddRequiredIdFromAttribute(attributes, name);
    return CollectDragDropIds(attributes);
}

bool H::PreParseZoomPadElement(const Attributes& attributes)
{
    for (const char* name : {"x_param_id", "y_param_id", "x_zoom_param_id", "y_zoom_param_id", "x_offset_param_id",
                             "y_offset_param_id"})
        m_modelFactory->AddRequiredIdFromAttribute(attributes, name);
    return CollectDragDropIds(attributes);
}

namespace {

const char* const kAxes[] = {"x_", "y_", "z_"};

bool HasAxis(const H::Attributes& attributes, const char* axis)
{
    return attributes.GetValue((std::string(axis) + "param_id").c_str()) != nullptr;
}

// The pixel range of one axis of a scratch pad, as the model sees it.
class CPadPixelRange
{
public:
    CPadPixelRange(GW::CParamScratchPad* pad, int axis) : m_pad(pad), m_axis(axis) {}
    double Get() const
    {
        return m_axis == 0 ? m_pad->GetXPixelRange() : m_axis == 1 ? m_pad->GetYPixelRange() : m_pad->GetZPixelRange();
    }
    void Set(double value)
    {
        const int32_t range = RoundPixels(value < 0 ? 0 : value);
        if (m_axis == 0)
            m_pad->SetXPixelRange(range);
        else if (m_axis == 1)
            m_pad->SetYPixelRange(range);
        else
            m_pad->SetZPixelRange(range);
    }

private:
    GW::CParamScratchPad* m_pad;
    int m_axis;
};

} // namespace

// Binds x, y and z of a three-axis pad; an axis without a parameter is
// disabled (click pad, joystick) or, for z, switched off. Warns when none
// is bound.
template <class TPad>
static bool BindPadAxes(H& handler, TPad& pad, const H::Attributes& attributes, bool enableFlags)
{
    Velk::DataModel::Controls::CParamControl* controls[] = {&pad.GetXControl(), &pad.GetYControl(),
                                                            &pad.GetZControl()};
    bool result = true;
    bool any = false;
    for (int i = 0; i < 3; ++i) {
        if (HasAxis(attributes, kAxes[i])) {
            any = true;
            handler.BindParam("param_id", *controls[i], attributes, kAxes[i]);
            if (enableFlags)
                result = handler.GetModelFactory().ExposeEnabledParam(*controls[i], attributes, kAxes[i]) && result;
        } else {
            if (enableFlags)
                controls[i]->Enable(false);
            if (i == 2)
                pad.EnableZ(false);
        }
    }
    if (!any) {
        const char* element = handler.GetParser() ? handler.GetParser()->GetCurrentElementName() : "";
        handler.Log(1, (std::string(element ? element : "") + ", not connected to any parameter (x, y or z)").c_str());
    }
    return result;
}

template <class TMouse>
static void ApplyPadWheelAttributes(TMouse& mouse, const H::Attributes& attributes)
{
    mouse.SetResetModifierKey(AttributeEquals(attributes, "reset_modifier_key", "ctrl") ? 3 : 0);
    mouse.SetReverseMouseWheel(AttributeEquals(attributes, "reverse_mouse_wheel", "true"));
    const int delay = GetIntAttribute(attributes, "mouse_wheel_end_capture_delay_ms", 200);
    mouse.SetWheelEndDelay(delay < 0 ? 0 : delay);
}

// The axes, wheel and keys every XYZ pad shares.
template <class TPad>
static bool ApplyPadControls(H& handler, TPad& pad, const H::Attributes& attributes, bool enableFlags)
{
    bool result = BindPadAxes(handler, pad, attributes, enableFlags);
    ApplyPadWheelAttributes(pad.GetMouseControl(), attributes);
    return handler.GetModelFactory().ExposeEnabledParam(pad.GetKeyboardControl(), attributes, "default_keys_") &&
           result;
}

bool H::StartXyzParamClickPad(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    auto* pad = new GW::CGUIInvisibleParamPad(nullptr, nullptr, nullptr, ModelTimers(*this));
    bool result = ApplyPadControls(*this, *pad, attributes, true);
    ApplyWidgetSize(*pad, attributes);
    return AttachLightWidget(pad, attributes, true, true, true, true, true) && result;
}

bool H::StartXyzImageParamJoystick(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    auto* pad = new GW::CGUIImageParamJoystick(nullptr, nullptr, nullptr, ModelTimers(*this));
    bool result = ApplyPadControls(*this, *pad, attributes, true);
    GW::CImageJoystickGraphics& graphics = pad->GetJoystickGraphics();
    LoadStateImages(*this, attributes, "thumb_image", kPushableImageStates,
                    [&](int32_t state, auto* image, auto* mask) { graphics.SetThumbImage(state, image, mask); });
    const int margin = GetIntAttribute(attributes, "margin", 0);
    const double scale = PixelScaleFactor();
    graphics.SetXMargin(RoundPixels(GetIntAttribute(attributes, "h_margin", margin) * scale));
    graphics.SetYMargin(RoundPixels(GetIntAttribute(attributes, "v_margin", margin) * scale));
    graphics.SetThumbSize(GetIntAttribute(attributes, "thumb_width", -1), GetIntAttribute(attributes, "thumb_height", -1));
    ApplyWidgetSize(*pad, attributes);
    return AttachLightWidget(pad, attributes, true, true, true, true, true) && result;
}

bool H::StartXyzParamScratchPad(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    auto* pad = new GW::CParamScratchPad(nullptr, nullptr, nullptr, ModelTimers(*this));
    bool result = ApplyPadControls(*this, *pad, attributes, false);
    const char* id = attributes.GetValue("id");
    CSkinModelFactory& factory = GetModelFactory();
    for (int i = 0; i < 3; ++i) {
        const std::string name = std::string(kAxes[i]) + "pixel_range";
        const int range = GetIntAttribute(attributes, name.c_str(), -1);
        CPadPixelRange axis(pad, i);
        if (range != -1)
            axis.Set(range * PixelScaleFactor());
        if (IsNullOrEmpty(id))
            continue;
        const std::string property = std::string(id) + "." + name;
        ISkinModel* model = factory.GetTargetModel();
        if (!model || !factory.IsRequired(property.c_str()))
            continue;
        using namespace Velk::DataModel::Objects;
        CParamInfo info(kParamTypeInteger, 0, 2147483647.0, axis.Get());
        info.SetName(property.c_str());
        result = ApplyParamAttributesWithPrefix(factory, info, attributes, name.c_str()) && result;
        // The pad itself owns the row: the axis is bound into the accessors.
        auto* wrapper = Velk::DataModel::CreateCaptureValueWrapper<IConstParamInfo, GW::CParamScratchPad, int, int>(
            pad, info, [i](GW::CParamScratchPad& p) { return int(CPadPixelRange(&p, i).Get()); },
            [i](GW::CParamScratchPad& p, int value) { CPadPixelRange(&p, i).Set(value); });
        result = model->AddParam(property.c_str(), wrapper, &factory.GetRequiredIdSet(), true) && result;
    }
    ApplyWidgetSize(*pad, attributes);
    return AttachLightWidget(pad, attributes, true, true, true, true, true) && result;
}

bool H::StartXyParamPad(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    auto* pad = new GW::CGUIParamMouseCoordinates();
    const bool x = HasAxis(attributes, "x_"), y = HasAxis(attributes, "y_");
    if (x)
        BindParam("param_id", pad->GetXControl(), attributes, "x_");
    if (y)
        BindParam("param_id", pad->GetYControl(), attributes, "y_");
    if (!x && !y) {
        const char* element = m_parser ? m_parser->GetCurrentElementName() : "";
        Log(1, (std::string(element ? element : "") + ", not connected to any parameter (x or y)").c_str());
    }
    ApplyWidgetSize(*pad, attributes);
    return AttachLightWidget(pad, attributes, true, true, true, true, true);
}

bool H::StartXyZoomSelectPad(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    auto* pad = new GW::CGUIXYZoomSelector();
    Velk::DataModel::Controls::CParamControl* controls[] = {&pad->GetXControl(),     &pad->GetYControl(),
                                                            &pad->GetXZoomControl(), &pad->GetYZoomControl(),
                                                            &pad->GetXOffsetControl(), &pad->GetYOffsetControl()};
    const char* const prefixes[] = {"x_", "y_", "x_zoom_", "y_zoom_", "x_offset_", "y_offset_"};
    for (int i = 0; i < 6; ++i)
        if (HasAxis(attributes, prefixes[i]))
            BindParam("param_id", *controls[i], attributes, prefixes[i]);
    Velk::Graphics::CColor3 colour;
    ReadColorAttribute(colour, attributes, "color", Velk::Graphics::CColor3 {255, 255, 255});
    pad->GetSelectorGraphics().GetRectangle().SetColor(colour.r, colour.g, colour.b);
    pad->GetMouseControl().SetResetModifierKey(AttributeEquals(attributes, "reset_modifier_key", "ctrl") ? 3 : 0);
    ApplyWidgetSize(*pad, attributes);
    return AttachLightWidget(pad, attributes, true, true, true, true, true);
}

} // namespace Velk::AppEngine
