// WINDOW, VUIML_WIDGET and VUIML_WINDOW: top-level windows whose content is
// built from the element's children or loaded as a sub-skin, sub-skins inside
// a widget, and what they publish under their id.
#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/model/ISkinModel.h"
#include "appengine/parser/CSkinParser.h"
#include "appengine/parser/CSkinParserContext.h"
#include "appengine/parser/SkinAttributeReaders.h"
#include "appengine/publish/AttributeVocabularies.h"
#include "appengine/publish/CommonWidgetAttributes.h"
#include "appengine/skinui/CSkinUIElementsHandler.h"
#include "appengine/skinui/CWindowController.h"
#include "appengine/skinwidget/CGUISubSkinLightWidget.h"
#include "appengine/skinwidget/CSubSkinPersistentWrapper.h"
#include "appengine/skinwidget/ISkinUI.h"
#include "appengine/skinwidget/ISkinWidgetOpenList.h"
#include "appengine/wrappers/TCaptureValueWrapper.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/events/TIReturnCommand.h"
#include "core/ownership/TDestroyAdapter.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/objects/CEnumToText.h"
#include "datamodel/objects/CParamInfo.h"
#include "datamodel/objects/CParamValueToText.h"
#include "datamodel/objects/CStringInfo.h"
#include "gui/windows/WindowClasses.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace Velk::AppEngine {

using H = CSkinUIElementsHandler;
using namespace Velk::DataModel::Objects;
using Velk::DataModel::CreateCaptureValueWrapper;
using Velk::DataModel::CreateConstCaptureValueWrapper;

namespace {

const char* NonNull(const char* text)
{
    return text ? text : "";
}

// The sub-skin's load, run once the enclosing skin is built.
class CLoadWhenBuiltCommand : public Velk::Core::TIReturnCommand<bool>
{
public:
    CLoadWhenBuiltCommand(CGUISubSkinLightWidget* widget, Velk::Core::IMessageLog* log) : m_widget(widget), m_log(log)
    {
    }
    bool Execute() override { return m_widget->LoadWhenBuilt(m_log); }

private:
    CGUISubSkinLightWidget* m_widget;
    Velk::Core::IMessageLog* m_log;
};

// The rows of a window element: <id>.focus ... <id>.v_position.
class CWindowRows
{
public:
    CWindowRows(CSkinModelFactory& factory, CWindowController& controller, Velk::GUI::IWindow& window,
                const Velk::Containers::IConstNamedAttributes& attributes, const char* id)
        : m_factory(factory)
        , m_model(*factory.GetTargetModel())
        , m_filter(&factory.GetRequiredIdSet())
        , m_controller(controller)
        , m_window(window)
        , m_attributes(attributes)
        , m_id(id)
    {
    }

    std::string Full(const char* key) const { return m_id + "." + key; }
    bool Wanted(const char* key) const { return m_factory.IsRequired(Full(key).c_str()); }

    bool Describe(CParamInfo& info, const char* key, int type, double value)
    {
        info.SetName(Full(key).c_str());
        const bool described = m_factory.ApplyObjectAttributesWithPrefix(info, m_attributes, key);
        info.SetType(type);
        info.SetMin(0);
        info.SetMax(1);
        info.SetDefault(value);
        return described;
    }

    bool Focus()
    {
        if (!Wanted("focus"))
            return true;
        CParamInfo info;
        const bool ok = Describe(info, "focus", kParamTypeBoolean, m_window.HasFocus() ? 1 : 0);
        auto* object = CreateCaptureValueWrapper<IConstParamInfo, Velk::GUI::IWindow, bool, bool>(
            &m_window, info, [](Velk::GUI::IWindow& w) { return w.HasFocus(); },
            [](Velk::GUI::IWindow& w, bool focus) { w.SetFocus(focus); }, m_window.GetFocusChangedEvent());
        return m_model.AddParam(Full("focus").c_str(), object, m_filter, true) && ok;
    }

