// The parameter control elements of skins (knobs, sliders, buttons, toggle
// switches, meters), the view settings every parameter-bound element shares,
// cursors, and the published value, capture and pushed state of controls.
#include "appengine/access/CContentCursors.h"
#include "appengine/access/ContentFolders.h"
#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/model/ISkinModel.h"
#include "appengine/parser/CSkinParser.h"
#include "appengine/parser/SkinAttributeReaders.h"
#include "appengine/publish/ApplyParamAttributesWithPrefix.h"
#include "appengine/publish/AttributeVocabularies.h"
#include "appengine/skinui/CSkinUIElementsHandler.h"
#include "appengine/skinui/ISkinResourceProvider.h"
#include "appengine/skinui/ParamInfoLookup.h"
#include "appengine/skinui/SkinUIControlBinding.h"
#include "appengine/skinui/SkinUIStateImages.h"
#include "appengine/skinwidget/ISkinUI.h"
#include "appengine/wrappers/TCaptureValueWrapper.h"
#include "core/events/CEventProvider.h"
#include "core/events/ICommand.h"
#include "core/events/TCommand.h"
#include "core/files/ConfinedFiles.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/objects/CEnumToText.h"
#include "datamodel/objects/CParamInfo.h"
#include "graphics/images/CCursor.h"
#include "graphics/images/ISharedImageResource.h"
#include "widgets/buttons/CGUIImageParamButton.h"
#include "widgets/controls/CParamControl.h"
#include "widgets/controls/ControlAttributes.h"
#include "widgets/controls/IFunctionViewers.h"
#include "widgets/dropdown/CGUIImageParamDropDownList.h"
#include "widgets/invisible/CGUIInvisibleParamKnob.h"
#include "widgets/knob/CGUIImageParamKnob.h"
#include "widgets/linear/CGUIImageParamLinearMeter.h"
#include "widgets/meter/CGUIImageParamMeter.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velk::AppEngine {

using H = CSkinUIElementsHandler;
using Velk::CoreUtilities::IsNullOrEmpty;
using Velk::DataModel::Controls::CParamControl;
using Velk::DataModel::Controls::CParamViewer;
using Velk::DataModel::Controls::CPrefixedAttributes;
using Velk::DataModel::Controls::IParamViewerConfig;
using Velk::DataModel::GUIWidgets::CPushableWidgetState;
using Velk::DataModel::Objects::CEnumToText;
using Velk::DataModel::Objects::CParamInfo;
using Velk::DataModel::Objects::IConstParamInfo;

