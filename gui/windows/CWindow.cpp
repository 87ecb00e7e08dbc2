#include "gui/windows/CWindow.h"

#include "core/win32/Win32UTF8Windows.h"
#include "gui/controls/IButton.h"
#include "gui/core/CWidgetAdapter.h"
#include "gui/core/Win32Events.h"
#include "gui/lightwidgets/ILightWidget.h"
#include "gui/windows/CWin32WindowClassManager.h"
#include "gui/windows/DpiApi.h"
#include "gui/windows/GUIUtilities.h"
#include "gui/windows/Menus.h"
#include "gui/windows/Win32Dpi.h"
#include "gui/windows/Win32Windows.h"

#include <algorithm>
#include <cmath>

namespace Velk::GUI {

using Velk::Core::C2DPoint;
using Velk::Core::C2DRectangle;
using Velk::Core::C2DSize;

namespace {

constexpr int32_t kKeyReturn = 1;
constexpr int32_t kKeyTab = 3;
constexpr int32_t kKeyEscape = 4;

LRESULT SteadyWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Commands of the process's accelerator table.
    if ((message == WM_COMMAND || message == WM_SYSCOMMAND) && lParam == 0 && HIWORD(wParam) == 1)
        if (CAcceleratorManager* accelerators = CAcceleratorManager::GetInstance())
            if (accelerators->Dispatch(LOWORD(wParam)))
                return 0;
    CWindowBase* object = GetWindowOfHandle(window);
    if (!object)
        return DefWindowProcW(window, message, wParam, lParam);
    CWin32NativeEvent event(window, message, wParam, lParam);
    return DispatchNativeEvent(*object, event);
}

// The class procedure: the window is bound at WM_CREATE.
LRESULT CreationWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

class CCallCommand : public Velk::Core::ICommand
{
public:
    CCallCommand(HWND window, bool flag, bool show) : m_window(window), m_flag(flag), m_show(show) {}
    void Execute() override
    {
        if (!IsWindow(m_window))
            return;
        if (m_show)
            ShowWindow(m_window, m_flag ? SW_SHOW : SW_HIDE);
        else
            EnableWindow(m_window, m_flag ? TRUE : FALSE);
    }

private:
    HWND m_window;
    bool m_flag;
    bool m_show;
};

int32_t RoundHalfAway(double v)
{
    return int32_t(v < 0 ? v - 0.5 : v + 0.5);
}

// The frame a window's styles add at a DPI.
RECT FrameFor(HWND window, UINT dpi)
{
    RECT frame{0, 0, 0, 0};
    const auto style = DWORD(GetWindowLongW(window, GWL_STYLE));
    const auto exStyle = DWORD(GetWindowLongW(window, GWL_EXSTYLE));
    if (const CDpiApi* api = GetDpiApi())
        api->AdjustWindowRectExForDpi(&frame, style, FALSE, exStyle, dpi);
    else
        AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    return frame;
}

} // namespace

CWindowBase* GetWindowOfHandle(HWND window)
{
    return static_cast<CWindowBase*>(Win32::GetObjectProperty(window, Win32::EWindowProperty::Window));
}

// Default button

void CDefaultButtonManager::SetDefaultButton(IButton* button)
{
    if (!button) {
        m_default = nullptr;
        return;
    }
    const bool known = std::any_of(m_registrations.begin(), m_registrations.end(),
                                   [&](const auto& r) { return r.first == button; });
    if (!known) {
        auto command = std::make_unique<CButtonFocusCommand>(this, button);
        button->GetFocusChangedEvent()->AddListener(command.get());
        m_registrations.emplace_back(button, std::move(command));
    }
    if (m_default && m_default != button)
        m_default->SetDefault(false);
    button->SetDefault(true);
    m_default = button;
}

void CDefaultButtonManager::Reapply()
{
    if (m_default)
        m_default->SetDefault(true);
}

void CDefaultButtonManager::Clear()
{
    for (auto& [button, command] : m_registrations)
        button->GetFocusChangedEvent()->RemoveListener(command.get());
    m_registrations.clear();
    m_default = nullptr;
}

