#include "datamodel/values/CProductInfo.h"

#include "core/utilities/StringFunctions.h"

#include <cstring>

namespace Velk::DataModel::Objects {

namespace {

bool SameText(const char* a, const char* b)
{
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

} // namespace

CProductInfo::CProductInfo(const char* makerName, const char* name, const char* version, const char* notice,
                           const char* comment)
    : CObjectInfo(name, comment)
    , m_makerName(makerName)
    , m_version(Velk::CoreUtilities::DuplicateString(version))
    , m_notice(Velk::CoreUtilities::DuplicateString(notice))
{
}

CProductInfo::CProductInfo(const IConstProductInfo& other)
    : CObjectInfo(static_cast<const IConstObjectInfo&>(other))
    , m_makerName(other.GetMakerName())
    , m_version(Velk::CoreUtilities::DuplicateString(other.GetVersion()))
    , m_notice(Velk::CoreUtilities::DuplicateString(other.GetNotice()))
    , m_shortName(other.GetShortName())
{
}

CProductInfo::~CProductInfo()
{
    delete[] m_version;
    delete[] m_notice;
}

const char* CProductInfo::GetShortName() const
{
    return m_shortName.GetLength() > 0 ? m_shortName.GetString() : GetName();
}

void CProductInfo::CopyFrom(const IConstProductInfo& other)
{
    if (&other == this)
        return;
    CObjectInfo::CopyFrom(static_cast<const IConstObjectInfo*>(&other));
    SetComment(other.GetComment());
    Velk::CoreUtilities::SetString(m_notice, other.GetNotice());
    NotifyChange();
    SetName(other.GetName());
    if (!SameText(other.GetShortName(), m_shortName.GetString())) {
        m_shortName = other.GetShortName();
        NotifyChange();
    }
    Velk::CoreUtilities::SetString(m_version, other.GetVersion());
    NotifyChange();
    if (!SameText(other.GetMakerName(), m_makerName.GetString())) {
        m_makerName = other.GetMakerName();
        NotifyChange();
    }
    NotifyChange();
}

} // namespace Velk::DataModel::Objects
