// The plain widget elements of skins (WIDGET, IMAGE, IMAGE_GROUP_BOX, TEXT,
// TEXT_FIELD, TEXT_EDIT_BOX, CANVAS and svg) and the text, font, image and
// size steps other builders share.
#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/model/IAppScriptEngine.h"
#include "appengine/model/ISkinModel.h"
#include "appengine/parser/CSkinParser.h"
#include "appengine/parser/CSkinParserToXmlString.h"
#include "appengine/parser/IParsedTemplate.h"
#include "appengine/parser/SkinAttributeReaders.h"
#include "appengine/publish/PublishColorComponents.h"
#include "appengine/publish/PublishFontProperties.h"
#include "appengine/skinui/CScriptCanvasGraphics.h"
#include "appengine/skinui/CSkinUIElementsHandler.h"
#include "appengine/skinui/ISkinResourceProvider.h"
#include "appengine/skinui/SkinElementImages.h"
#include "appengine/skinui/SkinFontAttributes.h"
#include "appengine/skinui/SkinTextAttributes.h"
#include "appengine/skinwidget/ISkinUI.h"
#include "appengine/wrappers/TCaptureValueWrapper.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/events/ICommand.h"
#include "core/events/TCommand.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/actions/CAction.h"
#include "datamodel/objects/CStringInfo.h"
#include "graphics/drawers/CSVGGraphics.h"
#include "graphics/drawers/CTextDrawer.h"
#include "graphics/fonts/CSharedFont.h"
#include "graphics/images/ISharedImageResource.h"
#include "gui/controls/CTooltip.h"
#include "gui/lightwidgets/CGraphicsLightWidget.h"
#include "widgets/composition/C2DEmptyGraphics.h"
#include "widgets/groupbox/CGUIImageGroupBox.h"
#include "widgets/native/CGUISysControls.h"
#include "widgets/text/CGUIStringViewer.h"

#include <memory>
#include <string>
#include <vector>

