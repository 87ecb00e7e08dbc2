#include "gui/core/Win32Events.h"

#include "gui/windows/GUIUtilities.h"
#include "gui/windows/Win32Dpi.h"

namespace Velk::GUI {

namespace {

// A character outside the basic plane comes as two WM_CHAR messages. The
// first half is kept per thread (for its window) until the second comes, so
// that the second gives the whole character and neither gives a broken one.
struct CPendingSurrogate
{
    HWND window = nullptr;
    char16_t high = 0;
};
thread_local CPendingSurrogate t_pending;

int EncodeUTF8(uint32_t c, char* out)
{
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (c >> 18));
    out[1] = char(0x80 | ((c >> 12) & 0x3F));
    out[2] = char(0x80 | ((c >> 6) & 0x3F));
    out[3] = char(0x80 | (c & 0x3F));
    return 4;
}

} // namespace

Velk::Core::C2DPoint CWin32PositionEvent::GetPosition() const
{
    const LPARAM l = m_event->GetLParam();
    const Velk::Core::C2DPoint pixels(GET_X_LPARAM(l) + m_offset.x, GET_Y_LPARAM(l) + m_offset.y);
    return Win32::ScaleFromWindow(m_event->GetHandle(), pixels);
}

bool CWin32MouseEvent::IsModifierDown(int modifier) const
{
    return IsKeyDown(modifier);
}

bool CWin32MouseEvent::IsButtonDown(int button) const
{
    const WPARAM w = m_event->GetWParam();
    switch (button) {
    case kButtonLeft: return (w & MK_LBUTTON) != 0;
    case kButtonRight: return (w & MK_RBUTTON) != 0;
    case kButtonMiddle: return (w & MK_MBUTTON) != 0;
    case kButtonExtra: return (w & (MK_XBUTTON1 | MK_XBUTTON2)) != 0;
    default: return false;
    }
}

bool CWin32MouseEvent::IsAnyButtonDown() const
{
    return (m_event->GetWParam() & 0x73) != 0;
}

int32_t CWin32MouseWheelEvent::GetDelta() const
{
    return int32_t(SHORT(HIWORD(m_event->GetWParam()))) / WHEEL_DELTA;
}

bool CWin32MouseWheelEvent::IsModifierDown(int modifier) const
{
    return IsKeyDown(modifier);
}

CWin32KeyEvent::CWin32KeyEvent(INativeEvent& event) : CEvent(event)
{
    if (!IsCharacter())
        return;
    const auto unit = char16_t(event.GetWParam() & 0xFFFF);
    const HWND window = event.GetHandle();
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        t_pending = CPendingSurrogate{window, unit};
        return; // completed by the next message
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        if (t_pending.high && t_pending.window == window) {
            const uint32_t c = 0x10000 + ((uint32_t(t_pending.high) - 0xD800) << 10) + (uint32_t(unit) - 0xDC00);
            EncodeUTF8(c, m_text);
        }
        return;
    }
    if (t_pending.window == window)
        t_pending = CPendingSurrogate{};
    EncodeUTF8(unit, m_text);
}

bool CWin32KeyEvent::IsCharacter() const
{
    return m_event->GetMessage() == WM_CHAR;
}

int32_t CWin32KeyEvent::GetKeyCode() const
{
    return IsCharacter() ? 0 : Velk::GUI::GetKeyCode(int(m_event->GetWParam()));
}

char CWin32KeyEvent::GetCharacter() const
{
    return IsCharacter() ? char(m_event->GetWParam() & 0xFF) : char(0xFF);
}

const char* CWin32KeyEvent::GetText() const
{
    return IsCharacter() ? m_text : nullptr;
}

bool CWin32KeyEvent::IsModifierDown(int modifier) const
{
    return IsKeyDown(modifier);
}

int32_t CWin32KeyEvent::GetRepeatCount() const
{
    return LOWORD(uintptr_t(m_event->GetLParam()));
}

Velk::Core::C2DSize CWin32SizeEvent::GetSize() const
{
    const LPARAM l = m_event->GetLParam();
    return Win32::ScaleFromWindow(m_event->GetHandle(), Velk::Core::C2DSize(GET_X_LPARAM(l), GET_Y_LPARAM(l)));
}

Velk::Core::C2DRectangle CWin32OpenEvent::GetRect() const
{
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(m_event->GetLParam());
    if (!create)
        return Velk::Core::C2DRectangle();
    return Velk::Core::C2DRectangle(create->x, create->y, create->cx, create->cy);
}

} // namespace Velk::GUI