namespace {

// Unit value times the scale, rounded half away from zero; limited to the
// int range so that hostile sizes never overflow.
int32_t ScaledRound(double value, double scale)
{
    double scaled = value * scale;
    if (!std::isfinite(scaled))
        scaled = 0.0;
    scaled = scaled < double(INT_MIN) ? double(INT_MIN) : scaled > double(INT_MAX) ? double(INT_MAX) : scaled;
    return int32_t(scaled >= 0.0 ? scaled + 0.5 : scaled - 0.5);
}

std::string Full(const char* id, const char* prefix, const char* name)
{
    return std::string(id ? id : "") + "." + (prefix ? prefix : "") + name;
}

std::string Prefixed(const char* prefix, const char* name) { return std::string(prefix ? prefix : "") + name; }

const char* ElementId(const H::Attributes& attributes)
{
    const char* id = attributes.GetValue("id");
    return IsNullOrEmpty(id) ? nullptr : id;
}

// Image states of the widgets that are never pushed.
constexpr std::initializer_list<SStateImageSlot> kWidgetStates = {
    {1, nullptr}, {0, "_disabled"}, {3, "_hover"}, {2, "_focus"}};

// The mouse settings knobs and sliders share.
template <class TMouse>
void ApplyWheelAttributes(TMouse& mouse, const H::Attributes& attributes)
{
    mouse.SetResetModifierKey(GetResetModifierKey(attributes));
    mouse.SetReverseWheel(CPrefixedAttributes(attributes).Is("reverse_mouse_wheel", "true"));
    mouse.SetWheelEndCaptureDelay(CPrefixedAttributes(attributes).Integer("mouse_wheel_end_capture_delay_ms", 200));
}

bool FineEditDialogEnabled(const H::Attributes& attributes)
{
    return CPrefixedAttributes(attributes).OptOut("fine_edit_dialog_enabled");
}

// A control that runs its own timers takes them from the model.
template <class TControl>
TControl* NewTimedControl(CSkinModelFactory& factory)
{
    ISkinModel* model = factory.GetTargetModel();
    return new TControl(nullptr, model ? model->GetTimerProvider() : nullptr);
}

// The fine-edit dialog switch of controls with split mouse and keyboard.
template <class TControl>
void ApplyFineEditDialog(TControl& control, const H::Attributes& attributes)
{
    const bool dialog = FineEditDialogEnabled(attributes);
    control.GetMouseControl().SetFineEditDialogEnabled(dialog);
    control.GetKeyboardControl().SetFineEditDialogEnabled(dialog);
}

// The control's view and value rows, then the enabled row of its keys.
template <class TKeys>
bool ApplyControlAndKeys(H& handler, CParamControl& control, TKeys& keys, const H::Attributes& attributes)
{
    bool result = handler.ApplyParamControlAttributes(control, attributes);
    return handler.GetModelFactory().ExposeEnabledParam(keys, attributes, "default_keys_") && result;
}

// The pushed row, then the control into the layout; invisible controls are
// see-through.
template <class TWidget>
bool FinishControl(H& handler, TWidget* widget, const H::Attributes& attributes, bool invisible, bool result)
{
    result = handler.PublishPushedState(widget->GetPushableState(), attributes) && result;
    return handler.AttachLightWidget(widget, attributes, true, invisible, true, true, true) && result;
}

// Margins, anchors and the track and thumb images of a slider's or linear
// meter's graphics, then their size from the images.
template <class TGraphics>
void LoadLinearGraphics(H& handler, TGraphics& graphics, const H::Attributes& attributes, double scale,
                        std::initializer_list<std::pair<int32_t, const char*>> states)
{
    const CPrefixedAttributes read(attributes);
    graphics.GetTrack().SetStartMargin(ScaledRound(read.Integer("margin_before", 0), scale));
    graphics.GetTrack().SetEndMargin(ScaledRound(read.Integer("margin_after", 0), scale));
    const auto center = [&](const char* name) {
        const int value = read.Integer(name, -1);
        return value == -1 ? -1 : ScaledRound(value, scale);
    };
    using Point = std::decay_t<decltype(graphics.GetTrackAnchor())>;
    graphics.SetTrackAnchor(Point(center("h_center"), center("v_center")));
    graphics.SetThumbAnchor(Point(center("thumb_h_center"), center("thumb_v_center")));
    LoadStateImages(handler, attributes, "image", states, [&](int32_t state, auto* image, auto* mask) {
        graphics.GetTrack().GetEmptyImages().SetElement(state, image, mask);
    });
    LoadStateImages(handler, attributes, "image_selected", states, [&](int32_t state, auto* image, auto* mask) {
        graphics.GetTrack().GetFullImages().SetElement(state, image, mask);
    });
    LoadStateImages(handler, attributes, "thumb_image", states, [&](int32_t state, auto* image, auto* mask) {
        graphics.GetThumb().GetCatalog().SetElement(state, image, mask);
    });
    Velk::DataModel::GUIWidgets::FitLinearGraphicsToImages(graphics);
}

// "pixel_range" when given: the control's drag span in pixels.
template <class TWidget>
void ApplyPixelRange(TWidget& widget, const H::Attributes& attributes, double scale)
{
    const int range = CPrefixedAttributes(attributes).Integer("pixel_range", -1);
    if (range != -1)
        widget.SetPixelRange(ScaledRound(range, scale));
}

// A connection of a viewer configuration to a parameter description, made
// in the linking phase.
class CParamInfoConnect : public Velk::Core::TIReturnCommand<bool>
{
public:
    CParamInfoConnect(const IConstAppObjectsDictionary* dictionary, IParamViewerConfig* config, const char* id)
        : m_dictionary(dictionary), m_config(config), m_id(id ? id : ""), m_hasId(id != nullptr)
    {
    }
    bool Execute() override
    {
        const IConstParamInfo* info =
            m_dictionary ? GetParamInfoById(*m_dictionary, m_hasId ? m_id.c_str() : nullptr, true) : nullptr;
        if (!info)
            return false;
        if (auto* config = dynamic_cast<Velk::DataModel::Controls::CParamViewerConfig*>(m_config))
            config->SetParamInfo(info);
        return true;
    }

private:
    const IConstAppObjectsDictionary* m_dictionary;
    IParamViewerConfig* m_config;
    std::string m_id;
    bool m_hasId;
};

class CParamInfoDisconnect : public Velk::Core::ICommand
{
public:
    explicit CParamInfoDisconnect(IParamViewerConfig* config) : m_config(config) {}
    void Execute() override
    {
        if (auto* config = dynamic_cast<Velk::DataModel::Controls::CParamViewerConfig*>(m_config))
            config->SetParamInfo(nullptr);
    }

private:
    IParamViewerConfig* m_config;
};

// One change event for both ends of a control's captures; stopped by the
// skin before the control or the model goes.
class CCaptureChangeRelay
{
public:
    explicit CCaptureChangeRelay(const Velk::Core::IConstCapture& source)
        : m_source(&source), m_relay(this, &CCaptureChangeRelay::Relay)
    {
        m_source->GetBeginCaptureEventProvider().AddListener(&m_relay);
        m_source->GetEndCaptureEventProvider().AddListener(&m_relay);
    }
    ~CCaptureChangeRelay() { Stop(); }
    CCaptureChangeRelay(const CCaptureChangeRelay&) = delete;
    CCaptureChangeRelay& operator=(const CCaptureChangeRelay&) = delete;