namespace Velk::AppEngine {

using H = CSkinUIElementsHandler;
using Velk::CoreUtilities::IsNullOrEmpty;

namespace {

std::string Identifier(const char* id, const char* suffix)
{
    return std::string(id ? id : "") + suffix;
}

// Colour getters and setters of the drawers, for the published components.
struct SColorDrawerColor
{
    Velk::Graphics::CColor3 operator()(Velk::Graphics::CColorDrawer& d) const { return d.GetColor(); }
};
struct SSetColorDrawerColor
{
    void operator()(Velk::Graphics::CColorDrawer& d, const Velk::Graphics::CColor3& c) const { d.SetColor(c); }
};

} // namespace

// ------------------------------------------------------------------ shared steps

Velk::Graphics::I2DGraphics* H::CreateEmptyGraphics(bool transparent, bool hitTestable)
{
    return new Velk::Graphics::C2DEmptyGraphics(transparent, hitTestable);
}

void H::LoadElementImage(const Attributes& attributes, const std::vector<const char*>& nameParts,
                         Velk::Graphics::ISharedImageResource*& image, Velk::Graphics::ISharedImageResource*& mouseMask)
{
    image = nullptr;
    mouseMask = nullptr;
    Velk::Graphics::IGraphicResourcesManager* resources =
        m_resources ? m_resources->GetGraphicResourcesManager() : nullptr;
    if (!resources || !m_parser)
        return;
    Velk::AppEngine::LoadElementImage(*m_parser, *resources, PixelScaleFactor(), attributes, nameParts, image,
                                      mouseMask);
}

const Velk::Graphics::IFontDescription& H::GetTooltipFont()
{
    // Made once: it takes native windows.
    if (!m_tooltipFont)
        m_tooltipFont.reset(Velk::GUI::Widgets::CreateDefaultTooltipFont());
    return m_tooltipFont->GetDescription();
}

void H::ApplyWidgetSize(Velk::Graphics::I2DSize& size, const Attributes& attributes)
{
    Velk::AppEngine::ApplyWidgetSize(size, attributes, PixelScaleFactor(),
                                     m_parser ? m_parser->GetCurrentElementName() : "", m_log);
}

void H::ApplyFontAttributes(Velk::Graphics::IFontDescription& font, int32_t& sizeMode, const Attributes& attributes)
{
    Velk::AppEngine::ApplyFontAttributes(font, sizeMode, attributes, PixelScaleFactor(),
                                         m_parser ? m_parser->GetCurrentElementName() : "", m_log);
}

bool H::ApplyTextDrawerAttributes(Velk::Graphics::CTextDrawer& drawer, const Attributes& attributes)
{
    CTextStyle style;
    style.font = GetCurrentFont();
    style.textColor = GetTextColor();
    style.escapement = GetEscapement();
    style.opacity = GetHostOpacity();
    const bool background = Velk::AppEngine::ApplyTextDrawerAttributes(drawer, attributes, style);

    CSkinModelFactory& factory = GetModelFactory();
    const char* id = attributes.GetValue("id");
    bool result = PublishFontProperties(factory, PixelScaleFactor(), id, attributes, &drawer);
    if (!IsNullOrEmpty(id)) {
        using Velk::Graphics::CTextDrawer;
        const auto getText = [](CTextDrawer& d) { return d.GetTextColor(); };
        const auto setText = [](CTextDrawer& d, const Velk::Graphics::CColor3& c) { d.SetTextColor(c); };
        result = PublishColorComponents(factory, Identifier(id, ".text_color").c_str(), attributes, &drawer, getText,
                                        setText) &&
                 result;
        if (background) {
            const auto getBack = [](CTextDrawer& d) { return d.GetBackgroundColor(); };
            const auto setBack = [](CTextDrawer& d, const Velk::Graphics::CColor3& c) { d.SetBackgroundColor(c); };
            result = PublishColorComponents(factory, Identifier(id, ".background_color").c_str(), attributes,
                                            &drawer, getBack, setBack) &&
                     result;
        }
    }
    return result;
}

void H::ApplyTextSize(Velk::Graphics::CTextDrawer& drawer, const Attributes& attributes, bool& layoutWidth,
                      bool& layoutHeight)
{
    bool widthGiven = false, heightGiven = false;
    Velk::AppEngine::ApplyTextSize(drawer, attributes, PixelScaleFactor(), widthGiven, heightGiven);
    // A given size goes into the cell now, at the scale the drawer was sized
    // at: a cell that followed the widget would scale it a second time when
    // placed. A size of -1 (0 pixels) leaves the axis to the layout.
    Velk::Core::C2DSize size;
    drawer.GetSize(size);
    layoutWidth = widthGiven && size.width == 0;
    layoutHeight = heightGiven && size.height == 0;
}

bool H::SetUpTextEditBox(Velk::GUI::Widgets::CTextEditBoxBase& editBox, const Attributes& attributes)
{
    CTextStyle style;
    style.font = GetCurrentFont();
    style.textColor = GetTextColor();
    ApplyTextEditBoxAttributes(editBox, attributes, style);
    const bool applied = ApplyNativeWidgetAttributes(editBox, attributes, true);
    ApplyWidgetSize(editBox, attributes);
    const bool attached = AttachWindowWidget(&editBox, attributes, false, true, true, true, true);
    const bool published =
        PublishFontProperties(GetModelFactory(), PixelScaleFactor(), attributes.GetValue("id"), attributes, &editBox);
    return applied && attached && published;
}

// ------------------------------------------------------------------ elements

bool H::StartWidget(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    const char* id = attributes.GetValue("id");
    Velk::Graphics::I2DGraphics* drawer = nullptr;
    bool published = true;
    if (IsNullOrEmpty(attributes.GetValue("background_color"))) {
        drawer = CreateEmptyGraphics(true, true);
    } else {
        Velk::Graphics::CColor3 color;
        ReadColorAttribute(color, attributes, "background_color", Velk::Graphics::CColor3());
        auto* fill = new Velk::Graphics::CColorDrawer(color, true);
        drawer = fill;
        if (!IsNullOrEmpty(id))
            published = PublishColorComponents(GetModelFactory(), Identifier(id, ".background_color").c_str(),
                                               attributes, fill, SColorDrawerColor(), SSetColorDrawerColor());
    }
    auto* widget = new Velk::GUI::LightWidgets::CGraphicsLightWidget(drawer, true);
    ApplyWidgetSize(*widget, attributes);
    const bool attached = AttachLightWidget(widget, attributes, false, true, true, true, true);
    return published && attached;
}

bool H::StartImage(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    auto* widget = new Velk::GUI::LightWidgets::CBitmapLightWidget();
    Velk::Graphics::ISharedImageResource* image = nullptr;
    Velk::Graphics::ISharedImageResource* mouseMask = nullptr;
    LoadElementImage(attributes, {"image"}, image, mouseMask);
    Velk::Graphics::CImageGraphics& drawer = widget->m_imageDrawer;
    drawer.SetImage(image, mouseMask);
    const bool repeat = IsAttributeTrue(attributes, "repeat");
    if (repeat)
        drawer.SetFillMode(Velk::Graphics::CImageGraphics::kFillRepeat);
    if (IsAttributeTrue(attributes, "stretch"))
        drawer.SetFillMode(Velk::Graphics::CImageGraphics::kFillScaled);
    drawer.FitToImage();
    ApplyWidgetSize(*widget, attributes);
    return AttachLightWidget(widget, attributes, false, repeat, true, true, true);
}

bool H::StartImageGroupBox(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    auto* box = new Velk::DataModel::GUIWidgets::CGUIImageGroupBox();
    static const char* const kPieces[] = {"_top_left", "_top",         "_top_right", "_left",        "_center",
                                          "_right",    "_bottom_left", "_bottom",    "_bottom_right"};
    for (int32_t i = 0; i < int32_t(std::size(kPieces)); ++i) {
        Velk::Graphics::ISharedImageResource* image = nullptr;
        Velk::Graphics::ISharedImageResource* mouseMask = nullptr;
        LoadElementImage(attributes, {"image", kPieces[i]}, image, mouseMask);
        box->GetGroupBoxGraphics().SetImage(i, image, mouseMask);
    }
    if (IsAttributeTrue(attributes, "stretch"))
        box->GetGroupBoxGraphics().SetFillMode(2);
    ApplyWidgetSize(*box, attributes);
    return AttachLightWidget(box, attributes, false, true, true, true, true);
}

bool H::StartText(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    Velk::GUI::ILightWidget* widget = nullptr;
    Velk::Graphics::CTextDrawer* drawer = nullptr;
    if (IsNullOrEmpty(attributes.GetValue("string_id"))) {
        auto* text = new Velk::GUI::LightWidgets::CTextLightWidget(true, false);
        const char* value = attributes.GetValue("value");
        text->m_text.SetValue(value ? value : "");
        widget = text;
        drawer = &text->m_textDrawer;
    } else {
        auto* viewer = new Velk::DataModel::GUIWidgets::CGUIStringViewer();
        BindString("string_id", viewer->GetViewer(), attributes);
        widget = viewer;
        drawer = &viewer->GetTextDrawer();
    }
    const bool published = ApplyTextDrawerAttributes(*drawer, attributes);
    bool layoutWidth = false, layoutHeight = false;
    ApplyTextSize(*drawer, attributes, layoutWidth, layoutHeight);
    const bool attached = AttachLightWidget(widget, attributes, false, false, !layoutWidth, !layoutHeight, true);
    return published && attached;
}

bool H::StartTextField(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    auto* field = new Velk::DataModel::GUIWidgets::CGUIStringEditableViewer();
    BindEditableString("string_id", field->GetStringControl(), attributes);
    const bool published = ApplyTextDrawerAttributes(field->GetTextDrawer(), attributes);
    bool layoutWidth = false, layoutHeight = false;
    ApplyTextSize(field->GetTextDrawer(), attributes, layoutWidth, layoutHeight);
    const bool attached = AttachLightWidget(field, attributes, true, false, !layoutWidth, !layoutHeight, true);
    if (m_skinUI)
        m_skinUI->AddCaptureSource(&field->GetStringControl());
    return published && attached;
}

bool H::StartTextEditBox(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    auto* box = new Velk::DataModel::GUIWidgets::CGUISysStringEditBox(nullptr);
    BindEditableString("string_id", box->GetControl(), attributes);
    const bool result = SetUpTextEditBox(*box, attributes);
    if (m_skinUI)
        m_skinUI->AddCaptureSource(&box->GetControl());
    return result;
}

// A render script of a canvas or 3D object: compiled with the library it draws
// through, owned by the model; a prototype item compiles nothing.
Velk::Core::ICommand* H::CompileRenderScript(IAppScriptEngine& engine, const char* script, const char* library,
                                             const Attributes& attributes)
{
    CSkinModelFactory& factory = GetModelFactory();
    factory.AddIdentifiers(attributes.GetValue("requires"), &factory.GetExposedIdSet());
    engine.RequireLibrary(library, m_log);
    if (factory.IsPrototypeBuild())
        return nullptr;
    Velk::Core::ICommand* command =
        engine.CreateScriptCommand(script, attributes.GetValue("id"), m_parser ? m_parser->GetCurrentFilePath() : "",
                                   m_parser ? m_parser->GetCurrentLineNumber() - 1 : 0);
    if (command)
        factory.HandToModel(command);
    return command;
}

bool H::StartCanvas(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    CSkinModelFactory& factory = GetModelFactory();
    ISkinModel* model = factory.GetTargetModel();
    IAppScriptEngine* engine = model ? factory.GetScriptEngine() : nullptr;
    // Without a widget the element's end still pops a placement: it gets
    // the current one again, so that its parent's stays.
    const auto keepPlacement = [this] {
        PushPlacementContext(SPlacementFrame{GetWindowHost(), GetWidgetHost(), GetLightWidgetHost(), GetHostExtra()},
                             GetLastCreated());
    };
    if (!engine) {
        Log(0, "No script engine available, cannot use script canvas.");
        keepPlacement();
        return true;
    }
    const char* script = attributes.GetValue("render_script");
    if (IsNullOrEmpty(script)) {
        Log(0, "render_script attribute is empty");
        keepPlacement();
        return false;
    }
    const char* id = attributes.GetValue("id");
    Velk::Core::ICommand* command = CompileRenderScript(*engine, script, "Vk::Graphics", attributes);
    auto* canvas =
        new CScriptCanvasGraphics(command, !IsAttributeFalse(attributes, "transparent"),
                                  IsAttributeTrue(attributes, "mouse_sensitive"));
    canvas->SetScriptHandlesOpacity(IsAttributeTrue(attributes, "script_handles_opacity"));
    canvas->SetCanvasScale(PixelScaleFactor());
    if (const Velk::Graphics::IFont* font = GetCurrentFont())
        canvas->SetFont(*font);
    canvas->SetTextColor(GetTextColor());
    // The script belongs to the model: the canvas lets go of it first.
    if (m_skinUI && command)
        m_skinUI->AddDisconnectCommand(
            new Velk::Core::TCommand<Velk::Core::IDisconnect>(canvas, &Velk::Core::IDisconnect::Disconnect));
    auto* widget = new Velk::GUI::LightWidgets::CGraphicsLightWidget(canvas, true);
    ApplyWidgetSize(*widget, attributes);
    bool result = AttachLightWidget(widget, attributes, false, true, true, true, true);
    if (IsNullOrEmpty(id))
        return result;
    const std::string invalidate = Identifier(id, ".Invalidate");
    if (model && factory.IsRequired(invalidate.c_str())) {
        auto* action = new Velk::DataModel::Objects::CAction(
            new Velk::Core::TCommand<CScriptCanvasGraphics>(canvas, &CScriptCanvasGraphics::Invalidate), true);
        action->GetWritableInfo().SetName("Invalidate");
        result = model->AddActionWithDisconnect(invalidate.c_str(), action, &factory.GetRequiredIdSet(), true) &&
                 result;
    }
    result = PublishFontProperties(factory, PixelScaleFactor(), id, attributes, canvas) && result;
    const auto getColor = [](CScriptCanvasGraphics& c) { return c.GetTextColor(); };
    const auto setColor = [](CScriptCanvasGraphics& c, const Velk::Graphics::CColor3& color) { c.SetTextColor(color); };
    result = PublishColorComponents(factory, Identifier(id, ".text_color").c_str(), attributes, canvas, getColor,
                                    setColor) &&
             result;
    return result;
}

bool H::StartSvg(const Attributes& attributes)
{
    if (m_parser)
        m_parser->StartRecordingContent(nullptr);
    m_pendingAttributes = attributes;
    return true;
}

bool H::EndSvg()
{
    const Attributes* recordedAttributes = nullptr;
    std::unique_ptr<IParsedTemplate> content(m_parser ? m_parser->StopRecordingContent(recordedAttributes) : nullptr);
    bool result = true;
    std::string text;
    if (content) {
        {
            CSkinParserToXmlString writer(m_log);
            writer.ReportUnknownTags = false;
            std::unique_ptr<IParsedTemplateInstance> replay(content->CreateInstance(nullptr, &writer));
            if (replay && replay->Run())
                text = writer.GetXmlText();
        }
        // An element without inner elements has nothing to draw.
        if (text.empty())
            content.reset();
    }
    if (content) {
        const Attributes& attributes = m_pendingAttributes;
        Velk::Containers::CNamedAttributes svgAttributes(attributes);
        svgAttributes.Remove("width");
        svgAttributes.Remove("height");
        PushStyleContext(attributes, false);
        const double scale = PixelScaleFactor();
        auto* svg = new Velk::Graphics::CSVGSourceGraphics();
        svg->SetSource(text.c_str(), &svgAttributes);
        svg->SetScale(scale);
        Velk::Graphics::CColor3 color;
        ReadColorAttribute(color, attributes, "currentcolor", GetTextColor());
        svg->SetColor(color);
        svg->SetMessageLog(m_log, attributes.GetValue("id"));
        auto* widget = new Velk::GUI::LightWidgets::CGraphicsLightWidget(svg, true);
        const double margin = GetFloatAttribute(attributes, "margin", 0.0);
        const double hMargin = GetFloatAttribute(attributes, "h_margin", margin);
        const double vMargin = GetFloatAttribute(attributes, "v_margin", margin);
        svg->SetHorizontalMargin(std::isfinite(hMargin) ? hMargin * scale : 0.0);
        svg->SetVerticalMargin(std::isfinite(vMargin) ? vMargin * scale : 0.0);
        ApplyWidgetSize(*widget, attributes);
        result = AttachLightWidget(widget, attributes, false, false, true, true, true);
        PopPlacementContext();
        PopStyleContext();

        const char* id = attributes.GetValue("id");
        CSkinModelFactory& factory = GetModelFactory();
        ISkinModel* model = factory.GetTargetModel();
        const std::string inner = Identifier(id, ".innerSVG");
        if (!IsNullOrEmpty(id) && model && factory.IsRequired(inner.c_str())) {
            Velk::DataModel::Objects::CStringInfo info;
            info.SetName(inner.c_str());
            info.SetDefaultValue(text.c_str());
            const auto get = [](Velk::Graphics::CSVGSourceGraphics& s) { return s.GetContent(); };
            const auto set = [](Velk::Graphics::CSVGSourceGraphics& s, const char* value) {
                s.SetContent(value ? value : "");
            };
            auto* wrapper = Velk::DataModel::CreateCaptureValueWrapper<Velk::DataModel::Objects::IConstStringInfo,
                                                                       Velk::Graphics::CSVGSourceGraphics,
                                                                       const char*, const char*>(svg, info, get, set);
            result = model->AddString(inner.c_str(), wrapper, &factory.GetRequiredIdSet(), true) && result;
        }
        if (!IsNullOrEmpty(id)) {
            const auto getColor = [](Velk::Graphics::CSVGSourceGraphics& s) { return s.GetColor(); };
            const auto setColor = [](Velk::Graphics::CSVGSourceGraphics& s, const Velk::Graphics::CColor3& c) {
                s.SetColor(c);
            };
            result = PublishColorComponents(factory, Identifier(id, ".currentcolor").c_str(), attributes, svg,
                                            getColor, setColor) &&
                     result;
        }
    }
    m_pendingAttributes.Clear();
    return result;
}

} // namespace Velk::AppEngine
