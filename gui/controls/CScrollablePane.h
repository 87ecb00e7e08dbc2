#pragma once

// A child widget that shows one content widget larger than itself and
// scrolls it with its own scroll bars, the arrow and page keys and the
// mouse wheel. The content is an ordinary child window moved by ScrollWindow.
#include "core/events/TCommand.h"
#include "core/ownership/TOwnership.h"
#include "graphics/drawers/CTextDrawer.h"
#include "gui/core/CWidget.h"

namespace Velk::GUI::Widgets {

class CScrollablePane : public CWidget
{
public:
    CScrollablePane();
    ~CScrollablePane() override;

    bool CreateUnder(IWidget* parent) override;
    // The content goes under the pane's window at (0, 0); an owned previous
    // content that is not the new one is destroyed.
    void SetContent(IWidget* content, bool owned);
    IWidget* GetContent() const { return m_content.Get(); }
    // Logical units per line step.
    void SetHorizontalStep(int step) { m_horizontalStep = step; }
    void SetVerticalStep(int step) { m_verticalStep = step; }
    void SetHorizontalScrollBar(bool on);
    void SetVerticalScrollBar(bool on);
    void ScrollHorizontally(int steps);
    void ScrollVertically(int steps);
    // The bars follow the content's size.
    void UpdateScrollRanges();
    // Shows the content through at most maxVisible of it: turns on only the
    // bars needed, sizes the pane to the visible part plus those bars (beside
    // the content, not taken from it) and gives that size.
    Velk::Core::C2DSize FitToContent(const Velk::Core::C2DSize& maxVisible);

    Velk::Graphics::I2DGraphics* GetHostedGraphics() override { return &m_background; }
    IMouseTarget* GetMouseTarget() override { return &m_mouse; }
    IKeyboardTarget* GetKeyboardTarget() override { return &m_keyboard; }
    bool PreProcessNativeEvent(INativeEvent& event, Velk::Core::CEventProvider*& out) override;
    void HandleNativeEvent(INativeEvent& event) override;

private:
    class CPaneMouseTarget : public CMouseTarget
    {
    public:
        CPaneMouseTarget(CScrollablePane* pane, IMouseTarget* inner) : CMouseTarget(inner), m_pane(pane) {}
        bool OnMouseWheel(const IMouseWheelEvent& event) override;

    private:
        CScrollablePane* m_pane;
    };

    class CPaneKeyboardTarget : public CKeyboardTarget
    {
    public:
        CPaneKeyboardTarget(CScrollablePane* pane, IKeyboardTarget* inner) : CKeyboardTarget(inner), m_pane(pane) {}
        bool WantsKey(const IKeyEvent& event) override;
        bool OnKeyDown(const IKeyEvent& event) override;

    private:
        CScrollablePane* m_pane;
    };

    bool HasStyle(DWORD bit) const;
    // Moves a bar by a number of logical units and the content with it.
    void ScrollBy(int bar, int delta);
    void SetRanges(const Velk::Core::C2DSize& client);
    // The client area less the bars shown.
    Velk::Core::C2DSize GetViewSize();
    void ApplyScrollBarStyles();

    CPaneMouseTarget m_mouse;
    CPaneKeyboardTarget m_keyboard;
    Velk::Graphics::CColorDrawer m_background;
    Velk::Core::C2DSize m_contentSize;
    int m_horizontalStep = 1;
    int m_verticalStep = 1;
    // Kept so that bars asked for before the window exists show once it does.
    bool m_horizontalBar = false;
    bool m_verticalBar = false;
    Velk::Core::TOwnership<IWidget> m_content{nullptr, false};
    Velk::Core::TCommand<CScrollablePane> m_sizeCommand;
    UINT m_windowDpi = 0;
};

} // namespace Velk::GUI::Widgets
