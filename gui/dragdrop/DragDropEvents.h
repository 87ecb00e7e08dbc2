#pragma once

// Mouse events while dragging: made from OLE's key state, and moved into
// another widget's coordinates.
#include "gui/core/Events.h"

namespace Velk::GUI {

// OLE's key state: MK_LBUTTON 1, MK_RBUTTON 2, MK_SHIFT 4, MK_CONTROL 8,
// MK_MBUTTON 0x10, MK_ALT 0x20 (Alt, not an extra button there) and
// XBUTTON2 0x40.
class CDragDropMouseEvent : public virtual IMouseEvent
{
public:
    CDragDropMouseEvent(DWORD keyState, const Velk::Core::C2DPoint& position)
        : m_keyState(keyState), m_position(position), m_native(nullptr, 0, 0, 0)
    {
    }

    INativeEvent& GetNativeEvent() const override { return const_cast<CWin32NativeEvent&>(m_native); }
    Velk::Core::C2DPoint GetPosition() const override { return m_position; }
    bool IsModifierDown(int modifier) const override;
    bool IsButtonDown(int button) const override;
    bool IsAnyButtonDown() const override;

private:
    DWORD m_keyState;
    Velk::Core::C2DPoint m_position;
    CWin32NativeEvent m_native; // answers 0 to everything
};

namespace Private {

class CTranslatedMouseEvent : public virtual IMouseEvent
{
public:
    CTranslatedMouseEvent(const IMouseEvent& event, const Velk::Core::C2DPoint& offset)
        : m_offset(offset), m_event(&event)
    {
    }

    INativeEvent& GetNativeEvent() const override { return m_event->GetNativeEvent(); }
    Velk::Core::C2DPoint GetPosition() const override
    {
        const Velk::Core::C2DPoint p = m_event->GetPosition();
        return Velk::Core::C2DPoint(p.x + m_offset.x, p.y + m_offset.y);
    }
    bool IsModifierDown(int modifier) const override { return m_event->IsModifierDown(modifier); }
    bool IsButtonDown(int button) const override { return m_event->IsButtonDown(button); }
    bool IsAnyButtonDown() const override { return m_event->IsAnyButtonDown(); }

private:
    Velk::Core::C2DPoint m_offset;
    const IMouseEvent* m_event;
};

} // namespace Private

} // namespace Velk::GUI
