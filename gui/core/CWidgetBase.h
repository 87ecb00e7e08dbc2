#pragma once

// The native widget: a widget that owns (or wraps) one Win32 child window.
// CWidgetRoot keeps the state that lives without a window; CWidgetBase binds
// a window, runs its messages through the pipeline (pre-processing, the
// widget's own handling, post-processing) and serves it.
#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "gui/core/CKeyEventsManager.h"
#include "gui/core/IWidget.h"
#include "gui/core/TGUIWin32TimerProvider.h"
#include "gui/core/ThreadInvokers.h"
#include "gui/core/WidgetDrawers.h"

#include <memory>

namespace Velk::Graphics {
class IDrawSurface;
}

namespace Velk::GUI {

class CWin32DragDropHelper;

class CWidgetRoot : public virtual IWidget, public virtual ISystemObject, public virtual IWindowProc
{
public:
    CWidgetRoot() = default;
    ~CWidgetRoot() override;
    CWidgetRoot(const CWidgetRoot&) = delete;
    CWidgetRoot& operator=(const CWidgetRoot&) = delete;

    Velk::Core::IEventProvider* GetResizedEvent() { return &m_resized; }
    // Told in the destructor, after the window went.
    Velk::Core::IEventProvider* GetDestroyingEvent() { return &m_destroying; }

