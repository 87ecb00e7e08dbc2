#pragma once

#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/parser/CSkinParser.h"
#include "appengine/skinui/CCustomWidgetType.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/events/TIReturnCommand.h"
#include "graphics/fonts/CSharedFont.h"
#include "graphics/surface/DrawingUtilities.h"

#include <deque>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Velk::Core {
class IMessageLog;
}

namespace Velk::Graphics {
class I2DDrawer;
class I2DGraphics;
class I2DSize;
class IFont;
class IFontDescription;
class ISharedImageResource;
class CTextDrawer;
} // namespace Velk::Graphics

namespace Velk::GUI {
class CLightWidgetLayoutCell;
class CWidgetLayoutCell;
class ILightWidget;
class IWidget;
class IWidgetBase;
class IWindow;
namespace Widgets {
class CTextEditBoxBase;
}
namespace OpenGL {
class I3DObject;
}
} // namespace Velk::GUI

namespace Velk::DataModel::Controls {
class CActionControl;
class CCurveViewer;
class CParamControl;
class CParamTextControl;
class CParamTextViewer;
class CParamViewer;
class CStringControl;
class CStringViewer;
class CSurfaceViewer;
class IParamViewerConfig;
class ICurveViewer;
} // namespace Velk::DataModel::Controls

namespace Velk::DataModel::GUIWidgets {
class CPushableWidgetState;
}

namespace Velk::GUI {
class ICursor;
}

namespace Velk::Layout {
class CGroupLayoutCell;
class CTableLayoutCell;
class IGroupLayoutCell;
class ILayoutCell;
class ILayoutOptions;
class ITableLayoutRow;
} // namespace Velk::Layout

// The shared value-text, button-image and tooltip steps.
namespace Velk::DataModel::GUIWidgets {
class CPushableImageWidgetGraphics;
}
namespace Velk::DataModel::Objects {
class CParamDataToText;
}
namespace Velk::GUI::Widgets {
class CTooltipBase;
}

namespace Velk::AppEngine {

class CCustomWidgetParser;
class CCustomWidgetType;
class ICustomWidgetFactory;
class ISkinResourceProvider;
class ISkinUI;
class ISkinWidget;
class ISkinWidgetOpenList;

// The object behind every UI element of a skin: it embeds the model factory,
// keeps the build context that nested elements share (stacks over a root
// state), registers the element handlers, and completes a skin after its
// root element closes. One load at a time, on the GUI thread.
//
// The builders of the elements are grouped by the file that defines them.
class CSkinUIElementsHandler
{
public:
    using Attributes = Velk::Containers::IConstNamedAttributes;
    using StartMember = bool (CSkinUIElementsHandler::*)(const Attributes&);
    using EndMember = bool (CSkinUIElementsHandler::*)();
    using ReturnCommand = Velk::Core::TIReturnCommand<bool>;

    // One level of widget placement.
    struct SPlacementFrame
    {
        Velk::GUI::IWindow* window = nullptr;
        Velk::GUI::IWidget* widget = nullptr;
        Velk::GUI::ILightWidget* lightContent = nullptr;
        void* extra = nullptr;
    };
    // The insertion points of one level: new siblings go after these (null:
    // at the end).
    struct SLayoutFrame
    {
        Velk::GUI::IWindow* lastWindow = nullptr;
        Velk::GUI::IWidget* lastWidget = nullptr;
        Velk::GUI::ILightWidget* lastLightWidget = nullptr;
        void* fourth = nullptr;
    };

    // One complete build state: the root state of a handler, or a snapshot
    // that a collection item or a sub-skin continues from. Owns its font.
    class CHandlerState
    {
    public:
        CHandlerState();
        CHandlerState(const CHandlerState& other);
        CHandlerState& operator=(const CHandlerState& other);
        ~CHandlerState();