    void Stop()
    {
        if (!m_source)
            return;
        m_source->GetBeginCaptureEventProvider().RemoveListener(&m_relay);
        m_source->GetEndCaptureEventProvider().RemoveListener(&m_relay);
        m_source = nullptr;
    }
    Velk::Core::IEventProvider& GetChangedEvent() { return m_changed; }

private:
    void Relay() { m_changed.Notify(); }

    const Velk::Core::IConstCapture* m_source;
    Velk::Core::CEventProvider m_changed;
    Velk::Core::TCommand<CCaptureChangeRelay> m_relay;
};

} // namespace

// ------------------------------------------------------------------ cursors

// Reads a cursor file of the skin: only below the folders skins may read (the
// skin's own among them), opened without following links, through the
// resources shared by every skin of the process. Why a file gave no cursor
// is logged once per file and load; a file that failed is not read again.
Velk::GUI::ICursor* H::LoadCursorFile(const char* path)
{
    const std::string name(path);
    if (m_failedCursorFiles.count(name))
        return nullptr;
    std::string reason;
    Velk::GUI::ICursor* cursor = nullptr;
    const char* directory = m_parser ? m_parser->GetSkinDirectory() : nullptr;
    const std::vector<std::string> folders =
        GetContentReadableFolders(IsNullOrEmpty(directory) ? std::vector<std::string>() : std::vector<std::string>{directory});
    const int file = Velk::System::IsAcceptablePathText(name) ? Velk::System::OpenConfinedFile(name, "", folders, O_RDONLY) : -1;
    if (!Velk::System::IsAcceptablePathText(name))
        reason = "not a path a skin may name";
    else if (file < 0)
        reason = errno == ENOENT || errno == ENOTDIR      ? "no such file"
                 : errno == ENXIO || errno == EISDIR         ? "not a file"
                 : Velk::System::IsConfinementRefusal(errno) ? "outside the folders a skin may read, or a link"
                                                            : std::strerror(errno);
    else if (reason = RefuseCursorFile(file); reason.empty()) {
        const std::string opened = Velk::System::OpenedFilePath(file);
        cursor = m_resources ? m_resources->LoadCursor(path, opened.c_str())
                             : Velk::GUI::LoadFileCursor(opened.c_str());
        if (!cursor)
            reason = "not a cursor file";
    }
    if (file >= 0)
        close(file);
    if (!cursor) {
        m_failedCursorFiles.insert(name);
        Log(1, ("'" + Velk::System::PrintablePath(name) + "': " + reason + ".").c_str());
    }
    return cursor;
}

Velk::GUI::ICursor* H::GetCursor(const Attributes& attributes)
{
    std::unique_ptr<char[]> path(m_parser ? m_parser->ResolveFileAttributeWithSuffix(attributes, "cursor", nullptr,
                                                                                      nullptr)
                                          : nullptr);
    const char* text = path ? path.get() : attributes.GetValue("cursor");
    if (IsNullOrEmpty(text))
        return nullptr;
    const char* system = std::strstr(text, "system::");
    if (!system) {
        Velk::GUI::ICursor* cursor = LoadCursorFile(text);
        if (!cursor) {
            const std::string message = "'" + Velk::System::PrintablePath(text) +
                                        "': could not load cursor. Using default cursor instead.";
            Log(1, message.c_str());
        }
        return cursor;
    }
    static const struct
    {
        const char* name;
        int kind;
    } kCursors[] = {{"normal", 0},       {"hand", 1},          {"cross", 2},  {"size", 5},       {"size_h", 6},
                    {"size_v", 7},       {"size_up_left", 8},  {"size_up_right", 9}, {"wait", 3},  {"no", 10},
                    {"Ibeam", 12},       {"working", 11},      {"up", 4},     {"open_hand", 13}};
    const char* name = system + std::strlen("system::");
    for (const auto& row : kCursors) {
        if (std::strcmp(row.name, name) == 0)
            return Velk::GUI::CreateStandardCursor(row.kind);
    }
    const std::string message = std::string("'") + name + "': unknown system cursor. Using default cursor instead.";
    Log(1, message.c_str());
    return nullptr;
}

// --------------------------------------------------------- view settings

bool H::ApplyParamViewConfig(IParamViewerConfig& config, const Attributes& attributes, const char* prefix,
                             int minimumPositions)
{
    Velk::DataModel::Controls::ApplyViewerConfigAttributes(config, attributes, prefix, minimumPositions);
    return GetModelFactory().ExposeReverseParam(config, attributes, prefix ? prefix : "");
}

