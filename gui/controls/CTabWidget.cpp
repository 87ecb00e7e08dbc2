#include "gui/controls/CTabWidget.h"

#include "core/win32/CUTF8Converter.h"
#include "graphics/bitmaps/IBitmap.h"
#include "gui/controls/CommonControls.h"

namespace Velk::GUI::Widgets {

namespace {

constexpr DWORD kTabStyle = WS_CHILD | WS_TABSTOP; // 0x40010000

} // namespace

CTabWidget::CTabWidget()
{
    CWidget::SetSize(Velk::Core::C2DSize(200, 200));
}

CTabWidget::~CTabWidget()
{
    RemoveAllPages();
    DestroySystemObject();
    m_fontHolder.Release();
}

ICreatableWidget* CTabWidget::GetPage(int index) const
{
    return index >= 0 && size_t(index) < m_pages.size() ? m_pages[size_t(index)].first : nullptr;
}

void CTabWidget::HidePage(int index)
{
    if (ICreatableWidget* page = GetPage(index))
        page->Show(false);
}

bool CTabWidget::CreateUnder(IWidget* parent)
{
    Win32::InitializeCommonControls(false);
    const bool created = CreateControlWindow(0, "SysTabControl32", nullptr, kTabStyle, parent);
    m_fontHolder.Apply(m_window);
    if (m_window) {
        if (m_images)
            SendMessageW(m_window, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_images));
        const auto previous = int(SendMessageW(m_window, TCM_SETCURSEL, WPARAM(intptr_t(m_selected)), 0));
        if (previous != -1)
            HidePage(previous);
        ShowSelectedPage();
    }
    return created;
}

void CTabWidget::AddPage(ICreatableWidget* page, const char* title, bool owned, const Velk::Graphics::IBitmap* image)
{
    int imageIndex = -1;
    if (image) {
        if (!m_images) {
            m_images = Win32::CreateImageList(16, 16, ILC_COLORDDB, 5, 4);
            if (m_window && m_images)
                SendMessageW(m_window, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_images));
        }
        if (m_images)
            imageIndex = Win32::AddToImageList(m_images, image->GetNativeHandle(), nullptr);
    }
    Velk::System::CUTF8Converter converter;
    const WCHAR* text = converter.ToWide(title ? title : "");
    TCITEMW item{TCIF_TEXT | TCIF_IMAGE, 0, 0, const_cast<WCHAR*>(text ? text : u""), 0, imageIndex, 0};
    if (m_window)
        SendMessageW(m_window, TCM_INSERTITEMW, WPARAM(m_tabCount), reinterpret_cast<LPARAM>(&item));
    m_pages.emplace_back(page, owned);
    if (m_window)
        m_selected = int(SendMessageW(m_window, TCM_GETCURSEL, 0, 0));
    if (m_selected == m_tabCount)
        ShowSelectedPage();
    else if (page)
        page->Show(false);
    ++m_tabCount;
}

void CTabWidget::RemoveAllPages()
{
    if (m_window)
        SendMessageW(m_window, TCM_DELETEALLITEMS, 0, 0);
    m_tabCount = 0;
    if (m_window)
        SendMessageW(m_window, TCM_SETIMAGELIST, 0, 0);
    Win32::DestroyImageList(m_images);
    m_images = nullptr;
    for (auto& [page, owned] : m_pages)
        if (owned)
            delete page;
    m_pages.clear();
}

int CTabWidget::GetSelection()
{
    if (m_window)
        m_selected = int(SendMessageW(m_window, TCM_GETCURSEL, 0, 0));
    return m_selected;
}

void CTabWidget::SetSelection(int index)
{
    m_selected = index;
    if (!m_window)
        return;
    const auto previous = int(SendMessageW(m_window, TCM_SETCURSEL, WPARAM(intptr_t(index)), 0));
    if (previous != -1)
        HidePage(previous);
    ShowSelectedPage();
}

void CTabWidget::ShowSelectedPage()
{
    if (!m_window)
        return;
    m_selected = int(SendMessageW(m_window, TCM_GETCURSEL, 0, 0));
    ICreatableWidget* page = GetPage(m_selected);
    if (!page)
        return;
    if (!page->GetHandle())
        page->CreateUnder(this);
    page->Show(true);
}

bool CTabWidget::FocusFirstTabStop(HWND window)
{
    if (!window)
        return false;
    const auto style = DWORD(GetWindowLongW(window, GWL_STYLE));
    CWidgetBase* widget = GetWidgetOfWindow(window);
    const bool visible = widget ? widget->IsVisible() : IsWindowVisible(window) == TRUE;
    if ((style & WS_TABSTOP) && visible && IsWindowEnabled(window)) {
        if (widget)
            widget->SetFocus(true);
        else
            ::SetFocus(window);
        return true;
    }
    const HWND first = GetWindow(window, GW_CHILD);
    for (HWND child = first ? GetWindow(first, GW_HWNDLAST) : nullptr; child; child = GetWindow(child, GW_HWNDPREV))
        if (FocusFirstTabStop(child))
            return true;
    return false;
}

void CTabWidget::HandleNativeEvent(INativeEvent& event)
{
    const UINT message = event.GetMessage();
    if (message == Win32::kReflectedNotify && event.GetLParam()) {
        const UINT code = reinterpret_cast<const NMHDR*>(event.GetLParam())->code;
        if (code == TCN_SELCHANGING) {
            const int selected = GetSelection();
            if (selected != -1)
                HidePage(selected);
            event.SetResult(0);
            return;
        }
        if (code == TCN_SELCHANGE) {
            ShowSelectedPage();
            event.SetResult(0);
            return;
        }
    } else if (message == WM_KEYDOWN && event.GetWParam() == VK_TAB) {
        if (HasFocus()) {
            if (ICreatableWidget* page = GetPage(GetSelection()))
                FocusFirstTabStop(page->GetHandle());
            return;
        }
        const HWND focus = ::GetFocus();
        for (HWND w = focus ? GetWindow(focus, GW_HWNDPREV) : nullptr; w; w = GetWindow(w, GW_HWNDPREV))
            if (FocusFirstTabStop(w))
                return;
        SetFocus(true);
    } else if (Win32::IsDpiChange(message)) {
        m_fontHolder.Apply(m_window);
    }
    CWidget::HandleNativeEvent(event);
}

} // namespace Velk::GUI::Widgets