        Velk::Layout::IGroupLayoutCell* container = nullptr;
        // The container's insertion point when the state was taken.
        Velk::Layout::ILayoutCell* containerInsertion = nullptr;
        Velk::Layout::CTableLayoutCell* table = nullptr;
        Velk::Layout::ITableLayoutRow* tableInsertion = nullptr;
        Velk::GUI::IWindow* window = nullptr;
        Velk::GUI::IWidget* widget = nullptr;
        Velk::GUI::ILightWidget* lightContent = nullptr;
        void* extra = nullptr;
        SLayoutFrame layoutFrame;
        void* scene3D = nullptr;
        Velk::GUI::OpenGL::I3DObject* object3D = nullptr;
        ISkinWidgetOpenList* openList = nullptr;
        std::unique_ptr<Velk::Graphics::CSharedFont> font;
        int32_t sizeMode = 1;
        double escapement = 0.0;
        Velk::Graphics::CColor3 textColor;
        bool lightWidgets = true;
    };

    // The parser, the log, the skin UI, the resources and the parent are not
    // owned; parent is null for a top-level skin.
    CSkinUIElementsHandler(Velk::Core::IMessageLog* log, CSkinParser* parser, ISkinUI* skinUI,
                           ISkinResourceProvider* resources, ISkinUI* parent);
    ~CSkinUIElementsHandler();
    CSkinUIElementsHandler(const CSkinUIElementsHandler&) = delete;
    CSkinUIElementsHandler& operator=(const CSkinUIElementsHandler&) = delete;

    // ---------------------------------------------------------------- frame
    CSkinModelFactory& GetModelFactory() { return *m_modelFactory; }
    CSkinParser* GetParser() const { return m_parser; }
    Velk::Core::IMessageLog* GetMessageLog() const { return m_log; }
    ISkinUI* GetSkinUI() const { return m_skinUI; }
    ISkinUI* GetParent() const { return m_parent; }
    ISkinResourceProvider* GetResourceProvider() const { return m_resources; }
    // The widget that shows the skin, when a loader serves one (not owned).
    void SetSkinHost(ISkinWidget* host) { m_skinHost = host; }
    ISkinWidget* GetSkinHost() const { return m_skinHost; }
    // Logs for the load (0 error, 1 warning, 2 information), level 0.
    void Log(int type, const char* text) const;
    // Whether the prototype item of a collection is being built.
    bool IsPrototypeBuild() const;

    // Empties the build context, destroys pending post-open commands and
    // resets the model factory.
    void ClearBuildContext();
    // Appended to the model factory's link commands (owned there when owned
    // is set; a borrowed command is only run).
    void AddLinkCommand(ReturnCommand* command, bool owned = true);
    // Run once by CompleteSkin (owned).
    void AddPostOpenCommand(ReturnCommand* command);
    void SetRootVisible(bool visible) { m_rootVisible = visible; }
    bool IsRootVisible() const { return m_rootVisible; }
    // The end of the root element, and of collection items: builds the model,
    // runs the post-open commands, shows the windows, builds the widgets.
    bool CompleteSkin();
    void SetTopLevelTree(bool topLevel) { m_topLevelTree = topLevel; }
    bool IsTopLevelTree() const { return m_topLevelTree; }
    void SetDialogParent(Velk::GUI::IWidget* parent) { m_dialogParent = parent; }
    Velk::GUI::IWidget* GetDialogParent() const { return m_dialogParent; }
    // Top-level cells (windows, elements placed outside any container) that
    // CompleteSkin lays out and shows (not owned).
    void AddWindow(Velk::Layout::ILayoutCell* window) { m_windows.push_back(window); }
    // The attributes an element start keeps for its end.
    Velk::Containers::CNamedAttributes& GetPendingAttributes() { return m_pendingAttributes; }