bool H::ApplyParamViewAttributes(IParamViewerConfig& config, const Attributes& attributes, const char* prefix,
                                 int minimumPositions)
{
    bool result = ApplyParamViewConfig(config, attributes, prefix, minimumPositions);
    const char* id = ElementId(attributes);
    CSkinModelFactory& factory = GetModelFactory();
    ISkinModel* model = factory.GetTargetModel();
    if (!id || !model)
        return result;
    const ISkinModel::Filter* filter = &factory.GetRequiredIdSet();
    using Velk::DataModel::CreateCaptureValueWrapper;

    const std::string count = Full(id, prefix, "positions_count");
    if (factory.IsRequired(count.c_str())) {
        CParamInfo info(Velk::DataModel::Objects::kParamTypeInteger, 0, INT_MAX, config.GetPositionsCount());
        info.SetName(count.c_str());
        result = ApplyParamAttributesWithPrefix(factory, info, attributes, Prefixed(prefix, "positions_count").c_str()) &&
                 result;
        result = model->AddParam(count.c_str(),
                                 CreateCaptureValueWrapper<IConstParamInfo, IParamViewerConfig, int, int>(
                                     &config, info, [](IParamViewerConfig& c) { return c.GetPositionsCount(); },
                                     [](IParamViewerConfig& c, int v) { c.SetPositionsCount(v); },
                                     &config.GetChangedEvent()),
                                 filter, true) &&
                 result;
    }
    const std::string zoom = Full(id, prefix, "zoom");
    if (factory.IsRequired(zoom.c_str())) {
        double maximum = CPrefixedAttributes(attributes, prefix).Number("max_zoom", 10);
        // A range needs its maximum at or above its minimum.
        if (!(maximum >= 1.0) || !std::isfinite(maximum))
            maximum = std::isinf(maximum) && maximum > 0 ? 1e300 : 1.0;
        CParamInfo info(Velk::DataModel::Objects::kParamTypeContinuous, 1, maximum, config.GetZoom());
        info.SetName(zoom.c_str());
        result = ApplyParamAttributesWithPrefix(factory, info, attributes, Prefixed(prefix, "zoom").c_str()) && result;
        result = model->AddParam(zoom.c_str(),
                                 CreateCaptureValueWrapper<IConstParamInfo, IParamViewerConfig, double, double>(
                                     &config, info, [](IParamViewerConfig& c) { return c.GetZoom(); },
                                     [](IParamViewerConfig& c, double v) { c.SetZoom(v); },
                                     &config.GetZoomChangedEvent()),
                                 filter, true) &&
                 result;
    }
    const std::string offset = Full(id, prefix, "offset");
    if (factory.IsRequired(offset.c_str())) {
        CParamInfo info;
        info.SetName(offset.c_str());
        result = factory.ApplyObjectAttributesWithPrefix(info, attributes, Prefixed(prefix, "offset").c_str()) && result;
        info.SetType(Velk::DataModel::Objects::kParamTypeContinuous);
        info.SetMin(0);
        info.SetMax(1);
        info.SetDefault(config.GetOffset());
        result = model->AddParam(offset.c_str(),
                                 CreateCaptureValueWrapper<IConstParamInfo, IParamViewerConfig, double, double>(
                                     &config, info, [](IParamViewerConfig& c) { return c.GetOffset(); },
                                     [](IParamViewerConfig& c, double v) { c.SetOffset(v); },
                                     &config.GetOffsetChangedEvent()),
                                 filter, true) &&
                 result;
    }
    return result;
}

bool H::ApplyParamControlAttributes(CParamControl& control, const Attributes& attributes, const char* prefix,
                                    int minimumPositions)
{
    bool result = ApplyParamViewAttributes(control, attributes, prefix, minimumPositions);
    Velk::DataModel::Controls::ApplyFineRatioAttribute(control, attributes, prefix);
    ISkinUI* skinUI = m_skinUI;
    if (skinUI)
        skinUI->AddCaptureSourceBegin(&control);
    result = PublishControlValue(control, attributes, prefix) && result;
    if (skinUI)
        skinUI->AddCaptureSourceEnd(&control);
    return result;
}

bool H::PublishMeterValue(CParamViewer& viewer, const Attributes& attributes)
{
    bool result = ApplyParamViewAttributes(viewer, attributes);
    const char* id = ElementId(attributes);
    CSkinModelFactory& factory = GetModelFactory();
    ISkinModel* model = factory.GetTargetModel();
    const std::string name = Full(id, nullptr, "value");
    if (!id || !model || !factory.IsRequired(name.c_str()))
        return result;
    CParamInfo info(Velk::DataModel::Objects::kParamTypeContinuous, 0, 1, viewer.GetPosition());
    info.SetName(name.c_str());
    auto* object = Velk::DataModel::CreateConstCaptureValueWrapper<IConstParamInfo, CParamViewer, double>(
        &viewer, info, [](CParamViewer& v) { return v.GetPosition(); }, &viewer.GetPositionChangedEvent());
    return model->AddConstParam(name.c_str(), object, &factory.GetRequiredIdSet(), true) && result;
}