    bool Opacity()
    {
        if (!Wanted("opacity"))
            return true;
        CParamInfo info;
        const bool ok = Describe(info, "opacity", kParamTypeContinuous, m_window.GetOpacity());
        auto* object = CreateCaptureValueWrapper<IConstParamInfo, Velk::GUI::IWindow, float, float>(
            &m_window, info, [](Velk::GUI::IWindow& w) { return w.GetOpacity(); },
            [](Velk::GUI::IWindow& w, float opacity) { w.SetOpacity(opacity); }, m_window.GetOpacityChangedEvent());
        return m_model.AddParam(Full("opacity").c_str(), object, m_filter, true) && ok;
    }

    bool Visible()
    {
        if (!Wanted("visible"))
            return true;
        CParamInfo info;
        const bool ok = Describe(info, "visible", kParamTypeBoolean, m_controller.IsVisible() ? 1 : 0);
        auto* object = CreateCaptureValueWrapper<IConstParamInfo, CWindowController, bool, bool>(
            &m_controller, info, &CWindowController::IsVisible, &CWindowController::SetVisible,
            &m_controller.GetVisibilityChangedEvent());
        return m_model.AddParam(Full("visible").c_str(), object, m_filter, true) && ok;
    }

    bool Modal()
    {
        if (!Wanted("modal"))
            return true;
        CParamInfo info;
        const bool ok = Describe(info, "modal", kParamTypeBoolean, m_controller.IsModal() ? 1 : 0);
        auto* object = CreateCaptureValueWrapper<IConstParamInfo, CWindowController, bool, bool>(
            &m_controller, info, &CWindowController::IsModal, &CWindowController::SetModal);
        return m_model.AddParam(Full("modal").c_str(), object, m_filter, true) && ok;
    }

    bool Title()
    {
        if (!Wanted("title"))
            return true;
        CStringInfo info(Full("title").c_str(), nullptr, NonNull(m_window.GetTitle()));
        const bool ok = m_factory.ApplyObjectAttributesWithPrefix(info, m_attributes, "title");
        auto* object = CreateCaptureValueWrapper<IConstStringInfo, Velk::GUI::IWindow, const char*, const char*>(
            &m_window, info, [](Velk::GUI::IWindow& w) { return NonNull(w.GetTitle()); },
            [](Velk::GUI::IWindow& w, const char* title) { w.SetTitle(title); });
        return m_model.AddString(Full("title").c_str(), object, m_filter, true) && ok;
    }

    bool Position(const char* key, const char* name, bool horizontal)
    {
        if (!Wanted(key))
            return true;
        CParamInfo info;
        info.SetName(name);
        info.SetMin(0);
        info.SetMax(2147483647.0);
        info.SetDefault(horizontal ? m_controller.GetX() : m_controller.GetY());
        // The element's numbers refine the range and default.
        const std::string prefix = std::string(key) + ".";
        info.SetMin(GetFloatAttribute(m_attributes, (prefix + "min").c_str(), info.GetMin()));
        info.SetMax(GetFloatAttribute(m_attributes, (prefix + "max").c_str(), info.GetMax()));
        info.SetDefault(GetFloatAttribute(m_attributes, (prefix + "default").c_str(), info.GetDefault()));
        const bool ok = m_factory.ApplyObjectAttributesWithPrefix(info, m_attributes, key);
        info.SetValueToText(new CParamValueToText("%.0f", false, "{value}"), true);
        info.SetType(kParamTypeInteger);
        Velk::DataModel::ModelFaces::IParam* object =
            horizontal ? CreateCaptureValueWrapper<IConstParamInfo, CWindowController, double, double>(
                             &m_controller, info, &CWindowController::GetX, &CWindowController::SetX,
                             &m_controller.GetXChangedEvent())
                       : CreateCaptureValueWrapper<IConstParamInfo, CWindowController, double, double>(
                             &m_controller, info, &CWindowController::GetY, &CWindowController::SetY,
                             &m_controller.GetYChangedEvent());
        return m_model.AddParam(Full(key).c_str(), object, m_filter, true) && ok;
    }

private:
    CSkinModelFactory& m_factory;
    ISkinModel& m_model;
    ISkinModelExposure* m_filter;
    CWindowController& m_controller;
    Velk::GUI::IWindow& m_window;
    const Velk::Containers::IConstNamedAttributes& m_attributes;
    std::string m_id;
};

} // namespace

