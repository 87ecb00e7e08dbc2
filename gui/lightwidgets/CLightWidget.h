#pragma once

// The base of every window-less widget: a tree node whose look and size are
// those of its graphics, with the widget state, input dispatch to a user
// target and to event providers, and a recursive drawer that paints the
// widget with its descendants (opacity, operator, optional cached image).
#include "core/events/CEventProvider.h"
#include "core/events/TArgCommand.h"
#include "core/events/TCommand.h"
#include "core/ownership/TOwnership.h"
#include "datamodel/capture/TValue.h"
#include "gui/core/CKeyEventsManager.h"
#include "gui/core/InputTargets.h"
#include "gui/lightwidgets/ILightWidget.h"

#include <memory>
#include <vector>

namespace Velk::Graphics {
class CDIBBitmap;
}

namespace Velk::GUI {

class CLightWidget : public virtual ILightWidget
{
public:
    CLightWidget();
    ~CLightWidget() override;
    CLightWidget(const CLightWidget&) = delete;
    CLightWidget& operator=(const CLightWidget&) = delete;

    // Own operations
    // Told after every notified invalidation.
    virtual Velk::Core::IEventProvider* GetRedrawEvent() { return &m_redraw; }
    // Told with every notified invalidated area.
    virtual Velk::Core::TIArgEventProvider<const Velk::Core::C2DRectangle&>* GetInvalidatedEvent()
    {
        return &m_invalidated;
    }
    // Where the widget's input goes: forwarding targets without an inner
    // target unless a concrete widget sets one or answers its own.
    virtual IKeyboardTarget& GetUserKeyboardTarget() { return m_userKeyboard; }
    virtual IMouseTarget& GetUserMouseTarget() { return m_userMouse; }

    // IConstEnable, IEnable
    bool IsEnabled() const override { return m_enabled; }
    Velk::Core::IEventProvider* GetEnabledEventProvider() override { return &m_enableChanged; }
    void Enable(bool enabled) override;
    // IConst2DSize, I2DSize: those of the graphics
    void GetSize(Velk::Core::C2DSize& size) const override;
    Velk::Core::IEventProvider* GetSizeChangedEvent() override { return &m_sizeChanged; }
    void SetSize(const Velk::Core::C2DSize& size) override;
    // IObject
    HWND GetOwnerHandle() override;
    void Show(bool show) override;
    bool IsShown() const override { return m_shown; }
    bool IsVisible() const override;
    Velk::Core::IEventProvider* GetShownChangedEvent() override { return &m_shownChanged; }
    void SetPosition(const Velk::Core::C2DPoint& position) override;
    void MoveBy(const Velk::Core::C2DPoint& offset) override;
    Velk::Core::C2DPoint GetPosition() override { return m_position; }
    void BringToFront() override;
    bool IsTransparent() override;
    void SetFocus(bool focus) override;
    bool HasFocus() const override;
    Velk::Core::IEventProvider* GetFocusChangedEvent() override { return &m_focusChanged; }
    void SetOpacity(float opacity) override;
    float GetOpacity() const override { return float(m_opacity); }
    Velk::Core::IEventProvider* GetOpacityChangedEvent() override { return &m_opacityChanged; }
    EventArgProvider* GetNativeEvents() override { return &m_nativeEvents; }
    // IWidgetBase
    void SetTakesFocus(bool takes) override { m_takesFocus = takes; }
    bool TakesFocus() const override { return m_takesFocus; }
    void SetFocusOnHover(bool focus) override;
    bool IsFocusOnHover() const override { return m_mouse.m_focusOnHover; }
    bool IsMouseOver() const override { return m_mouse.m_mouseOver; }
    bool HasMouseCapture() const override;
    bool HitTest(const Velk::Core::C2DPoint& point) override;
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
    bool AddDragDropSource(IDragDropSource* source) override;
    bool RemoveDragDropSource(IDragDropSource* source) override;
    bool AddDragDropTarget(IDragDropTarget* target) override;
    bool RemoveDragDropTarget(IDragDropTarget* target) override;
    void Invalidate(const Velk::Core::C2DRectangle& area) override { InvalidateRect(area, true); }
    void InvalidateAll() override;
    void SetCursor(const ICursor* cursor) override;
    ICursor* GetCursor() override { return m_cursor.get(); }
    IWidget* GetParentWidget() override;
    Velk::Core::C2DPoint GetPositionInRoot() override;
    Velk::Core::IEventProvider* GetWidgetEvent() override { return &m_rootPositionChanged; }
    // ILightWidget
    IInputManager* GetInputManager() override;
    void SetParent(ILightWidget* parent, bool owned, ILightWidget* after) override;
    void SetHost(IWidget* host, IInputManager* manager) override;
    Velk::Core::C2DRectangle GetRect() override;
    Velk::Core::IEventProvider* GetVisibilityChangedEvent() override { return &m_visibilityChanged; }
    void NotifyVisibilityChanged() override;
    void NotifyRootPositionChanged() override;
    ILightWidget* GetParent() override { return m_parent; }
    void AddChild(ILightWidget* child, bool owned, ILightWidget* after) override;
    bool RemoveChild(ILightWidget* child) override;
    void RemoveAllChildren() override;
    LightWidgetIterator* CreateChildrenIterator() override;
    const Velk::Graphics::I2DGraphics* GetGraphics() const override
    {
        return const_cast<CLightWidget*>(this)->GetGraphics();
    }
    Velk::Graphics::I2DGraphics* GetGraphics() override = 0;
    const Velk::Graphics::I2DGraphics* GetWidgetGraphics() const override { return &m_recursive; }
    Velk::Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_recursive; }
    IKeyboardTarget& GetKeyboardTarget() override { return m_keyboard; }
    IMouseTarget& GetMouseTarget() override { return m_mouse; }
    IDragDropSource* FindDragSource(const Velk::Core::C2DPoint& point) override;
    IDragDropTarget* FindDropTarget(const Velk::Core::C2DPoint& point) override;
    Velk::Core::TIValue<EWidgetState>& GetStateValue() override { return m_state; }
    void SetBuffered(bool buffered) override;
    bool IsBuffered() const override { return m_recursive.m_buffered; }
    void SetOperator(int op) override;
    int GetOperator() const override { return m_operator; }
    void SetBlendMode(int mode) override { SetOperator(mode); }
    int GetBlendMode() const override { return m_operator; }