bool H::ApplyXYViewAttributes(Velk::DataModel::Controls::ICurveViewer& viewer, const Attributes& attributes,
                              const char* prefix)
{
    bool result = ApplyParamViewAttributes(viewer.GetXConfig(), attributes, Prefixed(prefix, "x_").c_str());
    result = ApplyParamViewAttributes(viewer.GetYConfig(), attributes, Prefixed(prefix, "y_").c_str()) && result;
    viewer.SetVertical(CPrefixedAttributes(attributes).Is("orientation", "vertical"));
    const char* id = ElementId(attributes);
    CSkinModelFactory& factory = GetModelFactory();
    ISkinModel* model = factory.GetTargetModel();
    const std::string name = Full(id, prefix, "orientation");
    if (!id || !model || !factory.IsRequired(name.c_str()))
        return result;
    CParamInfo info;
    info.SetName(name.c_str());
    result = factory.ApplyObjectAttributesWithPrefix(info, attributes, Prefixed(prefix, "orientation").c_str()) &&
             result;
    info.SetType(Velk::DataModel::Objects::kParamTypeBoolean);
    info.SetMin(0);
    info.SetMax(1);
    info.SetDefault(viewer.IsVertical() ? 1 : 0);
    info.SetValueToText(new CEnumToText("horizontal;vertical"), true);
    using Velk::DataModel::Controls::ICurveViewer;
    return model->AddParam(name.c_str(),
                           Velk::DataModel::CreateCaptureValueWrapper<IConstParamInfo, ICurveViewer, bool, bool>(
                               &viewer, info, [](ICurveViewer& v) { return v.IsVertical(); },
                               [](ICurveViewer& v, bool b) { v.SetVertical(b); }),
                           &factory.GetRequiredIdSet(), true) &&
           result;
}

bool H::ApplyXYZParamViewAttributes(IParamViewerConfig& x, IParamViewerConfig& y, IParamViewerConfig& z,
                                    const Attributes& attributes, const char* prefix)
{
    bool result = ApplyParamViewAttributes(x, attributes, Prefixed(prefix, "x_").c_str());
    result = ApplyParamViewAttributes(y, attributes, Prefixed(prefix, "y_").c_str()) && result;
    return ApplyParamViewAttributes(z, attributes, Prefixed(prefix, "z_").c_str()) && result;
}

// --------------------------------------------------- control publications

bool H::PublishControlValue(CParamControl& control, const Attributes& attributes, const char* prefix)
{
    const char* id = ElementId(attributes);
    CSkinModelFactory& factory = GetModelFactory();
    ISkinModel* model = factory.GetTargetModel();
    if (!id || !model)
        return true;
    bool result = true;
    const ISkinModel::Filter* filter = &factory.GetRequiredIdSet();
    const std::string value = Full(id, prefix, "value");
    if (factory.IsRequired(value.c_str())) {
        CParamInfo info(Velk::DataModel::Objects::kParamTypeContinuous);
        info.SetName(value.c_str());
        result = factory.ApplyObjectAttributesWithPrefix(info, attributes, "value") && result;
        info.SetMin(0);
        info.SetMax(1);
        info.SetDefault(control.GetPosition());
        // Continuous: a whole-number type would leave only the two ends.
        info.SetType(Velk::DataModel::Objects::kParamTypeContinuous);
        result = model->AddParam(value.c_str(),
                                 Velk::DataModel::CreateCaptureValueWrapper<IConstParamInfo, CParamControl, double,
                                                                            double>(
                                     &control, info, [](CParamControl& c) { return c.GetPosition(); },
                                     [](CParamControl& c, double v) { c.SetPosition(v); },
                                     &control.GetPositionChangedEvent(), &control),
                                 filter, true) &&
                 result;
    }
    const std::string capturing = Full(id, prefix, "capturing");
    if (factory.IsRequired(capturing.c_str())) {
        CParamInfo info;
        info.SetName(capturing.c_str());
        result = factory.ApplyObjectAttributesWithPrefix(info, attributes, "value") && result;
        info.SetMin(0);
        info.SetMax(1);
        info.SetDefault(0);
        info.SetType(Velk::DataModel::Objects::kParamTypeBoolean);
        // The control's own begin and end events move the flag.
        auto* relay = new CCaptureChangeRelay(control);
        factory.HandToModel(relay);
        if (m_skinUI)
            m_skinUI->AddDisconnectCommand(new Velk::Core::TCommand<CCaptureChangeRelay>(relay, &CCaptureChangeRelay::Stop));
        result = model->AddConstParam(capturing.c_str(),
                                      Velk::DataModel::CreateConstCaptureValueWrapper<IConstParamInfo, CParamControl,
                                                                                      bool>(
                                          &control, info, [](CParamControl& c) { return c.IsCaptured(); },
                                          &relay->GetChangedEvent(), &control),
                                      filter, true) &&
                 result;
    }
    return result;
}

