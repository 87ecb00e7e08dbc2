#include "gui/controls/CButtons.h"

#include "core/win32/Win32UTF8Windows.h"
#include "gui/controls/CommonControls.h"
#include "gui/windows/Win32Windows.h"

namespace Velk::GUI::Widgets {

namespace {

constexpr DWORD kCheckBoxStyle = WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX; // 0x40010003
constexpr DWORD kPushButtonStyle = WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON; // 0x40010000

} // namespace

// CCheckBoxBase

CCheckBoxBase::CCheckBoxBase()
{
    CWidget::SetSize(Velk::Core::C2DSize(13, 13));
}

CCheckBoxBase::~CCheckBoxBase()
{
    DestroySystemObject();
    m_fontHolder.Release();
}

bool CCheckBoxBase::IsChecked()
{
    return m_window && SendMessageW(m_window, BM_GETCHECK, 0, 0) == LRESULT(BST_CHECKED);
}

void CCheckBoxBase::SetChecked(bool checked)
{
    if (m_window)
        SendMessageW(m_window, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CCheckBoxBase::SetPushLike(bool pushLike)
{
    m_pushLike = pushLike;
    if (m_window) {
        Win32::SetStyleBits(m_window, BS_PUSHLIKE, pushLike);
        CWidget::InvalidateAll();
    }
}

void CCheckBoxBase::SetText(const char* caption)
{
    m_caption = caption;
    if (m_window)
        Velk::System::Win32UTF8::SetWindowTextA(m_window, m_caption.GetString());
}

bool CCheckBoxBase::CreateUnder(IWidget* parent)
{
    Win32::InitializeCommonControls(false);
    const bool created = CreateControlWindow(0, "Button", nullptr, kCheckBoxStyle, parent);
    if (!created)
        return false;
    m_fontHolder.Apply(m_window);
    Win32::SetStyleBits(m_window, BS_PUSHLIKE, m_pushLike);
    InvalidateAll();
    return created;
}

void CCheckBoxBase::HandleNativeEvent(INativeEvent& event)
{
    const UINT message = event.GetMessage();
    if (message == Win32::kReflectedCommand && HIWORD(event.GetWParam()) == BN_CLICKED) {
        CWidget::HandleNativeEvent(event);
        if (IButtonEventsHandler* handler = GetButtonEventsHandler())
            handler->OnClicked();
        m_clicked.Notify();
        return;
    }
    if (message == WM_PAINT) {
        Win32::PaintOverParent(GetParentWidget(), [&] { CWidget::HandleNativeEvent(event); });
        return;
    }
    // Key code 1 is no key a keyboard sends: it is how a caller clicks the box through its key handling.
    if (message == WM_KEYDOWN && event.GetWParam() == 1 && m_window)
        SendMessageW(m_window, BM_CLICK, 0, 0);
    if (Win32::IsDpiChange(message))
        m_fontHolder.Apply(m_window);
    CWidget::HandleNativeEvent(event);
}

// CButton

CButton::CButton()
{
    CWidget::SetSize(Velk::Core::C2DSize(75, 23));
}

CButton::~CButton()
{
    DestroySystemObject();
    m_fontHolder.Release();
}

void CButton::SetText(const char* caption)
{
    m_caption = caption;
    if (m_window)
        Velk::System::Win32UTF8::SetWindowTextA(m_window, m_caption.GetString());
}

void CButton::SetDefault(bool isDefault)
{
    if (m_window)
        Win32::SetStyleBits(m_window, BS_DEFPUSHBUTTON, isDefault);
    CWidget::InvalidateAll();
    m_default = isDefault;
}

void CButton::Click()
{
    if (m_window)
        SendMessageW(m_window, BM_CLICK, 0, 0);
}

bool CButton::CreateUnder(IWidget* parent)
{
    Win32::InitializeCommonControls(true);
    if (!CreateControlWindow(0, "Button", nullptr, kPushButtonStyle, parent))
        return false;
    m_fontHolder.Apply(m_window);
    Velk::System::Win32UTF8::SetWindowTextA(m_window, m_caption.GetString());
    if (m_default)
        SetDefault(true);
    return m_window != nullptr;
}

void CButton::HandleNativeEvent(INativeEvent& event)
{
    const UINT message = event.GetMessage();
    switch (message) {
    case WM_KEYDOWN:
        if (event.GetWParam() == VK_RETURN)
            Click();
        break;
    case WM_SETFOCUS: SetDefault(true); break;
    case WM_KILLFOCUS: SetDefault(false); break;
    case WM_PAINT: Win32::PaintOverParent(GetParentWidget(), [&] { CWidget::HandleNativeEvent(event); }); return;
    case Win32::kReflectedCommand:
        switch (HIWORD(event.GetWParam())) {
        case BN_CLICKED:
            OnClicked();
            m_clicked.Notify();
            return;
        case BN_DOUBLECLICKED: return;
        default: break;
        }
        break;
    default:
        if (Win32::IsDpiChange(message))
            m_fontHolder.Apply(m_window);
        break;
    }
    CWidget::HandleNativeEvent(event);
}

} // namespace Velk::GUI::Widgets