bool H::ReadWindowStyle(uint32_t& flags, const Attributes& attributes)
{
    using namespace Velk::GUI;
    flags = 0;
    if (!IsAttributeFalse(attributes, "enable_close"))
        flags |= kGenericCloseBox;
    if (!IsAttributeFalse(attributes, "enable_minimize"))
        flags |= kGenericMinimizeBox;
    if (!IsAttributeFalse(attributes, "enable_maximize"))
        flags |= kGenericMaximizeBox;
    if (!IsAttributeFalse(attributes, "enable_titlebar"))
        flags |= kGenericNotPopup;
    if (!IsAttributeFalse(attributes, "enable_sys_menu"))
        flags |= kGenericSystemMenu;
    if (IsAttributeTrue(attributes, "enable_resize"))
        flags |= kGenericThickFrame;
    if (IsAttributeTrue(attributes, "borderless"))
        flags |= kGenericNoBorder;
    if (IsAttributeTrue(attributes, "floating"))
        flags |= kGenericToolWindow;
    return true;
}

bool H::ApplyWindowAttributes(Velk::GUI::IWindow* window, const Attributes& attributes)
{
    if (!window)
        return false;
    bool result = true;
    auto* controller = new CWindowController(window);
    ISkinModel* model = m_modelFactory->GetTargetModel();
    if (model)
        model->AddDisconnect(controller, true);
    if (attributes.GetValue("visible"))
        controller->SetVisible(!IsAttributeFalse(attributes, "visible"));
    if (attributes.GetValue("modal")) {
        const bool modal = IsAttributeTrue(attributes, "modal");
        if (modal)
            controller->SetVisible(false);
        controller->SetModal(modal);
    }
    result = m_modelFactory->ExposeEnabledParam(*window, attributes, "") && result;
    float opacity = 1.0f;
    if (ReadOpacityText(attributes.GetValue("opacity"), opacity))
        window->SetOpacity(opacity);
    window->SetTitle(NonNull(attributes.GetValue("title")));

    // The window opens with its enclosing surface.
    if (ISkinWidgetOpenList* list = GetOpenList(); list && !IsPrototypeBuild()) {
        Velk::Core::TIReturnCommand<bool>* open = controller->CreateOpenCommand();
        if (m_skinUI)
            m_skinUI->AddOwnedObject(new Velk::CoreUtilities::TDestroyAdapter<Velk::Core::TIReturnCommand<bool>>(open));
        list->AddCommand(open);
    }

    const double x = GetFloatAttribute(attributes, "h_position", CWindowController::kUnset);
    const double y = GetFloatAttribute(attributes, "v_position", CWindowController::kUnset);
    if (!std::isnan(x))
        controller->SetX(x);
    if (!std::isnan(y))
        controller->SetY(y);
    controller->SetResetPositionOnClose(IsAttributeTrue(attributes, "reset_position_on_close"));
    if (!IsPrototypeBuild())
        PushOpenList(&controller->GetOpenList());

    const char* id = attributes.GetValue("id");
    if (Velk::CoreUtilities::IsNullOrEmpty(id) || !model)
        return result;
    controller->SetIdentifier(model, id);
    CWindowRows rows(*m_modelFactory, *controller, *window, attributes, id);
    bool ok = rows.Focus() && rows.Opacity() && rows.Visible() && rows.Modal() && rows.Title();
    if (ok) {
        ok = rows.Position("h_position", "H Position", true);
        ok = rows.Position("v_position", "V Position", false) && ok;
    }
    return ok && result;
}

// A window and the content widget it holds (a plain widget or a sub-skin).
bool H::StartWindowWithContent(const Attributes& attributes, bool (H::*startContent)(const Attributes&))
{
    PushStyleContext(attributes, true);
    auto* window = new Velk::GUI::CGenericWindow;
    uint32_t flags = 0;
    ReadWindowStyle(flags, attributes);
    window->SetCreationFlags(flags);
    // A row that could not be published fails the element, but the content
    // is still built: the end command closes both levels.
    const bool attached = AttachWindow(window, attributes);
    Velk::Containers::CNamedAttributes content;
    MakeWindowContentAttributes(content, attributes);
    return (this->*startContent)(content) && attached;
}