bool H::PublishPushedState(CPushableWidgetState& state, const Attributes& attributes)
{
    const char* id = ElementId(attributes);
    CSkinModelFactory& factory = GetModelFactory();
    ISkinModel* model = factory.GetTargetModel();
    const std::string name = Full(id, nullptr, "pushed");
    if (!id || !model || !factory.IsRequired(name.c_str()))
        return true;
    CParamInfo info(Velk::DataModel::Objects::kParamTypeBoolean, 0, 1, state.IsPushed() ? 1 : 0);
    info.SetName("Pushed");
    info.SetValueToText(new CEnumToText("up;down"), true);
    // A read-write wrapper of which the model only sees the read-only face.
    auto* object = Velk::DataModel::CreateCaptureValueWrapper<IConstParamInfo, CPushableWidgetState, bool, bool>(
        &state, info, [](CPushableWidgetState& s) { return s.IsPushed(); },
        [](CPushableWidgetState& s, bool pushed) { s.SetPushed(pushed); }, &state.GetPushedChangedEvent());
    return model->AddConstParam(name.c_str(), object, &factory.GetRequiredIdSet(), true);
}

void H::BindParamInfo(const char* attributeName, IParamViewerConfig& config, const Attributes& attributes,
                      const char* prefix)
{
    const std::string name = Prefixed(prefix, attributeName ? attributeName : "");
    AddLinkCommand(
        new CParamInfoConnect(&GetModelFactory().GetObjectsDictionary(), &config, attributes.GetValue(name.c_str())));
    if (m_skinUI)
        m_skinUI->AddDisconnectCommand(new CParamInfoDisconnect(&config));
}

bool H::PreParseParamElement(const Attributes& attributes)
{
    m_modelFactory->AddRequiredIdFromAttribute(attributes, "param_id");
    return CollectDragDropIds(attributes);
}

bool H::PreParseParamMenuButton(const Attributes& attributes)
{
    m_modelFactory->AddRequiredIdFromAttribute(attributes, "param_id");
    m_modelFactory->AddRequiredIdFromAttribute(attributes, "display_param_info_id");
    return CollectDragDropIds(attributes);
}

// ---------------------------------------------------------------- knobs

bool H::StartImageParamKnob(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    const double scale = PixelScaleFactor();
    auto* knob = NewTimedControl<Velk::DataModel::GUIWidgets::CGUIImageParamKnob>(GetModelFactory());
    const CPrefixedAttributes read(attributes);
    knob->SetFineEditDialogEnabled(FineEditDialogEnabled(attributes));
    BindParam("param_id", knob->GetParamControl(), attributes);
    knob->GetKnobGraphics().SetImagesCount(read.Integer("images_count", 2));
    bool result = ApplyControlAndKeys(*this, knob->GetParamControl(), knob->GetKeyboardControl(), attributes);
    ApplyPixelRange(*knob, attributes, scale);
    ApplyWheelAttributes(knob->GetMouseControl(), attributes);
    knob->SetHorizontal(read.Is("orientation", "horizontal"));
    auto& graphics = knob->GetKnobGraphics();
    graphics.SetImageOrientation(!read.Is("image_orientation", "horizontal"));
    LoadStateImages(*this, attributes, "image", kPushableImageStates,
                    [&](int32_t state, auto* image, auto* mask) { graphics.SetImage(state, image, mask); });
    graphics.FitSizeToFrames();
    return FinishControl(*this, knob, attributes, false, result);
}

bool H::StartInvisibleParamKnob(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    const double scale = PixelScaleFactor();
    auto* knob = NewTimedControl<Velk::DataModel::GUIWidgets::CGUIInvisibleParamKnob>(GetModelFactory());
    ApplyFineEditDialog(*knob, attributes);
    BindParam("param_id", knob->GetParamControl(), attributes);
    const bool result = ApplyControlAndKeys(*this, knob->GetParamControl(), knob->GetKeyboardControl(), attributes);
    ApplyPixelRange(*knob, attributes, scale);
    ApplyWheelAttributes(knob->GetMouseControl(), attributes);
    knob->SetHorizontal(CPrefixedAttributes(attributes).Is("orientation", "horizontal"));
    ApplyWidgetSize(*knob, attributes);
    return FinishControl(*this, knob, attributes, true, result);
}

// -------------------------------------------------------------- sliders

