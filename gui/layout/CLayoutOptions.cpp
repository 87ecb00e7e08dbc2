#include "gui/layout/CLayoutOptions.h"

namespace Velk::Layout {

CLayoutOptions::CLayoutOptions(const CLayoutOptions& other) : ILayoutOptions()
{
    *this = other;
}

CLayoutOptions& CLayoutOptions::operator=(const CLayoutOptions& other)
{
    m_hAlign = other.m_hAlign;
    m_vAlign = other.m_vAlign;
    m_hPosition = other.m_hPosition;
    m_vPosition = other.m_vPosition;
    m_hasHPosition = other.m_hasHPosition;
    m_hasVPosition = other.m_hasVPosition;
    m_relativeWidth = other.m_relativeWidth;
    m_relativeHeight = other.m_relativeHeight;
    m_flex = other.m_flex;
    return *this;
}

void CLayoutOptions::Change(double& field, double value)
{
    if (field == value)
        return;
    field = value;
    m_changed.Notify();
}

void CLayoutOptions::SetVAlign(Velk::Core::Align::EVAlign align)
{
    if (align == m_vAlign)
        return;
    m_vAlign = align;
    m_changed.Notify();
}

void CLayoutOptions::SetHAlign(Velk::Core::Align::EHAlign align)
{
    if (align == m_hAlign)
        return;
    m_hAlign = align;
    m_changed.Notify();
}

void CLayoutOptions::SetHPosition(int position)
{
    // The first position is news even when it equals the default.
    if (position == m_hPosition && m_hasHPosition)
        return;
    m_hPosition = position;
    m_hasHPosition = true;
    m_changed.Notify();
}

void CLayoutOptions::SetVPosition(int position)
{
    if (position == m_vPosition && m_hasVPosition)
        return;
    m_vPosition = position;
    m_hasVPosition = true;
    m_changed.Notify();
}

void CLayoutOptions::SetRelativeWidth(float width)
{
    Change(m_relativeWidth, width);
}

void CLayoutOptions::SetRelativeHeight(float height)
{
    Change(m_relativeHeight, height);
}

void CLayoutOptions::SetFlex(float flex)
{
    Change(m_flex, flex);
}

} // namespace Velk::Layout
