#pragma once

// Where a widget's mouse and keyboard input goes: targets that a widget may
// replace, forwarding targets to derive from, and the native targets that
// hand input to the control's own window procedure.
#include "gui/core/Events.h"

namespace Velk::GUI {

class IWindowProc;

class IMouseTarget
{
public:
    virtual bool OnButtonDown(const IMouseEvent& event) = 0;
    virtual bool OnButtonUp(const IMouseEvent& event) = 0;
    // Button up after a button down in the same widget.
    virtual bool OnClick(const IMouseEvent& event) = 0;
    virtual bool OnDoubleClick(const IMouseEvent& event) = 0;
    virtual bool OnRightButtonDown(const IMouseEvent& event) = 0;
    virtual bool OnRightButtonUp(const IMouseEvent& event) = 0;
    virtual bool OnRightClick(const IMouseEvent& event) = 0;
    virtual bool OnRightDoubleClick(const IMouseEvent& event) = 0;
    virtual bool OnMouseEnter(const IMouseEvent& event) = 0;
    virtual bool OnMouseMove(const IMouseEvent& event) = 0;
    virtual bool OnMouseHover(const IMouseEvent& event) = 0;
    // The leave carries no position.
    virtual bool OnMouseLeave(const IEvent& event) = 0;
    // While a button is down: true keeps the movement for the target, so no
    // drag and drop may start.
    virtual bool KeepsMouseDrag() = 0;
    // The same, asked with the move: targets that need its position answer
    // this one.
    virtual bool KeepsMouseDrag(const IMouseEvent&) { return KeepsMouseDrag(); }
    virtual bool OnMouseWheel(const IMouseWheelEvent& event) = 0;
    virtual ~IMouseTarget() = default;
};

class IKeyboardTarget
{
public:
    // Key-down and character events.
    virtual bool OnKeyDown(const IKeyEvent& event) = 0;
    virtual bool OnKeyUp(const IKeyEvent& event) = 0;
    virtual bool OnHotKey(const IHotKeyEvent& event) = 0;
    // Asked before OnKeyDown and OnKeyUp; an unwanted key may bubble up.
    virtual bool WantsKey(const IKeyEvent& event) = 0;
    virtual bool OnSetFocus(const IEvent& event) = 0;
    virtual bool OnKillFocus(const IEvent& event) = 0;
    virtual ~IKeyboardTarget() = default;
};

// Forwards every call to an inner target; without one it does nothing.
class CMouseTarget : public IMouseTarget
{
public:
    explicit CMouseTarget(IMouseTarget* inner = nullptr) : m_inner(inner) {}
    void SetInner(IMouseTarget* inner) { m_inner = inner; }

    bool OnButtonDown(const IMouseEvent& e) override { return m_inner && m_inner->OnButtonDown(e); }
    bool OnButtonUp(const IMouseEvent& e) override { return m_inner && m_inner->OnButtonUp(e); }
    bool OnClick(const IMouseEvent& e) override { return m_inner && m_inner->OnClick(e); }
    bool OnDoubleClick(const IMouseEvent& e) override { return m_inner && m_inner->OnDoubleClick(e); }
    bool OnRightButtonDown(const IMouseEvent& e) override { return m_inner && m_inner->OnRightButtonDown(e); }
    bool OnRightButtonUp(const IMouseEvent& e) override { return m_inner && m_inner->OnRightButtonUp(e); }
    bool OnRightClick(const IMouseEvent& e) override { return m_inner && m_inner->OnRightClick(e); }
    bool OnRightDoubleClick(const IMouseEvent& e) override { return m_inner && m_inner->OnRightDoubleClick(e); }
    bool OnMouseEnter(const IMouseEvent& e) override { return m_inner && m_inner->OnMouseEnter(e); }
    bool OnMouseMove(const IMouseEvent& e) override { return m_inner && m_inner->OnMouseMove(e); }
    bool OnMouseHover(const IMouseEvent& e) override { return m_inner && m_inner->OnMouseHover(e); }
    bool OnMouseLeave(const IEvent& e) override { return m_inner && m_inner->OnMouseLeave(e); }
    bool KeepsMouseDrag() override { return m_inner && m_inner->KeepsMouseDrag(); }
    // Without an inner target the plain form answers (a derived target may
    // override either).
    bool KeepsMouseDrag(const IMouseEvent& e) override
    {
        return m_inner ? m_inner->KeepsMouseDrag(e) : KeepsMouseDrag();
    }
    bool OnMouseWheel(const IMouseWheelEvent& e) override { return m_inner && m_inner->OnMouseWheel(e); }

private:
    IMouseTarget* m_inner;
};

class CKeyboardTarget : public IKeyboardTarget
{
public:
    explicit CKeyboardTarget(IKeyboardTarget* inner = nullptr) : m_inner(inner) {}
    void SetInner(IKeyboardTarget* inner) { m_inner = inner; }