    // IConstEnable, IConst2DSize
    bool IsEnabled() const override { return m_enabled; }
    Velk::Core::IEventProvider* GetEnabledEventProvider() override { return &m_enableChanged; }
    void GetSize(Velk::Core::C2DSize& size) const override { size = m_size; }
    Velk::Core::IEventProvider* GetSizeChangedEvent() override { return &m_sizeChanged; }
    // IObject
    bool IsShown() const override { return m_shown; }
    Velk::Core::IEventProvider* GetShownChangedEvent() override { return &m_shownChanged; }
    Velk::Core::C2DPoint GetPosition() override { return m_position; }
    Velk::Core::IEventProvider* GetFocusChangedEvent() override { return &m_focusChanged; }
    float GetOpacity() const override { return m_opacity; }
    Velk::Core::IEventProvider* GetOpacityChangedEvent() override { return &m_opacityChanged; }
    EventArgProvider* GetNativeEvents() override { return &m_nativeEvents; }
    // IWidgetBase
    void SetTakesFocus(bool takes) override { m_takesFocus = takes; }
    bool TakesFocus() const override { return m_takesFocus; }
    void SetFocusOnHover(bool focus) override { m_focusOnHover = focus; }
    bool IsFocusOnHover() const override { return m_focusOnHover; }
    bool IsMouseOver() const override { return m_mouseOver; }
    PointArgProvider* GetMouseHoverEvents() override { return &m_hoverPoint; }
    Velk::Core::IEventProvider* GetMouseEnterLeaveEvent() override { return &m_mouseEnterLeave; }
    PointArgProvider* GetMouseMoveEvents() override { return &m_movePoint; }
    MouseArgProvider* GetMouseButtonEvents() override { return &m_mouseButtons; }
    MouseArgProvider* GetMouseDoubleClickEvents() override { return &m_doubleClicks; }
    WheelArgProvider* GetMouseWheelEvents() override { return &m_wheel; }
    void SetMouseSensitive(bool sensitive) override { m_mouseSensitive = sensitive; }
    bool IsMouseSensitive() const override { return m_mouseSensitive; }
    KeyArgProvider* GetKeyDownEvents(const IKeyEventFilter* filter) override { return m_keyDown.GetKeyEvents(filter); }
    KeyArgProvider* GetKeyUpEvents(const IKeyEventFilter* filter) override { return m_keyUp.GetKeyEvents(filter); }
    void SetCursor(const ICursor* cursor) override;
    ICursor* GetCursor() override { return m_cursor.get(); }
    Velk::Core::C2DPoint GetPositionInRoot() override;
    Velk::Core::IEventProvider* GetWidgetEvent() override { return &m_widgetEvent; }
    // ISystemObject
    Velk::Core::IEventProvider* GetCreatedEvent() override { return &m_created; }
    Velk::Core::IEventProvider* GetWindowDestroyedEvent() override { return &m_windowDestroyed; }
    bool IsCreated() const override { return m_window != nullptr; }
    // IWidget
    HWND GetHandle() const override { return m_window; }
    Velk::Core::IEventProvider* GetRootChangedEvent() override { return &m_rootChanged; }

protected:
    HWND m_window = nullptr;
    std::unique_ptr<ICursor> m_cursor;
    Velk::Core::CEventProvider m_mouseEnterLeave;
    bool m_mouseOver = false;
    Velk::Core::CEventProvider m_created;
    Velk::Core::CEventProvider m_windowDestroyed;
    Velk::Core::CEventProvider m_destroying;
    Velk::Core::CEventProvider m_sizeChanged;
    Velk::Core::CEventProvider m_resized;
    Velk::Core::CEventProvider m_focusChanged;
    Velk::Core::TArgEventProvider<const Velk::Core::C2DPoint&> m_hoverPoint;
    Velk::Core::TArgEventProvider<const Velk::Core::C2DPoint&> m_movePoint;
    Velk::Core::TArgEventProvider<const IMouseEvent&> m_mouseButtons;
    Velk::Core::TArgEventProvider<const IMouseEvent&> m_doubleClicks;
    Velk::Core::TArgEventProvider<const IMouseWheelEvent&> m_wheel;
    Velk::Core::TArgEventProvider<const IEvent&> m_nativeEvents;
    Velk::Core::CEventProvider m_opacityChanged;
    Velk::Core::CEventProvider m_enableChanged;
    Velk::Core::CEventProvider m_shownChanged;
    Velk::Core::CEventProvider m_widgetEvent;
    Velk::Core::CEventProvider m_rootChanged;
    CKeyEventsManager m_keyDown;
    CKeyEventsManager m_keyUp;
    bool m_enabled = true;
    Velk::Core::C2DSize m_size;
    Velk::Core::C2DSize m_requestedSize;
    bool m_shown = true;
    Velk::Core::C2DPoint m_position;
    float m_opacity = 1.0f;
    bool m_mouseSensitive = true;
    bool m_focusOnHover = false;
    bool m_takesFocus = true;
    // A window-less widget that is the logical parent; its position in the
    // root offsets the window.
    IWidgetBase* m_lightParent = nullptr;
};

// Tells the events target what the owner's window did; every message nobody
// handles reaches the replaced window procedure.
class CNativeWidgetEventsHandler : public IWidgetEventsTarget
{
public:
    explicit CNativeWidgetEventsHandler(IWindowProc* owner) : m_owner(owner) {}
    void OnSize(const ISizeEvent& event) override;
    void OnMove(const IPositionEvent& event) override;
    void OnEnable(const IEnableEvent& event) override;
    void OnEvent(const IEvent& event) override;
    bool OnCreate(const IWindowCreateEvent&) override { return true; }
    void OnDestroy(const IEvent& event) override;
    void OnRootChanged(const IEvent&) override {}

private:
    IWindowProc* m_owner;
};

// Passes every notification on to an inner target (may be null); derived
// targets override what they handle.
class CWidgetEventsTarget : public IWidgetEventsTarget
{
public:
    explicit CWidgetEventsTarget(IWidgetEventsTarget* inner = nullptr) : m_inner(inner) {}
    void SetInner(IWidgetEventsTarget* inner) { m_inner = inner; }
    void OnSize(const ISizeEvent& event) override;
    void OnMove(const IPositionEvent& event) override;
    void OnEnable(const IEnableEvent& event) override;
    void OnEvent(const IEvent& event) override;
    bool OnCreate(const IWindowCreateEvent& event) override;
    void OnDestroy(const IEvent& event) override;
    void OnRootChanged(const IEvent& event) override;

private:
    IWidgetEventsTarget* m_inner;
};

class CWidgetBase : public CWidgetRoot
{
public:
    CWidgetBase();
    ~CWidgetBase() override;

    // Own operations
    CWidgetDrawer* GetDrawer() { return &m_drawer; }
    const CWidgetDrawer* GetConstDrawer() const { return &m_drawer; }
    // WM_PRINT (PRF_CHECKVISIBLE | NONCLIENT | CLIENT | ERASEBKGND) into the DC.
    virtual void PaintTo(HDC dc);
    virtual void DrawTo(Velk::Graphics::IDrawSurface& surface);
    // Whether the widget paints its opacity itself.
    virtual bool AppliesOwnOpacity() { return false; }
    virtual void ProcessNativeEvent(INativeEvent& event);
    virtual void HandleNativeEvent(INativeEvent& event);
    virtual IWidgetEventsTarget* GetEventsTarget() { return &m_eventsHandler; }
    // False skips the widget's own handling; out is told after handling.
    virtual bool PreProcessNativeEvent(INativeEvent& event, Velk::Core::CEventProvider*& out);
    bool IsOnWindowThread() { return m_invoker.IsCurrentThread(); }

    // Binding: the window's procedure is replaced and the widget stored in
    // its property; unbinding undoes it.
    void Attach(HWND window);
    void DetachWindow();

