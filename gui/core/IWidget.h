#pragma once

// The interfaces every on-screen object of the toolkit is reached through:
// windows, native child widgets and window-less light widgets. Positions and
// sizes are logical units (pixels at 96 DPI); the Win32 side converts with
// the DPI of the window concerned.
#include "core/events/IEventProvider.h"
#include "core/events/TArgEventProvider.h"
#include "core/geometry/C2DPoint.h"
#include "core/geometry/C2DRectangle.h"
#include "core/geometry/C2DSize.h"
#include "core/runtime/IIterator.h"
#include "core/system/IEnable.h"
#include "graphics/drawers/I2DGraphics.h"
#include "gui/core/INativeEvent.h"

namespace Velk::System {
class ITimerProvider;
class IThreadInvoker;
} // namespace Velk::System

namespace Velk::GUI {

class ICursor;
class IDragDropSource;
class IDragDropTarget;
class IKeyEvent;
class IKeyEventFilter;
class ILightWidget;
class IMouseEvent;
class IMouseWheelEvent;
class IWidget;
class IWindow;

using EventArgProvider = Velk::Core::TIArgEventProvider<const IEvent&>;
using PointArgProvider = Velk::Core::TIArgEventProvider<const Velk::Core::C2DPoint&>;
using MouseArgProvider = Velk::Core::TIArgEventProvider<const IMouseEvent&>;
using WheelArgProvider = Velk::Core::TIArgEventProvider<const IMouseWheelEvent&>;
using KeyArgProvider = Velk::Core::TIArgEventProvider<const IKeyEvent&>;

// What every window and widget offers.
class IObject : public virtual Velk::Core::IEnable, public virtual Velk::Graphics::I2DSize
{
public:
    // A native widget: its top-level window; a window: its owner; a light
    // widget: that of its host.
    virtual HWND GetOwnerHandle() = 0;
    virtual void Show(bool show) = 0;
    virtual bool IsShown() const = 0;
    // Actually visible (IsWindowVisible is exactly TRUE).
    virtual bool IsVisible() const = 0;
    virtual Velk::Core::IEventProvider* GetShownChangedEvent() = 0;
    // Relative to the parent.
    virtual void SetPosition(const Velk::Core::C2DPoint& position) = 0;
    virtual void MoveBy(const Velk::Core::C2DPoint& offset) = 0;
    virtual Velk::Core::C2DPoint GetPosition() = 0;
    virtual void BringToFront() = 0;
    // Whether what lies behind shows through.
    virtual bool IsTransparent() = 0;
    virtual void SetFocus(bool focus) = 0;
    virtual bool HasFocus() const = 0;
    virtual Velk::Core::IEventProvider* GetFocusChangedEvent() = 0;
    // Clamped to [0, 1].
    virtual void SetOpacity(float opacity) = 0;
    virtual float GetOpacity() const = 0;
    virtual Velk::Core::IEventProvider* GetOpacityChangedEvent() = 0;
    // Every native message the object processed, after its processing.
    virtual EventArgProvider* GetNativeEvents() = 0;
};

// What native and light widgets share.
class IWidgetBase : public virtual IObject
{
public:
    // Drawers pick one of four looks by it.
    enum EWidgetState : int32_t { Disabled = 0, Normal = 1, Focused = 2, MouseOver = 3 };

