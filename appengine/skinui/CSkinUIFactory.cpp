#include "appengine/skinui/CSkinUIFactory.h"

#include "appengine/factory/TConnectCommand.h"
#include "appengine/model/ISkinModel.h"
#include "appengine/parser/SkinAttributeReaders.h"
#include "appengine/skinwidget/ISkinUI.h"
#include "appengine/skinwidget/ISkinWidget.h"
#include "appengine/wrappers/TCaptureValueWrapper.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/events/ICommand.h"
#include "core/events/TArgReturnCommand.h"
#include "core/events/TReturnCommand.h"
#include "core/serialization/IMessageLog.h"
#include "core/utilities/DoubleToString.h"
#include "datamodel/objects/CEnumToText.h"
#include "datamodel/objects/CParamInfo.h"
#include "datamodel/objects/CParamValueToText.h"
#include "graphics/drawers/CImageGraphics.h"
#include "graphics/drawers/CTextDrawer.h"
#include "gui/core/IWidget.h"
#include "gui/layout/ILayoutCell.h"
#include "gui/lightwidgets/CGraphicsLightWidget.h"
#include "gui/lightwidgets/ILightWidget.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace Velk::AppEngine {

using Velk::Containers::IConstNamedAttributes;

namespace {

constexpr const char* kWidgetInterfaceId = "{38101C8C-BF9A-4DC9-A467-2ED34D14D7CB}";
// A root larger than this is no window anyone can show; skins come from
// anyone and the root's size decides what gets allocated.
constexpr int32_t kMaxRootSide = 32767;

int32_t RoundHalfAwayFromZero(double value)
{
    const double rounded = value >= 0.0 ? value + 0.5 : value - 0.5;
    if (!(rounded < 2147483647.0))
        return 2147483647;
    if (!(rounded > -2147483648.0))
        return -2147483647 - 1;
    return int32_t(rounded);
}

int32_t BoundSide(double value)
{
    return std::clamp(RoundHalfAwayFromZero(value), 0, kMaxRootSide);
}

// The right-click action of a skin that asks for none: does nothing.
class CNoAction : public Velk::Core::ICommand
{
public:
    void Execute() override {}
};

// Run when the skin is unloaded: the host forgets the skin's action.
class CForgetRightClickAction : public Velk::Core::ICommand
{
public:
    explicit CForgetRightClickAction(ISkinWidget* host) : m_host(host) {}
    void Execute() override { m_host->SetRightClickAction(nullptr, false); }

private:
    ISkinWidget* m_host;
};

bool HasComponent(const std::string& path, const char* component)
{
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, component) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

CSkinUIFactory::CSkinUIFactory(Velk::Core::IMessageLog* log, CSkinParser* parser, ISkinWidget* host,
                               ISkinResourceProvider* resources, ISkinUI* parent)
    : m_log(log)
    , m_parser(parser)
    , m_host(host)
    , m_handler(log, parser, host ? &host->GetSkinUI() : nullptr, resources, parent)
{
    m_handler.SetSkinHost(host);
    ResetBuildContext();
    RegisterSkinHandlers(false);
    m_handler.RegisterElementHandlers();
    m_handler.GetModelFactory().SetDefine("_blend_mode_requires_buffering_", "false");
}

CSkinUIFactory::~CSkinUIFactory()
{
    ResetBuildContext();
}

void CSkinUIFactory::Log(int type, const char* text) const
{
    if (m_log)
        m_log->Log(type, text, 0);
}

void CSkinUIFactory::ResetBuildContext()
{
    m_handler.SetHandlerState(CSkinUIElementsHandler::CHandlerState());
    m_handler.ClearBuildContext();
}

void CSkinUIFactory::HandDefinesToParser()
{
    const Velk::Containers::CNamedAttributes& defines = std::as_const(m_handler.GetModelFactory()).GetDefines();
    std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> names(defines.GetNames());
    std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> values(defines.GetValues());
    if (!names || !values)
        return;
    for (names->Start(), values->Start(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
        m_parser->SetVariable(names->GetValue(), values->GetValue());
}

void CSkinUIFactory::RegisterSkinHandlers(bool preParse)
{
    if (!m_parser)
        return;
    using Start = Velk::Core::TArgReturnCommand<CSkinUIFactory, bool, const IConstNamedAttributes&>;
    if (preParse) {
        m_parser->SetElementStartHandler("SKIN", new Start(this, &CSkinUIFactory::StartSkinPreParse));
        return;
    }
    m_parser->SetElementStartHandler("SKIN", new Start(this, &CSkinUIFactory::StartSkin));
    m_parser->SetElementEndHandler("SKIN", new Velk::Core::TReturnCommand<CSkinUIFactory, bool>(
                                               this, &CSkinUIFactory::EndSkin));
}

bool CSkinUIFactory::PreParseFile(const char* path)
{
    return PreParse(path, true);
}

bool CSkinUIFactory::PreParseString(const char* text)
{
    return PreParse(text, false);
}

bool CSkinUIFactory::PreParse(const char* source, bool isFile)
{
    if (!m_parser)
        return false;
    if (isFile)
        m_preParsed = true;
    m_parser->Reset();
    m_parser->SetRootElement("SKIN");
    Log(2, isFile ? "Pre-Parsing the model..." : "Pre-Parsing the skin...");
    RegisterSkinHandlers(true);
    m_handler.RegisterPreParseHandlers();
    HandDefinesToParser();
    m_preParsed = isFile ? m_parser->ParseFile(source) : m_parser->ParseString(source);
    return m_preParsed;
}

bool CSkinUIFactory::LoadFile(const char* path, CModelState* state)
{
    return Load(path, true, state);
}

bool CSkinUIFactory::LoadString(const char* text, CModelState* state)
{
    return Load(text, false, state);
}

bool CSkinUIFactory::Load(const char* source, bool isFile, CModelState* state)
{
    if (!m_parser)
        return false;
    if (!m_preParsed && !PreParse(source, isFile)) {
        Log(0, "Fatal error: skin loading failed");
        m_preParsed = false;
        return false;
    }
    Log(2, isFile ? "Parsing the skin..." : "Parsing the string...");
    m_parser->Reset();
    m_parser->SetRootElement("SKIN");
    RegisterSkinHandlers(false);
    m_handler.RegisterElementHandlers();
    HandDefinesToParser();
    CSkinModelFactory& factory = m_handler.GetModelFactory();
    factory.SetModelState(state);
    const bool parsed = isFile ? m_parser->ParseFile(source) : m_parser->ParseString(source);
    factory.SetModelState(nullptr);
    if (!parsed)
        Log(0, "Fatal error: skin loading failed");
    m_preParsed = false;
    return parsed;
}

bool CSkinUIFactory::StartSkinPreParse(const IConstNamedAttributes& attributes)
{
    const double factor = m_handler.PixelScaleFactor();
    Velk::Core::CCharString text;
    Velk::CoreUtilities::DoubleToString(&factor, text);
    m_parser->SetVariable("PIXEL_SCALE_FACTOR", text.GetString());
    m_handler.GetModelFactory().PreParseModel(attributes);
    return true;
}

bool CSkinUIFactory::StartSkin(const IConstNamedAttributes& attributes)
{
    CSkinUIElementsHandler& handler = m_handler;
    CSkinModelFactory& factory = handler.GetModelFactory();
    ISkinModel* model = factory.GetModel();
    bool result = true;

    const bool topLevel = handler.GetRootState().container == nullptr;
    handler.SetTopLevelTree(topLevel);

    handler.SetDialogParent(nullptr);
    if (model)
        if (Velk::Runtime::IDynamicObject* object = model->GetObjectsDictionary().GetObject("velkUI.widget"))
            handler.SetDialogParent(static_cast<Velk::GUI::IWidget*>(object->GetInterface(kWidgetInterfaceId)));

    result = handler.ApplySkinOptions(attributes, false) && result;
    handler.PushStyleContext(attributes, topLevel);

    if (m_host) {
        if (const char* value = attributes.GetValue("show_info"))
            m_host->SetShowInfo(std::strcmp(value, "true") == 0 || std::strcmp(value, "1") == 0);
        if (const char* value = attributes.GetValue("show_warnings"))
            m_host->SetShowWarnings(!(std::strcmp(value, "false") == 0 || std::strcmp(value, "0") == 0));
        if (const char* value = attributes.GetValue("show_messages"))
            m_host->SetShowMessages(!(std::strcmp(value, "false") == 0 || std::strcmp(value, "0") == 0));
        if (const char* value = attributes.GetValue("log_file_path")) {
            // The host writes the log in the skin's data folder; a path
            // that would lead anywhere else never reaches it.
            const std::string path(value);
            if (!path.empty() && (path[0] == '/' || path[0] == '\\' || HasComponent(path, ".."))) {
                Log(0, ("log_file_path '" + path + "' refused: the path must stay inside the skin's data folder.").c_str());
                result = false;
            } else
                m_host->SetLogFilePath(value);
        }
        m_host->SetName(Velk::CoreUtilities::NonNull(attributes.GetValue("name")));
        m_host->SetAuthor(Velk::CoreUtilities::NonNull(attributes.GetValue("author")));
        m_host->SetComment(Velk::CoreUtilities::NonNull(attributes.GetValue("comment")));
        m_host->SetEngineVersion(kEngineVersion);
        m_host->SetLanguageVersion(Velk::CoreUtilities::NonNull(attributes.GetValue("language_version")));
        if (const char* value = attributes.GetValue("refresh_priority"))
            m_host->SetRefreshPriority(std::strcmp(value, "normal") == 0 ? 1
                                       : std::strcmp(value, "high") == 0 ? 2
                                                                          : 0);
    }

    // Right-click action.
    bool rightClick = m_host && m_host->GetRightClickAction() != nullptr;
    if (m_host) {
        const char* action = attributes.GetValue("right_click_action");
        if (!action)
            m_host->SetRightClickAction(nullptr, false);
        else {
            if (!*action)
                m_host->SetRightClickAction(new CNoAction, true);
            else {
                using SetAction = void (ISkinWidget::*)(Velk::DataModel::Objects::IConstAction*);
                handler.AddLinkCommand(new TConnectCommand<ISkinWidget, Velk::DataModel::Objects::IConstAction>(
                    &factory.GetObjectsDictionary(), m_host, static_cast<SetAction>(&ISkinWidget::SetRightClickAction),
                    action));
                rightClick = true;
            }
            if (ISkinUI* skinUI = handler.GetSkinUI())
                skinUI->AddOwnedCommand(new CForgetRightClickAction(m_host), true);
        }
    }

    // Background.
    bool resizable = IsAttributeTrue(attributes, "repeat") || IsAttributeTrue(attributes, "stretch");
    Velk::Graphics::ISharedImageResource* image = nullptr;
    Velk::Graphics::ISharedImageResource* mask = nullptr;
    handler.LoadElementImage(attributes, {"background_image"}, image, mask);
    Velk::Graphics::I2DGraphics* background = nullptr;
    if (image) {
        auto* graphics = new Velk::Graphics::CImageGraphics;
        graphics->SetImage(image, mask);
        if (IsAttributeTrue(attributes, "repeat"))
            graphics->SetFillMode(Velk::Graphics::CImageGraphics::kFillRepeat);
        if (IsAttributeTrue(attributes, "stretch"))
            graphics->SetFillMode(Velk::Graphics::CImageGraphics::kFillScaled);
        background = graphics;
    } else {
        if (mask)
            delete mask;
        resizable = true;
        const char* colour = attributes.GetValue("background_color");
        const bool noColour = !colour || !*colour;
        if (noColour && (handler.GetRootState().container || AttributeEquals(attributes, "transparent", "true")))
            background = CSkinUIElementsHandler::CreateEmptyGraphics(true, true);
        else {
            Velk::Graphics::CColor3 fill;
            ReadColorAttribute(fill, attributes, "background_color", Velk::Graphics::CColor3());
            background = new Velk::Graphics::CColorDrawer(fill, true);
        }
    }
    if (!background)
        background = CSkinUIElementsHandler::CreateEmptyGraphics(true, true);
    if (m_host)
        m_host->SetBackground(background);
    else
        delete background;

    // Root size.
    Velk::Core::C2DSize current;
    if (m_host) {
        if (Velk::GUI::ILightWidget* light = m_host->GetLightWidget())
            light->GetSize(current);
        else if (Velk::GUI::IWidget* native = m_host->GetWidget())
            native->GetSize(current);
    }
    const double factor = handler.PixelScaleFactor();
    Velk::Core::C2DSize size(BoundSide(current.width * factor), BoundSide(current.height * factor));
    double width = GetFloatAttribute(attributes, "width", -1.0);
    double height = GetFloatAttribute(attributes, "height", -1.0);
    const auto given = [](double value) { return std::isfinite(value) && std::trunc(value) != -1.0; };
    if (given(width) || given(height)) {
        size = current;
        if (given(width))
            size.width = BoundSide(std::clamp(std::trunc(width), -1e9, 1e9) * factor);
        if (given(height))
            size.height = BoundSide(std::clamp(std::trunc(height), -1e9, 1e9) * factor);
    }
    // A size no window can take is cut, and said: the skin's author sees why
    // the window is smaller than the skin asks.
    const auto asked = [&](double value, int32_t bound) {
        return given(value) ? std::clamp(std::trunc(value) * factor, -1e9, 1e9) : double(bound);
    };
    const double askedWidth = asked(width, size.width);
    const double askedHeight = asked(height, size.height);
    if (askedWidth > kMaxRootSide || askedHeight > kMaxRootSide)
        Log(1, ("The skin is " + std::to_string(int64_t(askedWidth)) + " x " + std::to_string(int64_t(askedHeight)) +
                " pixels, more than a window can be (" + std::to_string(kMaxRootSide) +
                " pixels a side on the screen): the window is limited to that.")
                   .c_str());

    if (Velk::Layout::IGroupLayoutCell* container = handler.GetRootState().container)
        container->Show(false);

    result = CreateRoot(attributes, resizable, rightClick, size) && result;

    // Window opacity.
    double opacity = 1.0;
    bool opacityGiven = false;
    if (const char* text = attributes.GetValue("window.opacity"); text && *text) {
        const bool percent = std::strchr(text, '%') != nullptr;
        double value = GetFloatAttribute(attributes, "window.opacity", percent ? 100.0 : 1.0);
        if (percent)
            value *= 0.01;
        if (!std::isnan(value)) {
            opacity = std::clamp(value, 0.0, 1.0);
            opacityGiven = true;
            if (m_host)
                m_host->SetOpacity(opacity);
        }
    }
    (void)opacityGiven;

    if (!handler.GetParent())
        result = PublishWindowObjects(attributes, opacity) && result;
    return result;
}

bool CSkinUIFactory::CreateRoot(const IConstNamedAttributes& attributes, bool resizable, bool rightClick,
                                const Velk::Core::C2DSize& size)
{
    CSkinUIElementsHandler& handler = m_handler;
    CSkinUIElementsHandler::CHandlerState prepared;
    const bool lightMode = !IsAttributeFalse(attributes, "light_mode");
    prepared.lightWidgets = lightMode;
    Velk::GUI::IWidget* native = m_host ? m_host->GetWidget() : nullptr;
    Velk::GUI::ILightWidget* light = m_host ? m_host->GetLightWidget() : nullptr;
    bool result = true;
    m_nestedRoot = false;
    const Velk::Containers::CNamedAttributes none;
    if (lightMode && !IsAttributeTrue(attributes, "system_widget") && !light && native) {
        m_nestedRoot = true;
        result = handler.AttachWindowWidget(native, none, resizable, true, true, false, false);
        auto* root = new Velk::GUI::LightWidgets::CGraphicsLightWidget(
            CSkinUIElementsHandler::CreateEmptyGraphics(true, false), true);
        root->SetSize(size);
        result = handler.AttachLightWidget(root, attributes, false, resizable, true, true, true) && result;
    } else if (lightMode && !light && !native) {
        // Nothing to attach the skin to.
    } else if (light && native) {
        native->SetSize(size);
        result = handler.ApplyNativeWidgetAttributes(*native, attributes, rightClick);
        result = handler.AttachWidget(native, light, attributes, resizable, true, true, false, false) && result;
    } else if (light) {
        light->SetSize(size);
        result = handler.AttachLightWidget(light, attributes, rightClick, resizable, true, true, false);
    } else if (native) {
        native->SetSize(size);
        result = handler.ApplyNativeWidgetAttributes(*native, attributes, rightClick);
        result = handler.AttachWindowWidget(native, attributes, resizable, true, true, false, false) && result;
    }
    if (handler.IsTopLevelTree() && handler.GetContainerDepth() > 0) {
        if (Velk::Layout::IGroupLayoutCell* top = handler.GetContainer()) {
            top->Show(false);
            prepared.container = top;
            handler.SetHandlerState(prepared);
        }
    }
    return result;
}

bool CSkinUIFactory::PublishWindowObjects(const IConstNamedAttributes& attributes, double opacity)
{
    CSkinModelFactory& factory = m_handler.GetModelFactory();
    ISkinModel* model = factory.GetModel();
    if (!model || !m_host)
        return true;
    ISkinModelExposure& required = factory.GetRequiredIdSet();
    bool result = true;
    using Velk::DataModel::Objects::CParamInfo;
    using Velk::DataModel::Objects::IConstParamInfo;
    if (factory.IsRequired("window.opacity") && !model->GetObjectsDictionary().GetObject("window.opacity")) {
        CParamInfo info;
        info.SetType(2);
        info.SetName("Window Opacity");
        result = factory.ApplyObjectAttributesWithPrefix(info, attributes, "window.opacity") && result;
        info.SetMin(0.0);
        info.SetMax(1.0);
        info.SetValueToText(new Velk::DataModel::Objects::CParamValueToText("%.2f", false, "{value}"), true);
        info.SetDefault(opacity);
        info.SetType(2);
        auto* wrapper = Velk::DataModel::CreateCaptureValueWrapper<IConstParamInfo, ISkinWidget, double, double>(
            m_host, info, [](const ISkinWidget& host) { return host.GetOpacity(); },
            [](ISkinWidget& host, double value) { host.SetOpacity(value); });
        result = model->AddParam("window.opacity", wrapper, &required, true) && result;
    }
    if (factory.IsRequired("window.loaded")) {
        CParamInfo info;
        info.SetType(2);
        info.SetName("Window Loaded");
        info.SetMin(0.0);
        info.SetMax(1.0);
        info.SetDefault(0.0);
        info.SetValueToText(new Velk::DataModel::Objects::CEnumToText("Not loaded;Loaded"), true);
        info.SetType(0);
        auto* wrapper = Velk::DataModel::CreateConstCaptureValueWrapper<IConstParamInfo, ISkinWidget, bool>(
            m_host, info, [](const ISkinWidget& host) { return host.IsLoaded(); }, &m_host->GetLoadedEventProvider());
        result = model->AddConstParam("window.loaded", wrapper, &required, true) && result;
    }
    return result;
}

bool CSkinUIFactory::EndSkin()
{
    m_handler.PopPlacementContext();
    if (m_nestedRoot) {
        m_handler.PopPlacementContext();
        m_handler.PopStyleContext();
    }
    m_handler.PopStyleContext();
    return m_handler.CompleteSkin();
}

} // namespace Velk::AppEngine