    // Whether a cached image is held (buffering and fading keep one).
    bool HasCachedImage() const { return m_recursive.m_image != nullptr; }

protected:
    // A concrete widget registers on its graphics once they exist, and
    // unregisters before they go.
    void ConnectGraphics();
    void DisconnectGraphics();
    void UpdateWidgetState();
    // With notify, the invalidated-area and redraw providers are told too.
    void InvalidateRect(const Velk::Core::C2DRectangle& area, bool notify);

private:
    class CLightMouseTarget : public IMouseTarget
    {
    public:
        explicit CLightMouseTarget(CLightWidget* widget) : m_widget(widget) {}
        bool OnButtonDown(const IMouseEvent& event) override;
        bool OnButtonUp(const IMouseEvent& event) override;
        bool OnClick(const IMouseEvent& event) override;
        bool OnDoubleClick(const IMouseEvent& event) override;
        bool OnRightButtonDown(const IMouseEvent& event) override;
        bool OnRightButtonUp(const IMouseEvent& event) override;
        bool OnRightClick(const IMouseEvent& event) override;
        bool OnRightDoubleClick(const IMouseEvent& event) override;
        bool OnMouseEnter(const IMouseEvent& event) override;
        bool OnMouseMove(const IMouseEvent& event) override;
        bool OnMouseHover(const IMouseEvent& event) override;
        bool OnMouseLeave(const IEvent& event) override;
        bool KeepsMouseDrag() override;
        bool KeepsMouseDrag(const IMouseEvent& event) override;
        bool OnMouseWheel(const IMouseWheelEvent& event) override;

        CLightWidget* m_widget;
        bool m_mouseOver = false;
        bool m_focusOnHover = false;

    private:
        // Mouse-over set, the state updated, the native events told.
        void Press(const IMouseEvent& event);
    };

    class CLightKeyboardTarget : public IKeyboardTarget
    {
    public:
        explicit CLightKeyboardTarget(CLightWidget* widget) : m_widget(widget) {}
        bool OnKeyDown(const IKeyEvent& event) override;
        bool OnKeyUp(const IKeyEvent& event) override;
        bool OnHotKey(const IHotKeyEvent& event) override;
        bool WantsKey(const IKeyEvent& event) override;
        bool OnSetFocus(const IEvent& event) override { return FocusChange(event, true); }
        bool OnKillFocus(const IEvent& event) override { return FocusChange(event, false); }

    private:
        bool FocusChange(const IEvent& event, bool set);
        CLightWidget* m_widget;
    };

    // Draws the widget and its shown children, first child at the bottom.
    class CRecursiveGraphics : public Velk::Graphics::I2DGraphics
    {
    public:
        explicit CRecursiveGraphics(CLightWidget* widget);
        ~CRecursiveGraphics() override;

