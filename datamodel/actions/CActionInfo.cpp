#include "datamodel/actions/CActionInfo.h"

namespace Velk::DataModel::Objects {

CActionInfo::CActionInfo(const char* name, const char* comment, Velk::Graphics::I2DGraphics* icon, bool owned)
    : CObjectInfo(name, comment, nullptr)
    , m_icon(icon, owned)
{
}

CActionInfo::CActionInfo(const CActionInfo& other)
    : CObjectInfo(other)
    , m_icon(other.m_icon.Get(), false)
{
}

CActionInfo& CActionInfo::operator=(const CActionInfo& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

CActionInfo::~CActionInfo() = default;

void CActionInfo::SetIcon(Velk::Graphics::I2DGraphics* icon, bool owned)
{
    m_icon.Set(icon, owned);
}

void CActionInfo::Assign(const IConstActionInfo& other)
{
    if (&other == static_cast<const IConstActionInfo*>(this))
        return;
    SetIcon(other.GetIcon(), false);
    CObjectInfo::CopyFrom(&other);
}

} // namespace Velk::DataModel::Objects
