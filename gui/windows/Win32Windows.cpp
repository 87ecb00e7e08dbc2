#include "gui/windows/Win32Windows.h"

#include "core/shell/CModulePath.h"
#include "core/win32/CUTF8Converter.h"
#include "core/win32/Win32UTF8Windows.h"
#include "gui/windows/Win32Dpi.h"
#include "platform/win32/WinBase.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Velk::GUI::Win32 {

namespace {

constexpr UINT kZOrderFlags = SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE;
constexpr UINT kMoveFlags = 541; // SWP_NOSIZE | NOZORDER | NOACTIVATE | NOREDRAW | NOOWNERZORDER
constexpr const char* kInvisibleParentName = "_Velk::GUI::IWindow::IsNullWindow_";

struct CPropertyNames
{
    Velk::Core::CCharString widget;
    Velk::Core::CCharString window;
    ATOM widgetAtom = 0;
    ATOM windowAtom = 0;
    ATOM invisibleAtom = 0;

    CPropertyNames()
    {
        Velk::System::CModulePath module;
        module.FromAddress(nullptr);
        widget.Format("%p::_CWidgetBase::Ptr_", module.GetModule());
        window.Format("%p::_CWindowBase::Ptr_", module.GetModule());
        widgetAtom = GlobalAddAtomA(widget.GetString());
        windowAtom = GlobalAddAtomA(window.GetString());
        invisibleAtom = GlobalAddAtomA(kInvisibleParentName);
    }
};

const CPropertyNames& Names()
{
    static const CPropertyNames names;
    return names;
}

ATOM AtomOf(EWindowProperty property)
{
    return property == EWindowProperty::Widget ? Names().widgetAtom : Names().windowAtom;
}

RECT WindowRect(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

} // namespace

void PlaceWindowAbove(HWND window, HWND other)
{
    SetWindowPos(window, GetWindow(other, GW_HWNDPREV), 0, 0, 0, 0, kZOrderFlags);
}

void PlaceWindowBelow(HWND window, HWND other)
{
    SetWindowPos(window, other, 0, 0, 0, 0, kZOrderFlags);
}

void SendWindowToBack(HWND window)
{
    SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, kZOrderFlags);
}

void BringWindowToTop(HWND window)
{
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, kZOrderFlags);
}

void MakeWindowTopmost(HWND window)
{
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, kZOrderFlags);
}

void DestroyWindowHandle(HWND window)
{
    if (window)
        DestroyWindow(window);
}

void EnableWindowHandle(HWND window, bool enable)
{
    EnableWindow(window, enable ? TRUE : FALSE);
}

void ShowWindowHandle(HWND window, bool show)
{
    ShowWindow(window, show ? SW_SHOW : SW_HIDE);
}

void SetParentOfChild(HWND window, HWND parent)
{
    if (IsChildWindow(window))
        SetParent(window, parent);
}