    // IEnable, I2DSize
    void Enable(bool enabled) override;
    void SetSize(const Velk::Core::C2DSize& size) override;
    // IObject
    HWND GetOwnerHandle() override;
    void Show(bool show) override;
    bool IsVisible() const override;
    void SetPosition(const Velk::Core::C2DPoint& position) override;
    void MoveBy(const Velk::Core::C2DPoint& offset) override;
    void BringToFront() override;
    bool IsTransparent() override { return false; }
    void SetFocus(bool focus) override;
    bool HasFocus() const override;
    void SetOpacity(float opacity) override;
    // IWidgetBase
    bool HasMouseCapture() const override;
    bool HitTest(const Velk::Core::C2DPoint& point) override;
    bool AddDragDropSource(IDragDropSource* source) override;
    bool RemoveDragDropSource(IDragDropSource* source) override;
    bool AddDragDropTarget(IDragDropTarget* target) override;
    bool RemoveDragDropTarget(IDragDropTarget* target) override;
    void Invalidate(const Velk::Core::C2DRectangle& area) override { Invalidate(area, false); }
    void InvalidateAll() override;
    IWidget* GetParentWidget() override;
    // ISystemObject
    void DestroySystemObject() override;
    Velk::Core::C2DSize GetClientSize() override;
    Velk::Core::C2DRectangle GetClientRect() override;
    Velk::System::ITimerProvider* GetTimerProvider() override { return &m_timers; }
    Velk::System::IThreadInvoker* GetThreadInvoker() override { return &m_invoker; }
    double GetScaleFactor() override;
    void SendNativeMessage(INativeEvent& event) override;
    // IWidget
    void Redraw(const Velk::Core::C2DRectangle& area, bool allChildren) override;
    void SetParent(IWidget* parent) override;
    Velk::Containers::IIterator<IWidget>* CreateChildrenIterator(bool includeForeign) override;
    void PlaceAbove(IWidget* other) override;
    void SendToBack() override;
    void PlaceBelow(IWidget* other) override;
    bool IsTabStop() override;
    void SetTabStop(bool tabStop) override;
    Velk::Core::C2DPoint GetScreenPosition() override;
    void SetPaintOnErase(bool) override {}
    void SetBuffered(int) override {}
    void SetImmediateUpdate(bool immediate) override { m_immediateUpdate = immediate; }
    void SetOffscreenType(int type) override;
    int GetOffscreenType() const override { return m_offscreenType; }
    void SetHighRedrawPriority(bool high) override { SetImmediateUpdate(high); }
    bool HasHighRedrawPriority() const override { return m_immediateUpdate; }
    Velk::Graphics::I2DDrawer* GetWidgetDrawer() override { return &m_recursiveDrawer; }
    // IWindowProc
    void CallDefaultWindowProc(INativeEvent& event) override;

    TGUIWin32TimerProvider<IWidget>& GetTimers() { return m_timers; }

protected:
    // The area (widget coordinates) and, with allChildren, every child.
    void Invalidate(const Velk::Core::C2DRectangle& area, bool allChildren);
    void PostProcessNativeEvent(INativeEvent& event, Velk::Core::CEventProvider* out);
    bool IsChild() const;
    CWin32DragDropHelper* DragDrop(bool make);
    // The window's size in logical units (outer for a child, client otherwise).
    Velk::Core::C2DSize ReadWindowSize() const;
    // Non-client frame of the window's styles at 96 DPI.
    RECT FrameAt96() const;

    std::unique_ptr<CWin32DragDropHelper> m_dragDrop;
    WNDPROC m_previousProc = nullptr;
    TGUIWin32TimerProvider<IWidget> m_timers;
    CWin32WindowThreadInvoker m_invoker;
    CWidgetDrawer m_drawer;
    CRecursiveWidgetDrawer m_recursiveDrawer;
    int32_t m_hoverTime = -1;
    bool m_updateScheduled = false;
    bool m_immediateUpdate = false;
    int m_offscreenType = 0;
    Velk::Core::TCommand<CWidgetBase> m_updateCommand;
    HWND m_lastOwner = nullptr;
    HWND m_lastParent = nullptr;
    CNativeWidgetEventsHandler m_eventsHandler;
    int32_t m_trackedDpi = 0;
    int32_t m_dpiDepth = 0;

private:
    void RunUpdate();
    void RedrawOverlappingSiblings(const RECT& screenArea);
};

// The framework widget stored in a window's property, or null.
CWidgetBase* GetWidgetOfWindow(HWND window);

} // namespace Velk::GUI
