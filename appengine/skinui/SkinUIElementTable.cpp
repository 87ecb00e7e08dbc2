// The UI element table of the parse pass, the end commands, and the smaller
// table of the pre-parse pass that only collects identifiers.
#include "appengine/parser/SkinAttributeReaders.h"
#include "appengine/skinui/CSkinUIElementsHandler.h"
#include "core/events/TArgReturnCommand.h"
#include "core/events/TReturnCommand.h"
#include "core/serialization/CMemMessageLog.h"

#include <string>

namespace Velk::AppEngine {

using H = CSkinUIElementsHandler;

namespace {

// Runs an element's start command; when it fails without a word in the log
// (some failures deep in the layout or a widget say nothing), it names the
// element and its line, so that no load fails silently.
class CCheckedStart : public CSkinParser::StartCommand
{
public:
    CCheckedStart(const char* element, H* handler, H::StartMember member)
        : m_element(element ? element : ""), m_handler(handler), m_member(member)
    {
    }
    bool Execute(const H::Attributes& attributes) override
    {
        if (!m_handler || !m_member)
            return false;
        auto* log = dynamic_cast<Velk::CoreUtilities::CMemMessageLog*>(m_handler->GetMessageLog());
        const int before = log ? log->CountMessages(0) : 0;
        const bool built = (m_handler->*m_member)(attributes);
        if (!built && log && log->CountMessages(0) == before) {
            std::string text = m_element + " could not be built";
            if (const CSkinParser* parser = m_handler->GetParser())
                text += " (line " + std::to_string(parser->GetCurrentLineNumber()) + ")";
            text += ": check its size, its place and its attributes.";
            log->Log(0, text.c_str(), 0);
        }
        return built;
    }

private:
    std::string m_element;
    H* m_handler;
    H::StartMember m_member;
};

} // namespace

bool H::RegisterStartHandler(CSkinParser& parser, const char* element, H* handler, StartMember member)
{
    return parser.SetElementStartHandler(element, new CCheckedStart(element, handler, member));
}

bool H::RegisterEndHandler(CSkinParser& parser, const char* element, H* handler, EndMember member)
{
    return parser.SetElementEndHandler(element, new Velk::Core::TReturnCommand<H, bool>(handler, member));
}

const std::vector<H::SElementRow>& H::GetElementTable()
{
    // The rows in the table's fixed order; the rows of elements whose
    // builders are not there yet are absent, so skins hear "unknown tag".
    static const std::vector<SElementRow> s_table = {
        {"LOAD_FONT", &H::StartLoadFont, nullptr},
        {"COLUMN", &H::StartColumn, &H::EndLayout},
        {"ROW", &H::StartRow, &H::EndLayout},
        {"CELL", &H::StartCell, &H::EndLayout},
        {"LAYER_STACK", &H::StartLayerStack, &H::EndLayout},
        {"TABLE", &H::StartTable, &H::EndTable},
        {"TABLE_ROW", &H::StartTableRow, &H::EndTableRow},
        {"IMAGE_GROUP_BOX", &H::StartImageGroupBox, &H::EndWidget},
        {"WIDGET", &H::StartWidget, &H::EndWidget},
        {"CANVAS", &H::StartCanvas, &H::EndWidget},
        {"svg", &H::StartSvg, &H::EndSvg},
        {"TEXT", &H::StartText, &H::EndWidget},
        {"TEXT_FIELD", &H::StartTextField, &H::EndWidget},
        {"TEXT_EDIT_BOX", &H::StartTextEditBox, &H::EndWidget},
        {"IMAGE", &H::StartImage, &H::EndWidget},
        // Parameter controls (skin controls issue)
        {"IMAGE_PARAM_BUTTON", &H::StartImageParamButton, &H::EndWidget},
        {"IMAGE_PARAM_TOGGLE_SWITCH", &H::StartImageParamToggleSwitch, &H::EndWidget},
        {"INVISIBLE_PARAM_TOGGLE_SWITCH", &H::StartInvisibleParamToggleSwitch, &H::EndWidget},
        {"IMAGE_PARAM_SLIDER", &H::StartImageParamSlider, &H::EndWidget},
        {"INVISIBLE_PARAM_SLIDER", &H::StartInvisibleParamSlider, &H::EndWidget},
        {"IMAGE_PARAM_METER", &H::StartImageParamMeter, &H::EndWidget},
        {"IMAGE_PARAM_LINEAR_METER", &H::StartImageParamLinearMeter, &H::EndWidget},
        {"IMAGE_PARAM_KNOB", &H::StartImageParamKnob, &H::EndWidget},
        {"INVISIBLE_PARAM_KNOB", &H::StartInvisibleParamKnob, &H::EndWidget},
        {"IMAGE_PARAM_MENU_BUTTON", &H::StartImageParamMenuButton, &H::EndWidget},
        {"INVISIBLE_PARAM_MENU_BUTTON", &H::StartInvisibleParamMenuButton, &H::EndWidget},
        {"INVISIBLE_PARAM_BUTTON", &H::StartInvisibleParamButton, &H::EndWidget},
        // Pads, texts, graphs and menus (skin controls issue)
        {"XYZ_PARAM_SCRATCH_PAD", &H::StartXyzParamScratchPad, &H::EndWidget},
        {"XYZ_IMAGE_PARAM_JOYSTICK", &H::StartXyzImageParamJoystick, &H::EndWidget},
        {"XYZ_PARAM_CLICK_PAD", &H::StartXyzParamClickPad, &H::EndWidget},
        {"XY_PARAM_PAD", &H::StartXyParamPad, &H::EndWidget},
        {"XY_ZOOM_SELECT_PAD", &H::StartXyZoomSelectPad, &H::EndWidget},
        {"PARAM_TEXT", &H::StartParamText, &H::EndWidget},
        {"PARAM_TEXT_EDIT_BOX", &H::StartParamTextEditBox, &H::EndWidget},
        {"PARAM_TEXT_CONTROL", &H::StartParamTextControl, &H::EndWidget},
        {"PARAM_TOOLTIP", &H::StartParamTooltip, &H::EndNothing},
        {"TOOLTIP", &H::StartTooltip, &H::EndNothing},
        {"GRID", &H::StartGrid, &H::EndWidget},
        {"CURVE_GRAPH", &H::StartCurveGraph, &H::EndWidget},
        {"XY_CURVES_GRAPH", &H::StartXyCurvesGraph, &H::EndWidget},
        {"IMAGE_ACTION_BUTTON", &H::StartImageActionButton, &H::EndWidget},
        {"INVISIBLE_ACTION_BUTTON", &H::StartInvisibleActionButton, &H::EndWidget},
        // Menus
        {"POPUP_MENU", &H::StartPopupMenu, &H::EndPopupMenu},
        {"MENU_ITEM", &H::StartMenuItem, &H::EndMenu},
        {"MENU_SEPARATOR", &H::StartMenuSeparator, nullptr},
        {"FILE_SELECT_MENU", &H::StartFileSelectMenu, &H::EndFileSelectMenu},
        // End of the skin controls rows before the collections.
        // 3D views and objects
        {"VIEW_3D", &H::StartView3D, &H::EndView3D},
        {"XY_CURVES_3D", &H::StartXyCurves3D, &H::End3DObject},
        {"COLOR_SURFACE_3D", &H::StartColorSurface3D, &H::End3DObject},
        {"GRID_3D", &H::StartGrid3D, &H::End3DObject},
        {"GL_OBJECT_3D", &H::StartGLObject3D, &H::End3DObject},
        {"COLLECTION", &H::StartCollection, &H::EndCollection},
        {"FOREACH", &H::StartForeach, &H::EndForeach},
        // Pads, texts, graphs and menus (skin controls issue)
        {"SYSTEM_PARAM_CHECKBOX", &H::StartSystemParamCheckbox, &H::EndWidget},
        {"SYSTEM_PARAM_DROPDOWN_LIST", &H::StartSystemParamDropdownList, &H::EndWidget},
        {"SYSTEM_ACTION_BUTTON", &H::StartSystemActionButton, &H::EndWidget},
        // Colour maps, curve grids, scales and rulers
        {"CURVE_GRID", &H::StartCurveGrid, &H::EndWidget},
        {"CURVE_OVER_TIME_COLOR_MAP", &H::StartCurveOverTimeColorMap, &H::EndWidget},
        {"SURFACE_COLORMAP_2DPLOT", &H::StartSurfaceColormap2DPlot, &H::EndWidget},
        {"COLOR_SCALE", &H::StartColorScale, &H::EndWidget},
        {"RULER", &H::StartRuler, &H::EndWidget},
        {"CURVE_XSCALE", &H::StartCurveXScale, &H::EndWidget},
        {"CURVE_YSCALE", &H::StartCurveYScale, &H::EndWidget},
        // Windows and sub-skins
        {"WINDOW", &H::StartWindow, &H::EndWindow},
        {"VUIML_WINDOW", &H::StartVuimlWindow, &H::EndWindow},
        {"VUIML_WIDGET", &H::StartVuimlWidget, &H::EndWidget},
    };
    return s_table;
}

void H::RegisterElementHandlers()
{
    if (!m_parser)
        return;
    m_modelFactory->RegisterModelElementHandlers();
    for (const SElementRow& row : GetElementTable()) {
        RegisterStartHandler(*m_parser, row.element, this, row.start);
        if (row.end)
            RegisterEndHandler(*m_parser, row.element, this, row.end);
    }
    RegisterCustomWidgetHandlers(false);
}

// -------------------------------------------------------------- end commands

bool H::EndLayout()
{
    PopStyleContext();
    return true;
}

bool H::EndTable()
{
    PopTable();
    PopStyleContext();
    return true;
}

bool H::EndTableRow()
{
    // The table stays the container of the next row.
    if (!m_fontStack.empty())
        m_fontStack.pop_back();
    if (!m_escapementStack.empty())
        m_escapementStack.pop_back();
    if (!m_textColorStack.empty())
        m_textColorStack.pop_back();
    return true;
}

bool H::EndWidget()
{
    PopPlacementContext();
    PopStyleContext();
    return true;
}

bool H::EndWindow()
{
    if (!IsPrototypeBuild())
        PopOpenList();
    PopPlacementContext();
    PopStyleContext();
    PopPlacementContext();
    PopStyleContext();
    return true;
}

// ----------------------------------------------------------------- pre-parse

bool H::CollectDragDropIds(const Attributes& attributes)
{
    m_modelFactory->AddIdentifiers(attributes.GetValue("drag_source_ids"));
    m_modelFactory->AddIdentifiers(attributes.GetValue("drop_target_ids"));
    if (attributes.GetValue("drop_target_ids")) {
        m_modelFactory->AddIdentifiers("alive");
        m_modelFactory->AddIdentifiers(attributes.GetValue("dropped_file_name_string_ids"));
        m_modelFactory->AddIdentifiers(attributes.GetValue("dropped_file_path_string_ids"));
    }
    return true;
}

bool H::PreParseDragDropElement(const Attributes& attributes)
{
    return CollectDragDropIds(attributes);
}

bool H::PreParseRequiresElement(const Attributes& attributes)
{
    m_modelFactory->PreParseScript(attributes);
    return CollectDragDropIds(attributes);
}

bool H::PreParseStringElement(const Attributes& attributes)
{
    m_modelFactory->AddRequiredIdFromAttribute(attributes, "string_id");
    return CollectDragDropIds(attributes);
}

void H::RegisterPreParseHandlers()
{
    if (!m_parser)
        return;
    m_modelFactory->RegisterPreParseElementHandlers();
    // The collectors of the elements this build knows; the others are
    // skipped silently in this pass.
    static const std::vector<SElementRow> s_table = {
        {"IMAGE_GROUP_BOX", &H::PreParseDragDropElement, nullptr},
        {"WIDGET", &H::PreParseDragDropElement, nullptr},
        {"svg", &H::PreParseDragDropElement, nullptr},
        {"IMAGE", &H::PreParseDragDropElement, nullptr},
        {"CANVAS", &H::PreParseRequiresElement, nullptr},
        {"TEXT", &H::PreParseStringElement, nullptr},
        {"TEXT_FIELD", &H::PreParseStringElement, nullptr},
        {"TEXT_EDIT_BOX", &H::PreParseStringElement, nullptr},
        // Parameter controls (skin controls issue)
        {"IMAGE_PARAM_BUTTON", &H::PreParseParamElement, nullptr},
        {"IMAGE_PARAM_TOGGLE_SWITCH", &H::PreParseParamElement, nullptr},
        {"INVISIBLE_PARAM_TOGGLE_SWITCH", &H::PreParseParamElement, nullptr},
        {"IMAGE_PARAM_SLIDER", &H::PreParseParamElement, nullptr},
        {"INVISIBLE_PARAM_SLIDER", &H::PreParseParamElement, nullptr},
        {"IMAGE_PARAM_METER", &H::PreParseParamElement, nullptr},
        {"IMAGE_PARAM_LINEAR_METER", &H::PreParseParamElement, nullptr},
        {"IMAGE_PARAM_KNOB", &H::PreParseParamElement, nullptr},
        {"INVISIBLE_PARAM_KNOB", &H::PreParseParamElement, nullptr},
        {"IMAGE_PARAM_MENU_BUTTON", &H::PreParseParamMenuButton, nullptr},
        {"INVISIBLE_PARAM_MENU_BUTTON", &H::PreParseParamMenuButton, nullptr},
        {"INVISIBLE_PARAM_BUTTON", &H::PreParseParamElement, nullptr},
        // Pads, texts, graphs and menus (skin controls issue)
        {"XYZ_PARAM_SCRATCH_PAD", &H::PreParsePadElement, nullptr},
        {"XYZ_IMAGE_PARAM_JOYSTICK", &H::PreParsePadElement, nullptr},
        {"XYZ_PARAM_CLICK_PAD", &H::PreParsePadElement, nullptr},
        {"XY_PARAM_PAD", &H::PreParsePadElement, nullptr},
        {"XY_ZOOM_SELECT_PAD", &H::PreParseZoomPadElement, nullptr},
        {"PARAM_TEXT", &H::PreParseValueTextElement, nullptr},
        {"PARAM_TEXT_EDIT_BOX", &H::PreParseValueTextElement, nullptr},
        {"PARAM_TEXT_CONTROL", &H::PreParseValueTextElement, nullptr},
        {"PARAM_TOOLTIP", &H::PreParseValueTextElement, nullptr},
        {"TOOLTIP", &H::PreParseStringElement, nullptr},
        {"SYSTEM_PARAM_CHECKBOX", &H::PreParseValueTextElement, nullptr},
        {"SYSTEM_PARAM_DROPDOWN_LIST", &H::PreParseValueTextElement, nullptr},
        {"GRID", &H::PreParseGridElement, nullptr},
        {"CURVE_GRAPH", &H::PreParseCurveElement, nullptr},
        {"XY_CURVES_GRAPH", &H::PreParseXYCurvesElement, nullptr},
        {"IMAGE_ACTION_BUTTON", &H::PreParseActionElement, nullptr},
        {"INVISIBLE_ACTION_BUTTON", &H::PreParseActionElement, nullptr},
        {"SYSTEM_ACTION_BUTTON", &H::PreParseActionElement, nullptr},
        // Menus
        {"MENU_ITEM", &H::PreParseMenuItem, nullptr},
        {"FILE_SELECT_MENU", &H::PreParseFileSelectMenu, nullptr},
        // Colour maps, curve grids, scales and rulers
        {"CURVE_GRID", &H::PreParseCurveElement, nullptr},
        {"CURVE_OVER_TIME_COLOR_MAP", &H::PreParseCurveElement, nullptr},
        {"SURFACE_COLORMAP_2DPLOT", &H::PreParseSurfaceElement, nullptr},
        {"COLOR_SCALE", &H::PreParseParamInfoElement, nullptr},
        {"RULER", &H::PreParseParamInfoElement, nullptr},
        {"CURVE_XSCALE", &H::PreParseCurveElement, nullptr},
        {"CURVE_YSCALE", &H::PreParseCurveElement, nullptr},
        // Windows and sub-skins
        {"WINDOW", &H::PreParseDragDropElement, nullptr},
        {"VUIML_WINDOW", &H::PreParseSubSkinWindow, nullptr},
        {"VUIML_WIDGET", &H::PreParseSubSkin, nullptr},
        // 3D views and objects
        {"VIEW_3D", &H::PreParseView3D, nullptr},
        {"XY_CURVES_3D", &H::PreParseXYCurvesElement, nullptr},
        {"COLOR_SURFACE_3D", &H::PreParseSurfaceElement, nullptr},
        {"GRID_3D", &H::PreParseGridElement, nullptr},
        {"GL_OBJECT_3D", &H::PreParseRequiresElement, nullptr},
    };
    for (const SElementRow& row : s_table)
        RegisterStartHandler(*m_parser, row.element, this, row.start);
    RegisterCustomWidgetHandlers(true);
}

void H::MakeWindowContentAttributes(Velk::Containers::CNamedAttributes& out, const Attributes& attributes)
{
    out = attributes;
    const char* id = attributes.GetValue("id");
    if (id && *id) {
        Velk::Core::CCharString content(id);
        content.Append(".content");
        out.SetValue("id", content.GetString());
    }
    for (const char* name : {"display", "visible", "opacity", "h_position", "v_position"})
        out.Remove(name);
    out.SetValue("mouse_sensitive", "true");
}

} // namespace Velk::AppEngine