void SetOwner(HWND window, HWND owner)
{
    SetWindowLongPtrW(window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
}

void SetStyleBits(HWND window, DWORD bits, bool set)
{
    const DWORD style = DWORD(GetWindowLongW(window, GWL_STYLE));
    SetWindowLongW(window, GWL_STYLE, LONG(set ? style | bits : style & ~bits));
}

void SetExStyleBits(HWND window, DWORD bits, bool set)
{
    const DWORD style = DWORD(GetWindowLongW(window, GWL_EXSTYLE));
    SetWindowLongW(window, GWL_EXSTYLE, LONG(set ? style | bits : style & ~bits));
}

bool HasTabStop(HWND window)
{
    return (GetWindowLongW(window, GWL_STYLE) & WS_TABSTOP) != 0;
}

bool IsChildWindow(HWND window)
{
    return (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) != 0;
}

bool IsTransparentWindow(HWND window)
{
    return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
}

bool IsWindowShown(HWND window)
{
    return IsWindowVisible(window) == TRUE;
}

bool HasFocus(HWND window)
{
    return window && window == GetFocus();
}

void SetWindowFocus(HWND window, bool focus)
{
    if (!window)
        return;
    if (focus)
        ::SetFocus(window);
    else if (::GetFocus() == window)
        ::SetFocus(nullptr);
}

Velk::Core::CCharString GetWindowTextUTF8(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    std::vector<WCHAR> text(size_t(length) + 1, 0);
    GetWindowTextW(window, text.data(), length + 1);
    Velk::System::CUTF8Converter converter;
    const char* utf8 = converter.ToUTF8(text.data());
    return Velk::Core::CCharString(utf8 ? utf8 : "");
}

void SetWindowTextUTF8(HWND window, const char* text)
{
    if (window)
        Velk::System::Win32UTF8::SetWindowTextA(window, text);
}

Velk::Core::C2DPoint GetPosition(HWND window)
{
    if (!IsChildWindow(window))
        return Velk::Core::C2DPoint();
    const RECT r = WindowRect(window);
    POINT p{r.left, r.top};
    HWND parent = GetParent(window);
    if (!parent)
        return ScaleFromWindow(window, Velk::Core::C2DPoint(p.x, p.y));
    ::ScreenToClient(parent, &p);
    return ScaleFromWindow(parent, Velk::Core::C2DPoint(p.x, p.y));
}

void MoveTo(HWND window, const Velk::Core::C2DPoint& position)
{
    if (!IsChildWindow(window))
        return;
    const Velk::Core::C2DPoint p = ScaleToWindow(window, position);
    SetWindowPos(window, nullptr, p.x, p.y, 0, 0, kMoveFlags);
}

void MoveBy(HWND window, const Velk::Core::C2DPoint& offset)
{
    if (offset.x == 0 && offset.y == 0)
        return;
    const Velk::Core::C2DPoint d = ScaleToWindow(window, offset);
    const RECT r = WindowRect(window);
    POINT p{r.left, r.top};
    if (HWND parent = IsChildWindow(window) ? GetParent(window) : nullptr)
        ::ScreenToClient(parent, &p);
    SetWindowPos(window, nullptr, p.x + d.x, p.y + d.y, 0, 0, kMoveFlags);
}

Velk::Core::C2DPoint GetTopLevelPosition(HWND window)
{
    CUnawareContext unaware;
    const RECT r = WindowRect(window);
    return Velk::Core::C2DPoint(r.left, r.top);
}

void SetTopLevelPosition(HWND window, const Velk::Core::C2DPoint& position)
{
    CUnawareContext unaware;
    SetWindowPos(window, nullptr, position.x, position.y, 0, 0, kMoveFlags);
}

Velk::Core::C2DPoint GetScreenPosition(HWND window)
{
    return GetTopLevelPosition(window);
}

Velk::Core::C2DSize GetOuterSize(HWND window)
{
    const RECT r = WindowRect(window);
    return ScaleFromWindow(window, Velk::Core::C2DSize(r.right - r.left, r.bottom - r.top));
}

Velk::Core::C2DSize GetSizeOfWindow(HWND window, bool scaled)
{
    RECT r{};
    if (IsChildWindow(window))
        GetWindowRect(window, &r);
    else
        GetClientRect(window, &r);
    const Velk::Core::C2DSize size(r.right - r.left, r.bottom - r.top);
    return scaled ? ScaleFromWindow(window, size) : size;
}

Velk::Core::C2DSize GetClientSize(HWND window)
{
    RECT r{};
    GetClientRect(window, &r);
    return ScaleFromWindow(window, Velk::Core::C2DSize(r.right, r.bottom));
}

Velk::Core::C2DRectangle GetClientRectangle(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ::ClientToScreen(window, &origin);
    const RECT outer = WindowRect(window);
    return ScaleFromWindow(window, Velk::Core::C2DRectangle(origin.x - outer.left, origin.y - outer.top,
                                                            client.right, client.bottom));
}

namespace {
int32_t WithinWindowSide(int64_t side)
{
    return int32_t(std::clamp<int64_t>(side, 0, kMaxWindowSide));
}
} // namespace

void SetSize(HWND window, const Velk::Core::C2DSize& size)
{
    const Velk::Core::C2DSize scaled = ScaleToWindow(window, size);
    constexpr UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
    if (IsChildWindow(window)) {
        SetWindowPos(window, nullptr, 0, 0, WithinWindowSide(scaled.width), WithinWindowSide(scaled.height), flags);
        return;
    }
    RECT r{0, 0, WithinWindowSide(scaled.width), WithinWindowSide(scaled.height)};
    AdjustWindowRectForDpi(window, r, GetWindowDpi(window));
    SetWindowPos(window, nullptr, 0, 0, WithinWindowSide(int64_t(r.right) - r.left),
                 WithinWindowSide(int64_t(r.bottom) - r.top), flags);
}

void SetOuterSize(HWND window, const Velk::Core::C2DSize& size)
{
    const Velk::Core::C2DSize scaled = ScaleToWindow(window, size);
    SetWindowPos(window, nullptr, 0, 0, WithinWindowSide(scaled.width), WithinWindowSide(scaled.height),
                 SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
}

bool IsWithinWindowSides(HWND window, const Velk::Core::C2DSize& size)
{
    const Velk::Core::C2DSize scaled = window ? ScaleToWindow(window, size) : size;
    return scaled.width <= kMaxWindowSide && scaled.height <= kMaxWindowSide;
}

Velk::Core::C2DPoint ClientToScreen(HWND window, const Velk::Core::C2DPoint& point)
{
    CUnawareContext unaware;
    POINT p{point.x, point.y};
    ::ClientToScreen(window, &p);
    return Velk::Core::C2DPoint(p.x, p.y);
}

Velk::Core::C2DPoint ScreenToClient(HWND window, const Velk::Core::C2DPoint& point)
{
    CUnawareContext unaware;
    POINT p{point.x, point.y};
    ::ScreenToClient(window, &p);
    return Velk::Core::C2DPoint(p.x, p.y);
}

bool HitTest(HWND window, const Velk::Core::C2DPoint& point)
{
    const Velk::Core::C2DPoint scaled = ScaleToWindow(window, point);
    POINT p{scaled.x, scaled.y};
    ::ClientToScreen(window, &p);
    return SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)) != HTERROR;
}

