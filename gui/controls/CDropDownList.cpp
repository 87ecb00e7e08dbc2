#include "gui/controls/CDropDownList.h"

#include "core/win32/CUTF8Converter.h"
#include "gui/controls/CommonControls.h"

namespace Velk::GUI::Widgets {

namespace {

constexpr DWORD kDropDownStyle = WS_CHILD | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST; // 0x40210003

} // namespace

CDropDownListWidgetBase::CDropDownListWidgetBase()
{
    CWidget::SetSize(Velk::Core::C2DSize(75, 23));
}

CDropDownListWidgetBase::~CDropDownListWidgetBase()
{
    DestroySystemObject();
    m_fontHolder.Release();
}

LRESULT CDropDownListWidgetBase::Send(UINT message, WPARAM wParam, LPARAM lParam)
{
    return m_window ? SendMessageW(m_window, message, wParam, lParam) : 0;
}

int CDropDownListWidgetBase::AddItem(const char* text)
{
    Velk::System::CUTF8Converter converter;
    const WCHAR* wide = converter.ToWide(text ? text : "");
    return int(Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide ? wide : u"")));
}

int CDropDownListWidgetBase::GetCount()
{
    return int(Send(CB_GETCOUNT, 0, 0));
}

int CDropDownListWidgetBase::GetSelection()
{
    return m_window ? int(Send(CB_GETCURSEL, 0, 0)) : -1;
}

void CDropDownListWidgetBase::SetSelection(int index)
{
    Send(CB_SETCURSEL, WPARAM(intptr_t(index)), 0);
    // The native widget's: a derived list's own follows the model into here.
    CWidget::InvalidateAll();
}

void CDropDownListWidgetBase::InitStorage(int count, int bytes)
{
    Send(CB_INITSTORAGE, WPARAM(intptr_t(count)), LPARAM(bytes));
}

void CDropDownListWidgetBase::Clear()
{
    Send(CB_RESETCONTENT, 0, 0);
    CWidget::InvalidateAll();
}

void CDropDownListWidgetBase::Show(bool show)
{
    if (m_window) {
        if (show) {
            SendMessageW(m_window, WM_SETREDRAW, TRUE, 0);
            RedrawWindow(m_window, nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
        } else {
            SendMessageW(m_window, WM_SETREDRAW, FALSE, 0);
        }
    }
    CWidget::Show(show);
}

bool CDropDownListWidgetBase::CreateUnder(IWidget* parent)
{
    Win32::InitializeCommonControls(false);
    const bool created = CreateControlWindow(WS_EX_CLIENTEDGE, "ComboBox", "", kDropDownStyle, parent);
    if (!created)
        return false;
    // A hidden list draws nothing until it is shown.
    if (!IsShown())
        SendMessageW(m_window, WM_SETREDRAW, FALSE, 0);
    m_fontHolder.Apply(m_window);
    return created;
}

void CDropDownListWidgetBase::HandleNativeEvent(INativeEvent& event)
{
    const UINT message = event.GetMessage();
    if (message == Win32::kReflectedCommand) {
        if (IDropDownListEventsHandler* handler = GetDropDownEventsHandler()) {
            switch (HIWORD(event.GetWParam())) {
            case CBN_SELCHANGE: handler->OnSelectionChanged(int(Send(CB_GETCURSEL, 0, 0))); break;
            case CBN_SELENDOK: handler->OnSelectionAccepted(); break;
            case CBN_SELENDCANCEL: handler->OnSelectionCancelled(); break;
            default: break;
            }
        }
    } else if (Win32::IsDpiChange(message)) {
        m_fontHolder.Apply(m_window);
    }
    CWidget::HandleNativeEvent(event);
}

CDropDownList::CDropDownList() = default;

CDropDownList::~CDropDownList()
{
    DestroySystemObject();
}

} // namespace Velk::GUI::Widgets
