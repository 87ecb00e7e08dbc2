#include "gui/layout/CWidgetLayoutCell.h"

#include "gui/layout/LayoutAxis.h"
#include "gui/lightwidgets/ILightWidget.h"

#include <algorithm>

namespace Velk::GUI {

using Velk::Core::C2DDoublePoint;
using Velk::Core::C2DPoint;
using Velk::Core::C2DSize;
using Velk::Layout::RoundToInt;

namespace {

C2DSize SizeOf(const Velk::Graphics::IConst2DSize& object)
{
    C2DSize size;
    object.GetSize(size);
    return size;
}

C2DSize NotNegative(const C2DSize& size)
{
    return C2DSize(std::max(size.width, 0), std::max(size.height, 0));
}

} // namespace

// The shared part

CBaseWidgetLayoutCell::CBaseWidgetLayoutCell(const C2DSize& widgetSize, bool widgetShown,
                                             Velk::Core::IEventProvider* widgetSizeChanged, int hMargin, int vMargin,
                                             int spacing, Velk::Layout::ELayoutType type)
    : CGroupLayoutCell(widgetSize, hMargin, vMargin, spacing, type), m_widgetSizeChanged(widgetSizeChanged),
      m_widgetShown(widgetShown)
{
    m_autoWidth = false;
    m_autoHeight = false;
    // Auto-update starts on, and with it the listening.
    Listen(true);
}

CBaseWidgetLayoutCell::~CBaseWidgetLayoutCell()
{
    Listen(false);
}

void CBaseWidgetLayoutCell::Listen(bool listen)
{
    if (listen && !m_sizeListener) {
        m_sizeListener = std::make_unique<Velk::Core::TCommand<CBaseWidgetLayoutCell>>(
            this, &CBaseWidgetLayoutCell::OnWidgetSizeChanged);
        m_widgetSizeChanged->AddListener(m_sizeListener.get());
    } else if (!listen && m_sizeListener) {
        m_widgetSizeChanged->RemoveListener(m_sizeListener.get());
        m_sizeListener.reset();
    }
}

C2DSize CBaseWidgetLayoutCell::ScaledDown(const C2DSize& size) const
{
    const double g = GetGlobalScale();
    if (g <= 0.0)
        return C2DSize();
    return C2DSize(RoundToInt(size.width / g), RoundToInt(size.height / g));
}

C2DSize CBaseWidgetLayoutCell::ScaledUp(const C2DSize& size) const
{
    const double g = GetGlobalScale();
    return C2DSize(RoundToInt(size.width * g), RoundToInt(size.height * g));
}

void CBaseWidgetLayoutCell::ResizeWidget(const C2DSize& size)
{
    m_resizing = true;
    SetWidgetSize(size);
    m_resizing = false;
}

void CBaseWidgetLayoutCell::UpdateSize()
{
    if (!m_widthFromLayout || !m_heightFromLayout) {
        const C2DSize natural = ScaledDown(GetWidgetSize());
        if (!m_widthFromLayout)
            m_fixedWidth = natural.width;
        if (!m_heightFromLayout)
            m_fixedHeight = natural.height;
    }
    CGroupLayoutCell::UpdateSize();
    AddFrame();
}

void CBaseWidgetLayoutCell::ApplyVisibility()
{
    if (m_showsWidget)
        ShowWidgetNow(IsVisible() && m_widgetShown);
    CGroupLayoutCell::ApplyVisibility();
}

void CBaseWidgetLayoutCell::ShowWidget(bool show)
{
    m_widgetShown = show;
    if (m_showsWidget)
        ShowWidgetNow(show && IsVisible());
}

void CBaseWidgetLayoutCell::Place(const C2DDoublePoint& origin, const C2DPoint& position)
{
    const bool shown = IsVisible();
    if (m_showsWidget)
        ShowWidgetNow(shown && m_widgetShown);
    if (!shown) {
        // Parks the inner cells.
        CGroupLayoutCell::Place(C2DDoublePoint(), C2DPoint());
        return;
    }
    StorePosition(position);
    const double g = GetGlobalScale();
    const double k = m_scale != 0.0 ? g / m_scale : 1.0;
    if (m_movesWidget)
        SetWidgetPosition(C2DPoint(RoundToInt(origin.x + m_offset.x * k), RoundToInt(origin.y + m_offset.y * k)));
    // A negative size never reaches the widget.
    ResizeWidget(ScaledUp(NotNegative(m_size)));
    // Inner cells are in the widget's own coordinates: the offset that the
    // child origins add cancels out.
    CGroupLayoutCell::Place(C2DDoublePoint(-m_offset.x * k, -m_offset.y * k), m_position);
    m_origin = origin;
}

void CBaseWidgetLayoutCell::SetAutoUpdate(bool enable, bool updateNow)
{
    Listen(enable);
    CGroupLayoutCell::SetAutoUpdate(enable, updateNow);
}

// The marks go first: the update that the setter runs must not take the
// widget's size back over the one just fixed.
void CBaseWidgetLayoutCell::SetFixedSize(const C2DSize& size)
{
    m_widthFromLayout = true;
    m_heightFromLayout = true;
    CGroupLayoutCell::SetFixedSize(size);
}

void CBaseWidgetLayoutCell::SetFixedWidth(int width)
{
    m_widthFromLayout = true;
    CGroupLayoutCell::SetFixedWidth(width);
}

void CBaseWidgetLayoutCell::SetFixedHeight(int height)
{
    m_heightFromLayout = true;
    CGroupLayoutCell::SetFixedHeight(height);
}

void CBaseWidgetLayoutCell::OnWidgetSizeChanged()
{
    const C2DSize widgetSize = GetWidgetSize();
    if (m_followsUserResize) {
        if (m_resizing)
            return;
        // The cell keeps the user's size against its parent, within its limits.
        SetExplicitSize(ScaledDown(widgetSize));
        const C2DSize cell = ScaledUp(m_size);
        if (GetWidgetSize() != cell)
            ResizeWidget(cell);
        return;
    }
    if (m_widthFromLayout && m_heightFromLayout)
        return;
    C2DSize followed = ScaledDown(widgetSize);
    if (m_widthFromLayout)
        followed.width = m_fixedWidth;
    if (m_heightFromLayout)
        followed.height = m_fixedHeight;
    if (m_resizing) {
        // The echo of the cell's own placement.
        const C2DSize fixed = EchoSize(followed);
        m_fixedWidth = fixed.width;
        m_fixedHeight = fixed.height;
        return;
    }
    // The group's own setter: the widget, not the layout, decides.
    CBaseGroupLayoutCell::SetFixedSize(followed);
    if (m_layoutDirty.IsDirty() && (!m_options || m_options->GetFlex() == 0.0f))
        UpdateSize();
    AfterFollowing();
}

// Native widgets

CWidgetLayoutCell::CWidgetLayoutCell(IWidget* widget, int hMargin, int vMargin, int spacing,
                                     Velk::Layout::ELayoutType type)
    : CBaseWidgetLayoutCell(SizeOf(*widget), widget->IsShown(), widget->GetSizeChangedEvent(), hMargin, vMargin,
                            spacing, type),
      m_widget(widget)
{
}

C2DSize CWidgetLayoutCell::GetWidgetSize()
{
    return SizeOf(*m_widget);
}

void CWidgetLayoutCell::AddFrame()
{
    auto* system = dynamic_cast<ISystemObject*>(m_widget);
    if (!system)
        return;
    const Velk::Core::C2DRectangle client = system->GetClientRect();
    const C2DSize outer = GetWidgetSize();
    const C2DSize current = ScaledUp(m_size);
    const C2DSize target(current.width + outer.width - client.x - client.width,
                         current.height + outer.height - client.y - client.height);
    // A widget whose inner layout decides its size grows by its frame.
    const C2DSize wanted(m_autoWidth ? target.width : current.width, m_autoHeight ? target.height : current.height);
    if (wanted == current)
        return;
    SetSize(ScaledDown(wanted));
    m_layoutDirty.ResetDirty();
}

C2DSize CWidgetLayoutCell::EchoSize(const C2DSize&)
{
    return ScaledDown(GetWidgetSize());
}

// Light widgets

CLightWidgetLayoutCell::CLightWidgetLayoutCell(ILightWidget* widget, int hMargin, int vMargin, int spacing,
                                               Velk::Layout::ELayoutType type)
    : CBaseWidgetLayoutCell(SizeOf(*widget->GetGraphics()), widget->IsShown(), widget->GetSizeChangedEvent(),
                            hMargin, vMargin, spacing, type),
      m_widget(widget)
{
}

C2DSize CLightWidgetLayoutCell::GetWidgetSize()
{
    return SizeOf(*m_widget->GetGraphics());
}

void CLightWidgetLayoutCell::SetWidgetSize(const C2DSize& size)
{
    m_widget->SetSize(size);
}

void CLightWidgetLayoutCell::SetWidgetPosition(const C2DPoint& position)
{
    m_widget->SetPosition(position);
}

void CLightWidgetLayoutCell::ShowWidgetNow(bool show)
{
    m_widget->Show(show);
}

void CLightWidgetLayoutCell::AfterFollowing()
{
    const C2DSize cell = ScaledUp(NotNegative(m_size));
    if (GetWidgetSize() != cell)
        ResizeWidget(cell);
}

} // namespace Velk::GUI