void SetOpacity(HWND window, double opacity)
{
    const int alpha = int(opacity * 255);
    if (alpha > 254) {
        SetExStyleBits(window, WS_EX_LAYERED, false);
        return;
    }
    SetExStyleBits(window, WS_EX_LAYERED, true);
    SetLayeredWindowAttributes(window, 0, BYTE(alpha < 0 ? 0 : alpha), LWA_ALPHA);
}

void SendNativeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (window)
        result = SendMessageW(window, message, wParam, lParam);
}

HWND GetTopLevelWindow(HWND window)
{
    while (window && IsChildWindow(window)) {
        HWND parent = GetParent(window);
        if (!parent)
            break;
        window = parent;
    }
    return window;
}

HWND GetParentOfChild(HWND window)
{
    return IsChildWindow(window) ? GetParent(window) : nullptr;
}

const char* GetPropertyName(EWindowProperty property)
{
    return property == EWindowProperty::Widget ? Names().widget.GetString() : Names().window.GetString();
}

void SetObjectProperty(HWND window, EWindowProperty property, void* object)
{
    // A pointer-sized block holds the object.
    RemoveObjectProperty(window, property);
    HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(void*));
    if (void* memory = GlobalLock(block)) {
        std::memcpy(memory, &object, sizeof(object));
        GlobalUnlock(block);
    }
    if (!SetPropW(window, MAKEINTRESOURCEW(AtomOf(property)), block))
        GlobalFree(block);
}

void RemoveObjectProperty(HWND window, EWindowProperty property)
{
    if (HANDLE block = RemovePropW(window, MAKEINTRESOURCEW(AtomOf(property))))
        GlobalFree(block);
}

void* GetObjectProperty(HWND window, EWindowProperty property)
{
    if (!IsWindow(window))
        return nullptr;
    HANDLE block = GetPropW(window, MAKEINTRESOURCEW(AtomOf(property)));
    void* memory = block ? GlobalLock(block) : nullptr;
    if (!memory)
        return nullptr;
    void* object = nullptr;
    std::memcpy(&object, memory, sizeof(object));
    GlobalUnlock(block);
    return object;
}

void TagAsInvisibleParent(HWND window, bool tag)
{
    const WCHAR* name = MAKEINTRESOURCEW(Names().invisibleAtom);
    if (tag) {
        static int marker;
        SetPropW(window, name, &marker);
    } else {
        RemovePropW(window, name);
    }
}

bool IsInvisibleParent(HWND window)
{
    return IsWindow(window) && GetPropW(window, MAKEINTRESOURCEW(Names().invisibleAtom)) != nullptr;
}

} // namespace Velk::GUI::Win32