// CWindowRoot

CWindowRoot::CWindowRoot() : m_fitCommand(this, &CWindowRoot::FitToContent)
{
}

CWindowRoot::~CWindowRoot()
{
    m_defaultButtons.Clear();
}

void CWindowRoot::GetSize(C2DSize& size) const
{
    if (m_window)
        m_size = Win32::GetOuterSize(m_window);
    size = m_size;
}

void CWindowRoot::SetSize(const C2DSize& size)
{
    m_size = size;
    if (m_window && Win32::GetOuterSize(m_window) != size)
        Win32::SetOuterSize(m_window, size);
}

HWND CWindowRoot::GetOwnerHandle()
{
    return m_window ? GetWindow(m_window, GW_OWNER) : nullptr;
}

bool CWindowRoot::IsVisible() const
{
    return m_window && IsWindowVisible(m_window) == TRUE;
}

void CWindowRoot::SetPosition(const C2DPoint& position)
{
    m_position = position;
    if (m_window && Win32::GetTopLevelPosition(m_window) != position)
        Win32::SetTopLevelPosition(m_window, position);
}

void CWindowRoot::MoveBy(const C2DPoint& offset)
{
    if (!m_window) {
        m_position.x += offset.x;
        m_position.y += offset.y;
        return;
    }
    if (offset.x == 0 && offset.y == 0)
        return;
    Win32::MoveBy(m_window, offset);
}

C2DPoint CWindowRoot::GetPosition()
{
    if (m_window)
        m_position = Win32::GetTopLevelPosition(m_window);
    return m_position;
}