    // -------------------------------------------------------- build context
    Velk::GUI::IWindow* GetWindowHost() const;
    Velk::GUI::IWidget* GetWidgetHost() const;
    Velk::GUI::ILightWidget* GetLightWidgetHost() const;
    void* GetHostExtra() const;
    SLayoutFrame GetLastCreated() const;
    // The top of the font stack, or the root font.
    Velk::Graphics::CSharedFont* GetCurrentFont() const;
    int32_t GetCurrentSizeMode() const;
    Velk::Graphics::CColor3 GetTextColor() const;
    double GetEscapement() const;
    // The container stack's top, or the root container.
    Velk::Layout::IGroupLayoutCell* GetContainer() const;
    // The table stack's top, or the root table.
    Velk::Layout::CTableLayoutCell* GetCurrentTable() const;
    // The open-list stack's top, the root list, else the skin UI's list.
    ISkinWidgetOpenList* GetOpenList() const;
    double GetHostOpacity() const;
    CHandlerState GetHandlerState() const;
    CHandlerState GetItemHandlerState() const;
    void SetHandlerState(const CHandlerState& state);
    const CHandlerState& GetRootState() const { return m_rootState; }
    CHandlerState& GetRootState() { return m_rootState; }
    // Pushes that builders make directly.
    void PushTable(Velk::Layout::CTableLayoutCell* table) { m_tableStack.push_back(table); }
    void PopTable();
    void PushOpenList(ISkinWidgetOpenList* list) { m_openListStack.push_back(list); }
    void PopOpenList();
    void Push3DContext(void* scene);
    void PushPlacementContext(const SPlacementFrame& placement, const SLayoutFrame& layout);
    // Pops of the end commands; each tolerates empty stacks.
    void PopStyleContext();
    void Pop3DContext();
    void PopPlacementContext();
    // Queue the opening of a window or of a widget without its system window.
    void AddOpenWindowCommand(Velk::GUI::IWindow* window);
    void AddOpenWidgetCommand(Velk::GUI::IWidget* widget);
    size_t GetPlacementDepth() const { return m_placementStack.size(); }
    size_t GetContainerDepth() const { return m_containerStack.size(); }
    size_t GetFontDepth() const { return m_fontStack.size(); }

    // --------------------------------------------------------- style context
    // The element scaling times the scale of the current container (or of
    // the skin UI when there is none).
    double PixelScaleFactor() const;
    double GetElementScaling() const { return m_elementScaling; }
    void PushStyleContext(const Attributes& attributes, bool newSurface);
    // The options "SKIN" shares with "MODEL", and the skin UI's open list.
    bool ApplySkinOptions(const Attributes& attributes, bool collectionItem);
    bool StartLoadFont(const Attributes& attributes);

    // --------------------------------------------------------- element table
    void RegisterElementHandlers();
    void RegisterPreParseHandlers();
    // Takes effect at the next registration (the next load).
    bool RegisterCustomWidget(const char* name, const ICustomWidgetFactory* factory, bool owned);
    static bool RegisterStartHandler(CSkinParser& parser, const char* element, CSkinUIElementsHandler* handler,
                                     StartMember member);
    static bool RegisterEndHandler(CSkinParser& parser, const char* element, CSkinUIElementsHandler* handler,
                                   EndMember member);
    // The rows built so far, in table order (end may be null).
    struct SElementRow
    {
        const char* element;
        StartMember start;
        EndMember end;
    };
    static const std::vector<SElementRow>& GetElementTable();
    // End commands.
    bool EndLayout();
    bool EndTable();
    bool EndTableRow();
    bool EndWidget();
    bool EndWindow();
    bool EndNothing() { return true; }

    // ------------------------------------------------------------ pre-parse
    bool CollectDragDropIds(const Attributes& attributes);
    bool PreParseDragDropElement(const Attributes& attributes);
    bool PreParseRequiresElement(const Attributes& attributes);
    bool PreParseStringElement(const Attributes& attributes);
    // A window's content widget attributes.
    static void MakeWindowContentAttributes(Velk::Containers::CNamedAttributes& out, const Attributes& attributes);