bool H::StartImageParamSlider(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    const double scale = PixelScaleFactor();
    CSkinModelFactory& factory = GetModelFactory();
    auto* slider = NewTimedControl<Velk::DataModel::GUIWidgets::CSkinLinearParamSlider>(factory);
    const CPrefixedAttributes read(attributes);
    auto& mouse = slider->GetMouseControl();
    mouse.SetWheelEndCaptureDelay(read.Integer("mouse_wheel_end_capture_delay_ms", 200));
    ApplyFineEditDialog(*slider, attributes);
    BindParam("param_id", slider->GetParamControl(), attributes);
    auto& graphics = slider->GetSliderGraphics();
    const int positions = read.Integer("positions_count", -1);
    if (positions != -1)
        slider->GetParamControl().SetPositionsCount(positions);
    slider->SetHorizontal(read.Is("orientation", "horizontal"));
    mouse.SetResetModifierKey(GetResetModifierKey(attributes));
    mouse.SetReverseWheel(read.Is("reverse_mouse_wheel", "true"));
    bool result = factory.ExposeEnabledParam(slider->GetKeyboardControl(), attributes, "default_keys_");
    result = ApplyParamControlAttributes(slider->GetParamControl(), attributes) && result;
    LoadLinearGraphics(*this, graphics, attributes, scale, kWidgetStates);
    slider->SetSize(graphics.GetNaturalSize());
    ApplyWidgetSize(*slider, attributes);
    ApplyPixelRange(*slider, attributes, scale);
    return FinishControl(*this, slider, attributes, false, result);
}

bool H::StartInvisibleParamSlider(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    const double scale = PixelScaleFactor();
    auto* slider = NewTimedControl<Velk::DataModel::GUIWidgets::CGUIInvisibleParamLinearSlider>(GetModelFactory());
    ApplyFineEditDialog(*slider, attributes);
    BindParam("param_id", slider->GetParamControl(), attributes);
    slider->SetHorizontal(CPrefixedAttributes(attributes).Is("orientation", "horizontal"));
    ApplyWheelAttributes(slider->GetMouseControl(), attributes);
    const bool result =
        ApplyControlAndKeys(*this, slider->GetParamControl(), slider->GetKeyboardControl(), attributes);
    ApplyWidgetSize(*slider, attributes);
    ApplyPixelRange(*slider, attributes, scale);
    return FinishControl(*this, slider, attributes, true, result);
}

// ------------------------------------------------------ buttons, switches

namespace {

// <id>.loop of the two param buttons.
template <class TButton>
bool PublishLoop(CSkinModelFactory& factory, TButton& button, const H::Attributes& attributes)
{
    const char* id = ElementId(attributes);
    ISkinModel* model = factory.GetTargetModel();
    const std::string name = Full(id, nullptr, "loop");
    if (!id || !model || !factory.IsRequired(name.c_str()))
        return true;
    CParamInfo info;
    info.SetName("Loop");
    bool result = factory.ApplyObjectAttributesWithPrefix(info, attributes, "loop");
    info.SetType(Velk::DataModel::Objects::kParamTypeBoolean);
    info.SetMin(0);
    info.SetMax(1);
    info.SetDefault(button.IsLoop() ? 1 : 0);
    info.SetValueToText(new CEnumToText("false;true"), true);
    return model->AddParam(name.c_str(),
                           Velk::DataModel::CreateCaptureValueWrapper<IConstParamInfo, TButton, bool, bool>(
                               &button, info, [](TButton& b) { return b.IsLoop(); },
                               [](TButton& b, bool loop) { b.SetLoop(loop); }),
                           &factory.GetRequiredIdSet(), true) &&
           result;
}

// The pushed and loop rows of a named param button, then the button into the
// layout.
template <class TButton>
bool FinishParamButton(H& handler, TButton* button, const H::Attributes& attributes, bool invisible, bool result)
{
    if (ElementId(attributes)) {
        result = handler.PublishPushedState(button->GetPushableState(), attributes) && result;
        result = PublishLoop(handler.GetModelFactory(), *button, attributes) && result;
    }
    return handler.AttachLightWidget(button, attributes, true, invisible, true, true, true) && result;
}

} // namespace

bool H::StartImageParamButton(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    auto* button = new Velk::DataModel::GUIWidgets::CGUIImageParamButton();
    const CPrefixedAttributes read(attributes);
    BindParam("param_id", button->GetParamControl(), attributes);
    auto& drawer = button->GetDrawer();
    drawer.SetImagesCount(read.Integer("images_count", 2));
    drawer.SetImageOrientation(!read.Is("image_orientation", "horizontal"));
    button->SetLoop(read.OptOut("loop"));
    button->GetUserControl().SetResetModifierKey(GetResetModifierKey(attributes));
    const bool result = ApplyControlAndKeys(*this, button->GetParamControl(), button->GetUserControl(), attributes);
    LoadStateImages(*this, attributes, "image", kPushableImageStates,
                    [&](int32_t state, auto* image, auto* mask) { drawer.SetImage(state, image, mask); });
    drawer.FitSizeToFrames();
    return FinishParamButton(*this, button, attributes, false, result);
}

bool H::StartInvisibleParamButton(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    auto* button = new Velk::DataModel::GUIWidgets::CGUIInvisibleParamButton();
    BindParam("param_id", button->GetParamControl(), attributes);
    button->SetLoop(CPrefixedAttributes(attributes).OptOut("loop"));
    const bool result = ApplyControlAndKeys(*this, button->GetParamControl(), button->GetUserControl(), attributes);
    ApplyWidgetSize(*button, attributes);
    return FinishParamButton(*this, button, attributes, true, result);
}

