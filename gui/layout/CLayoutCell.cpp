#include "gui/layout/CLayoutCell.h"

#include <algorithm>
#include <atomic>

namespace Velk::Layout {

using Velk::Core::C2DDoublePoint;
using Velk::Core::C2DPoint;
using Velk::Core::C2DSize;

namespace {

// Starts above the generation that new cells hold.
std::atomic<uint64_t> s_ancestryGeneration{1};

int32_t ClampComponent(int32_t value, int32_t minimum, int32_t maximum)
{
    if (maximum >= 0)
        value = std::min(value, maximum);
    // The minimum wins a conflict.
    if (minimum >= 0)
        value = std::max(value, minimum);
    return value;
}

} // namespace

C2DSize CLayoutCell::Clamp(const C2DSize& size) const
{
    return C2DSize(ClampComponent(size.width, m_minSize.width, m_maxSize.width),
                   ClampComponent(size.height, m_minSize.height, m_maxSize.height));
}

void CLayoutCell::SetSize(const C2DSize& proposed)
{
    C2DSize size = m_size;
    if (!m_explicitWidth)
        size.width = proposed.width;
    if (!m_explicitHeight)
        size.height = proposed.height;
    size = Clamp(size);
    if (size == m_size)
        return;
    m_size = size;
    m_layoutDirty.SetDirty();
    m_sizeChanged.Notify();
}

void CLayoutCell::SetExplicitSize(const C2DSize& size)
{
    m_explicitWidth = true;
    m_explicitHeight = true;
    if (size == m_size)
        return;
    const C2DSize clamped = Clamp(size);
    if (clamped == m_size)
        return;
    m_size = clamped;
    SizeChanged();
}

void CLayoutCell::SetExplicitWidth(const C2DSize& size)
{
    m_explicitWidth = true;
    if (size.width == m_size.width)
        return;
    const int32_t width = ClampComponent(size.width, m_minSize.width, m_maxSize.width);
    if (width == m_size.width)
        return;
    m_size.width = width;
    SizeChanged();
}

void CLayoutCell::SetExplicitHeight(const C2DSize& size)
{
    m_explicitHeight = true;
    if (size.height == m_size.height)
        return;
    const int32_t height = ClampComponent(size.height, m_minSize.height, m_maxSize.height);
    if (height == m_size.height)
        return;
    m_size.height = height;
    SizeChanged();
}

void CLayoutCell::SetMaxSize(const C2DSize& size)
{
    if (size == m_maxSize)
        return;
    m_maxSize = size;
    Update();
}

void CLayoutCell::SetMinSize(const C2DSize& size)
{
    if (size == m_minSize)
        return;
    m_minSize = size;
    Update();
}

void CLayoutCell::SizeChanged()
{
    m_layoutDirty.SetDirty();
    m_sizeChangePending = true;
    m_sizeChanged.Notify();
    if (!m_autoUpdate)
        return;
    m_sizeChangePending = false;
    if (m_parent) {
        m_parent->Update();
    } else {
        UpdateSize();
        Place(m_origin, m_position);
    }
}

void CLayoutCell::PlacementChanged()
{
    m_placementDirty.SetDirty();
    if (m_autoUpdate)
        Place(m_origin, m_position);
}

void CLayoutCell::AncestryChanged()
{
    s_ancestryGeneration.fetch_add(1, std::memory_order_relaxed);
}

void CLayoutCell::Inherit() const
{
    const uint64_t generation = s_ancestryGeneration.load(std::memory_order_relaxed);
    if (m_inheritedGeneration == generation)
        return;
    m_globalScale = m_parent ? m_scale * m_parent->GetGlobalScale() : m_scale;
    m_visible = m_display && (!m_parent || m_parent->IsVisible());
    m_inheritedGeneration = generation;
}

void CLayoutCell::Show(bool show)
{
    if (show == m_display)
        return;
    m_display = show;
    AncestryChanged();
    m_displayChanged = true;
    Update();
}

void CLayoutCell::SetScale(double scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    AncestryChanged();
    m_scaleChanged = true;
    // Every size below is measured at the global scale.
    MarkLayoutDirty();
    Update();
}

void CLayoutCell::SetOffset(const Velk::Core::C2DVector& offset)
{
    if (offset == m_offset)
        return;
    m_offset = offset;
    PlacementChanged();
}

bool CLayoutCell::IsVisible() const
{
    Inherit();
    return m_visible;
}

double CLayoutCell::GetGlobalScale() const
{
    Inherit();
    return m_globalScale;
}

ILayoutCell* CLayoutCell::GetParent()
{
    return m_parent;
}

void CLayoutCell::SetParent(IGroupLayoutCell* parent, ILayoutOptions* options)
{
    m_parent = parent;
    m_options = options;
    AncestryChanged();
}

void CLayoutCell::Detach()
{
    if (!m_parent)
        return;
    m_options = nullptr;
    m_parent->RemoveCell(this, false);
    m_parent = nullptr;
    AncestryChanged();
}

void CLayoutCell::SetOrigin(const C2DDoublePoint& origin)
{
    UpdateSize();
    Place(origin, C2DPoint());
}

void CLayoutCell::Update()
{
    m_layoutDirty.SetDirty();
    if (!m_autoUpdate)
        return;
    const bool notifying = EnableNotifications(false);
    const C2DSize noted = m_size;
    UpdateSize();
    if (m_options && m_options->GetFlex() == 0.0f) {
        // A dimension the parent sizes relatively stays the parent's.
        C2DSize size = m_size;
        const bool relativeWidth = m_options->GetRelativeWidth() >= 0.0f;
        const bool relativeHeight = m_options->GetRelativeHeight() >= 0.0f;
        if (relativeWidth)
            size.width = noted.width;
        if (relativeHeight)
            size.height = noted.height;
        SetSize(size);
        if (relativeWidth && relativeHeight)
            m_scaleChanged = false;
    }
    if (m_parent &&
        (m_sizeChangePending || (m_display && (m_size != noted || m_scaleChanged)) || m_displayChanged))
        m_parent->Update();
    else
        Place(m_origin, m_position);
    m_displayChanged = false;
    m_scaleChanged = false;
    m_sizeChangePending = false;
    if (notifying)
        EnableNotifications(true);
}

bool CLayoutCell::EnableNotifications(bool enable)
{
    const bool previous = m_notificationsEnabled;
    if (enable == previous)
        return previous;
    m_notificationsEnabled = enable;
    m_sizeChanged.EnableNotifications(enable);
    m_positionChanged.EnableNotifications(enable);
    if (!enable) {
        m_notifiedPosition = GetPosition();
        m_notifiedSize = m_size;
    } else {
        if (m_size != m_notifiedSize)
            m_sizeChanged.Notify();
        if (GetPosition() != m_notifiedPosition)
            m_positionChanged.Notify();
    }
    return previous;
}

void CLayoutCell::SetAutoUpdate(bool enable, bool updateNow)
{
    m_autoUpdate = enable;
    if (!enable || !updateNow)
        return;
    if (m_layoutDirty.IsDirty())
        Update();
    else if (m_placementDirty.IsDirty())
        PlacementChanged();
}

void CLayoutCell::BeginLayoutChange()
{
    if (++m_changeNesting != 1)
        return;
    m_savedAutoUpdate = IsAutoUpdate();
    SetAutoUpdate(false, false);
}

void CLayoutCell::EndLayoutChange()
{
    // An end without its begin (a skin can run either action) changes nothing.
    if (m_changeNesting <= 0)
        return;
    const int32_t before = m_changeNesting--;
    if (before != 1 || !m_savedAutoUpdate)
        return;
    SetAutoUpdate(true, false);
    if (m_layoutDirty.IsDirty())
        Update();
    else if (m_placementDirty.IsDirty())
        PlacementChanged();
}

bool CLayoutCell::StorePlacement(const C2DDoublePoint& origin, const C2DPoint& position)
{
    if (!IsVisible())
        return false;
    m_origin = origin;
    StorePosition(position);
    return true;
}

void CLayoutCell::StorePosition(const C2DPoint& position)
{
    m_placementDirty.ResetDirty();
    if (position == m_position)
        return;
    m_position = position;
    m_positionChanged.Notify();
}

} // namespace Velk::Layout
