// The handler's frame and its build context: construction, the stacks and
// their accessors, the pops of the end commands, snapshots, the reset and
// the completion of a skin.
#include "appengine/skinui/CSkinUIElementsHandler.h"

#include "appengine/model/ISkinModel.h"
#include "appengine/skinui/SkinUIGUIActions.h"
#include "appengine/skinwidget/ISkinUI.h"
#include "appengine/skinwidget/ISkinWidget.h"
#include "appengine/skinwidget/ISkinWidgetOpenList.h"
#include "core/serialization/IMessageLog.h"
#include "graphics/fonts/CFontManager.h"
#include "graphics/fonts/SystemFonts.h"
#include "gui/core/IWidget.h"
#include "gui/layout/CTableLayoutCell.h"
#include "gui/layout/ILayoutCell.h"
#include "gui/windows/GUIUtilities.h"
#include "gui/windows/IWindow.h"

namespace Velk::AppEngine {

namespace {

std::unique_ptr<Velk::Graphics::CSharedFont> MakeSystemFont()
{
    return std::make_unique<Velk::Graphics::CSharedFont>(Velk::Graphics::CFontManager::GetInstance(),
                                                         Velk::Graphics::GetSystemMessageFontDescription());
}

std::unique_ptr<Velk::Graphics::CSharedFont> CopyFont(const Velk::Graphics::CSharedFont* font)
{
    return font ? std::make_unique<Velk::Graphics::CSharedFont>(*font) : MakeSystemFont();
}

} // namespace

// ------------------------------------------------------------ CHandlerState

CSkinUIElementsHandler::CHandlerState::CHandlerState()
    : font(MakeSystemFont())
    , textColor(Velk::GUI::GetSystemColor(0))
{
}

CSkinUIElementsHandler::CHandlerState::CHandlerState(const CHandlerState& other)
{
    *this = other;
}

CSkinUIElementsHandler::CHandlerState& CSkinUIElementsHandler::CHandlerState::operator=(const CHandlerState& other)
{
    if (this == &other)
        return *this;
    container = other.container;
    containerInsertion = other.containerInsertion;
    table = other.table;
    tableInsertion = other.tableInsertion;
    window = other.window;
    widget = other.widget;
    lightContent = other.lightContent;
    extra = other.extra;
    layoutFrame = other.layoutFrame;
    scene3D = other.scene3D;
    object3D = other.object3D;
    openList = other.openList;
    font = CopyFont(other.font.get());
    sizeMode = other.sizeMode;
    escapement = other.escapement;
    textColor = other.textColor;
    lightWidgets = other.lightWidgets;
    return *this;
}

CSkinUIElementsHandler::CHandlerState::~CHandlerState() = default;

// --------------------------------------------------------------------- frame

CSkinUIElementsHandler::CSkinUIElementsHandler(Velk::Core::IMessageLog* log, CSkinParser* parser, ISkinUI* skinUI,
                                               ISkinResourceProvider* resources, ISkinUI* parent)
    : m_parser(parser)
    , m_log(log)
    , m_resources(resources)
    , m_skinUI(skinUI)
    , m_parent(parent)
{
    m_modelFactory = std::make_unique<CSkinModelFactory>(log, parser, skinUI ? &skinUI->GetSkinModel() : nullptr);
    if (parent)
        m_modelFactory->SetParentModel(&parent->GetSkinModel());
    m_modelFactory->SetHostObject(skinUI);
    m_modelFactory->SetCaptureTarget(skinUI);
    ClearBuildContext();
    RegisterGUIActionFactories(*m_modelFactory);
    RegisterElementHandlers();
}

CSkinUIElementsHandler::~CSkinUIElementsHandler()
{
    ClearBuildContext();
    m_tooltipFont.reset();
    m_customWidgets.clear();
    m_pendingAttributes.Clear();
    m_windows.clear();
    m_postOpenCommands.clear();
    m_rootState.font.reset();
    m_modelFactory.reset();
}

void CSkinUIElementsHandler::Log(int type, const char* text) const
{
    if (m_log)
        m_log->Log(type, text, 0);
}

bool CSkinUIElementsHandler::IsPrototypeBuild() const
{
    return m_modelFactory && m_modelFactory->IsPrototypeBuild();
}

void CSkinUIElementsHandler::ClearBuildContext()
{
    m_containerStack.clear();
    m_tableStack.clear();
    m_placementStack.clear();
    m_layoutStack.clear();
    m_textColorStack.clear();
    m_fontStack.clear();
    m_menuStack.clear();
    m_currentPopupMenu = nullptr;
    m_refusedPopups = 0;
    m_escapementStack.clear();
    m_postOpenCommands.clear();
    // A load that did not complete leaves its cells held: its skin is taken down.
    m_heldLayoutCells.clear();
    m_layoutTooDeep = false;
    if (m_modelFactory)
        m_modelFactory->Reset();
}

namespace {

// A command the link list runs but must not destroy.
class CBorrowedCommand : public Velk::Core::TIReturnCommand<bool>
{
public:
    explicit CBorrowedCommand(Velk::Core::TIReturnCommand<bool>* command) : m_command(command) {}
    bool Execute() override { return m_command ? m_command->Execute() : false; }

private:
    Velk::Core::TIReturnCommand<bool>* m_command;
};

} // namespace

void CSkinUIElementsHandler::AddLinkCommand(ReturnCommand* command, bool owned)
{
    if (!command)
        return;
    m_modelFactory->AddLinkCommand(owned ? command : new CBorrowedCommand(command));
}

void CSkinUIElementsHandler::AddPostOpenCommand(ReturnCommand* command)
{
    if (command)
        m_postOpenCommands.emplace_back(command);
}

bool CSkinUIElementsHandler::CompleteSkin()
{
    m_dialogParent = nullptr;
    bool result = m_modelFactory->BuildModel();
    const bool prototype = IsPrototypeBuild();
    // The post-open commands load the sub-skins into cells this load still
    // holds: laid out with them below, once, rather than each sub-skin
    // laying out again all that holds it.
    Log(2, "Executing Post Open Commands");
    std::list<std::unique_ptr<ReturnCommand>> commands;
    commands.swap(m_postOpenCommands);
    for (const std::unique_ptr<ReturnCommand>& command : commands)
        if (!command->Execute())
            result = false;
    commands.clear();
    if (!prototype) {
        ReleaseLayoutCells();
        if (m_rootState.container)
            m_rootState.container->Update();
        for (Velk::Layout::ILayoutCell* window : m_windows)
            if (window && window != m_rootState.container)
                window->Update();
        if (m_rootState.container)
            m_rootState.container->Show(m_rootVisible);
        // The root's own cell keeps the root's visibility.
        for (Velk::Layout::ILayoutCell* window : m_windows)
            if (window && window != m_rootState.container)
                window->Show(true);
        m_windows.clear();
        if (!m_openListStack.empty())
            m_openListStack.pop_back();
    }
    Log(2, "Building widgets...");
    if (!prototype && m_skinUI)
        m_skinUI->BuildWidgets(m_rootState.openList);
    return result;
}

// ------------------------------------------------------------- build context

Velk::GUI::IWindow* CSkinUIElementsHandler::GetWindowHost() const
{
    return m_placementStack.empty() ? m_rootState.window : m_placementStack.back().window;
}

Velk::GUI::IWidget* CSkinUIElementsHandler::GetWidgetHost() const
{
    return m_placementStack.empty() ? m_rootState.widget : m_placementStack.back().widget;
}

Velk::GUI::ILightWidget* CSkinUIElementsHandler::GetLightWidgetHost() const
{
    return m_placementStack.empty() ? m_rootState.lightContent : m_placementStack.back().lightContent;
}

void* CSkinUIElementsHandler::GetHostExtra() const
{
    return m_placementStack.empty() ? m_rootState.extra : m_placementStack.back().extra;
}

CSkinUIElementsHandler::SLayoutFrame CSkinUIElementsHandler::GetLastCreated() const
{
    return m_layoutStack.empty() ? m_rootState.layoutFrame : m_layoutStack.back();
}

Velk::Graphics::CSharedFont* CSkinUIElementsHandler::GetCurrentFont() const
{
    return m_fontStack.empty() ? m_rootState.font.get() : m_fontStack.back().font.get();
}

int32_t CSkinUIElementsHandler::GetCurrentSizeMode() const
{
    return m_fontStack.empty() ? m_rootState.sizeMode : m_fontStack.back().sizeMode;
}

Velk::Graphics::CColor3 CSkinUIElementsHandler::GetTextColor() const
{
    return m_textColorStack.empty() ? m_rootState.textColor : m_textColorStack.back();
}

double CSkinUIElementsHandler::GetEscapement() const
{
    return m_escapementStack.empty() ? m_rootState.escapement : m_escapementStack.back();
}

Velk::Layout::IGroupLayoutCell* CSkinUIElementsHandler::GetContainer() const
{
    return m_containerStack.empty() ? m_rootState.container : m_containerStack.back();
}

Velk::Layout::CTableLayoutCell* CSkinUIElementsHandler::GetCurrentTable() const
{
    return m_tableStack.empty() ? m_rootState.table : m_tableStack.back();
}

ISkinWidgetOpenList* CSkinUIElementsHandler::GetOpenList() const
{
    ISkinWidgetOpenList* list = m_openListStack.empty() ? m_rootState.openList : m_openListStack.back();
    if (!list && m_skinUI)
        list = &m_skinUI->GetOpenList();
    return list;
}

double CSkinUIElementsHandler::GetHostOpacity() const
{
    Velk::GUI::IWindow* window = GetWindowHost();
    if (window && window->GetHandle())
        return window->GetOpacity();
    if (m_rootState.widget && m_rootState.widget->GetHandle())
        return m_rootState.widget->GetOpacity();
    if (m_dialogParent && m_dialogParent->GetHandle())
        return m_dialogParent->GetOpacity();
    return m_skinHost ? m_skinHost->GetOpacity() : 1.0;
}

CSkinUIElementsHandler::CHandlerState CSkinUIElementsHandler::GetHandlerState() const
{
    CHandlerState state;
    state.container = GetContainer();
    state.table = GetCurrentTable();
    state.window = GetWindowHost();
    state.widget = GetWidgetHost();
    state.lightContent = GetLightWidgetHost();
    state.extra = nullptr;
    state.layoutFrame = GetLastCreated();
    state.scene3D = m_3DStack.empty() ? m_rootState.scene3D : m_3DStack.back();
    state.object3D = m_current3DObject;
    state.openList = IsPrototypeBuild() ? nullptr : GetOpenList();
    state.font = CopyFont(GetCurrentFont());
    state.sizeMode = GetCurrentSizeMode();
    state.textColor = GetTextColor();
    state.lightWidgets = m_rootState.lightWidgets;
    if (state.container)
        state.containerInsertion = state.container->GetInsertionPoint();
    if (state.table)
        state.tableInsertion = state.table->GetRowInsertionPoint();
    return state;
}

CSkinUIElementsHandler::CHandlerState CSkinUIElementsHandler::GetItemHandlerState() const
{
    CHandlerState state(m_rootState);
    state.layoutFrame = GetLastCreated();
    state.object3D = m_current3DObject;
    if (state.container)
        state.containerInsertion = state.container->GetInsertionPoint();
    if (state.table)
        state.tableInsertion = state.table->GetRowInsertionPoint();
    return state;
}

void CSkinUIElementsHandler::SetHandlerState(const CHandlerState& state)
{
    m_rootState = state;
    if (m_rootState.container)
        m_rootState.container->SetInsertionPoint(m_rootState.containerInsertion);
    if (m_rootState.table)
        m_rootState.table->SetRowInsertionPoint(m_rootState.tableInsertion);
    m_layoutStack.push_back(m_rootState.layoutFrame);
    m_current3DObject = m_rootState.object3D;
}

void CSkinUIElementsHandler::PopTable()
{
    if (!m_tableStack.empty())
        m_tableStack.pop_back();
}

void CSkinUIElementsHandler::PopOpenList()
{
    if (!m_openListStack.empty())
        m_openListStack.pop_back();
}

void CSkinUIElementsHandler::Push3DContext(void* scene)
{
    m_3DStack.push_back(scene);
}

void CSkinUIElementsHandler::PushPlacementContext(const SPlacementFrame& placement, const SLayoutFrame& layout)
{
    m_placementStack.push_back(placement);
    m_layoutStack.push_back(layout);
}

void CSkinUIElementsHandler::PopStyleContext()
{
    if (!m_fontStack.empty())
        m_fontStack.pop_back();
    if (!m_escapementStack.empty())
        m_escapementStack.pop_back();
    if (!m_textColorStack.empty())
        m_textColorStack.pop_back();
    if (!m_containerStack.empty())
        m_containerStack.pop_back();
}

void CSkinUIElementsHandler::Pop3DContext()
{
    if (m_3DStack.empty())
        return;
    m_current3DObject = static_cast<Velk::GUI::OpenGL::I3DObject*>(m_3DStack.back());
    m_3DStack.pop_back();
}

void CSkinUIElementsHandler::PopPlacementContext()
{
    if (m_placementStack.empty())
        return;
    const SPlacementFrame closed = m_placementStack.back();
    m_placementStack.pop_back();
    SLayoutFrame closedLayout;
    if (!m_layoutStack.empty()) {
        closedLayout = m_layoutStack.back();
        m_layoutStack.pop_back();
    }
    if (m_layoutStack.empty())
        return;
    const SPlacementFrame parent = m_placementStack.empty()
                                       ? SPlacementFrame{m_rootState.window, m_rootState.widget,
                                                         m_rootState.lightContent, m_rootState.extra}
                                       : m_placementStack.back();
    SLayoutFrame& level = m_layoutStack.back();
    if (closed.widget) {
        if (closed.widget != parent.widget)
            level.lastWidget = closed.widget;
        else if (closedLayout.lastWidget)
            level.lastWidget = closedLayout.lastWidget;
        if (closed.lightContent && closed.lightContent != parent.lightContent)
            level.lastLightWidget = closed.lightContent;
        if (!m_placementStack.empty() && closed.extra && closed.widget == parent.widget)
            m_placementStack.back().extra = closed.extra;
    }
    if (closed.window) {
        if (closed.window != parent.window)
            level.lastWindow = closed.window;
        else if (closedLayout.lastWindow)
            level.lastWindow = closedLayout.lastWindow;
    }
}

} // namespace Velk::AppEngine