void CWindowRoot::BringToFront()
{
    if (m_window)
        SetWindowPos(m_window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool CWindowRoot::IsTransparent()
{
    return m_window && Win32::IsTransparentWindow(m_window);
}

void CWindowRoot::SetFocus(bool focus)
{
    Win32::SetWindowFocus(m_window, focus);
}

bool CWindowRoot::HasFocus() const
{
    return Win32::HasFocus(m_window);
}

void CWindowRoot::SetOpacity(float opacity)
{
    opacity = std::clamp(opacity, 0.0f, 1.0f);
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    if (m_window)
        Win32::SetOpacity(m_window, opacity);
    m_opacityChanged.Notify();
}

void CWindowRoot::DestroySystemObject()
{
    if (m_window)
        DestroyWindow(m_window);
}

C2DSize CWindowRoot::GetClientSize()
{
    return m_window ? Win32::GetClientSize(m_window) : C2DSize();
}

C2DRectangle CWindowRoot::GetClientRect()
{
    return m_window ? Win32::GetClientRectangle(m_window) : C2DRectangle();
}

double CWindowRoot::GetScaleFactor()
{
    return m_window ? Win32::GetWindowScaleFactor(m_window) : 1.0;
}

void CWindowRoot::SendNativeMessage(INativeEvent& event)
{
    if (m_window)
        event.SetResult(SendMessageW(m_window, event.GetMessage(), event.GetWParam(), event.GetLParam()));
}

void CWindowRoot::SetTopMost()
{
    if (m_window)
        Win32::MakeWindowTopmost(m_window);
}

void CWindowRoot::SetTitle(const char* title)
{
    m_title = title;
    if (m_window)
        Win32::SetWindowTextUTF8(m_window, m_title.GetString());
}

const char* CWindowRoot::GetTitle()
{
    if (m_window)
        m_title = Win32::GetWindowTextUTF8(m_window);
    return m_title.GetString();
}

void CWindowRoot::StopListening()
{
    if (m_listening && m_content)
        m_content->GetSizeChangedEvent()->RemoveListener(&m_fitCommand);
    m_listening = false;
}

void CWindowRoot::SetContentWidget(IWidget* widget, bool owned)
{
    StopListening();
    if (m_content.IsOwned() && m_content.Get() != widget)
        m_content.Reset();
    else
        m_content.Detach();
    m_content.Set(widget, owned);
    if (!widget)
        return;
    if (m_window) {
        widget->SetParent(CWidgetAdapter::FromHandle(m_window));
        FitToContent();
    }
    if (widget->GetHandle() != m_window && m_window) {
        widget->GetSizeChangedEvent()->AddListener(&m_fitCommand);
        m_listening = true;
    }
}

void CWindowRoot::FitToContent()
{
    if (!m_window || !m_content || m_content->GetHandle() == m_window)
        return;
    C2DSize size;
    m_content->GetSize(size);
    Win32::SetSize(m_window, size);
}

void CWindowRoot::SetOwnerHandle(HWND owner)
{
    if (m_window)
        Win32::SetOwner(m_window, owner);
}

void CWindowRoot::CallDefaultWindowProc(INativeEvent& event)
{
    if (!m_window || event.GetHandle() != m_window) {
        event.SetResult(0);
        return;
    }
    event.SetResult(m_previousProc ? CallWindowProcW(m_previousProc, m_window, event.GetMessage(), event.GetWParam(),
                                                     event.GetLParam())
                                   : DefWindowProcW(m_window, event.GetMessage(), event.GetWParam(),
                                                    event.GetLParam()));
}

// CWindowBase

CWindowBase::CWindowBase() : m_timers(this)
{
}

CWindowBase::~CWindowBase()
{
    m_running = false;
    SetModal(false);
    const HWND window = m_window;
    Detach();
    if (window && IsWindow(window))
        DestroyWindow(window);
    StopListening();
    m_content.Reset();
}

void CWindowBase::HandToWindow(bool flag, bool show)
{
    // Through the invoker, so that any thread may call; it runs when the
    // message comes, also on the window's own thread.
    auto* command = new CCallCommand(m_window, flag, show);
    if (!m_invoker.RunAsync(command, true))
        delete command;
}

void CWindowBase::Enable(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (m_window)
        HandToWindow(enabled, false);
    m_enableChanged.Notify();
}

void CWindowBase::Show(bool show)
{
    if (show == m_shown)
        return;
    m_shown = show;
    if (m_window)
        HandToWindow(show, true);
    m_shownChanged.Notify();
}

void CWindowBase::SetModal(bool modal)
{
    if (modal == m_modal)
        return;
    m_modal = modal;
    if (HWND owner = GetOwnerHandle())
        EnableWindow(owner, modal ? FALSE : TRUE);
}

void CWindowBase::RunModal(bool disableOwner)
{
    const HWND owner = GetOwnerHandle();
    bool ownerWasEnabled = false;
    if (owner && disableOwner) {
        ownerWasEnabled = IsWindowEnabled(owner) != FALSE;
        EnableWindow(owner, FALSE);
    }
    m_running = true;
    while (m_window && m_running) {
        MSG msg;
        bool quit = false;
        while (m_window && m_running && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // The loop further out must end too.
                PostQuitMessage(int(msg.wParam));
                quit = true;
                break;
            }
            CAcceleratorManager* accelerators = CAcceleratorManager::GetInstance();
            if (accelerators && accelerators->Translate(m_window, &msg))
                continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // EndModal during a dispatch ends the loop now, not at the next message.
        if (quit || !m_window || !m_running)
            break;
        WaitMessage();
    }
    m_running = false;
    if (owner && disableOwner && IsWindow(owner)) {
        EnableWindow(owner, ownerWasEnabled ? TRUE : FALSE);
        ::SetFocus(owner);
    }
}

void CWindowBase::Attach(HWND window)
{
    if (!m_content)
        m_content.Set(CWidgetAdapter::FromHandle(window), false);
    const auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SteadyWindowProc)));
    if (previous != &SteadyWindowProc)
        m_previousProc = previous;
    Win32::SetObjectProperty(window, Win32::EWindowProperty::Window, this);
    m_window = window;
    m_invoker.SetWindow(window);
}

