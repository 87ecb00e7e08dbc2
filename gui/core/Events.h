#pragma once

// The GUI events that input and life-cycle messages become, and the filters
// by which listeners choose key events.
#include "core/geometry/C2DPoint.h"
#include "core/geometry/C2DRectangle.h"
#include "core/geometry/C2DSize.h"
#include "gui/core/INativeEvent.h"

#include <cstdint>

namespace Velk::GUI {

// Modifier kinds of IsModifierDown: 0 Alt, 1 Shift, 2 Cmd (no key here), 3 Ctrl.
enum EModifier { kModifierAlt = 0, kModifierShift = 1, kModifierCmd = 2, kModifierCtrl = 3 };
// Buttons of IsButtonDown: 0 left, 1 right, 2 middle, 3 either extra button.
enum EMouseButtonKind { kButtonLeft = 0, kButtonRight = 1, kButtonMiddle = 2, kButtonExtra = 3 };

// Logical units, in the receiving object's client coordinates.
class IPositionEvent : public virtual IEvent
{
public:
    virtual Velk::Core::C2DPoint GetPosition() const = 0;
};

class IMouseEvent : public virtual IPositionEvent
{
public:
    virtual bool IsModifierDown(int modifier) const = 0;
    virtual bool IsButtonDown(int button) const = 0;
    virtual bool IsAnyButtonDown() const = 0;
};

class IMouseWheelEvent : public virtual IEvent
{
public:
    // Whole notches, positive away from the user.
    virtual int32_t GetDelta() const = 0;
    virtual bool IsModifierDown(int modifier) const = 0;
};

class IKeyEvent : public virtual IEvent
{
public:
    // The framework's key code (0 for a character event).
    virtual int32_t GetKeyCode() const = 0;
    virtual char GetCharacter() const = 0;
    // The UTF-8 text of a character event; null for keys.
    virtual const char* GetText() const = 0;
    virtual bool IsModifierDown(int modifier) const = 0;
    virtual int32_t GetRepeatCount() const = 0;
};

class ISizeEvent : public virtual IEvent
{
public:
    virtual Velk::Core::C2DSize GetSize() const = 0;
};

class IEnableEvent : public virtual IEvent
{
public:
    virtual bool IsEnabled() const = 0;
};

class IHotKeyEvent : public virtual IEvent
{
public:
    virtual UINT GetVirtualKey() const = 0;
    // MOD_ALT, MOD_CONTROL, MOD_SHIFT, MOD_WIN bits.
    virtual UINT GetModifiers() const = 0;
};

// Pixels, as the window is created.
class IWindowCreateEvent : public virtual IEvent
{
public:
    virtual Velk::Core::C2DRectangle GetRect() const = 0;
};

class IKeyEventFilter
{
public:
    virtual bool Accepts(const IKeyEvent& event) const = 0;
    virtual ~IKeyEventFilter() = default;
};

} // namespace Velk::GUI