    // ------------------------------------------------------------ placement
    bool AttachLightWidget(Velk::GUI::ILightWidget* widget, const Attributes& attributes, bool mouseSensitive,
                           bool resizable, bool layoutFlag1, bool layoutFlag2, bool registerWidget);
    bool AttachWidget(Velk::GUI::IWidget* widget, Velk::GUI::ILightWidget* lightContent, const Attributes& attributes,
                      bool resizable, bool layoutFlag1, bool layoutFlag2, bool openBySkin, bool ownedBySkin);
    bool AttachWindowWidget(Velk::GUI::IWidget* widget, const Attributes& attributes, bool resizable,
                            bool layoutFlag1, bool layoutFlag2, bool openBySkin, bool ownedBySkin);
    bool AttachWindow(Velk::GUI::IWindow* window, const Attributes& attributes);
    bool AddLayoutCell(Velk::Layout::IGroupLayoutCell* cell, const Attributes& attributes);
    // A cell nested beyond the layout budget: logged once per load, kept
    // outside every tree.
    void RefuseLayoutCell(Velk::Layout::IGroupLayoutCell* cell);
    // The cells this load holds from layout go back to updating, every size
    // to be taken again (CompleteSkin updates them).
    void ReleaseLayoutCells();

    // ======================================================================
    // j36b: common widget attributes (SkinUICommonWidgetSteps.cpp)
    bool ApplyLightWidgetAttributes(Velk::GUI::ILightWidget& widget, const Attributes& attributes,
                                    bool mouseSensitive);
    bool ApplyNativeWidgetAttributes(Velk::GUI::IWidget& widget, const Attributes& attributes, bool mouseSensitive);
    bool ApplyWidgetBaseAttributes(Velk::GUI::IWidgetBase& widget, const Attributes& attributes,
                                   bool mouseSensitive, Velk::Graphics::I2DDrawer* dragImage);

    // ======================================================================
    // Drag sources and drop targets of widgets (SkinUIDragDrop.cpp)
    // The drag source and the drop target the element asks for, their
    // deferred connections and, under its "id", their published state.
    // False when a publication failed.
    bool ApplyDragDropAttributes(Velk::GUI::IWidgetBase& widget, const Attributes& attributes,
                                 Velk::Graphics::I2DDrawer* dragImage);
    // The bit set of a "drag_operations" text (copy 1, move 2, link 4).
    static int ReadDragOperations(const char* text);

    // ======================================================================
    // j36c: layouts, tables, layout cells, builder support
    // (SkinUILayoutElements.cpp)
    bool StartColumn(const Attributes& attributes);
    bool StartRow(const Attributes& attributes);
    bool StartCell(const Attributes& attributes);
    bool StartLayerStack(const Attributes& attributes);
    bool StartGroupCell(const Attributes& attributes, int layoutType);
    bool StartTable(const Attributes& attributes);
    bool StartTableRow(const Attributes& attributes);
    bool ApplyCellAttributes(Velk::Layout::IGroupLayoutCell& cell, const Attributes& attributes);
    bool ApplyGroupAttributes(Velk::Layout::CGroupLayoutCell& cell, const Attributes& attributes);
    bool ApplyCellOptions(Velk::Layout::ILayoutOptions* options, const Attributes& attributes);
    // The layout cell of a new widget, placed in the current container; null
    // on failure (the cell may then exist already).
    Velk::GUI::CLightWidgetLayoutCell* CreateLightWidgetCell(Velk::GUI::ILightWidget* widget,
                                                              const Attributes& attributes, bool applySizeSwitches,
                                                              bool takeWidth, bool takeHeight);
    Velk::GUI::CWidgetLayoutCell* CreateWidgetCell(Velk::GUI::IWidget* widget, const Attributes& attributes,
                                                   bool applySizeSwitches, bool takeWidth, bool takeHeight);
    // Queues the connection of a control to the object named by the
    // attribute prefix + name (defined in SkinUIControlBinding.h).
    template <class TObject, class TControl>
    void ConnectByRef(const char* attributeName, TControl& control, const Attributes& attributes,
                      const char* prefix);
    // ConnectByRef for each kind of control (SkinUIControlBinding.cpp).
    void BindParam(const char* attributeName, Velk::DataModel::Controls::CParamControl& control,
                   const Attributes& attributes, const char* prefix = nullptr);
    void BindConstParam(const char* attributeName, Velk::DataModel::Controls::CParamViewer& control,
                        const Attributes& attributes, const char* prefix = nullptr);
    void BindParamViewer(const char* attributeName, Velk::DataModel::Controls::CParamTextViewer& control,
                         const Attributes& attributes, const char* prefix = nullptr);
    void BindParamTextControl(const char* attributeName, Velk::DataModel::Controls::CParamTextControl& control,
                              const Attributes& attributes, const char* prefix = nullptr);
    void BindString(const char* attributeName, Velk::DataModel::Controls::CStringViewer& control,
                    const Attributes& attributes, const char* prefix = nullptr);
    void BindEditableString(const char* attributeName, Velk::DataModel::Controls::CStringControl& control,
                            const Attributes& attributes, const char* prefix = nullptr);
    void BindCurve(const char* attributeName, Velk::DataModel::Controls::CCurveViewer& control,
                   const Attributes& attributes, const char* prefix = nullptr);
    void BindSurface(const char* attributeName, Velk::DataModel::Controls::CSurfaceViewer& control,
                     const Attributes& attributes, const char* prefix = nullptr);
    // "action_id" also reads "action", which wins.
    void BindAction(const char* attributeName, Velk::DataModel::Controls::CActionControl& control,
                    const Attributes& attributes, const char* prefix = nullptr);