    virtual void SetTakesFocus(bool takes) = 0;
    virtual bool TakesFocus() const = 0;
    virtual void SetFocusOnHover(bool focus) = 0;
    virtual bool IsFocusOnHover() const = 0;
    virtual bool IsMouseOver() const = 0;
    virtual bool HasMouseCapture() const = 0;
    // Widget coordinates.
    virtual bool HitTest(const Velk::Core::C2DPoint& point) = 0;
    virtual PointArgProvider* GetMouseHoverEvents() = 0;
    virtual Velk::Core::IEventProvider* GetMouseEnterLeaveEvent() = 0;
    virtual PointArgProvider* GetMouseMoveEvents() = 0;
    virtual MouseArgProvider* GetMouseButtonEvents() = 0;
    virtual MouseArgProvider* GetMouseDoubleClickEvents() = 0;
    virtual WheelArgProvider* GetMouseWheelEvents() = 0;
    virtual void SetMouseSensitive(bool sensitive) = 0;
    virtual bool IsMouseSensitive() const = 0;
    // The same filter pointer gives the same provider.
    virtual KeyArgProvider* GetKeyDownEvents(const IKeyEventFilter* filter) = 0;
    virtual KeyArgProvider* GetKeyUpEvents(const IKeyEventFilter* filter) = 0;
    virtual bool AddDragDropSource(IDragDropSource* source) = 0;
    virtual bool RemoveDragDropSource(IDragDropSource* source) = 0;
    virtual bool AddDragDropTarget(IDragDropTarget* target) = 0;
    virtual bool RemoveDragDropTarget(IDragDropTarget* target) = 0;
    // Widget coordinates.
    virtual void Invalidate(const Velk::Core::C2DRectangle& area) = 0;
    virtual void InvalidateAll() = 0;
    // The widget keeps a copy.
    virtual void SetCursor(const ICursor* cursor) = 0;
    virtual ICursor* GetCursor() = 0;
    virtual IWidget* GetParentWidget() = 0;
    // In the coordinates of the top-level window.
    virtual Velk::Core::C2DPoint GetPositionInRoot() = 0;
    virtual Velk::Core::IEventProvider* GetWidgetEvent() = 0;
};

class ISystemObjectDestroy
{
public:
    // DestroyWindow, and the handle is forgotten.
    virtual void DestroySystemObject() = 0;
    virtual ~ISystemObjectDestroy() = default;
};

// The native side of a window or widget.
class ISystemObject : public virtual ISystemObjectDestroy
{
public:
    virtual Velk::Core::IEventProvider* GetCreatedEvent() = 0;
    virtual Velk::Core::IEventProvider* GetWindowDestroyedEvent() = 0;
    virtual bool IsCreated() const = 0;
    virtual Velk::Core::C2DSize GetClientSize() = 0;
    virtual Velk::Core::C2DRectangle GetClientRect() = 0;
    virtual Velk::System::ITimerProvider* GetTimerProvider() = 0;
    virtual Velk::System::IThreadInvoker* GetThreadInvoker() = 0;
    // Window DPI / 96.
    virtual double GetScaleFactor() = 0;
    // SendMessageW to the window; the result goes into the event.
    virtual void SendNativeMessage(INativeEvent& event) = 0;
};

// A child window (with ISystemObject a native widget).
class IWidget : public virtual IWidgetBase
{
public:
    virtual HWND GetHandle() const = 0;
    // Window pixels; the overlapping part goes on to the child widgets.
    virtual void Redraw(const Velk::Core::C2DRectangle& area, bool allChildren) = 0;
    virtual void SetParent(IWidget* parent) = 0;
    // Direct children, bottom of the z-order first; the caller's.
    virtual Velk::Containers::IIterator<IWidget>* CreateChildrenIterator(bool includeForeign) = 0;
    virtual void PlaceAbove(IWidget* other) = 0;
    virtual void SendToBack() = 0;
    virtual void PlaceBelow(IWidget* other) = 0;
    virtual bool IsTabStop() = 0;
    virtual void SetTabStop(bool tabStop) = 0;
    virtual Velk::Core::C2DPoint GetScreenPosition() = 0;
    virtual Velk::Core::IEventProvider* GetRootChangedEvent() = 0;
    virtual void SetPaintOnErase(bool paint) = 0;
    // 0 none, 1 device-compatible off-screen, 2 24-bit DIB.
    virtual void SetBuffered(int mode) = 0;
    virtual void SetImmediateUpdate(bool immediate) = 0;
    // The buffering as skins name it: 0 none, 1 card (device-compatible
    // off-screen), 2 default (DIB); other values count as 2.
    virtual void SetOffscreenType(int type) = 0;
    virtual int GetOffscreenType() const = 0;
    // A widget of high redraw priority is updated right after each Redraw
    // instead of waiting for the paint message at the end of the queue.
    virtual void SetHighRedrawPriority(bool high) = 0;
    virtual bool HasHighRedrawPriority() const = 0;
    virtual Velk::Graphics::I2DDrawer* GetWidgetDrawer() = 0;
};

class IWindowProc
{
public:
    // The replaced window procedure (or DefWindowProcW) answers an event of
    // this object's window; any other event gets 0.
    virtual void CallDefaultWindowProc(INativeEvent& event) = 0;
    virtual ~IWindowProc() = default;
};

// Creation of a native widget's window in one of three kinds of parent.
class IChildCreate
{
public:
    virtual bool CreateInWindow(IWindow* window) = 0;
    virtual bool CreateUnder(IWidget* parent) = 0;
    virtual bool CreateInLightWidget(ILightWidget* lightParent) = 0;
    virtual ~IChildCreate() = default;
};

class ICreatableWidget : public virtual IWidget, public virtual IChildCreate
{
};

class IObjectAdapter
{
public:
    // Undoes the binding of a foreign window.
    virtual void Detach() = 0;
    virtual ~IObjectAdapter() = default;
};

class ISizeEvent;
class IPositionEvent;
class IEnableEvent;
class IWindowCreateEvent;

// A native widget or window tells its events target of its own life-cycle
// messages.
class IWidgetBaseEventsTarget
{
public:
    virtual void OnSize(const ISizeEvent& event) = 0;
    virtual void OnMove(const IPositionEvent& event) = 0;
    virtual void OnEnable(const IEnableEvent& event) = 0;
    virtual void OnEvent(const IEvent& event) = 0;
    virtual ~IWidgetBaseEventsTarget() = default;
};

class IWidgetEventsTarget : public virtual IWidgetBaseEventsTarget
{
public:
    // False makes the creation fail.
    virtual bool OnCreate(const IWindowCreateEvent& event) = 0;
    virtual void OnDestroy(const IEvent& event) = 0;
    virtual void OnRootChanged(const IEvent& event) = 0;
};

// The type identifier under which a widget is published as a dynamic
// object (an ownership holder of IWidget).
inline constexpr const char* kWidgetHolderTypeId = "{38101C8C-BF9A-4DC9-A467-2ED34D14D7CB}";

} // namespace Velk::GUI
