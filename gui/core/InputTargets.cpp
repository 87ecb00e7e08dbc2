#include "gui/core/InputTargets.h"

#include "gui/core/IWidget.h"
#include "platform/win32/WinUser.h"

namespace Velk::GUI {

bool CNativeMouseTarget::Default(const IEvent& event)
{
    m_owner->CallDefaultWindowProc(event.GetNativeEvent());
    return false;
}

bool CNativeKeyboardTarget::Default(const IEvent& event)
{
    m_owner->CallDefaultWindowProc(event.GetNativeEvent());
    return false;
}

bool CNativeKeyboardTarget::WantsKey(const IKeyEvent& event)
{
    const INativeEvent& native = event.GetNativeEvent();
    CWin32NativeEvent ask(native.GetHandle(), WM_GETDLGCODE, native.GetWParam(), 0);
    m_owner->CallDefaultWindowProc(ask);
    const LRESULT codes = ask.GetResult();
    if (codes & DLGC_WANTALLKEYS)
        return true;
    const int32_t key = event.GetKeyCode();
    if (codes & DLGC_HASSETSEL) {
        // An edit control: Return and Escape belong to the dialog.
        if (key == 1 || key == 4)
            return false;
        if (key == 3)
            return (codes & DLGC_WANTTAB) != 0;
        return true;
    }
    switch (key) {
    case 0: return (codes & DLGC_WANTCHARS) != 0;
    case 1: return (codes & DLGC_DEFPUSHBUTTON) != 0;
    case 2: return (codes & (DLGC_BUTTON | DLGC_RADIOBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_DEFPUSHBUTTON)) != 0;
    case 3: return (codes & DLGC_WANTTAB) != 0;
    case 9:
    case 10:
    case 11:
    case 12: return (codes & DLGC_WANTARROWS) != 0;
    default: return false;
    }
}

} // namespace Velk::GUI
