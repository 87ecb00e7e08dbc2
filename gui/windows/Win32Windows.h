#pragma once

// Small window operations between the GUI toolkit and USER. "Child" means a
// window with WS_CHILD. Sizes and positions are logical (96-DPI) units.
#include "core/containers/CCharString.h"
#include "core/geometry/C2DPoint.h"
#include "core/geometry/C2DRectangle.h"
#include "core/geometry/C2DSize.h"
#include "platform/win32/WinUser.h"

namespace Velk::GUI::Win32 {

// Z-order
void PlaceWindowAbove(HWND window, HWND other);
void PlaceWindowBelow(HWND window, HWND other);
void SendWindowToBack(HWND window);
void BringWindowToTop(HWND window);
void MakeWindowTopmost(HWND window);

void DestroyWindowHandle(HWND window);
void EnableWindowHandle(HWND window, bool enable);
void ShowWindowHandle(HWND window, bool show);
// Only for a child window.
void SetParentOfChild(HWND window, HWND parent);
void SetOwner(HWND window, HWND owner);
void SetStyleBits(HWND window, DWORD bits, bool set);
void SetExStyleBits(HWND window, DWORD bits, bool set);
bool HasTabStop(HWND window);
bool IsChildWindow(HWND window);
// WS_EX_LAYERED.
bool IsTransparentWindow(HWND window);
bool IsWindowShown(HWND window);
bool HasFocus(HWND window);
// Gives the window the focus, or takes it away when the window has it.
void SetWindowFocus(HWND window, bool focus);
Velk::Core::CCharString GetWindowTextUTF8(HWND window);
void SetWindowTextUTF8(HWND window, const char* text);

// A child's position in its parent's client area (scaled back from the
// parent's DPI); (0, 0) for a top-level window.
Velk::Core::C2DPoint GetPosition(HWND window);
void MoveTo(HWND window, const Velk::Core::C2DPoint& position);
void MoveBy(HWND window, const Velk::Core::C2DPoint& offset);
// Screen positions of a top-level window, DPI-unaware.
Velk::Core::C2DPoint GetTopLevelPosition(HWND window);
void SetTopLevelPosition(HWND window, const Velk::Core::C2DPoint& position);
Velk::Core::C2DPoint GetScreenPosition(HWND window);
Velk::Core::C2DSize GetOuterSize(HWND window);
// Outer size of a child, client size of a top-level window; unscaled: in
// the window's own pixels.
Velk::Core::C2DSize GetSizeOfWindow(HWND window, bool scaled = true);
Velk::Core::C2DSize GetClientSize(HWND window);
// The client area in the window's rectangle.
Velk::Core::C2DRectangle GetClientRectangle(HWND window);
// A child gets the size as its outer size, a top-level window as its client size.
// Sides are limited to kMaxWindowSide window pixels (WM_SIZE carries 16 bits
// a side: a larger window would be told a wrapped size).
void SetSize(HWND window, const Velk::Core::C2DSize& size);
void SetOuterSize(HWND window, const Velk::Core::C2DSize& size);
constexpr int32_t kMaxWindowSide = 32767;
// Whether a window (or one not made yet, at 96 DPI) can take size whole.
bool IsWithinWindowSides(HWND window, const Velk::Core::C2DSize& size);
Velk::Core::C2DPoint ClientToScreen(HWND window, const Velk::Core::C2DPoint& point);
Velk::Core::C2DPoint ScreenToClient(HWND window, const Velk::Core::C2DPoint& point);
// Sends WM_NCHITTEST: inside unless the answer is HTERROR.
bool HitTest(HWND window, const Velk::Core::C2DPoint& point);
void SetOpacity(HWND window, double opacity);
// SendMessageW; nothing for a null window (result untouched).
void SendNativeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
HWND GetTopLevelWindow(HWND window);
HWND GetParentOfChild(HWND window);

// Window properties that tie a native window to its framework object.
enum class EWindowProperty { Widget, Window };
void SetObjectProperty(HWND window, EWindowProperty property, void* object);
void RemoveObjectProperty(HWND window, EWindowProperty property);
// Null when the handle is no window or has no such property.
void* GetObjectProperty(HWND window, EWindowProperty property);
// The invisible parent of hosted content; creation over it is refused.
void TagAsInvisibleParent(HWND window, bool tag);
bool IsInvisibleParent(HWND window);
// The property names ("%p::_CWidgetBase::Ptr_" with the module handle ...).
const char* GetPropertyName(EWindowProperty property);

} // namespace Velk::GUI::Win32