    // ======================================================================
    // j36d: widgets, texts, images, canvas, svg, drawables, text and size
    // attributes (SkinUIWidgetElements.cpp)
    bool StartWidget(const Attributes& attributes);
    bool StartImage(const Attributes& attributes);
    bool StartImageGroupBox(const Attributes& attributes);
    bool StartText(const Attributes& attributes);
    bool StartTextField(const Attributes& attributes);
    bool StartTextEditBox(const Attributes& attributes);
    bool StartCanvas(const Attributes& attributes);
    bool StartSvg(const Attributes& attributes);
    bool EndSvg();
    // A drawer that draws nothing (owned by the caller).
    static Velk::Graphics::I2DGraphics* CreateEmptyGraphics(bool transparent, bool hitTestable);
    // The image (with its mask) and the mouse mask of the element; new
    // references (the caller's) or null.
    void LoadElementImage(const Attributes& attributes, const std::vector<const char*>& nameParts,
                          Velk::Graphics::ISharedImageResource*& image,
                          Velk::Graphics::ISharedImageResource*& mouseMask);
    const Velk::Graphics::IFontDescription& GetTooltipFont();
    void ApplyWidgetSize(Velk::Graphics::I2DSize& size, const Attributes& attributes);
    void ApplyFontAttributes(Velk::Graphics::IFontDescription& font, int32_t& sizeMode, const Attributes& attributes);
    bool ApplyTextDrawerAttributes(Velk::Graphics::CTextDrawer& drawer, const Attributes& attributes);
    // layoutWidth, layoutHeight: the axes left to the layout (given as -1).
    void ApplyTextSize(Velk::Graphics::CTextDrawer& drawer, const Attributes& attributes, bool& layoutWidth,
                       bool& layoutHeight);
    bool SetUpTextEditBox(Velk::GUI::Widgets::CTextEditBoxBase& editBox, const Attributes& attributes);

    // ======================================================================
    // j35b: UI collections (SkinUICollectionElements.cpp)
    bool StartCollection(const Attributes& attributes);
    bool StartForeach(const Attributes& attributes);
    bool EndCollection();
    bool EndForeach();

