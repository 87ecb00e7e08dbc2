#include "gui/lightwidgets/CLightWidget.h"

#include "graphics/bitmaps/CBitmap.h"
#include "graphics/images/CCursor.h"
#include "graphics/surface/DrawingUtilities.h"
#include "graphics/surface/IDrawSurface.h"
#include "graphics/surface/Rounding.h"
#include "gui/dragdrop/IDragDrop.h"
#include "gui/windows/Win32Windows.h"

#include <algorithm>
#include <cmath>

namespace Velk::GUI {

using Velk::Core::C2DPoint;
using Velk::Core::C2DRectangle;
using Velk::Core::C2DSize;
using Velk::Graphics::IDrawSurface;

namespace {

C2DSize SizeOf(const Velk::Graphics::IConst2DSize& graphics)
{
    C2DSize size;
    graphics.GetSize(size);
    return size;
}

// Calls f with every format name a drop target supports.
template <class F>
void ForEachDropType(IDragDropTarget* target, F f)
{
    FormatNamesIterator* types = target->BuildSupportedTypesIterator();
    if (!types)
        return;
    for (types->Start(); !types->IsDone(); types->Next())
        f(types->GetValue());
    delete types;
}

} // namespace

namespace Private {

bool AcceptsHoverFocus(IWidget* host)
{
    if (!host || host->HasMouseCapture() || !host->GetHandle())
        return false;
    return Win32::GetTopLevelWindow(host->GetHandle()) == GetActiveWindow();
}

} // namespace Private

CLightWidget::CLightWidget()
    : m_cursor(CreateStandardCursor(0)), m_mouse(this), m_keyboard(this), m_recursive(this),
      m_invalidateCommand(this, &CLightWidget::OnInvalidateRequest),
      m_sizeCommand(this, &CLightWidget::OnGraphicsSizeChanged)
{
    // Set before anybody listens: only changes are told.
    m_state.SetValue(Normal);
}

CLightWidget::~CLightWidget()
{
    // Owners detach a widget before destroying it; should one not have,
    // the tree's input manager still must not keep it.
    m_destroying = true;
    if (IInputManager* manager = GetInputManager())
        manager->ForgetWidget(this);
    RemoveAllChildren();
    m_cursor.reset();
    m_dragSources.clear();
    m_dropTargets.clear();
}

// Graphics

void CLightWidget::ConnectGraphics()
{
    if (m_graphicsConnected)
        return;
    Velk::Graphics::I2DGraphics* graphics = GetGraphics();
    graphics->GetInvalidateEvent()->AddListener(&m_invalidateCommand);
    graphics->GetSizeChangedEvent()->AddListener(&m_sizeCommand);
    // The area it already covers is the one to repaint when it changes.
    m_lastSize = SizeOf(*graphics);
    m_graphicsConnected = true;
}

void CLightWidget::DisconnectGraphics()
{
    if (!m_graphicsConnected)
        return;
    Velk::Graphics::I2DGraphics* graphics = GetGraphics();
    graphics->GetInvalidateEvent()->RemoveListener(&m_invalidateCommand);
    graphics->GetSizeChangedEvent()->RemoveListener(&m_sizeCommand);
    m_graphicsConnected = false;
}

void CLightWidget::OnGraphicsSizeChanged()
{
    Invalidate(C2DRectangle(0, 0, m_lastSize.width, m_lastSize.height));
    InvalidateAll();
    m_lastSize = SizeOf(*GetGraphics());
    m_sizeChanged.Notify();
}

void CLightWidget::GetSize(C2DSize& size) const
{
    GetGraphics()->GetSize(size);
}

void CLightWidget::SetSize(const C2DSize& size)
{
    GetGraphics()->SetSize(size);
}

// State

void CLightWidget::UpdateWidgetState()
{
    EWidgetState state = Normal;
    if (!m_enabled)
        state = Disabled;
    else if (m_mouse.m_mouseOver)
        state = MouseOver;
    else if (HasFocus())
        state = Focused;
    m_state.SetValue(state);
}

void CLightWidget::Enable(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    UpdateWidgetState();
    m_enableChanged.Notify();
    if (IInputManager* manager = GetInputManager())
        manager->UpdateFocusOnHover();
}

HWND CLightWidget::GetOwnerHandle()
{
    IWidget* host = GetParentWidget();
    return host ? host->GetOwnerHandle() : nullptr;
}

void CLightWidget::Show(bool show)
{
    if (show == m_shown)
        return;
    const C2DRectangle all(C2DPoint(), SizeOf(*GetGraphics()));
    if (m_shown)
        InvalidateRect(all, false);
    m_shown = show;
    if (m_shown)
        InvalidateRect(all, false);
    m_shownChanged.Notify();
    NotifyVisibilityChanged();
    if (IInputManager* manager = GetInputManager())
        manager->UpdateFocusOnHover();
}

bool CLightWidget::IsVisible() const
{
    if (!m_shown)
        return false;
    if (m_parent)
        return m_parent->IsVisible();
    return m_host && m_host->IsVisible();
}

void CLightWidget::SetPosition(const C2DPoint& position)
{
    if (position != m_position)
        MoveTo(position);
}

void CLightWidget::MoveBy(const C2DPoint& offset)
{
    if (offset == C2DPoint())
        return;
    MoveTo(C2DPoint(m_position.x + offset.x, m_position.y + offset.y));
}

void CLightWidget::MoveTo(const C2DPoint& position)
{
    const bool shown = IsShown();
    const C2DRectangle all(C2DPoint(), SizeOf(*GetGraphics()));
    if (shown)
        InvalidateRect(all, false);
    m_position = position;
    if (shown)
        InvalidateRect(all, false);
    m_positionChanged.Notify();
    NotifyRootPositionChanged();
    if (IInputManager* manager = GetInputManager(); shown && manager)
        manager->UpdateFocusOnHover();
}

void CLightWidget::BringToFront()
{
    if (ILightWidget* parent = m_parent) {
        const bool owned = parent->RemoveChild(this);
        parent->AddChild(this, owned, nullptr);
    }
}

bool CLightWidget::IsTransparent()
{
    return GetGraphics()->IsTransparent() || float(m_opacity) < 1.0f || m_operator != Velk::Graphics::kOperatorOver;
}

void CLightWidget::SetFocus(bool focus)
{
    IInputManager* manager = GetInputManager();
    if (!m_takesFocus || !manager)
        return;
    if (focus)
        manager->SetFocus(this);
    else if (manager->GetFocus() == this)
        manager->SetFocus(nullptr);
}

bool CLightWidget::HasFocus() const
{
    IInputManager* manager = const_cast<CLightWidget*>(this)->GetInputManager();
    return manager && manager->GetFocus() == this;
}

void CLightWidget::SetOpacity(float opacity)
{
    const double clamped = std::clamp(opacity, 0.0f, 1.0f);
    if (clamped == m_opacity)
        return;
    m_opacity = clamped;
    InvalidateRect(C2DRectangle(C2DPoint(), SizeOf(*GetGraphics())), false);
    m_opacityChanged.Notify();
}

void CLightWidget::SetFocusOnHover(bool focus)
{
    if (focus == m_mouse.m_focusOnHover)
        return;
    m_mouse.m_focusOnHover = focus;
    if (focus && m_mouse.m_mouseOver)
        SetFocus(true);
}

bool CLightWidget::HasMouseCapture() const
{
    IInputManager* manager = const_cast<CLightWidget*>(this)->GetInputManager();
    return manager && manager->IsCapturing(const_cast<CLightWidget*>(this));
}

bool CLightWidget::HitTest(const C2DPoint& point)
{
    const C2DSize size = SizeOf(*GetGraphics());
    return point.x >= 0 && point.x < size.width && point.y >= 0 && point.y < size.height &&
           GetGraphics()->HitTest(point);
}

// Drag and drop

bool CLightWidget::AddDragDropSource(IDragDropSource* source)
{
    const bool first = m_dragSources.empty();
    m_dragSources.push_back(source);
    if (IInputManager* manager = GetInputManager(); first && manager)
        manager->EnableDragSource(true);
    return true;
}

bool CLightWidget::RemoveDragDropSource(IDragDropSource* source)
{
    const auto found = std::find(m_dragSources.begin(), m_dragSources.end(), source);
    if (found == m_dragSources.end())
        return false;
    m_dragSources.erase(found);
    if (IInputManager* manager = GetInputManager(); m_dragSources.empty() && manager)
        manager->EnableDragSource(false);
    return true;
}

bool CLightWidget::AddDragDropTarget(IDragDropTarget* target)
{
    m_dropTargets.push_back(target);
    if (IInputManager* manager = GetInputManager())
        ForEachDropType(target, [manager](const char* type) { manager->RegisterDropType(type, true); });
    return true;
}

bool CLightWidget::RemoveDragDropTarget(IDragDropTarget* target)
{
    const auto found = std::find(m_dropTargets.begin(), m_dropTargets.end(), target);
    if (found == m_dropTargets.end())
        return false;
    m_dropTargets.erase(found);
    if (IInputManager* manager = GetInputManager())
        ForEachDropType(target, [manager](const char* type) { manager->RegisterDropType(type, false); });
    return true;
}

void CLightWidget::RegisterDragDrop(IInputManager* manager, bool add)
{
    if (!m_dragSources.empty())
        manager->EnableDragSource(add);
    for (IDragDropTarget* target : m_dropTargets)
        ForEachDropType(target, [manager, add](const char* type) { manager->RegisterDropType(type, add); });
    // A subtree moves as a whole: its registrations move with it.
    for (size_t i = 0; i < m_children.size(); ++i)
        if (auto* child = dynamic_cast<CLightWidget*>(m_children[i]->Get()))
            child->RegisterDragDrop(manager, add);
}

IDragDropSource* CLightWidget::FindDragSource(const C2DPoint& point)
{
    if (!HitTest(point))
        return nullptr;
    for (IDragDropSource* source : m_dragSources)
        if (source->CanStartDrag(point))
            return source;
    return nullptr;
}

IDragDropTarget* CLightWidget::FindDropTarget(const C2DPoint& point)
{
    if (!HitTest(point))
        return nullptr;
    for (IDragDropTarget* target : m_dropTargets)
        if (target->HitTest(point))
            return target;
    return nullptr;
}

// Invalidation

void CLightWidget::InvalidateRect(const C2DRectangle& area, bool notify)
{
    if (area.width == 0 || area.height == 0)
        return;
    if (m_shown) {
        if (m_parent) {
            const C2DRectangle moved(area.x + m_position.x, area.y + m_position.y, area.width, area.height);
            m_parent->Invalidate(
                Velk::Core::Intersection(moved, C2DRectangle(C2DPoint(), SizeOf(*m_parent->GetGraphics()))));
        } else if (m_host) {
            // The root sits at the host's origin.
            m_host->Invalidate(area);
        }
    }
    if (notify) {
        m_invalidated.Notify(area);
        m_redraw.Notify();
    }
}

void CLightWidget::InvalidateAll()
{
    Invalidate(C2DRectangle(C2DPoint(), SizeOf(*GetGraphics())));
}

void CLightWidget::SetCursor(const ICursor* cursor)
{
    m_cursor.reset(cursor ? cursor->Clone() : nullptr);
}

IWidget* CLightWidget::GetParentWidget()
{
    return m_parent ? m_parent->GetParentWidget() : m_host;
}

C2DPoint CLightWidget::GetPositionInRoot()
{
    C2DPoint p = m_position;
    for (ILightWidget* ancestor = m_parent; ancestor; ancestor = ancestor->GetParent()) {
        const C2DPoint q = ancestor->GetPosition();
        p.x += q.x;
        p.y += q.y;
    }
    return p;
}

// The tree

IInputManager* CLightWidget::GetInputManager()
{
    return m_parent ? m_parent->GetInputManager() : m_inputManager;
}

C2DRectangle CLightWidget::GetRect()
{
    return C2DRectangle(m_position, SizeOf(*GetGraphics()));
}

void CLightWidget::NotifyVisibilityChanged()
{
    m_visibilityChanged.Notify();
    for (size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->Get()->NotifyVisibilityChanged();
}

void CLightWidget::NotifyRootPositionChanged()
{
    m_rootPositionChanged.Notify();
    for (size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->Get()->NotifyRootPositionChanged();
}

void CLightWidget::AddChild(ILightWidget* child, bool owned, ILightWidget* after)
{
    if (m_childListGuard || !child)
        return;
    m_childListGuard = true;
    child->SetParent(this, owned, after);
    auto same = std::find_if(m_children.rbegin(), m_children.rend(),
                             [child](const ChildEntry& entry) { return entry->Get() == child; });
    if (same != m_children.rend()) {
        (*same)->Set(child, owned);
    } else {
        auto place = m_children.end();
        if (after && after != child) {
            auto found = std::find_if(m_children.begin(), m_children.end(),
                                      [after](const ChildEntry& entry) { return entry->Get() == after; });
            if (found != m_children.end())
                place = found + 1;
        }
        m_children.insert(place, std::make_unique<Velk::Core::TOwnership<ILightWidget>>(child, owned));
        child->InvalidateAll();
    }
    m_childListGuard = false;
}

bool CLightWidget::RemoveChild(ILightWidget* child)
{
    if (m_childListGuard)
        return false;
    m_childListGuard = true;
    bool owned = false;
    auto found = std::find_if(m_children.begin(), m_children.end(),
                              [child](const ChildEntry& entry) { return entry->Get() == child; });
    if (found != m_children.end()) {
        owned = (*found)->IsOwned();
        (*found)->Set(child, false);
        ChildEntry entry = std::move(*found);
        m_children.erase(found);
        const C2DRectangle area = child->GetRect();
        child->SetParent(nullptr, true, nullptr);
        Invalidate(area);
    }
    m_childListGuard = false;
    return owned;
}

void CLightWidget::RemoveAllChildren()
{
    std::vector<ChildEntry> children;
    children.swap(m_children);
    const bool guard = m_childListGuard;
    for (ChildEntry& entry : children) {
        ILightWidget* child = entry->Get();
        Invalidate(child->GetRect());
        // The child leaves the tree before it goes: the input manager forgets
        // it with its subtree, and a child that lives on keeps no parent.
        m_childListGuard = true;
        child->SetParent(nullptr, true, nullptr);
        m_childListGuard = guard;
        entry.reset();
    }
}

LightWidgetIterator* CLightWidget::CreateChildrenIterator()
{
    struct CConvert
    {
        ILightWidget* operator()(const ChildEntry& entry) const { return entry->Get(); }
    };
    return new Velk::Containers::TStd2WaysIterator<std::vector<ChildEntry>, ILightWidget*, CConvert>(m_children);
}

void CLightWidget::SetParent(ILightWidget* parent, bool owned, ILightWidget* after)
{
    if (parent == m_parent && (parent || !m_host))
        return;
    IWidget* oldHost = GetParentWidget();
    if (IInputManager* manager = GetInputManager()) {
        manager->ForgetWidget(this);
        RegisterDragDrop(manager, false);
    }
    // Cleared first: the old parent's removal calls back here, and the
    // subtree must leave the input manager once, not twice.
    if (ILightWidget* old = m_parent) {
        m_parent = nullptr;
        old->RemoveChild(this);
    }
    m_parent = parent;
    if (parent)
        parent->AddChild(this, owned, after);
    m_host = nullptr;
    m_inputManager = nullptr;
    if (IInputManager* manager = GetInputManager()) {
        RegisterDragDrop(manager, true);
        manager->UpdateFocusOnHover();
    }
    IWidget* newHost = GetParentWidget();
    if (newHost && newHost != oldHost && newHost->GetHandle())
        if (auto* system = dynamic_cast<ISystemObject*>(newHost))
            m_recursive.SetScaleFactor(system->GetScaleFactor());
}

void CLightWidget::SetHost(IWidget* host, IInputManager* manager)
{
    IWidget* oldHost = GetParentWidget();
    IInputManager* oldManager = GetInputManager();
    if (oldManager)
        oldManager->ForgetWidget(this);
    if (ILightWidget* parent = m_parent) {
        parent->RemoveChild(this);
        // Detached by its parent, the widget left the old manager already.
        if (!m_parent)
            oldManager = nullptr;
        m_parent = nullptr;
    }
    m_host = host;
    m_inputManager = manager;
    if (manager != oldManager) {
        if (oldManager)
            RegisterDragDrop(oldManager, false);
        if (manager)
            RegisterDragDrop(manager, true);
    }
    if (host && host != oldHost && host->GetHandle())
        if (auto* system = dynamic_cast<ISystemObject*>(host))
            m_recursive.SetScaleFactor(system->GetScaleFactor());
}

void CLightWidget::SetBuffered(bool buffered)
{
    if (buffered == m_recursive.m_buffered)
        return;
    m_recursive.m_buffered = buffered;
    if (!buffered)
        m_recursive.m_image.reset();
}

void CLightWidget::SetOperator(int op)
{
    if (op == m_operator)
        return;
    m_operator = op;
    InvalidateAll();
}

// The dispatching mouse target

void CLightWidget::CLightMouseTarget::Press(const IMouseEvent& event)
{
    m_mouseOver = true;
    m_widget->UpdateWidgetState();
    m_widget->m_nativeEvents.Notify(event);
    m_widget->SetFocus(true);
}

bool CLightWidget::CLightMouseTarget::OnButtonDown(const IMouseEvent& event)
{
    Press(event);
    const bool result = m_widget->GetUserMouseTarget().OnButtonDown(event);
    m_widget->m_mouseButtons.Notify(event);
    return result;
}

bool CLightWidget::CLightMouseTarget::OnButtonUp(const IMouseEvent& event)
{
    const bool result = m_widget->GetUserMouseTarget().OnButtonUp(event);
    m_widget->m_nativeEvents.Notify(event);
    m_widget->m_mouseButtons.Notify(event);
    return result;
}

bool CLightWidget::CLightMouseTarget::OnClick(const IMouseEvent& event)
{
    const bool result = m_widget->GetUserMouseTarget().OnClick(event);
    m_widget->m_nativeEvents.Notify(event);
    m_widget->m_mouseButtons.Notify(event);
    return result;
}

bool CLightWidget::CLightMouseTarget::OnDoubleClick(const IMouseEvent& event)
{
    const bool result = m_widget->GetUserMouseTarget().OnDoubleClick(event);
    m_widget->m_nativeEvents.Notify(event);
    m_widget->m_mouseButtons.Notify(event);
    m_widget->m_doubleClicks.Notify(event);
    return result;
}

bool CLightWidget::CLightMouseTarget::OnRightButtonDown(const IMouseEvent& event)
{
    Press(event);
    const bool result = m_widget->GetUserMouseTarget().OnRightButtonDown(event);
    m_widget->m_mouseButtons.Notify(event);
    return result;
}

bool CLightWidget::CLightMouseTarget::OnRightButtonUp(const IMouseEvent& event)
{
    const bool result = m_widget->GetUserMouseTarget().OnRightButtonUp(event);
    m_widget->m_nativeEvents.Notify(event);
    m_widget->m_mouseButtons.Notify(event);
    return result;
}

bool CLightWidget::CLightMouseTarget::OnRightClick(const IMouseEvent& event)
{
    const bool result = m_widget->GetUserMouseTarget().OnRightClick(event);
    m_widget->m_nativeEvents.Notify(event);
    return result;
}

bool CLightWidget::CLightMouseTarget::OnRightDoubleClick(const IMouseEvent& event)
{
    const bool result = m_widget->GetUserMouseTarget().OnRightDoubleClick(event);
    m_widget->m_nativeEvents.Notify(event);
    return result;
}

bool CLightWidget::CLightMouseTarget::OnMouseEnter(const IMouseEvent& event)
{
    m_mouseOver = true;
    m_widget->UpdateWidgetState();
    m_widget->m_nativeEvents.Notify(event);
    m_widget->m_mouseEnterLeave.Notify();
    if (m_focusOnHover && Private::AcceptsHoverFocus(m_widget->GetParentWidget()))
        m_widget->SetFocus(true);
    return m_widget->GetUserMouseTarget().OnMouseEnter(event);
}

bool CLightWidget::CLightMouseTarget::OnMouseMove(const IMouseEvent& event)
{
    const bool result = m_widget->GetUserMouseTarget().OnMouseMove(event);
    m_widget->m_nativeEvents.Notify(event);
    m_widget->m_movePoint.Notify(event.GetPosition());
    return result;
}

bool CLightWidget::CLightMouseTarget::OnMouseHover(const IMouseEvent& event)
{
    m_mouseOver = true;
    m_widget->UpdateWidgetState();
    const bool result = m_widget->GetUserMouseTarget().OnMouseHover(event);
    m_widget->m_nativeEvents.Notify(event);
    m_widget->m_hoverPoint.Notify(event.GetPosition());
    return result;
}

bool CLightWidget::CLightMouseTarget::OnMouseLeave(const IEvent& event)
{
    m_mouseOver = false;
    m_widget->UpdateWidgetState();
    const bool result = m_widget->GetUserMouseTarget().OnMouseLeave(event);
    m_widget->m_nativeEvents.Notify(event);
    m_widget->m_mouseEnterLeave.Notify();
    return result;
}

bool CLightWidget::CLightMouseTarget::KeepsMouseDrag()
{
    return m_widget->GetUserMouseTarget().KeepsMouseDrag();
}

bool CLightWidget::CLightMouseTarget::KeepsMouseDrag(const IMouseEvent& event)
{
    const bool result = m_widget->GetUserMouseTarget().KeepsMouseDrag(event);
    m_widget->m_nativeEvents.Notify(event);
    return result;
}

bool CLightWidget::CLightMouseTarget::OnMouseWheel(const IMouseWheelEvent& event)
{
    const bool result = m_widget->GetUserMouseTarget().OnMouseWheel(event);
    m_widget->m_nativeEvents.Notify(event);
    m_widget->m_wheel.Notify(event);
    return result;
}

// The dispatching keyboard target

bool CLightWidget::CLightKeyboardTarget::OnKeyDown(const IKeyEvent& event)
{
    const bool result = m_widget->GetUserKeyboardTarget().OnKeyDown(event);
    m_widget->m_nativeEvents.Notify(event);
    m_widget->m_keyDown.Notify(event);
    return result;
}

bool CLightWidget::CLightKeyboardTarget::OnKeyUp(const IKeyEvent& event)
{
    const bool result = m_widget->GetUserKeyboardTarget().OnKeyUp(event);
    m_widget->m_nativeEvents.Notify(event);
    m_widget->m_keyUp.Notify(event);
    return result;
}

bool CLightWidget::CLightKeyboardTarget::OnHotKey(const IHotKeyEvent& event)
{
    const bool result = m_widget->GetUserKeyboardTarget().OnHotKey(event);
    m_widget->m_nativeEvents.Notify(event);
    return result;
}

bool CLightWidget::CLightKeyboardTarget::WantsKey(const IKeyEvent& event)
{
    const bool wants = m_widget->GetUserKeyboardTarget().WantsKey(event) || m_widget->m_keyDown.Accepts(event) ||
                       m_widget->m_keyUp.Accepts(event);
    m_widget->m_nativeEvents.Notify(event);
    return wants;
}

bool CLightWidget::CLightKeyboardTarget::FocusChange(const IEvent& event, bool set)
{
    // A widget being destroyed has no user target left to tell.
    if (m_widget->m_destroying)
        return false;
    m_widget->UpdateWidgetState();
    IKeyboardTarget& user = m_widget->GetUserKeyboardTarget();
    const bool result = set ? user.OnSetFocus(event) : user.OnKillFocus(event);
    m_widget->m_nativeEvents.Notify(event);
    m_widget->m_focusChanged.Notify();
    return result;
}

// The recursive drawer

namespace {

// The clip's extents in user space, rounded outward to whole units.
C2DRectangle ClipBounds(IDrawSurface& surface)
{
    const Velk::Graphics::DoubleRectangle clip = surface.GetClipping().GetClipExtents();
    const int32_t left = int32_t(std::floor(clip.x));
    const int32_t top = int32_t(std::floor(clip.y));
    return C2DRectangle(left, top, int32_t(std::ceil(clip.x + clip.width)) - left,
                        int32_t(std::ceil(clip.y + clip.height)) - top);
}

} // namespace

CLightWidget::CRecursiveGraphics::CRecursiveGraphics(CLightWidget* widget)
    : m_widget(widget), m_invalidatedCommand(this, &CRecursiveGraphics::OnInvalidated)
{
    widget->m_invalidated.AddListener(&m_invalidatedCommand);
}

CLightWidget::CRecursiveGraphics::~CRecursiveGraphics()
{
    m_widget->m_invalidated.RemoveListener(&m_invalidatedCommand);
}

void CLightWidget::CRecursiveGraphics::OnInvalidated(const C2DRectangle& area)
{
    m_dirty = true;
    m_invalidate.Notify(area);
}

void CLightWidget::CRecursiveGraphics::GetSize(C2DSize& size) const
{
    m_widget->GetGraphics()->GetSize(size);
}

Velk::Core::IEventProvider* CLightWidget::CRecursiveGraphics::GetSizeChangedEvent()
{
    return m_widget->GetGraphics()->GetSizeChangedEvent();
}

void CLightWidget::CRecursiveGraphics::SetSize(const C2DSize& size)
{
    m_widget->GetGraphics()->SetSize(size);
}

bool CLightWidget::CRecursiveGraphics::IsTransparent()
{
    return m_widget->GetGraphics()->IsTransparent();
}

void CLightWidget::CRecursiveGraphics::Draw(IDrawSurface& surface)
{
    CLightWidget& widget = *m_widget;
    if (!widget.IsShown())
        return;
    Velk::Graphics::I2DGraphics& graphics = *widget.GetGraphics();
    const C2DSize size = SizeOf(graphics);
    surface.SaveState();
    Velk::Graphics::ClipToRectangle(surface, C2DRectangle(C2DPoint(), size));
    const double opacity = widget.m_opacity;
    const bool hasChildren = !widget.m_children.empty();
    bool selfFade = false;
    if (!hasChildren && !m_buffered)
        selfFade = graphics.SetOpacity(opacity);
    else
        graphics.SetOpacity(1.0);
    const bool simple = widget.m_operator == Velk::Graphics::kOperatorOver || !hasChildren;
    surface.GetSettings().SetOperator(Velk::Graphics::DrawOperator(widget.m_operator));
    if (!m_buffered && (opacity >= 1.0 || selfFade) && simple) {
        DrawContent(surface);
    } else if (opacity > 0.0) {
        double sx = 1.0;
        double sy = 1.0;
        surface.GetDeviceScale(sx, sy);
        C2DSize imageSize = size;
        if (sx != 0.0 && sy != 0.0)
            imageSize = C2DSize(Velk::Graphics::RoundHalfAway(size.width * sx),
                                Velk::Graphics::RoundHalfAway(size.height * sy));
        else
            sx = sy = 1.0;
        if (m_image && m_image->GetSize() != imageSize)
            m_image.reset();
        // An empty widget has nothing to compose.
        if (imageSize.width > 0 && imageSize.height > 0) {
            if (!m_image) {
                m_dirty = true;
                m_image = std::make_unique<Velk::Graphics::CDIBBitmap>(imageSize, 32);
            }
            if (m_dirty || !m_buffered) {
                if (widget.IsTransparent())
                    m_image->Clear();
                if (IDrawSurface* offscreen = m_image->CreateDrawSurface()) {
                    offscreen->GetTransform().Scale(sx, sy);
                    DrawContent(*offscreen);
                    delete offscreen;
                    m_dirty = false;
                }
            }
            surface.GetTransform().Scale(double(size.width) / imageSize.width, double(size.height) / imageSize.height);
            surface.GetSource().SetBitmap(m_image.get(), 0, 0, Velk::Graphics::kExtendNone,
                                          Velk::Graphics::kFilterBilinear);
            Velk::Graphics::ClipToRectangle(surface, C2DRectangle(0, 0, imageSize.width, imageSize.height));
            if (opacity == 1.0)
                surface.Paint();
            else
                surface.PaintWithAlpha(opacity);
        }
    }
    surface.RestoreState();
}

void CLightWidget::CRecursiveGraphics::DrawContent(IDrawSurface& surface)
{
    CLightWidget& widget = *m_widget;
    Velk::Graphics::I2DGraphics& graphics = *widget.GetGraphics();
    // What the clip lets through: children outside it cost nothing.
    const C2DRectangle visible = Velk::Core::Intersection(C2DRectangle(C2DPoint(), SizeOf(graphics)),
                                                          ClipBounds(surface));
    surface.SaveState();
    ExcludeChildren(surface, C2DPoint(), visible);
    if (!Velk::Graphics::IsClipEmpty(surface)) {
        double sx = 1.0;
        double sy = 1.0;
        surface.GetDeviceScale(sx, sy);
        if (std::trunc(sx) != sx || std::trunc(sy) != sy) {
            // At a fractional scale the cut edges would leave seams.
            surface.RestoreState();
            surface.SaveState();
        }
        graphics.Draw(surface);
    }
    surface.RestoreState();
    for (size_t i = 0; i < widget.m_children.size(); ++i) {
        ILightWidget* child = widget.m_children[i]->Get();
        if (!child->IsShown())
            continue;
        const C2DRectangle rect = child->GetRect();
        if (Velk::Core::Intersection(rect, visible).IsEmpty())
            continue;
        surface.SaveState();
        Velk::Graphics::ClipToRectangle(surface, rect);
        if (!Velk::Graphics::IsClipEmpty(surface)) {
            surface.GetTransform().Translate(rect.x, rect.y);
            child->GetWidgetGraphics()->Draw(surface);
        }
        surface.RestoreState();
    }
}

void CLightWidget::CRecursiveGraphics::ExcludeChildren(IDrawSurface& surface, const C2DPoint& origin,
                                                       const C2DRectangle& area)
{
    for (size_t i = 0; i < m_widget->m_children.size(); ++i) {
        ILightWidget* child = m_widget->m_children[i]->Get();
        if (!child->IsShown())
            continue;
        const C2DPoint p = child->GetPosition();
        // A child outside the area removes nothing from the clip.
        if (Velk::Core::Intersection(C2DRectangle(C2DPoint(origin.x + p.x, origin.y + p.y), SizeOf(*child->GetGraphics())),
                                     area)
                .IsEmpty())
            continue;
        if (Velk::Graphics::IsClipEmpty(surface))
            break;
        child->GetWidgetGraphics()->ExcludeOpaqueArea(surface, C2DPoint(origin.x + p.x, origin.y + p.y), area);
    }
}

void CLightWidget::CRecursiveGraphics::ExcludeOpaqueArea(IDrawSurface& surface, const C2DPoint& origin,
                                                         const C2DRectangle& area)
{
    CLightWidget& widget = *m_widget;
    if (!widget.IsShown() || float(widget.m_opacity) != 1.0f || widget.m_operator != Velk::Graphics::kOperatorOver)
        return;
    Velk::Graphics::I2DGraphics& graphics = *widget.GetGraphics();
    graphics.ExcludeOpaqueArea(surface, origin, area);
    if (graphics.IsTransparent()) {
        const C2DRectangle r = Velk::Core::Intersection(C2DRectangle(origin, SizeOf(graphics)), area);
        if (r.width > 0 && r.height > 0)
            ExcludeChildren(surface, origin, r);
    }
}

bool CLightWidget::CRecursiveGraphics::HitTest(const C2DPoint& point)
{
    if (m_widget->GetGraphics()->HitTest(point))
        return true;
    for (size_t i = 0; i < m_widget->m_children.size(); ++i) {
        ILightWidget* child = m_widget->m_children[i]->Get();
        const C2DPoint p = child->GetPosition();
        if (child->GetWidgetGraphics()->HitTest(C2DPoint(point.x - p.x, point.y - p.y)))
            return true;
    }
    return false;
}

bool CLightWidget::CRecursiveGraphics::SetOpacity(double opacity)
{
    if (!m_buffered) {
        if (!m_widget->m_children.empty())
            return false;
        if (!m_widget->GetGraphics()->SetOpacity(opacity))
            return false;
    }
    m_widget->m_opacity = opacity;
    return true;
}

void CLightWidget::CRecursiveGraphics::SetScaleFactor(double scale)
{
    m_widget->GetGraphics()->SetScaleFactor(scale);
    for (size_t i = 0; i < m_widget->m_children.size(); ++i)
        m_widget->m_children[i]->Get()->GetWidgetGraphics()->SetScaleFactor(scale);
}

} // namespace Velk::GUI
