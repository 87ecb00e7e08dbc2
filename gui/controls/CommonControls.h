#pragma once

// The common controls as the native controls reach them: looked up at run
// time in the common-controls library and called with the module's manifest
// activation context active, so that version 6 of the controls answers.
#include "gui/core/IWidget.h"
#include "gui/core/ReflectedMessages.h"
#include "platform/win32/WinControls.h"

namespace Velk::GUI::Win32 {

// InitCommonControls, or with extended InitCommonControlsEx (size 8, all
// classes). A library without them leaves the controls uninitialised.
void InitializeCommonControls(bool extended);

// Image lists, the same way (null, -1 or nothing when the functions are missing).
HIMAGELIST CreateImageList(int width, int height, UINT flags, int initial, int grow);
int AddToImageList(HIMAGELIST list, HBITMAP image, HBITMAP mask);
void DestroyImageList(HIMAGELIST list);

// The module's manifest context active for a scope.
class CIsolationScope
{
public:
    CIsolationScope();
    ~CIsolationScope();
    CIsolationScope(const CIsolationScope&) = delete;
    CIsolationScope& operator=(const CIsolationScope&) = delete;

private:
    ULONG_PTR m_cookie = 0;
    bool m_active = false;
};

// The messages after which a control makes its font again for the new DPI.
inline bool IsDpiChange(UINT message)
{
    return message == WM_DPICHANGED || message == WM_DPICHANGED_AFTERPARENT;
}

// A themed control paints its parent's content behind itself: the parent
// paints on erase while the control handles its WM_PAINT.
template <class F>
void PaintOverParent(IWidget* parent, F handle)
{
    if (parent)
        parent->SetPaintOnErase(true);
    handle();
    if (parent)
        parent->SetPaintOnErase(false);
}

} // namespace Velk::GUI::Win32
