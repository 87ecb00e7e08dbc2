#pragma once

// The events of Win32 messages: each reads its values from the message it
// was made from, on request. They live only during the dispatch that made
// them.
#include "gui/core/Events.h"

namespace Velk::GUI {

namespace Private {

class CEvent : public virtual IEvent
{
public:
    explicit CEvent(INativeEvent& event) : m_event(&event) {}
    INativeEvent& GetNativeEvent() const override { return *m_event; }

protected:
    INativeEvent* m_event;
};

} // namespace Private

class CWin32PositionEvent : public Private::CEvent, public virtual IPositionEvent
{
public:
    explicit CWin32PositionEvent(INativeEvent& event, const Velk::Core::C2DPoint& offset = Velk::Core::C2DPoint())
        : CEvent(event), m_offset(offset)
    {
    }
    Velk::Core::C2DPoint GetPosition() const override;
    void SetOffset(const Velk::Core::C2DPoint& offset) { m_offset = offset; }

private:
    Velk::Core::C2DPoint m_offset;
};

class CWin32MouseEvent : public CWin32PositionEvent, public virtual IMouseEvent
{
public:
    using CWin32PositionEvent::CWin32PositionEvent;
    bool IsModifierDown(int modifier) const override;
    bool IsButtonDown(int button) const override;
    bool IsAnyButtonDown() const override;
};

class CWin32MouseWheelEvent : public Private::CEvent, public virtual IMouseWheelEvent
{
public:
    using CEvent::CEvent;
    int32_t GetDelta() const override;
    bool IsModifierDown(int modifier) const override;
};

class CWin32KeyEvent : public Private::CEvent, public virtual IKeyEvent
{
public:
    explicit CWin32KeyEvent(INativeEvent& event);
    int32_t GetKeyCode() const override;
    char GetCharacter() const override;
    const char* GetText() const override;
    bool IsModifierDown(int modifier) const override;
    int32_t GetRepeatCount() const override;

private:
    bool IsCharacter() const;
    char m_text[5] = {};
};

class CWin32SizeEvent : public Private::CEvent, public virtual ISizeEvent
{
public:
    using CEvent::CEvent;
    Velk::Core::C2DSize GetSize() const override;
};

class CWin32EnableEvent : public Private::CEvent, public virtual IEnableEvent
{
public:
    using CEvent::CEvent;
    bool IsEnabled() const override { return m_event->GetWParam() == 1; }
};

class CWin32HotKeyEvent : public Private::CEvent, public virtual IHotKeyEvent
{
public:
    using CEvent::CEvent;
    UINT GetVirtualKey() const override { return HIWORD(uintptr_t(m_event->GetLParam())); }
    UINT GetModifiers() const override { return LOWORD(uintptr_t(m_event->GetLParam())); }
};

// WM_CREATE: the CREATESTRUCT's position and size, unscaled.
class CWin32OpenEvent : public Private::CEvent, public virtual IWindowCreateEvent
{
public:
    using CEvent::CEvent;
    Velk::Core::C2DRectangle GetRect() const override;
};

} // namespace Velk::GUI
