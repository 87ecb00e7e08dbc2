#include "gui/controls/CTextEditBoxBase.h"

#include "core/win32/CUTF8Converter.h"
#include "graphics/images/CCursor.h"
#include "gui/controls/CommonControls.h"

#include <cstring>
#include <memory>
#include <vector>

namespace Velk::GUI::Widgets {

namespace {

constexpr DWORD kEditStyle = WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL; // 0x40010080
constexpr int kIBeamCursor = 12;

Velk::Graphics::CColor3 SystemColor(int index)
{
    const COLORREF c = GetSysColor(index);
    return Velk::Graphics::CColor3{GetRValue(c), GetGValue(c), GetBValue(c)};
}

COLORREF ToColorRef(const Velk::Graphics::CColor3& c)
{
    return RGB(c.r, c.g, c.b);
}

void SetWindowText(HWND window, const char* text)
{
    Velk::System::CUTF8Converter converter;
    const WCHAR* wide = text ? converter.ToWide(text) : nullptr;
    SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide ? wide : u""));
}

} // namespace

CTextEditBoxBase::CTextEditBoxBase(EditValue* value)
    : m_value(value),
      m_valueCommand(this, &CTextEditBoxBase::OnValueChanged),
      m_textColor(SystemColor(COLOR_WINDOWTEXT)),
      m_backgroundColor(SystemColor(COLOR_WINDOW)),
      m_editBackgroundColor(SystemColor(COLOR_WINDOW))
{
    if (m_value)
        m_value->GetValueChangedEventProvider().AddListener(&m_valueCommand);
    std::unique_ptr<ICursor> cursor(CreateStandardCursor(kIBeamCursor));
    CWidgetRoot::SetCursor(cursor.get());
    CWidget::SetSize(Velk::Core::C2DSize(75, 23));
}

CTextEditBoxBase::~CTextEditBoxBase()
{
    // A box that goes with the focus still writes what was typed.
    DestroySystemObject();
    if (m_value)
        m_value->GetValueChangedEventProvider().RemoveListener(&m_valueCommand);
    if (m_brush)
        DeleteObject(m_brush);
    m_fontHolder.Release();
}

void CTextEditBoxBase::SetTextColor(const Velk::Graphics::CColor3& color)
{
    if (color == m_textColor)
        return;
    m_textColor = color;
    InvalidateAll();
}

void CTextEditBoxBase::SetBackgroundColor(const Velk::Graphics::CColor3& color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    if (m_brush)
        DeleteObject(m_brush);
    m_brush = nullptr;
    InvalidateAll();
}

void CTextEditBoxBase::SetEditBackgroundColor(const Velk::Graphics::CColor3& color)
{
    if (color == m_editBackgroundColor)
        return;
    m_editBackgroundColor = color;
    InvalidateAll();
}

const char* CTextEditBoxBase::GetText()
{
    if (!m_window) {
        m_text = "";
        return m_text.GetString();
    }
    const auto length = int(SendMessageW(m_window, WM_GETTEXTLENGTH, 0, 0));
    std::vector<WCHAR> buffer(size_t(length > 0 ? length : 0) + 1, 0);
    SendMessageW(m_window, WM_GETTEXT, WPARAM(buffer.size()), reinterpret_cast<LPARAM>(buffer.data()));
    Velk::System::CUTF8Converter converter;
    const char* text = converter.ToUTF8(buffer.data());
    m_text = text ? text : "";
    return m_text.GetString();
}

void CTextEditBoxBase::SelectAll()
{
    const char* text = m_value ? m_value->GetValue() : nullptr;
    if (text && m_window)
        SendMessageW(m_window, EM_SETSEL, 0, LPARAM(std::strlen(text)));
}

void CTextEditBoxBase::WriteValue()
{
    if (m_value)
        m_value->SetValue(GetText());
}

void CTextEditBoxBase::CommitTyped()
{
    if (!m_modified || !m_window)
        return;
    m_modified = false;
    WriteValue();
}

bool CTextEditBoxBase::CreateUnder(IWidget* parent)
{
    Win32::InitializeCommonControls(false);
    if (!CreateControlWindow(m_showEdges ? WS_EX_CLIENTEDGE : 0, "Edit", nullptr, kEditStyle, parent))
        return false;
    m_fontHolder.Apply(m_window);
    SetTabStop(true);
    SetWindowText(m_window, m_value ? m_value->GetValue() : nullptr);
    return m_window != nullptr;
}

void CTextEditBoxBase::OnValueChanged()
{
    // The model's text replaces what was typed and not yet written.
    m_modified = false;
    InvalidateAll();
}

void CTextEditBoxBase::InvalidateAll()
{
    CWidget::InvalidateAll();
    // Typed text waits for Return or the focus loss.
    if (m_updating || m_modified)
        return;
    m_updating = true;
    const char* shown = m_window ? GetText() : nullptr;
    const char* value = m_value ? m_value->GetValue() : nullptr;
    const bool equal = (!shown && !value) || (shown && value && std::strcmp(shown, value) == 0);
    if (!equal && m_window)
        SetWindowText(m_window, value);
    m_updating = false;
}

LRESULT CTextEditBoxBase::AnswerColors(INativeEvent& event)
{
    if (reinterpret_cast<HWND>(event.GetLParam()) != m_window || !m_window)
        return 0;
    if (HDC dc = reinterpret_cast<HDC>(event.GetWParam())) {
        ::SetTextColor(dc, ToColorRef(m_textColor));
        SetBkColor(dc, ToColorRef(m_editBackgroundColor));
    }
    if (!m_brush)
        m_brush = CreateSolidBrush(ToColorRef(m_backgroundColor));
    return reinterpret_cast<LRESULT>(m_brush);
}

void CTextEditBoxBase::HandleNativeEvent(INativeEvent& event)
{
    const UINT message = event.GetMessage();
    switch (message) {
    case WM_SETFOCUS:
        if (m_value)
            m_value->BeginCapture();
        break;
    case WM_KILLFOCUS:
        if (m_modified) {
            m_modified = false;
            WriteValue();
        }
        if (m_value)
            m_value->EndCapture();
        break;
    case WM_KEYDOWN:
        if (event.GetWParam() == VK_DELETE)
            m_modified = true;
        break;
    case Win32::kReflectedCommand:
        if (HIWORD(event.GetWParam()) == EN_UPDATE && m_changeOnType)
            WriteValue();
        break;
    case WM_CHAR:
        switch (event.GetWParam()) {
        case 0x0D:
            // The gesture ends here and the next one begins, the focus staying.
            if (m_modified) {
                m_modified = false;
                WriteValue();
            }
            if (m_value) {
                m_value->EndCapture();
                m_value->BeginCapture();
            }
            m_returnEvent.Notify();
            event.SetResult(0);
            InvalidateAll();
            return;
        case 0x09:
            event.SetResult(0);
            InvalidateAll();
            return;
        default:
            if (event.GetWParam() != 0x03)
                m_modified = true;
            CWidget::HandleNativeEvent(event);
            InvalidateAll();
            return;
        }
    case WM_PAINT:
        CWidget::HandleNativeEvent(event);
        if (m_brush)
            DeleteObject(m_brush);
        m_brush = nullptr;
        return;
    case Win32::kReflectedColorEdit:
    case Win32::kReflectedColorStatic: event.SetResult(AnswerColors(event)); return;
    default:
        if (Win32::IsDpiChange(message))
            m_fontHolder.Apply(m_window);
        break;
    }
    CWidget::HandleNativeEvent(event);
}

} // namespace Velk::GUI::Widgets
