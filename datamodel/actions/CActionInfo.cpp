#include "datamodel/actions/CActionInfo.h"

#include "datamodel/actions/ActionIcon.h"

namespace Velk::DataModel::Objects {

CActionInfo::CActionInfo(const char* name, const char* comment, Velk::Graphics::I2DGraphics* icon, bool owned)
    : CObjectInfo(name, comment, nullptr)
    , m_icon(icon)
    , m_ownsIcon(owned && icon)
{
}

CActionInfo::CActionInfo(const CActionInfo& other)
    : CObjectInfo(other)
    , m_icon(other.m_icon)
{
}

CActionInfo& CActionInfo::operator=(const CActionInfo& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

CActionInfo::~CActionInfo()
{
    CActionInfo::SetIcon(nullptr, false);
}

void CActionInfo::SetIcon(Velk::Graphics::I2DGraphics* icon, bool owned)
{
    // The same icon again only takes the new flag.
    if (icon != m_icon) {
        Velk::Graphics::I2DGraphics* previous = m_icon;
        const bool ownedPrevious = m_ownsIcon;
        m_icon = nullptr;
        m_ownsIcon = false;
        if (ownedPrevious && previous)
            DeleteActionIcon(previous);
    }
    m_icon = icon;
    m_ownsIcon = owned && icon;
}

void CActionInfo::Assign(const IConstActionInfo& other)
{
    if (&other == static_cast<const IConstActionInfo*>(this))
        return;
    SetIcon(other.GetIcon(), false);
    CObjectInfo::CopyFrom(&other);
}

} // namespace Velk::DataModel::Objects