    // ======================================================================
    // Parameter controls (skin controls issue) (SkinUIControlElements.cpp)
    bool StartImageParamButton(const Attributes& attributes);
    bool StartInvisibleParamButton(const Attributes& attributes);
    bool StartImageParamToggleSwitch(const Attributes& attributes);
    bool StartInvisibleParamToggleSwitch(const Attributes& attributes);
    bool StartImageParamSlider(const Attributes& attributes);
    bool StartInvisibleParamSlider(const Attributes& attributes);
    bool StartImageParamMeter(const Attributes& attributes);
    bool StartImageParamLinearMeter(const Attributes& attributes);
    bool StartImageParamKnob(const Attributes& attributes);
    bool StartInvisibleParamKnob(const Attributes& attributes);
    bool StartImageParamMenuButton(const Attributes& attributes);
    bool StartInvisibleParamMenuButton(const Attributes& attributes);
    // The view attributes behind the prefix ("positions_count" at least
    // minimumPositions when that is not 0); the result of the reverse switch.
    bool ApplyParamViewConfig(Velk::DataModel::Controls::IParamViewerConfig& config, const Attributes& attributes,
                              const char* prefix = nullptr, int minimumPositions = 0);
    // With <id>.<prefix>positions_count, zoom and offset.
    bool ApplyParamViewAttributes(Velk::DataModel::Controls::IParamViewerConfig& config, const Attributes& attributes,
                                  const char* prefix = nullptr, int minimumPositions = 0);
    // With the fine ratio and <id>.<prefix>value and capturing.
    bool ApplyParamControlAttributes(Velk::DataModel::Controls::CParamControl& control, const Attributes& attributes,
                                     const char* prefix = nullptr, int minimumPositions = 0);
    bool PublishMeterValue(Velk::DataModel::Controls::CParamViewer& viewer, const Attributes& attributes);
    bool ApplyXYViewAttributes(Velk::DataModel::Controls::ICurveViewer& viewer, const Attributes& attributes,
                               const char* prefix = nullptr);
    bool ApplyXYZParamViewAttributes(Velk::DataModel::Controls::IParamViewerConfig& x,
                                     Velk::DataModel::Controls::IParamViewerConfig& y,
                                     Velk::DataModel::Controls::IParamViewerConfig& z, const Attributes& attributes,
                                     const char* prefix = nullptr);
    // The cursor of "cursor" (the caller's), or null.
    Velk::GUI::ICursor* GetCursor(const Attributes& attributes);
    // A cursor file of the skin, or null (the reason logged once per file).
    Velk::GUI::ICursor* LoadCursorFile(const char* path);
    bool PublishControlValue(Velk::DataModel::Controls::CParamControl& control, const Attributes& attributes,
                             const char* prefix = nullptr);
    // <id>.pushed over a pressable widget's state.
    bool PublishPushedState(Velk::DataModel::GUIWidgets::CPushableWidgetState& state, const Attributes& attributes);
    // The pre-parse "parameter collector": "param_id", then the drag and
    // drop ids.
    bool PreParseParamElement(const Attributes& attributes);
    // The menu buttons': also "display_param_info_id".
    bool PreParseParamMenuButton(const Attributes& attributes);
    // Queues the connection of a configuration to the description of the
    // parameter named by prefix + attributeName; the skin drops it on unload.
    void BindParamInfo(const char* attributeName, Velk::DataModel::Controls::IParamViewerConfig& config,
                       const Attributes& attributes, const char* prefix = nullptr);

    // ======================================================================
    // Pads, texts, graphs and menus (skin controls issue)
    // (SkinUITextAndPadElements.cpp, SkinUIGraphElements.cpp,
    // SkinUIMenuElements.cpp)
    bool StartParamText(const Attributes& attributes);
    bool StartParamTextControl(const Attributes& attributes);
    bool StartParamTextEditBox(const Attributes& attributes);
    bool StartParamTooltip(const Attributes& attributes);
    bool StartTooltip(const Attributes& attributes);
    bool StartImageActionButton(const Attributes& attributes);
    bool StartInvisibleActionButton(const Attributes& attributes);
    bool StartSystemActionButton(const Attributes& attributes);
    bool StartSystemParamCheckbox(const Attributes& attributes);
    bool StartSystemParamDropdownList(const Attributes& attributes);
    // The tooltip that the elements of the open container share (the top
    // placement frame's fourth value, else the root state's).
    void SetHostExtra(void* extra);
    bool StartXyzParamClickPad(const Attributes& attributes);
    bool StartXyzImageParamJoystick(const Attributes& attributes);
    bool StartXyzParamScratchPad(const Attributes& attributes);
    bool StartXyParamPad(const Attributes& attributes);
    bool StartXyZoomSelectPad(const Attributes& attributes);
    // Pre-parse collectors: "param_id"; the three action attributes; the
    // axis parameters of pads; the zoom pad's six parameters.
    bool PreParseValueTextElement(const Attributes& attributes);
    bool PreParseActionElement(const Attributes& attributes);
    bool PreParsePadElement(const Attributes& attributes);
    bool PreParseZoomPadElement(const Attributes& attributes);
    bool StartCurveGraph(const Attributes& attributes);
    bool StartXyCurvesGraph(const Attributes& attributes);
    bool StartGrid(const Attributes& attributes);
    bool PreParseCurveElement(const Attributes& attributes);
    bool PreParseXYCurvesElement(const Attributes& attributes);
    bool PreParseGridElement(const Attributes& attributes);

