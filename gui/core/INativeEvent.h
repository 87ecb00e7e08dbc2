#pragma once

// One Win32 message on its way through a dispatch.
#include "platform/win32/WinTypes.h"

namespace Velk::GUI {

class INativeEvent
{
public:
    virtual UINT GetMessage() const = 0;
    virtual WPARAM GetWParam() const = 0;
    virtual LPARAM GetLParam() const = 0;
    virtual HWND GetHandle() const = 0;
    virtual LRESULT GetResult() const = 0;
    virtual void SetResult(LRESULT result) = 0;
    virtual ~INativeEvent() = default;
};

// The base of every GUI event: the message it was made from. Handlers that
// get an event by const reference still answer the message through it.
class IEvent
{
public:
    virtual INativeEvent& GetNativeEvent() const = 0;
    virtual ~IEvent() = default;
};

// Lives on the stack of the dispatch that made it.
class CWin32NativeEvent : public virtual IEvent, public INativeEvent
{
public:
    CWin32NativeEvent(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
        : m_message(message), m_wParam(wParam), m_lParam(lParam), m_window(window)
    {
    }
    // The message values of another event; the result starts at 0.
    explicit CWin32NativeEvent(const INativeEvent& other)
        : m_message(other.GetMessage()), m_wParam(other.GetWParam()), m_lParam(other.GetLParam()),
          m_window(other.GetHandle())
    {
    }

    INativeEvent& GetNativeEvent() const override { return const_cast<CWin32NativeEvent&>(*this); }
    UINT GetMessage() const override { return m_message; }
    WPARAM GetWParam() const override { return m_wParam; }
    LPARAM GetLParam() const override { return m_lParam; }
    HWND GetHandle() const override { return m_window; }
    LRESULT GetResult() const override { return m_result; }
    void SetResult(LRESULT result) override { m_result = result; }

private:
    UINT m_message;
    WPARAM m_wParam;
    LPARAM m_lParam;
    HWND m_window;
    LRESULT m_result = 0;
};

// Runs a message through an object's pipeline from a window procedure:
// nothing escapes into the system's dispatch (a failure answers onFailure).
template <class TObject>
LRESULT DispatchNativeEvent(TObject& object, CWin32NativeEvent& event, LRESULT onFailure = 0)
{
    try {
        object.ProcessNativeEvent(event);
    } catch (...) {
        event.SetResult(onFailure);
    }
    return event.GetResult();
}

} // namespace Velk::GUI