bool H::StartWindow(const Attributes& attributes)
{
    return StartWindowWithContent(attributes, &H::StartWidget);
}

bool H::StartVuimlWindow(const Attributes& attributes)
{
    return StartWindowWithContent(attributes, &H::StartVuimlWidget);
}

bool H::StartVuimlWidget(const Attributes& attributes)
{
    if (!StartWidget(attributes))
        return false;
    ISkinUI* host = m_parent ? m_parent : m_skinUI;
    auto* widget = new CGUISubSkinLightWidget(
        host, m_resources, GetHandlerState(),
        m_parser ? m_parser->CreateContextSnapshot(GetImportFlags(attributes)) : nullptr);
    widget->GetSkinHost().SetShowInfo(IsAttributeTrue(attributes, "show_info"));
    widget->GetSkinHost().SetShowWarnings(!IsAttributeFalse(attributes, "show_warnings"));
    widget->GetSkinHost().SetShowMessages(!IsAttributeFalse(attributes, "show_messages"));
    widget->GetSkinHost().SetLogFilePath(NonNull(attributes.GetValue("log_file_path")));
    widget->SetFallbackToDefault(IsAttributeTrue(attributes, "fallback_to_default"));
    widget->SetAllowRuntimeScripts(IsAttributeTrue(attributes, "allow_runtime_scripts"));
    widget->SetCustomActionFactories(m_modelFactory->GetApplicationActionFactories());
    widget->SetDefines(std::as_const(*m_modelFactory).GetDefines());
    if (m_parser)
        widget->SetBaseFolder(m_parser->GetSkinDirectory());
    widget->SetRootPath(NonNull(attributes.GetValue("root_path")));

    const char* src = attributes.GetValue("src");
    const char* inner = attributes.GetValue("innerVUIML");
    widget->SetTrustedText(NonNull(inner));
    if (!Velk::CoreUtilities::IsNullOrEmpty(src) || !Velk::CoreUtilities::IsNullOrEmpty(inner)) {
        if (Velk::CoreUtilities::IsNullOrEmpty(src)) {
            widget->InitSource(inner, CGUISubSkinLightWidget::kText);
        } else {
            widget->InitSource(src, CGUISubSkinLightWidget::kFile);
            widget->SetDefaultSource(src);
        }
        widget->SetLoadEnabledQuietly(!IsAttributeFalse(attributes, "load_enabled"));
        AddPostOpenCommand(new CLoadWhenBuiltCommand(widget, GetMessageLog()));
    }

    bool result = true;
    ISkinModel* model = m_modelFactory->GetTargetModel();
    if (model)
        model->AddDisconnect(widget, false);
    const char* id = attributes.GetValue("id");
    if (model && !Velk::CoreUtilities::IsNullOrEmpty(id)) {
        ISkinModelExposure* filter = &m_modelFactory->GetRequiredIdSet();
        const std::string prefix = std::string(id) + ".";
        const auto wanted = [&](const char* key) { return m_modelFactory->IsRequired((prefix + key).c_str()); };
        if (wanted("src")) {
            CStringInfo info((prefix + "src").c_str(), nullptr, NonNull(src));
            auto* object = CreateCaptureValueWrapper<IConstStringInfo, CGUISubSkinLightWidget, const char*, const char*>(
                widget, info, [](CGUISubSkinLightWidget& w) { return NonNull(w.GetSource()); },
                [](CGUISubSkinLightWidget& w, const char* text) {
                    w.SetSource(text, CGUISubSkinLightWidget::kFile, nullptr);
                },
                &widget->GetSourceChangedEvent());
            result = model->AddString((prefix + "src").c_str(), object, filter, true) && result;
        }
        if (wanted("innerVUIML")) {
            CStringInfo info((prefix + "innerVUIML").c_str(), nullptr, NonNull(inner));
            auto* object = CreateCaptureValueWrapper<IConstStringInfo, CGUISubSkinLightWidget, const char*, const char*>(
                widget, info, [](CGUISubSkinLightWidget& w) { return NonNull(w.GetInlineText()); },
                [](CGUISubSkinLightWidget& w, const char* text) {
                    w.SetSource(text, CGUISubSkinLightWidget::kText, nullptr);
                },
                &widget->GetInlineTextChangedEvent());
            result = model->AddString((prefix + "innerVUIML").c_str(), object, filter, true) && result;
        }
        if (wanted("load_enabled")) {
            CParamInfo info;
            info.SetName("Load Enabled");
            info.SetMin(0);
            info.SetMax(1);
            info.SetValueToText(new CEnumToText("Disabled;Enabled"), true);
            info.SetDefault(0);
            info.SetType(kParamTypeBoolean);
            auto* object = CreateCaptureValueWrapper<IConstParamInfo, CGUISubSkinLightWidget, bool, bool>(
                widget, info, &CGUISubSkinLightWidget::GetLoadEnabled, &CGUISubSkinLightWidget::SetLoadEnabled);
            result = model->AddParam((prefix + "load_enabled").c_str(), object, filter, true) && result;
        }
        if (wanted("loaded")) {
            CParamInfo info;
            info.SetName("Loaded");
            info.SetMin(0);
            info.SetMax(1);
            info.SetValueToText(new CEnumToText("Not loaded;Loaded"), true);
            info.SetDefault(0);
            info.SetType(kParamTypeBoolean);
            auto* object = CreateConstCaptureValueWrapper<IConstParamInfo, CGUISubSkinLightWidget, bool>(
                widget, info, [](CGUISubSkinLightWidget& w) { return w.GetSkinData().IsActive(); },
                &widget->GetSkinData().GetActiveChangedEvent());
            result = model->AddConstParam((prefix + "loaded").c_str(), object, filter, true) && result;
        }
        if (IsAttributeTrue(attributes, "persistent")) {
            auto* data = new CSubSkinPersistentWrapper(widget);
            result = m_modelFactory->ApplyObjectMetadataAttributes(data->GetWritableInfo(), attributes, nullptr) &&
                     result;
            const std::string key = prefix + "persistent_data";
            result = model->AddCustomProperty(key.c_str(), data, nullptr, true) && result;
            model->AddDisconnect(data, false);
            m_modelFactory->AddPersistentId(key.c_str());
        }
    }
    if (m_skinUI)
        m_skinUI->AddLightWidget(widget);
    return result;
}