        void GetSize(Velk::Core::C2DSize& size) const override;
        Velk::Core::IEventProvider* GetSizeChangedEvent() override;
        void SetSize(const Velk::Core::C2DSize& size) override;
        void Draw(Velk::Graphics::IDrawSurface& surface) override;
        bool HitTest(const Velk::Core::C2DPoint& point) override;
        bool SetOpacity(double opacity) override;
        Velk::Graphics::InvalidateEventProvider* GetInvalidateEvent() override { return &m_invalidate; }
        bool IsTransparent() override;
        void ExcludeOpaqueArea(Velk::Graphics::IDrawSurface& surface, const Velk::Core::C2DPoint& origin,
                               const Velk::Core::C2DRectangle& area) override;
        void SetScaleFactor(double scale) override;

        CLightWidget* m_widget;
        Velk::Core::TArgEventProvider<const Velk::Core::C2DRectangle&> m_invalidate;
        Velk::Core::TArgCommand<CRecursiveGraphics, const Velk::Core::C2DRectangle&> m_invalidatedCommand;
        bool m_buffered = false;
        std::unique_ptr<Velk::Graphics::CDIBBitmap> m_image;
        bool m_dirty = true;

    private:
        void OnInvalidated(const Velk::Core::C2DRectangle& area);
        void DrawContent(Velk::Graphics::IDrawSurface& surface);
        void ExcludeChildren(Velk::Graphics::IDrawSurface& surface, const Velk::Core::C2DPoint& origin,
                             const Velk::Core::C2DRectangle& area);
    };

    using ChildEntry = std::unique_ptr<Velk::Core::TOwnership<ILightWidget>>;

    void MoveTo(const Velk::Core::C2DPoint& position);
    void OnGraphicsSizeChanged();
    void OnInvalidateRequest(const Velk::Core::C2DRectangle& area) { Invalidate(area); }
    // Registers the tree's drag-and-drop needs with a manager (add) or
    // takes them back.
    void RegisterDragDrop(IInputManager* manager, bool add);
    // The host of the tree accepts focus on hover.
    bool HostTakesHoverFocus();

    std::vector<ChildEntry> m_children;
    bool m_shown = true;
    bool m_enabled = true;
    bool m_mouseSensitive = true;
    Velk::Core::C2DPoint m_position;
    double m_opacity = 1.0;
    int32_t m_operator = 2;
    Velk::Core::TValue<EWidgetState, Velk::Core::CEventProvider> m_state;
    std::unique_ptr<ICursor> m_cursor;
    ILightWidget* m_parent = nullptr;
    IWidget* m_host = nullptr;
    IInputManager* m_inputManager = nullptr;
    Velk::Core::CEventProvider m_shownChanged;
    Velk::Core::CEventProvider m_enableChanged;
    Velk::Core::CEventProvider m_positionChanged;
    Velk::Core::CEventProvider m_redraw;
    Velk::Core::TArgEventProvider<const Velk::Core::C2DRectangle&> m_invalidated;
    Velk::Core::CEventProvider m_sizeChanged;
    Velk::Core::CEventProvider m_mouseEnterLeave;
    Velk::Core::CEventProvider m_focusChanged;
    Velk::Core::CEventProvider m_opacityChanged;
    Velk::Core::CEventProvider m_rootPositionChanged;
    Velk::Core::CEventProvider m_visibilityChanged;
    Velk::Core::TArgEventProvider<const Velk::Core::C2DPoint&> m_hoverPoint;
    Velk::Core::TArgEventProvider<const Velk::Core::C2DPoint&> m_movePoint;
    Velk::Core::TArgEventProvider<const IMouseEvent&> m_mouseButtons;
    Velk::Core::TArgEventProvider<const IMouseEvent&> m_doubleClicks;
    Velk::Core::TArgEventProvider<const IMouseWheelEvent&> m_wheel;
    Velk::Core::TArgEventProvider<const IEvent&> m_nativeEvents;
    CKeyEventsManager m_keyDown;
    CKeyEventsManager m_keyUp;
    CKeyboardTarget m_userKeyboard;
    CMouseTarget m_userMouse;
    CLightMouseTarget m_mouse;
    CLightKeyboardTarget m_keyboard;
    CRecursiveGraphics m_recursive;
    bool m_takesFocus = true;
    Velk::Core::TArgCommand<CLightWidget, const Velk::Core::C2DRectangle&> m_invalidateCommand;
    Velk::Core::TCommand<CLightWidget> m_sizeCommand;
    Velk::Core::C2DSize m_lastSize;
    std::vector<IDragDropSource*> m_dragSources;
    std::vector<IDragDropTarget*> m_dropTargets;
    bool m_childListGuard = false;
    bool m_graphicsConnected = false;
    bool m_destroying = false;
};

namespace Private {

// The host's window is in the active top-level window and does not hold
// the mouse capture: the mouse may move the keyboard focus.
bool AcceptsHoverFocus(IWidget* host);

} // namespace Private

} // namespace Velk::GUI
