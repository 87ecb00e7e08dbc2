#include "audio/plugin/info/CPackageInfo.h"

namespace Velk::Audio::Plugin {

CPackageInfo::CPackageInfo(const char* makerName, const char* packageName, const char* thirdName)
    : m_makerName(makerName)
    , m_packageName(packageName)
    , m_thirdName(thirdName)
{
}

CPackageInfo::~CPackageInfo()
{
    m_thirdName.Clear(true);
    m_packageName.Clear(true);
    m_makerName.Clear(true);
}

} // namespace Velk::Audio::Plugin
