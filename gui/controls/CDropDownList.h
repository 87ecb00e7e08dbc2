#pragma once

// Native drop-down lists ("ComboBox" with CBS_DROPDOWNLIST): the items live
// in the control window; the selection notifications go to the events
// handler of the derived class.
#include "core/events/CEventProvider.h"
#include "gui/controls/CSystemFontHolder.h"
#include "gui/core/CWidget.h"

namespace Velk::GUI {

class IDropDownListEventsHandler
{
public:
    // CBN_SELENDOK
    virtual void OnSelectionAccepted() = 0;
    // CBN_SELCHANGE; -1 for none.
    virtual void OnSelectionChanged(int index) = 0;
    // CBN_SELENDCANCEL
    virtual void OnSelectionCancelled() = 0;
    virtual ~IDropDownListEventsHandler() = default;
};

} // namespace Velk::GUI

namespace Velk::GUI::Widgets {

class CDropDownListWidgetBase : public CWidget
{
public:
    CDropDownListWidgetBase();
    ~CDropDownListWidgetBase() override;

    // The new item's index (negative on failure, 0 without window).
    int AddItem(const char* text);
    int GetCount();
    // -1 when nothing is selected.
    int GetSelection();
    void SetSelection(int index);
    void InitStorage(int count, int bytes);
    void Clear();
    void SetFont(const Velk::Graphics::IFont* font) { m_fontHolder.SetFont(font, m_window); }
    Velk::Graphics::IFont* GetFont() { return m_fontHolder.GetFont(m_window); }

    virtual IDropDownListEventsHandler* GetDropDownEventsHandler() = 0;

    void Show(bool show) override;
    bool IsTransparent() override { return true; }
    bool CreateUnder(IWidget* parent) override;
    void HandleNativeEvent(INativeEvent& event) override;

protected:
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam);

    CSystemFontHolder m_fontHolder;
};

// The list that code fills; listeners of its event read the new selection.
class CDropDownList : public CDropDownListWidgetBase
{
public:
    CDropDownList();
    ~CDropDownList() override;

    Velk::Core::IEventProvider* GetSelectionChangedEvent() { return &m_handler.selectionChanged; }
    IDropDownListEventsHandler* GetDropDownEventsHandler() override { return &m_handler; }

    class CDropDownListEventsHandler : public IDropDownListEventsHandler
    {
    public:
        void OnSelectionAccepted() override {}
        void OnSelectionChanged(int) override { selectionChanged.Notify(); }
        void OnSelectionCancelled() override {}

        Velk::Core::CEventProvider selectionChanged;
    };

private:
    CDropDownListEventsHandler m_handler;
};

} // namespace Velk::GUI::Widgets