void CWindowBase::Detach()
{
    if (!m_window)
        return;
    StopListening();
    if (m_content && m_content->GetHandle() == m_window)
        m_content.Detach();
    if (m_window && IsWindow(m_window)) {
        if (m_previousProc)
            SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousProc));
        Win32::RemoveObjectProperty(m_window, Win32::EWindowProperty::Window);
    }
    m_window = nullptr;
    m_invoker.SetWindow(nullptr);
    m_invoker.Clear();
}

void CWindowBase::RefreshPlacement()
{
    if (!m_window)
        return;
    m_position = Win32::GetTopLevelPosition(m_window);
    m_size = Win32::GetOuterSize(m_window);
}

void CWindowBase::ProcessNativeEvent(INativeEvent& event)
{
    bool enableChanged = false;
    if (PreProcessNativeEvent(event, enableChanged))
        HandleNativeEvent(event);
    PostProcessNativeEvent(event, enableChanged);
}

bool CWindowBase::PreProcessNativeEvent(INativeEvent& event, bool& enableChanged)
{
    const WPARAM wParam = event.GetWParam();
    switch (event.GetMessage()) {
    case WM_DESTROY: m_invoker.Flush(); break;
    case WM_MOVE: m_position = Win32::GetTopLevelPosition(m_window); break;
    case WM_SIZE:
        m_size = Win32::GetOuterSize(m_window);
        if (m_content && m_content->GetHandle() != m_window)
            m_content->SetSize(Win32::GetClientSize(m_window));
        break;
    case WM_ENABLE: {
        const bool enabled = wParam == 1;
        if (enabled != m_enabled) {
            m_enabled = enabled;
            enableChanged = true;
        }
        break;
    }
    case WM_CLOSE:
        if (m_hideOnClose) {
            EndModal();
            SetModal(false);
            Show(false);
            event.SetResult(1);
            return false;
        }
        break;
    case WM_SYSCOMMAND: m_closedByUser = wParam == SC_CLOSE; break;
    case WM_TIMER: m_timers.OnTimer(wParam); break;
    case WM_NCDESTROY:
        SetModal(false);
        StopListening();
        if (m_content && m_content->GetHandle() == m_window)
            m_content.Detach();
        break;
    case WM_KEYDOWN: {
        const int32_t key = GetKeyCode(int(wParam));
        if (key == kKeyReturn && m_defaultButtons.GetDefaultButton()) {
            m_defaultButtons.GetDefaultButton()->Click();
            return false;
        }
        if (key == kKeyEscape && m_closeOnEscape) {
            m_closedByUser = true;
            DestroyWindow(m_window);
            return false;
        }
        break;
    }
    case kInvokerMessage:
        if (GetThreadInvoker() == &m_invoker && m_invoker.RunPending(wParam, event.GetLParam())) {
            event.SetResult(0);
            return false;
        }
        break;
    default: break;
    }
    return true;
}

void CWindowBase::PostProcessNativeEvent(INativeEvent& event, bool enableChanged)
{
    switch (event.GetMessage()) {
    case WM_CREATE:
        m_timers.OnWindowCreated();
        m_created.Notify();
        break;
    case WM_DESTROY:
        if (m_closedByUser)
            m_closedByUserEvent.Notify();
        m_destroyed.Notify();
        m_closedByUser = false;
        break;
    case WM_MOVE: m_moved.Notify(); break;
    case WM_SIZE: m_sizeChanged.Notify(); break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: m_focusChanged.Notify(); break;
    case WM_ENABLE:
        if (enableChanged)
            m_enableChanged.Notify();
        break;
    case WM_CLOSE:
        if (event.GetResult() == 0)
            m_closedByUser = false;
        break;
    default: break;
    }
    m_nativeEvents.Notify(Private::CEvent(event));
}

