#include "gui/dragdrop/DragDropEvents.h"

#include "platform/win32/WinOle.h"

namespace Velk::GUI {

bool CDragDropMouseEvent::IsModifierDown(int modifier) const
{
    switch (modifier) {
    case kModifierAlt: return (m_keyState & MK_ALT) != 0;
    case kModifierShift: return (m_keyState & MK_SHIFT) != 0;
    case kModifierCtrl: return (m_keyState & MK_CONTROL) != 0;
    default: return false;
    }
}

bool CDragDropMouseEvent::IsButtonDown(int button) const
{
    switch (button) {
    case kButtonLeft: return (m_keyState & MK_LBUTTON) != 0;
    case kButtonRight: return (m_keyState & MK_RBUTTON) != 0;
    case kButtonMiddle: return (m_keyState & MK_MBUTTON) != 0;
    case kButtonExtra: return (m_keyState & MK_XBUTTON2) != 0;
    default: return false;
    }
}

bool CDragDropMouseEvent::IsAnyButtonDown() const
{
    return (m_keyState & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_XBUTTON2)) != 0;
}

} // namespace Velk::GUI