    bool OnKeyDown(const IKeyEvent& e) override { return m_inner && m_inner->OnKeyDown(e); }
    bool OnKeyUp(const IKeyEvent& e) override { return m_inner && m_inner->OnKeyUp(e); }
    bool OnHotKey(const IHotKeyEvent& e) override { return m_inner && m_inner->OnHotKey(e); }
    bool WantsKey(const IKeyEvent& e) override { return m_inner && m_inner->WantsKey(e); }
    bool OnSetFocus(const IEvent& e) override { return m_inner && m_inner->OnSetFocus(e); }
    bool OnKillFocus(const IEvent& e) override { return m_inner && m_inner->OnKillFocus(e); }

private:
    IKeyboardTarget* m_inner;
};

// Hands the message to the owner's replaced window procedure.
class CNativeMouseTarget : public IMouseTarget
{
public:
    explicit CNativeMouseTarget(IWindowProc* owner) : m_owner(owner) {}

    bool OnButtonDown(const IMouseEvent& e) override { return Default(e); }
    bool OnButtonUp(const IMouseEvent& e) override { return Default(e); }
    bool OnClick(const IMouseEvent&) override { return false; }
    bool OnDoubleClick(const IMouseEvent& e) override { return Default(e); }
    bool OnRightButtonDown(const IMouseEvent& e) override { return Default(e); }
    bool OnRightButtonUp(const IMouseEvent& e) override { return Default(e); }
    bool OnRightClick(const IMouseEvent&) override { return false; }
    bool OnRightDoubleClick(const IMouseEvent& e) override { return Default(e); }
    bool OnMouseEnter(const IMouseEvent&) override { return false; }
    bool OnMouseMove(const IMouseEvent& e) override { return Default(e); }
    bool OnMouseHover(const IMouseEvent& e) override { return Default(e); }
    bool OnMouseLeave(const IEvent& e) override { return Default(e); }
    bool KeepsMouseDrag() override { return false; }
    bool KeepsMouseDrag(const IMouseEvent&) override { return false; }
    bool OnMouseWheel(const IMouseWheelEvent& e) override { return Default(e); }

private:
    bool Default(const IEvent& event);
    IWindowProc* m_owner;
};

class CNativeKeyboardTarget : public IKeyboardTarget
{
public:
    explicit CNativeKeyboardTarget(IWindowProc* owner) : m_owner(owner) {}

    bool OnKeyDown(const IKeyEvent& e) override { return Default(e); }
    bool OnKeyUp(const IKeyEvent& e) override { return Default(e); }
    bool OnHotKey(const IHotKeyEvent& e) override { return Default(e); }
    // What the control answers to WM_GETDLGCODE decides.
    bool WantsKey(const IKeyEvent& event) override;
    bool OnSetFocus(const IEvent& e) override { return Default(e); }
    bool OnKillFocus(const IEvent& e) override { return Default(e); }

private:
    bool Default(const IEvent& event);
    IWindowProc* m_owner;
};

} // namespace Velk::GUI
