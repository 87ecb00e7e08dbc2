#pragma once

// The concrete top-level windows: frame windows, generic windows whose styles
// follow creation flags, and the invisible parent of hosted content.
#include "gui/core/CWidgetBase.h"
#include "gui/windows/CWindow.h"

namespace Velk::GUI {

// An overlapped window with a frame, system menu and sizing border.
class CFrameWindow : public CWindow
{
public:
    bool Create(HWND parent) override;
};

// Creation flags of generic windows.
enum EGenericWindowFlags : uint32_t {
    kGenericCloseBox = 0x1,       // without it the class has CS_NOCLOSE
    kGenericMinimizeBox = 0x2,    // WS_SYSMENU | WS_MINIMIZEBOX
    kGenericMaximizeBox = 0x4,    // WS_SYSMENU | WS_MAXIMIZEBOX
    kGenericNoBorder = 0x8,       // no WS_BORDER
    kGenericSystemMenu = 0x10,    // WS_SYSMENU
    kGenericNotPopup = 0x20,      // no WS_POPUP
    kGenericToolWindow = 0x40,    // WS_EX_TOOLWINDOW
    kGenericThickFrame = 0x80,    // WS_THICKFRAME
};

class CGenericWindow : public CWindow
{
public:
    bool Create(HWND parent) override;
    // Set by the owner before creation.
    void SetCreationFlags(uint32_t flags) { m_flags = flags; }
    uint32_t GetCreationFlags() const { return m_flags; }
    // The styles the flags give (WS_DISABLED aside).
    static DWORD StyleForFlags(uint32_t flags);
    static DWORD ExStyleForFlags(uint32_t flags);

private:
    uint32_t m_flags = 0;
};

// The invisible parent of the plug-in's content until the host supplies a
// view: hidden from construction on, tagged so that nothing is created over
// it, and its own events target.
class CNullWindow : public CWindow, public CWidgetEventsTarget
{
public:
    CNullWindow();
    bool Create(HWND parent) override;
    IWidgetEventsTarget* GetEventsTarget() override { return this; }
    bool OnCreate(const IWindowCreateEvent& event) override;
    void OnDestroy(const IEvent& event) override;
};

} // namespace Velk::GUI