bool H::StartImageParamToggleSwitch(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    auto* toggle = new Velk::DataModel::GUIWidgets::CGUIImageParamToggleSwitch();
    const bool result = ApplyControlAndKeys(*this, toggle->GetParamControl(), toggle->GetUserControl(), attributes);
    BindParam("param_id", toggle->GetParamControl(), attributes);
    const bool loaded = LoadButtonImages(toggle->GetDrawer(), attributes);
    return FinishControl(*this, toggle, attributes, false, result && loaded);
}

bool H::StartInvisibleParamToggleSwitch(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    auto* toggle = new Velk::DataModel::GUIWidgets::CGUIInvisibleParamToggleSwitch();
    const bool result = ApplyControlAndKeys(*this, toggle->GetParamControl(), toggle->GetUserControl(), attributes);
    BindParam("param_id", toggle->GetParamControl(), attributes);
    ApplyWidgetSize(*toggle, attributes);
    return FinishControl(*this, toggle, attributes, true, result);
}

// --------------------------------------------------------------- meters

bool H::StartImageParamMeter(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    auto* meter = new Velk::DataModel::GUIWidgets::CGUIImageParamMeter();
    const CPrefixedAttributes read(attributes);
    BindConstParam("param_id", meter->GetViewer(), attributes);
    auto& graphics = meter->GetMeterGraphics();
    graphics.SetImagesCount(read.Integer("images_count", 2));
    graphics.SetImageOrientation(!read.Is("image_orientation", "horizontal"));
    bool result = PublishMeterValue(meter->GetViewer(), attributes);
    LoadStateImages(*this, attributes, "image", {{1, nullptr}, {0, "_disabled"}},
                    [&](int32_t state, auto* image, auto* mask) { graphics.SetImage(state, image, mask); });
    graphics.FitSizeToFrames();
    return AttachLightWidget(meter, attributes, false, false, true, true, true) && result;
}

bool H::StartImageParamLinearMeter(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    const double scale = PixelScaleFactor();
    auto* meter = new Velk::DataModel::GUIWidgets::CGUIImageParamLinearMeter();
    const CPrefixedAttributes read(attributes);
    BindConstParam("param_id", meter->GetViewer(), attributes);
    meter->SetHorizontal(read.Is("orientation", "horizontal"));
    bool result = PublishMeterValue(meter->GetViewer(), attributes);
    auto& graphics = meter->GetMeterGraphics();
    LoadLinearGraphics(*this, graphics, attributes, scale, {{1, nullptr}, {0, "_disabled"}});
    meter->SetSize(graphics.GetNaturalSize());
    ApplyWidgetSize(*meter, attributes);
    return AttachLightWidget(meter, attributes, false, false, true, true, true) && result;
}

// --------------------------------------------------------- menu buttons

namespace {

// The steps both menu buttons share, up to their images or size.
template <class TButton>
bool ApplyMenuButtonAttributes(H& handler, TButton& button, const H::Attributes& attributes)
{
    auto& control = button.GetParamControl();
    bool result = ApplyControlAndKeys(handler, control, button.GetDropDownControl(), attributes);
    const CPrefixedAttributes read(attributes);
    button.GetDropDownControl().SetReverseMouseWheel(read.Is("reverse_mouse_wheel", "true"));
    button.GetDropDownControl().SetWheelEndDelay(read.Integer("mouse_wheel_end_capture_delay_ms", 200));
    result = handler.ApplyValueTextAttributes(button.GetDropDownAction().GetItemTextViewer().GetTextConverter(),
                                              attributes) &&
             result;
    handler.BindParam("param_id", control, attributes);
    if (attributes.GetValue("display_param_info_id")) {
        auto& display = button.GetDropDownAction().GetDisplayConfig();
        result = handler.ApplyParamViewConfig(display, attributes) && result;
        handler.BindParamInfo("param_info_id", display, attributes, "display_");
    }
    return result;
}

} // namespace

bool H::StartImageParamMenuButton(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    auto* button = NewTimedControl<Velk::DataModel::GUIWidgets::CGUIImageParamDropDownList>(GetModelFactory());
    bool result = ApplyMenuButtonAttributes(*this, *button, attributes);
    result = LoadButtonImages(button->GetDrawer(), attributes) && result;
    return FinishControl(*this, button, attributes, false, result);
}

bool H::StartInvisibleParamMenuButton(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    auto* button = NewTimedControl<Velk::DataModel::GUIWidgets::CGUIInvisibleParamDropDownList>(GetModelFactory());
    const bool result = ApplyMenuButtonAttributes(*this, *button, attributes);
    ApplyWidgetSize(*button, attributes);
    return FinishControl(*this, button, attributes, true, result);
}

} // namespace Velk::AppEngine