void CWindowBase::HandleNativeEvent(INativeEvent& event)
{
    const UINT message = event.GetMessage();
    if (message == WM_NCDESTROY) {
        const HWND window = m_window;
        const WNDPROC previous = m_previousProc;
        Detach();
        event.SetResult(previous ? CallWindowProcW(previous, window, message, event.GetWParam(), event.GetLParam())
                                 : DefWindowProcW(window, message, event.GetWParam(), event.GetLParam()));
        return;
    }
    CallDefaultWindowProc(event);
    if (!m_window)
        return;
    if (message == WM_DPICHANGED && m_dpiDepth < 2) {
        ++m_dpiDepth;
        const C2DSize stored = m_size;
        if (Win32::IsPerMonitorV2OrUnaware())
            if (const auto* suggested = reinterpret_cast<const RECT*>(event.GetLParam()))
                SetWindowPos(m_window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                             suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        const RECT frame = FrameFor(m_window, 96);
        Win32::SetSize(m_window, C2DSize(stored.width - (frame.right - frame.left),
                                         stored.height - (frame.bottom - frame.top)));
        m_size = stored;
        --m_dpiDepth;
    } else if (message == WM_GETDPISCALEDSIZE && Win32::IsPerMonitorDpiAware()) {
        auto* size = reinterpret_cast<SIZE*>(event.GetLParam());
        const auto dpi = UINT(event.GetWParam());
        if (size && dpi > 0) {
            const RECT frame96 = FrameFor(m_window, 96);
            const RECT frame = FrameFor(m_window, dpi);
            const double f = dpi / 96.0;
            size->cx = RoundHalfAway((m_size.width - (frame96.right - frame96.left)) * f) + (frame.right - frame.left);
            size->cy = RoundHalfAway((m_size.height - (frame96.bottom - frame96.top)) * f) + (frame.bottom - frame.top);
            event.SetResult(1);
        }
    }
}

// CWindow

CWindow::CWindow() : m_nativeKeyboard(this), m_eventsHandler(this)
{
}

bool CWindow::CreateInWindow(IWindow* window)
{
    return Create(window ? window->GetHandle() : nullptr);
}

bool CWindow::CreateUnder(IWidget* parent)
{
    return Create(parent ? parent->GetHandle() : nullptr);
}

bool CWindow::CreateInLightWidget(ILightWidget* lightParent)
{
    IWidget* parent = lightParent ? lightParent->GetParentWidget() : nullptr;
    return parent && CreateUnder(parent);
}

namespace {

LRESULT CreationWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        Win32::EnableNonClientScaling(window);
    } else if (message == WM_CREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (create && create->lpCreateParams) {
            auto* object = static_cast<CWindow*>(create->lpCreateParams);
            Win32::SetTopLevelPosition(window, object->GetPosition());
            Win32::SetWindowTextUTF8(window, object->GetTitle());
            Win32::SetOpacity(window, object->GetOpacity());
            object->Attach(window);
            CWin32NativeEvent event(window, message, wParam, lParam);
            DispatchNativeEvent(*object, event, -1);
            if (event.GetResult() != -1 && object->IsShown())
                ShowWindow(window, SW_SHOW);
            return event.GetResult();
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

bool CWindow::CreateWithClass(HWND parent, const char* classSuffix, UINT classStyle, HBRUSH background, DWORD style,
                              DWORD exStyle)
{
    m_closedByUser = false;
    if (m_window)
        DestroySystemObject();
    // Nothing is made over the invisible parent of hosted content.
    if (parent && Win32::IsInvisibleParent(parent))
        return false;
    if (parent) {
        WCHAR name[16] = {};
        if (GetClassNameW(parent, name, 16) == 7 && std::u16string(name) == u"Message")
            parent = nullptr;
    }
    const Velk::Core::CCharString className =
        CWin32WindowClassManager::RegisterFrameworkClass(classSuffix, CreationWindowProc, classStyle, background);
    Velk::System::Win32UTF8::CreateWindowExA(exStyle, className.GetString(), nullptr, style, 0, 0, m_size.width,
                                             m_size.height, parent, nullptr,
                                             CWin32WindowClassManager::GetModuleInstance(),
                                             static_cast<CWindow*>(this));
    return m_window != nullptr;
}

void CWindow::HandleNativeEvent(INativeEvent& event)
{
    const UINT message = event.GetMessage();
    IKeyboardTarget* keyboard = GetKeyboardTarget();
    switch (message) {
    case WM_CREATE:
        if (GetEventsTarget()->OnCreate(CWin32OpenEvent(event))) {
            event.SetResult(0);
            m_defaultButtons.Reapply();
        } else {
            event.SetResult(-1);
        }
        return;
    case WM_DESTROY: GetEventsTarget()->OnDestroy(Private::CEvent(event)); return;
    case WM_MOVE:
        RefreshPlacement();
        GetEventsTarget()->OnMove(CWin32PositionEvent(event));
        return;
    case WM_SIZE:
        RefreshPlacement();
        GetEventsTarget()->OnSize(CWin32SizeEvent(event));
        return;
    case WM_ENABLE: GetEventsTarget()->OnEnable(CWin32EnableEvent(event)); return;
    case WM_SETFOCUS: keyboard->OnSetFocus(Private::CEvent(event)); return;
    case WM_KILLFOCUS: keyboard->OnKillFocus(Private::CEvent(event)); return;
    case WM_HOTKEY: keyboard->OnHotKey(CWin32HotKeyEvent(event)); return;
    case WM_GETDLGCODE:
        if (keyboard == &m_nativeKeyboard)
            break;
        event.SetResult(DLGC_WANTALLKEYS);
        return;
    case WM_KEYDOWN:
    case WM_CHAR: {
        const CWin32KeyEvent key(event);
        if (key.GetKeyCode() == kKeyTab) {
            MoveFocusByTab();
            return;
        }
        if (keyboard->WantsKey(key)) {
            keyboard->OnKeyDown(key);
            return;
        }
        const HWND owner = m_window ? GetWindow(m_window, GW_OWNER) : nullptr;
        if (!owner || message != WM_KEYDOWN)
            break;
        BYTE state[256];
        GetKeyboardState(state);
        WCHAR characters[4];
        const int count = ToUnicode(UINT(event.GetWParam()), (UINT(event.GetLParam()) >> 16) & 0xFF, state,
                                    characters, 4, 0);
        if (count > 0) {
            CWin32NativeEvent character(m_window, WM_CHAR, WPARAM(characters[0]), event.GetLParam());
            // A wanted character comes later as its own WM_CHAR.
            if (keyboard->WantsKey(CWin32KeyEvent(character)))
                return;
        }
        PostMessageW(owner, WM_KEYDOWN, event.GetWParam(), event.GetLParam());
        return;
    }
    case WM_KEYUP: {
        const CWin32KeyEvent key(event);
        if (keyboard->WantsKey(key)) {
            keyboard->OnKeyUp(key);
            return;
        }
        if (const HWND owner = m_window ? GetWindow(m_window, GW_OWNER) : nullptr) {
            PostMessageW(owner, WM_KEYUP, event.GetWParam(), event.GetLParam());
            return;
        }
        break;
    }
    default: break;
    }
    if (m_window || message == WM_NCDESTROY)
        CWindowBase::HandleNativeEvent(event);
}

void CWindow::MoveFocusByTab()
{
    if (!m_window)
        return;
    const bool backwards = IsKeyDown(kModifierShift);
    auto step = [&](HWND h) {
        HWND next = GetWindow(h, backwards ? GW_HWNDNEXT : GW_HWNDPREV);
        return next ? next : GetWindow(h, backwards ? GW_HWNDFIRST : GW_HWNDLAST);
    };
    auto takes = [](HWND h) {
        const auto style = DWORD(GetWindowLongW(h, GWL_STYLE));
        return (style & WS_TABSTOP) && !(style & WS_DISABLED);
    };
    const HWND focus = ::GetFocus();
    HWND start;
    HWND candidate;
    if (!focus || focus == m_window) {
        start = GetWindow(m_window, GW_CHILD);
        candidate = start;
    } else {
        start = focus;
        candidate = step(focus);
    }
    if (!start)
        return;
    // Around the siblings once, skipping what takes no focus.
    for (int guard = 0; candidate && guard < 100000; ++guard) {
        if (takes(candidate)) {
            ::SetFocus(candidate);
            return;
        }
        candidate = step(candidate);
        if (candidate == start)
            break;
    }
}

} // namespace Velk::GUI