    // ======================================================================
    // Popup menus, menu items and file menus (SkinUIMenuElements.cpp)
    // An item of a menu, added when the model links (CMenuItemConnect.h).
    class CMenuItemConnect;
    bool StartPopupMenu(const Attributes& attributes);
    bool StartMenuItem(const Attributes& attributes);
    bool StartMenuSeparator(const Attributes& attributes);
    bool StartFileSelectMenu(const Attributes& attributes);
    bool EndPopupMenu();
    bool EndMenu();
    // Pops the file menu's level and queues its first scan.
    bool EndFileSelectMenu();
    // "action_id", "action", "right_click_action_id", "checked_param_id";
    // the file menu's string and parameter ids.
    bool PreParseMenuItem(const Attributes& attributes);
    bool PreParseFileSelectMenu(const Attributes& attributes);
    // A new item under the top of the menu stack or in the current popup
    // (queued by the caller); null, with the error logged, outside a menu.
    CMenuItemConnect* PlaceMenuItem(bool keepPopup);
    // Colour maps, curve grids, scales and rulers (SkinUIGraphElements.cpp); the shared
    // value-text, button-image and tooltip steps (SkinUITextAndPadElements.cpp)
    bool StartCurveGrid(const Attributes& attributes);
    bool StartCurveOverTimeColorMap(const Attributes& attributes);
    bool StartSurfaceColormap2DPlot(const Attributes& attributes);
    bool StartColorScale(const Attributes& attributes);
    bool StartCurveXScale(const Attributes& attributes);
    bool StartCurveYScale(const Attributes& attributes);
    bool StartRuler(const Attributes& attributes);
    // Pre-parse collector: "param_info_id", then the drag and drop ids.
    bool PreParseParamInfoElement(const Attributes& attributes);
    // Pre-parse collector: "surface_id", then the drag and drop ids.
    bool PreParseSurfaceElement(const Attributes& attributes);
    // The text of a value: "content" and the number format, behind the
    // prefix (CSkinModelFactory::ApplyValueTextAttributes).
    bool ApplyValueTextAttributes(Velk::DataModel::Objects::CParamDataToText& text, const Attributes& attributes,
                                  const char* prefix = nullptr);
    // "image" and its state forms into an image button's drawer, sized to
    // them. Always true.
    bool LoadButtonImages(Velk::DataModel::GUIWidgets::CPushableImageWidgetGraphics& graphics,
                          const Attributes& attributes);
    // "show_on_click", and the tooltip font with the element's font
    // attributes. Always true.
    bool ApplyTooltipAttributes(Velk::GUI::Widgets::CTooltipBase& tooltip, const Attributes& attributes);
    // Windows and sub-skins (SkinUIWindowElements.cpp)
    bool StartWindow(const Attributes& attributes);
    bool StartVuimlWidget(const Attributes& attributes);
    bool StartWindowWithContent(const Attributes& attributes,
                                bool (CSkinUIElementsHandler::*startContent)(const Attributes&));
    bool StartVuimlWindow(const Attributes& attributes);
    // The style flags of a generic window from the element; always true.
    static bool ReadWindowStyle(uint32_t& flags, const Attributes& attributes);
    // The window's controller, shown state, modality, enable state, opacity,
    // title and position, its opening with the enclosing surface, and the
    // <id>.* rows; false when a row could not be published.
    bool ApplyWindowAttributes(Velk::GUI::IWindow* window, const Attributes& attributes);
    bool PreParseSubSkin(const Attributes& attributes);
    bool PreParseSubSkinWindow(const Attributes& attributes);
    // Custom widgets (SkinUICustomWidgets.cpp), 3D views and objects
    // (SkinUI3DElements.cpp)
    bool PreParseCustomWidget(const CCustomWidgetType& type, const Attributes& attributes);
    bool StartCustomWidget(const CCustomWidgetType& type, const Attributes& attributes);
    void RegisterCustomWidgetHandlers(bool preParse);
    bool StartView3D(const Attributes& attributes);
    bool StartXyCurves3D(const Attributes& attributes);
    bool StartColorSurface3D(const Attributes& attributes);
    bool StartGrid3D(const Attributes& attributes);
    bool StartGLObject3D(const Attributes& attributes);
    Velk::Core::ICommand* CompileRenderScript(IAppScriptEngine& engine, const char* script, const char* library,
                                              const Attributes& attributes);
    bool EndView3D();
    bool End3DObject();
    // Opacity (not limited here), visibility and position, then <id>.opacity
    // and <id>.visible.
    bool Apply3DObjectAttributes(Velk::GUI::OpenGL::I3DObject& object, const Attributes& attributes);
    // The open 3D container: the top of the 3D stack, else the root's; null
    // outside a 3D viewer.
    Velk::GUI::OpenGL::I3DObject* Get3DContainer() const;
    Velk::GUI::OpenGL::I3DObject* GetCurrent3DObject() const { return m_current3DObject; }
    bool PreParseView3D(const Attributes& attributes);

private:
    struct SFontRecord
    {
        std::unique_ptr<Velk::Graphics::CSharedFont> font;
        int32_t sizeMode = 1;
    };
    bool m_topLevelTree = false;
    double m_elementScaling = 1.0;
    CSkinParser* m_parser;
    std::deque<Velk::Layout::IGroupLayoutCell*> m_containerStack;
    std::deque<Velk::Layout::CTableLayoutCell*> m_tableStack;
    std::deque<void*> m_3DStack;
    std::deque<SPlacementFrame> m_placementStack;
    std::deque<SLayoutFrame> m_layoutStack;
    Velk::GUI::OpenGL::I3DObject* m_current3DObject = nullptr;
    std::deque<SFontRecord> m_fontStack;
    std::deque<double> m_escapementStack;
    std::deque<Velk::Graphics::CColor3> m_textColorStack;
    void* m_currentPopupMenu = nullptr;
    std::deque<void*> m_menuStack;
    // Popup menus refused inside another, whose ends must not clear
    // the outer one.
    int m_refusedPopups = 0;
    std::deque<ISkinWidgetOpenList*> m_openListStack;
    Velk::Core::IMessageLog* m_log;
    ISkinResourceProvider* m_resources;
    std::set<std::string> m_failedCursorFiles;
    std::unique_ptr<Velk::Graphics::IFont> m_tooltipFont;
    std::unique_ptr<CSkinModelFactory> m_modelFactory;
    ISkinUI* m_skinUI;
    ISkinUI* m_parent;
    bool m_rootVisible = true;
    CHandlerState m_rootState;
    Velk::GUI::IWidget* m_dialogParent = nullptr;
    // The custom widget tags an application registered, in order.
    std::list<std::unique_ptr<CCustomWidgetType>> m_customWidgets;
    std::list<std::unique_ptr<ReturnCommand>> m_postOpenCommands;
    std::list<Velk::Layout::ILayoutCell*> m_windows;
    // The outermost cells this load added with their updates off (the
    // cells inside them follow them), not owned.
    std::vector<Velk::Layout::ILayoutCell*> m_heldLayoutCells;
    std::vector<std::unique_ptr<Velk::Layout::ILayoutCell>> m_refusedLayoutCells;
    bool m_layoutTooDeep = false;
    Velk::Containers::CNamedAttributes m_pendingAttributes;
    ISkinWidget* m_skinHost = nullptr;
};

} // namespace Velk::AppEngine