bool H::PreParseSubSkin(const Attributes& attributes)
{
    bool result = CollectDragDropIds(attributes);
    const char* src = attributes.GetValue("src");
    const char* inner = attributes.GetValue("innerVUIML");
    if (Velk::CoreUtilities::IsNullOrEmpty(src) && Velk::CoreUtilities::IsNullOrEmpty(inner))
        return result;
    ISkinUI* host = m_parent ? m_parent : m_skinUI;
    CGUISubSkinLightWidget widget(host, m_resources, GetHandlerState(),
                                  m_parser ? m_parser->CreateContextSnapshot(GetImportFlags(attributes)) : nullptr);
    widget.SetCustomActionFactories(m_modelFactory->GetApplicationActionFactories());
    widget.SetDefines(std::as_const(*m_modelFactory).GetDefines());
    if (m_parser)
        widget.SetBaseFolder(m_parser->GetSkinDirectory());
    widget.SetRootPath(NonNull(attributes.GetValue("root_path")));
    const bool file = !Velk::CoreUtilities::IsNullOrEmpty(src);
    result = widget.PreParse(file ? src : inner, file ? CGUISubSkinLightWidget::kFile : CGUISubSkinLightWidget::kText,
                             m_log);
    if (result) {
        ISkinModel* model = m_modelFactory->GetModel();
        const char* name = model ? model->GetName() : nullptr;
        widget.GetSkinData().GetModel().GetRequiredIdSet().EnumerateIdentifiers(m_modelFactory->GetRequiredIdSet(),
                                                                               name, nullptr);
    }
    return result;
}

bool H::PreParseSubSkinWindow(const Attributes& attributes)
{
    Velk::Containers::CNamedAttributes content;
    MakeWindowContentAttributes(content, attributes);
    return PreParseSubSkin(content);
}

} // namespace Velk::AppEngine
