#include "gui/lightwidgets/CLightWidgetAdapter.h"

#include "core/containers/TStdConstValueIterator.h"
#include "gui/core/Win32Events.h"
#include "gui/dragdrop/DragDropEvents.h"
#include "gui/lightwidgets/CLightWidget.h"
#include "gui/windows/GUIUtilities.h"
#include "gui/windows/Win32Windows.h"

#include <memory>

namespace Velk::GUI {

using Velk::Core::C2DPoint;
using Velk::Core::C2DRectangle;
using Velk::Core::C2DSize;
using Private::CTranslatedMouseEvent;

namespace {

// The event in the widget's own coordinates.
CTranslatedMouseEvent Translated(const IMouseEvent& event, ILightWidget* widget)
{
    C2DPoint offset = widget->GetPositionInRoot();
    offset.Negate();
    return CTranslatedMouseEvent(event, offset);
}

// The search shared by the four lookups: test(w, p) answers whether w
// itself is the result. The caller has checked that w is visible.
template <class TTest>
ILightWidget* FindFrom(ILightWidget* w, const C2DPoint& p, TTest& test)
{
    std::unique_ptr<LightWidgetIterator> children(w->CreateChildrenIterator());
    if (children) {
        for (children->Last(); !children->IsDone(); children->Previous()) {
            ILightWidget* child = children->GetValue();
            if (!child->IsShown())
                continue;
            const C2DRectangle r = child->GetRect();
            // A point on the left or top edge line is outside.
            if (r.x < p.x && p.x < r.x + r.width && r.y < p.y && p.y < r.y + r.height)
                if (ILightWidget* found = FindFrom(child, C2DPoint(p.x - r.x, p.y - r.y), test))
                    return found;
        }
    }
    return test(w, p) ? w : nullptr;
}

template <class TTest>
ILightWidget* Find(ILightWidget* w, const C2DPoint& p, TTest test)
{
    if (!w || !w->IsVisible())
        return nullptr;
    return FindFrom(w, p, test);
}

bool IsMouseWidget(ILightWidget* w, const C2DPoint& p)
{
    return w->IsEnabled() && w->IsMouseSensitive() && w->HitTest(p);
}

// Whether w is the widget or lies below it.
bool IsWithin(ILightWidget* w, ILightWidget* subtree)
{
    for (; w; w = w->GetParent())
        if (w == subtree)
            return true;
    return false;
}

// Whether some light widget of the tree is visible, enabled and mouse
// sensitive.
bool HasSensitiveWidget(ILightWidget* w)
{
    if (w->IsVisible() && w->IsEnabled() && w->IsMouseSensitive())
        return true;
    std::unique_ptr<LightWidgetIterator> children(w->CreateChildrenIterator());
    if (children)
        for (children->First(); !children->IsDone(); children->Next())
            if (HasSensitiveWidget(children->GetValue()))
                return true;
    return false;
}

} // namespace

ILightWidget* FindMouseWidgetAt(ILightWidget* w, const C2DPoint& point)
{
    return Find(w, point, IsMouseWidget);
}

ILightWidget* FindFocusableWidgetAt(ILightWidget* w, const C2DPoint& point)
{
    return Find(w, point, [](ILightWidget* x, const C2DPoint& p) { return IsMouseWidget(x, p) && x->TakesFocus(); });
}

ILightWidget* FindDragSourceAt(ILightWidget* w, const C2DPoint& point, IDragDropSource*& source)
{
    source = nullptr;
    return Find(w, point, [&source](ILightWidget* x, const C2DPoint& p) {
        if (!x->IsEnabled())
            return false;
        source = x->FindDragSource(p);
        return source != nullptr;
    });
}

ILightWidget* FindDropTargetAt(ILightWidget* w, const C2DPoint& point, IDragDropTarget*& target)
{
    target = nullptr;
    return Find(w, point, [&target](ILightWidget* x, const C2DPoint& p) {
        if (!x->IsEnabled())
            return false;
        target = x->FindDropTarget(p);
        return target != nullptr;
    });
}

// Tree drag source

bool CLightWidgetAdapterDragSource::CanStartDrag(const C2DPoint& point)
{
    IDragDropSource* source = nullptr;
    return FindDragSourceAt(m_root, point, source) != nullptr;
}

int CLightWidgetAdapterDragSource::BeginDrag(const C2DPoint& start, const IMouseEvent& event)
{
    m_widget = FindDragSourceAt(m_root, start, m_source);
    if (!m_widget)
        return kDragDropNone;
    const C2DPoint origin = m_widget->GetPositionInRoot();
    // The press point in the widget's own coordinates.
    return m_source->BeginDrag(C2DPoint(start.x - origin.x, start.y - origin.y), Translated(event, m_widget));
}

Velk::Graphics::I2DGraphics* CLightWidgetAdapterDragSource::GetDragImage()
{
    return m_source ? m_source->GetDragImage() : nullptr;
}

void CLightWidgetAdapterDragSource::GetDragImageOrigin(C2DPoint& origin)
{
    origin = C2DPoint();
    if (!m_source || !m_widget)
        return;
    C2DPoint own;
    m_source->GetDragImageOrigin(own);
    const C2DPoint p = m_widget->GetPositionInRoot();
    origin = C2DPoint(p.x + own.x, p.y + own.y);
}

bool CLightWidgetAdapterDragSource::SupportsType(const char* formatName)
{
    return m_source && m_source->SupportsType(formatName);
}

bool CLightWidgetAdapterDragSource::GiveFeedback(int operation)
{
    return m_source && m_source->GiveFeedback(operation);
}

FormatNamesIterator* CLightWidgetAdapterDragSource::BuildSupportedTypesIterator()
{
    return m_source ? m_source->BuildSupportedTypesIterator() : nullptr;
}

bool CLightWidgetAdapterDragSource::SaveDataForType(Velk::System::IClipboard& clipboard, const char* formatName)
{
    return m_source && m_source->SaveDataForType(clipboard, formatName);
}

void CLightWidgetAdapterDragSource::EndDrag(int operation)
{
    if (m_source)
        m_source->EndDrag(operation);
    m_source = nullptr;
    m_widget = nullptr;
}

// Tree drop target

void CLightWidgetAdapterDropTarget::AddName(const char* name)
{
    ++m_names[Velk::Core::CCharString(name)];
}

void CLightWidgetAdapterDropTarget::RemoveName(const char* name)
{
    const auto found = m_names.find(Velk::Core::CCharString(name));
    if (found != m_names.end() && --found->second <= 0)
        m_names.erase(found);
}

int CLightWidgetAdapterDropTarget::GetNameCount(const char* name) const
{
    const auto found = m_names.find(Velk::Core::CCharString(name));
    return found == m_names.end() ? 0 : found->second;
}

void CLightWidgetAdapterDropTarget::Lookup(const C2DPoint& point)
{
    if (m_lookupValid && m_foundTarget && m_foundWidget && point == m_lookupPoint)
        return;
    m_foundWidget = FindDropTargetAt(m_root, point, m_foundTarget);
    m_lookupPoint = point;
}

void CLightWidgetAdapterDropTarget::Clear()
{
    m_currentTarget = nullptr;
    m_currentWidget = nullptr;
    m_foundTarget = nullptr;
    m_foundWidget = nullptr;
    m_lookupValid = false;
}

bool CLightWidgetAdapterDropTarget::HitTest(const C2DPoint& point)
{
    Lookup(point);
    return m_foundTarget != nullptr;
}

FormatNamesIterator* CLightWidgetAdapterDropTarget::BuildSupportedTypesIterator()
{
    return new Velk::Containers::TStdConstValueIterator<std::map<Velk::Core::CCharString, int32_t>>(m_names);
}

int CLightWidgetAdapterDropTarget::DragEnter(Velk::System::IClipboard& data, const IMouseEvent& event, int allowed)
{
    m_lookupValid = true;
    Lookup(event.GetPosition());
    m_currentTarget = m_foundTarget;
    m_currentWidget = m_foundWidget;
    if (!m_currentTarget || !m_currentWidget)
        return kDragDropNone;
    return m_currentTarget->DragEnter(data, Translated(event, m_currentWidget), allowed);
}

int CLightWidgetAdapterDropTarget::Switch(Velk::System::IClipboard& data, const IMouseEvent& event, int allowed)
{
    if (m_currentTarget)
        m_currentTarget->DragLeave();
    m_currentTarget = m_foundTarget;
    m_currentWidget = m_foundWidget;
    if (!m_currentTarget || !m_currentWidget)
        return kDragDropNone;
    return m_currentTarget->DragEnter(data, Translated(event, m_currentWidget), allowed);
}

int CLightWidgetAdapterDropTarget::DragOver(Velk::System::IClipboard& data, const IMouseEvent& event, int allowed)
{
    Lookup(event.GetPosition());
    if (m_foundTarget != m_currentTarget || m_foundWidget != m_currentWidget)
        return Switch(data, event, allowed);
    if (!m_currentTarget || !m_currentWidget)
        return kDragDropNone;
    return m_currentTarget->DragOver(data, Translated(event, m_currentWidget), allowed);
}

void CLightWidgetAdapterDropTarget::DragLeave()
{
    if (m_currentTarget)
        m_currentTarget->DragLeave();
    Clear();
}

int CLightWidgetAdapterDropTarget::QueryDrop(Velk::System::IClipboard& data, const IMouseEvent& event, int allowed)
{
    Lookup(event.GetPosition());
    if (m_foundTarget != m_currentTarget || m_foundWidget != m_currentWidget)
        Switch(data, event, allowed);
    if (!m_currentTarget || !m_currentWidget)
        return kDragDropNone;
    return m_currentTarget->QueryDrop(data, Translated(event, m_currentWidget), allowed);
}

int CLightWidgetAdapterDropTarget::Drop(Velk::System::IClipboard& data, const IMouseEvent& event, int allowed)
{
    Lookup(event.GetPosition());
    int result = kDragDropNone;
    if (m_currentTarget && m_currentWidget)
        result = m_currentTarget->Drop(data, Translated(event, m_currentWidget), allowed);
    Clear();
    return result;
}

// Input manager

CLightWidgetAdapter::CInputManager::~CInputManager()
{
    // The host lets go of them before they go.
    if (m_dragSource)
        m_host->RemoveDragDropSource(m_dragSource.get());
    if (m_dropTarget)
        m_host->RemoveDragDropTarget(m_dropTarget.get());
}

ILightWidget* CLightWidgetAdapter::CInputManager::SetFocus(ILightWidget* widget)
{
    ILightWidget* old = m_focused;
    m_focused = widget;
    if (old && old != widget)
        old->GetKeyboardTarget().OnKillFocus(Private::CDummyEvent());
    if (m_host->HasFocus() != (widget != nullptr))
        m_host->SetFocus(widget != nullptr);
    else if (widget)
        widget->GetKeyboardTarget().OnSetFocus(Private::CDummyEvent());
    return old;
}

void CLightWidgetAdapter::CInputManager::UpdateFocusOnHover()
{
    if (!m_host->IsMouseOver() || !Private::AcceptsHoverFocus(m_host))
        return;
    const C2DPoint p = Win32::ScreenToClient(m_host->GetHandle(), GetMouseScreenPosition());
    ILightWidget* found = FindFocusableWidgetAt(m_root, p);
    if (found && found->IsFocusOnHover())
        found->SetFocus(true);
}

ILightWidget* CLightWidgetAdapter::CInputManager::SetCapture(ILightWidget* widget)
{
    ILightWidget* old = m_capture;
    m_capture = widget;
    return old;
}

void CLightWidgetAdapter::CInputManager::EnableDragSource(bool enable)
{
    if (enable) {
        if (++m_dragSourceCount == 1) {
            m_dragSource = std::make_unique<CLightWidgetAdapterDragSource>(m_root);
            m_host->AddDragDropSource(m_dragSource.get());
        }
    } else if (--m_dragSourceCount == 0 && m_dragSource) {
        m_host->RemoveDragDropSource(m_dragSource.get());
        m_dragSource.reset();
    }
}

void CLightWidgetAdapter::CInputManager::RegisterDropType(const char* formatName, bool add)
{
    if (add) {
        ++m_dropTypeCount;
        if (m_dropTarget)
            m_host->RemoveDragDropTarget(m_dropTarget.get());
        else
            m_dropTarget = std::make_unique<CLightWidgetAdapterDropTarget>(m_root);
        m_dropTarget->AddName(formatName ? formatName : "");
        // Registered anew, the native side reads the new set of names.
        m_host->AddDragDropTarget(m_dropTarget.get());
        return;
    }
    --m_dropTypeCount;
    if (!m_dropTarget)
        return;
    m_host->RemoveDragDropTarget(m_dropTarget.get());
    if (m_dropTypeCount <= 0) {
        m_dropTarget.reset();
        return;
    }
    if (formatName)
        m_dropTarget->RemoveName(formatName);
    m_host->AddDragDropTarget(m_dropTarget.get());
}

void CLightWidgetAdapter::CInputManager::ForgetWidget(ILightWidget* widget)
{
    // The widget takes its subtree with it: nothing below it may stay
    // focused, captured or hovered.
    if (!widget)
        return;
    if (IsWithin(m_focused, widget)) {
        ILightWidget* focused = m_focused;
        m_focused = nullptr;
        focused->GetKeyboardTarget().OnKillFocus(Private::CDummyEvent());
    }
    if (IsWithin(m_capture, widget))
        m_capture = nullptr;
    if (IsWithin(m_mouse->m_hovered, widget))
        m_mouse->m_hovered = nullptr;
}

// Mouse target

ILightWidget* CLightWidgetAdapter::CMouseTarget::CaptureOrFind(const IMouseEvent& event)
{
    ILightWidget* capture = m_manager->GetCapture();
    return capture ? capture : FindMouseWidgetAt(m_root, event.GetPosition());
}

bool CLightWidgetAdapter::CMouseTarget::Press(const IMouseEvent& event, bool right)
{
    const C2DPoint p = event.GetPosition();
    ILightWidget* x = FindMouseWidgetAt(m_root, p);
    m_manager->SetCapture(x);
    if (!x)
        return false;
    IMouseTarget& target = x->GetMouseTarget();
    const CTranslatedMouseEvent translated = Translated(event, x);
    if (right)
        target.OnRightButtonDown(translated);
    else
        target.OnButtonDown(translated);
    if (!x->TakesFocus())
        if (ILightWidget* focusable = FindFocusableWidgetAt(m_root, p))
            focusable->SetFocus(true);
    return true;
}

bool CLightWidgetAdapter::CMouseTarget::Release(const IMouseEvent& event, bool right)
{
    ILightWidget* x = CaptureOrFind(event);
    if (x) {
        IMouseTarget& target = x->GetMouseTarget();
        const CTranslatedMouseEvent translated = Translated(event, x);
        if (right)
            target.OnRightButtonUp(translated);
        else
            target.OnButtonUp(translated);
        if (x == m_manager->GetCapture()) {
            if (right)
                target.OnRightClick(translated);
            else
                target.OnClick(translated);
        }
    }
    if (!event.IsAnyButtonDown())
        m_manager->SetCapture(nullptr);
    return x != nullptr;
}

bool CLightWidgetAdapter::CMouseTarget::OnDoubleClick(const IMouseEvent& event)
{
    ILightWidget* x = FindMouseWidgetAt(m_root, event.GetPosition());
    return x && x->GetMouseTarget().OnDoubleClick(Translated(event, x));
}

bool CLightWidgetAdapter::CMouseTarget::OnRightDoubleClick(const IMouseEvent& event)
{
    ILightWidget* x = CaptureOrFind(event);
    return x && x->GetMouseTarget().OnRightDoubleClick(Translated(event, x));
}

bool CLightWidgetAdapter::CMouseTarget::OnMouseEnter(const IMouseEvent& event)
{
    m_hovered = nullptr;
    const C2DPoint p = event.GetPosition();
    ILightWidget* x = FindMouseWidgetAt(m_root, p);
    if (!x)
        return false;
    x->GetMouseTarget().OnMouseEnter(Translated(event, x));
    m_hovered = x;
    if (!x->TakesFocus() && Private::AcceptsHoverFocus(m_root->GetParentWidget()))
        if (ILightWidget* focusable = FindFocusableWidgetAt(m_root, p); focusable && focusable->IsFocusOnHover())
            focusable->SetFocus(true);
    return true;
}

bool CLightWidgetAdapter::CMouseTarget::OnMouseMove(const IMouseEvent& event)
{
    ILightWidget* x = CaptureOrFind(event);
    const bool captured = x && x == m_manager->GetCapture();
    if (x) {
        const CTranslatedMouseEvent translated = Translated(event, x);
        const bool inside = x->HitTest(translated.GetPosition());
        if (captured && x->IsMouseOver() && !inside) {
            x->GetMouseTarget().OnMouseLeave(translated);
            m_hovered = nullptr;
        }
    }
    if (m_hovered && m_hovered != x) {
        ILightWidget* left = m_hovered;
        m_hovered = nullptr;
        left->GetMouseTarget().OnMouseLeave(Private::CEvent(event.GetNativeEvent()));
    }
    if (m_hovered)
        return x->GetMouseTarget().OnMouseMove(Translated(event, x));
    if (!x)
        return false;
    const CTranslatedMouseEvent translated = Translated(event, x);
    if (captured && !x->HitTest(translated.GetPosition()))
        // A captured widget follows the mouse outside itself without being
        // entered.
        return x->GetMouseTarget().OnMouseMove(translated);
    m_hovered = x;
    return x->GetMouseTarget().OnMouseEnter(translated);
}

bool CLightWidgetAdapter::CMouseTarget::OnMouseHover(const IMouseEvent& event)
{
    ILightWidget* x = FindMouseWidgetAt(m_root, event.GetPosition());
    return x && x->GetMouseTarget().OnMouseHover(Translated(event, x));
}

bool CLightWidgetAdapter::CMouseTarget::OnMouseLeave(const IEvent& event)
{
    IWidget* host = m_root->GetParentWidget();
    if (host && !host->HasMouseCapture())
        m_manager->SetCapture(nullptr);
    if (!m_hovered)
        return false;
    ILightWidget* left = m_hovered;
    m_hovered = nullptr;
    return left->GetMouseTarget().OnMouseLeave(event);
}

bool CLightWidgetAdapter::CMouseTarget::KeepsMouseDrag()
{
    ILightWidget* x = m_manager->GetCapture();
    return x && x->GetMouseTarget().KeepsMouseDrag();
}

bool CLightWidgetAdapter::CMouseTarget::KeepsMouseDrag(const IMouseEvent& event)
{
    ILightWidget* x = m_manager->GetCapture();
    if (!x)
        return false;
    const CTranslatedMouseEvent translated = Translated(event, x);
    if (!m_hovered && x->HitTest(translated.GetPosition())) {
        m_hovered = x;
        x->GetMouseTarget().OnMouseEnter(translated);
    }
    const bool keeps = x->GetMouseTarget().KeepsMouseDrag(translated);
    if (m_hovered && x->IsMouseOver() && !x->HitTest(translated.GetPosition())) {
        x->GetMouseTarget().OnMouseLeave(translated);
        m_hovered = nullptr;
    }
    return keeps;
}

bool CLightWidgetAdapter::CMouseTarget::OnMouseWheel(const IMouseWheelEvent& event)
{
    // The wheel follows the keyboard focus, not the mouse.
    ILightWidget* focused = m_manager->GetFocus();
    if (focused && focused->GetMouseTarget().OnMouseWheel(event))
        return true;
    // A window that is not the active one (its dialog is) has no focus to
    // follow: the wheel goes to the widget under the mouse that would take
    // the focus there, as the desktop gives the wheel to the window under it.
    IWidget* host = m_root->GetParentWidget();
    if (!focused && host && host->GetHandle() && Win32::GetTopLevelWindow(host->GetHandle()) != GetActiveWindow()) {
        const C2DPoint p = Win32::ScreenToClient(host->GetHandle(), GetMouseScreenPosition());
        if (ILightWidget* under = FindFocusableWidgetAt(m_root, p); under && under->IsFocusOnHover())
            if (under->GetMouseTarget().OnMouseWheel(event))
                return true;
    }
    // Nothing here takes it: the window's default passes it up to the parent
    // (a pane that scrolls the widget).
    return m_manager->GetHost()->CWidget::GetMouseTarget()->OnMouseWheel(event);
}

// Keyboard target

bool CLightWidgetAdapter::CKeyboardTarget::OnKeyDown(const IKeyEvent& event)
{
    ILightWidget* focused = m_manager->GetFocus();
    return focused && focused->GetKeyboardTarget().OnKeyDown(event);
}

bool CLightWidgetAdapter::CKeyboardTarget::OnKeyUp(const IKeyEvent& event)
{
    ILightWidget* focused = m_manager->GetFocus();
    return focused && focused->GetKeyboardTarget().OnKeyUp(event);
}

bool CLightWidgetAdapter::CKeyboardTarget::OnHotKey(const IHotKeyEvent& event)
{
    ILightWidget* focused = m_manager->GetFocus();
    return focused && focused->GetKeyboardTarget().OnHotKey(event);
}

bool CLightWidgetAdapter::CKeyboardTarget::WantsKey(const IKeyEvent& event)
{
    ILightWidget* focused = m_manager->GetFocus();
    return focused && focused->GetKeyboardTarget().WantsKey(event);
}

bool CLightWidgetAdapter::CKeyboardTarget::OnSetFocus(const IEvent& event)
{
    ILightWidget* focused = m_manager->GetFocus();
    return focused && focused->GetKeyboardTarget().OnSetFocus(event);
}

bool CLightWidgetAdapter::CKeyboardTarget::OnKillFocus(const IEvent&)
{
    m_manager->SetFocus(nullptr);
    m_manager->SetCapture(nullptr);
    return true;
}

// The adapter

CLightWidgetAdapter::CLightWidgetAdapter(ILightWidget* root, bool owned)
    : m_root(root, owned), m_inputManager(this, root, &m_mouse), m_mouse(root, &m_inputManager),
      m_keyboard(&m_inputManager), m_sizeCommand(this, &CLightWidgetAdapter::OnRootSizeChanged),
      m_enableCommand(this, &CLightWidgetAdapter::OnRootEnableChanged)
{
    SetInner(&m_eventsHandler);
    SetBuffered(2);
    root->SetHost(this, &m_inputManager);
    root->GetEnabledEventProvider()->AddListener(&m_enableCommand);
    root->GetGraphics()->GetSizeChangedEvent()->AddListener(&m_sizeCommand);
    C2DSize size;
    root->GetGraphics()->GetSize(size);
    SetSize(size);
    Enable(root->IsEnabled());
}

CLightWidgetAdapter::~CLightWidgetAdapter()
{
    // The window goes while the adapter is whole, so it hears its WM_DESTROY.
    DestroySystemObject();
    ILightWidget* root = m_root.Get();
    root->GetEnabledEventProvider()->RemoveListener(&m_enableCommand);
    root->GetGraphics()->GetSizeChangedEvent()->RemoveListener(&m_sizeCommand);
    root->SetParent(nullptr, true, nullptr);
    m_mouse.m_hovered = nullptr;
}

void CLightWidgetAdapter::OnRootSizeChanged()
{
    C2DSize size;
    m_root->GetGraphics()->GetSize(size);
    SetSize(size);
}

void CLightWidgetAdapter::SetSize(const C2DSize& size)
{
    if (!Win32::IsWithinWindowSides(GetHandle(), size))
        OnSizeLimited(size);
    CWidget::SetSize(size);
}

void CLightWidgetAdapter::OnRootEnableChanged()
{
    Enable(m_root->IsEnabled());
}

bool CLightWidgetAdapter::CreateUnder(IWidget* parent)
{
    return CreateChildWindow(parent ? parent->GetHandle() : nullptr, true, true, 0);
}

Velk::Graphics::I2DGraphics* CLightWidgetAdapter::GetHostedGraphics()
{
    return m_root->GetWidgetGraphics();
}

bool CLightWidgetAdapter::HitTestContent(const C2DPoint& point)
{
    if (IsMouseSensitive() && FindMouseWidgetAt(m_root.Get(), point) != nullptr)
        return true;
    // Drags find their target by the window under the pointer: the window
    // is there wherever a drop target is, mouse sensitive or not.
    IDragDropTarget* target = nullptr;
    return FindDropTargetAt(m_root.Get(), point, target) != nullptr;
}

void CLightWidgetAdapter::OnDragDone()
{
    m_inputManager.SetCapture(nullptr);
}

void CLightWidgetAdapter::SetMouseSensitive(bool sensitive)
{
    m_root->SetMouseSensitive(sensitive);
    CWidget::SetMouseSensitive(sensitive);
}

bool CLightWidgetAdapter::IsMouseSensitive() const
{
    return CWidget::IsMouseSensitive() || HasSensitiveWidget(m_root.Get());
}

void CLightWidgetAdapter::SetCursor(const ICursor* cursor)
{
    m_root->SetCursor(cursor);
}

ICursor* CLightWidgetAdapter::GetCursor()
{
    return m_mouse.m_hovered ? m_mouse.m_hovered->GetCursor() : nullptr;
}

void CLightWidgetAdapter::OnSize(const ISizeEvent& event)
{
    m_root->GetGraphics()->SetSize(event.GetSize());
    CWidgetEventsTarget::OnSize(event);
}

void CLightWidgetAdapter::OnEnable(const IEnableEvent& event)
{
    m_root->Enable(event.IsEnabled());
    CWidgetEventsTarget::OnEnable(event);
}

void CLightWidgetAdapter::OnDestroy(const IEvent& event)
{
    m_inputManager.SetFocus(nullptr);
    m_mouse.m_hovered = nullptr;
    CWidgetEventsTarget::OnDestroy(event);
}

} // namespace Velk::GUI
