// Copy and change operations of the filter product record.
#include "audio/dsp/info/CFilterProductInfo.h"

#include "core/utilities/StringFunctions.h"

namespace Velk::Audio::DSP {
namespace {

// Stores text into field when it differs; true when it did.
bool Store(Velk::Core::CCharString& field, const char* text)
{
    if (Velk::CoreUtilities::StringEquals(field.GetString(), text ? text : ""))
        return false;
    field = text;
    return true;
}

} // namespace

CFilterProductInfo::CFilterProductInfo(const CFilterProductInfo& other)
    : IConstObjectInfo(), IObjectInfo(), IConstProductInfo(), IConstFilterProductInfo(), CObjectInfo(), m_category(0)
{
    CopyFrom(static_cast<const IConstFilterProductInfo&>(other));
}

CFilterProductInfo::CFilterProductInfo(const IConstFilterProductInfo& other)
    : CObjectInfo(), m_category(0)
{
    CopyFrom(other);
}

void CFilterProductInfo::CopyFrom(const IConstFilterProductInfo& source)
{
    CObjectInfo::CopyFrom(static_cast<const Velk::DataModel::IConstObjectInfo*>(&source));
    SetNotice(source.GetNotice());
    SetMakerName(source.GetMakerName());
    SetShortName(source.GetShortName());
    SetVersion(source.GetVersion());
    SetCategory(source.GetCategory());
    NotifyChange();
}

void CFilterProductInfo::SetMakerName(const char* text)
{
    if (Store(m_makerName, text))
        NotifyChange();
}

void CFilterProductInfo::SetShortName(const char* text)
{
    if (Store(m_shortName, text))
        NotifyChange();
}

void CFilterProductInfo::SetVersion(const char* text)
{
    if (Store(m_version, text))
        NotifyChange();
}

void CFilterProductInfo::SetNotice(const char* text)
{
    if (Store(m_notice, text))
        NotifyChange();
}

void CFilterProductInfo::SetCategory(int32_t category)
{
    if (category == m_category)
        return;
    m_category = category;
    NotifyChange();
}

} // namespace Velk::Audio::DSP
