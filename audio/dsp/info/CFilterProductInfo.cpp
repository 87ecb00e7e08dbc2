#include "audio/dsp/info/CFilterProductInfo.h"

namespace Velk::Audio::DSP {

CFilterProductInfo::CFilterProductInfo(const char* makerName, const char* displayName, const char* version,
                                       const char* notice, const char* comment, int32_t category,
                                       const char* shortName)
    : CObjectInfo(displayName ? displayName : "", comment ? comment : "", nullptr)
    , m_makerName(makerName)
    , m_shortName(shortName)
    , m_version(version)
    , m_notice(notice)
    , m_category(category)
{
}

const char* CFilterProductInfo::GetShortName() const
{
    return m_shortName.IsEmpty() ? GetName() : m_shortName.GetString();
}

} // namespace Velk::Audio::DSP
