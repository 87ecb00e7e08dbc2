#pragma once

// A native tab control whose tabs stand for pages: a page's window is made
// the first time its tab is selected, shown while it is selected and hidden
// otherwise. Tab moves the focus between the strip and the selected page.
#include "gui/controls/CSystemFontHolder.h"
#include "gui/core/CWidget.h"
#include "platform/win32/WinControls.h"

#include <utility>
#include <vector>

namespace Velk::Graphics {
class IBitmap;
}

namespace Velk::GUI::Widgets {

class CTabWidget : public CWidget
{
public:
    CTabWidget();
    ~CTabWidget() override;

    bool CreateUnder(IWidget* parent) override;
    // The page gets a tab at the end (only when the window exists); the
    // image, when given, goes into the control's image list.
    void AddPage(ICreatableWidget* page, const char* title, bool owned, const Velk::Graphics::IBitmap* image = nullptr);
    void RemoveAllPages();
    int GetSelection();
    void SetSelection(int index);
    void ShowSelectedPage();
    int GetPageCount() const { return int(m_pages.size()); }
    ICreatableWidget* GetPage(int index) const;
    void SetFont(const Velk::Graphics::IFont* font) { m_fontHolder.SetFont(font, m_window); }
    Velk::Graphics::IFont* GetFont() { return m_fontHolder.GetFont(m_window); }

    void HandleNativeEvent(INativeEvent& event) override;

    // Gives the focus to the window (or the first of its descendants, from
    // the last child up) that is a visible, enabled tab stop.
    static bool FocusFirstTabStop(HWND window);

private:
    void HidePage(int index);

    int m_tabCount = 0;
    HIMAGELIST m_images = nullptr;
    std::vector<std::pair<ICreatableWidget*, bool>> m_pages;
    int m_selected = -1;
    CSystemFontHolder m_fontHolder;
};

} // namespace Velk::GUI::Widgets
