#pragma once

// The leaves of a layout tree: cells that carry a native or a light widget.
// A cell takes its natural size from the widget, moves, sizes, shows and
// hides the widget when it is placed, and follows the widget when its size
// changes for another reason. Being groups, they can hold a layout of
// further cells in the widget's own coordinates.
#include "gui/core/IWidget.h"
#include "gui/layout/CGroupLayoutCell.h"

namespace Velk::GUI {

class ILightWidget;

// What both widget cells share.
class CBaseWidgetLayoutCell : public Velk::Layout::CGroupLayoutCell
{
public:
    ~CBaseWidgetLayoutCell() override;

    // Own operations
    // Whether the widget should be visible when the cell is.
    virtual void ShowWidget(bool show);
    virtual bool IsWidgetShown() const { return m_widgetShown; }

    // A size change the cell did not make becomes its explicit size (set)
    // or its fixed size (clear).
    void SetFollowsUserResize(bool follows) { m_followsUserResize = follows; }
    bool FollowsUserResize() const { return m_followsUserResize; }

    // ILayoutCell
    void UpdateSize() override;
    void ApplyVisibility() override;
    void Place(const Velk::Core::C2DDoublePoint& origin, const Velk::Core::C2DPoint& position) override;
    void SetAutoUpdate(bool enable, bool updateNow) override;
    // IGroupLayoutCell: the layout fixes these dimensions from now on.
    void SetFixedSize(const Velk::Core::C2DSize& size) override;
    void SetFixedWidth(int width) override;
    void SetFixedHeight(int height) override;

protected:
    CBaseWidgetLayoutCell(const Velk::Core::C2DSize& widgetSize, bool widgetShown,
                          Velk::Core::IEventProvider* widgetSizeChanged, int hMargin, int vMargin, int spacing,
                          Velk::Layout::ELayoutType type);

    // The widget's side, given by the concrete cell.
    virtual Velk::Core::C2DSize GetWidgetSize() = 0;
    virtual void SetWidgetSize(const Velk::Core::C2DSize& size) = 0;
    virtual void SetWidgetPosition(const Velk::Core::C2DPoint& position) = 0;
    virtual void ShowWidgetNow(bool show) = 0;
    // The non-client frame grows a native widget whose inner layout decides
    // its size.
    virtual void AddFrame() {}
    // What the echo of the cell's own resize leaves as the fixed size, given
    // the widget's size as the layout follows it.
    virtual Velk::Core::C2DSize EchoSize(const Velk::Core::C2DSize& followed) = 0;
    // After the cell followed a resize of the widget.
    virtual void AfterFollowing() {}

    // Divided by the global scale and rounded; (0, 0) at a scale of 0 or less.
    Velk::Core::C2DSize ScaledDown(const Velk::Core::C2DSize& size) const;
    Velk::Core::C2DSize ScaledUp(const Velk::Core::C2DSize& size) const;
    // Gives the widget a size while the cell's own echo is ignored.
    void ResizeWidget(const Velk::Core::C2DSize& size);
    void Listen(bool listen);
    void OnWidgetSizeChanged();

    bool m_followsUserResize = false;
    bool m_movesWidget = true;
    bool m_showsWidget = true;
    std::unique_ptr<Velk::Core::TCommand<CBaseWidgetLayoutCell>> m_sizeListener;
    Velk::Core::IEventProvider* m_widgetSizeChanged;
    bool m_widthFromLayout = false;
    bool m_heightFromLayout = false;
    bool m_widgetShown;
    bool m_resizing = false;
};

// Carries a native widget.
class CWidgetLayoutCell : public CBaseWidgetLayoutCell
{
public:
    // The layout type and spacing are those of the widget's inner cells.
    CWidgetLayoutCell(IWidget* widget, int hMargin, int vMargin, int spacing, Velk::Layout::ELayoutType type);

    // For widgets that place themselves.
    void SetMovesWidget(bool moves) { m_movesWidget = moves; }
    void SetShowsWidget(bool shows) { m_showsWidget = shows; }
    // Kept for the skin layer; never read here.
    void SetContext(void* context) { m_context = context; }
    void* GetContext() const { return m_context; }
    IWidget* GetWidget() const { return m_widget; }

protected:
    Velk::Core::C2DSize GetWidgetSize() override;
    void SetWidgetSize(const Velk::Core::C2DSize& size) override { m_widget->SetSize(size); }
    void SetWidgetPosition(const Velk::Core::C2DPoint& position) override { m_widget->SetPosition(position); }
    void ShowWidgetNow(bool show) override { m_widget->Show(show); }
    void AddFrame() override;
    Velk::Core::C2DSize EchoSize(const Velk::Core::C2DSize& followed) override;

private:
    IWidget* m_widget;
    void* m_context = nullptr;
};

// Carries a light widget; it always moves, sizes, shows and hides it.
class CLightWidgetLayoutCell : public CBaseWidgetLayoutCell
{
public:
    CLightWidgetLayoutCell(ILightWidget* widget, int hMargin, int vMargin, int spacing,
                           Velk::Layout::ELayoutType type);

    ILightWidget* GetWidget() const { return m_widget; }

protected:
    Velk::Core::C2DSize GetWidgetSize() override;
    void SetWidgetSize(const Velk::Core::C2DSize& size) override;
    void SetWidgetPosition(const Velk::Core::C2DPoint& position) override;
    void ShowWidgetNow(bool show) override;
    Velk::Core::C2DSize EchoSize(const Velk::Core::C2DSize& followed) override { return followed; }
    void AfterFollowing() override;

private:
    ILightWidget* m_widget;
};

} // namespace Velk::GUI
