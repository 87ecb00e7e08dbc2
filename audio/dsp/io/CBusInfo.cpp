#include "audio/dsp/io/CBusInfo.h"

namespace Velk::Audio::DSP {

CBusInfo::CBusInfo(int channelsCount, const char* name, int attribute)
    : CObjectInfo(name, nullptr, nullptr)
    , m_attribute(attribute)
    , m_channelsCount(channelsCount)
{
}

CBusInfo::CBusInfo(const CBusInfo& other)
    : IConstObjectInfo()
    , IObjectInfo()
    , IBusInfo()
    , CObjectInfo(other)
    , m_attribute(other.m_attribute)
    , m_channelsCount(other.m_channelsCount)
{
}

CBusInfo& CBusInfo::operator=(const CBusInfo& other)
{
    CObjectInfo::Assign(static_cast<const CObjectInfo&>(other));
    m_attribute = other.m_attribute;
    m_channelsCount = other.m_channelsCount;
    return *this;
}

void CBusInfo::Assign(const IBusInfo& other)
{
    CopyFrom(static_cast<const Velk::DataModel::IConstObjectInfo*>(&other));
    m_attribute = other.GetAttribute();
    m_channelsCount = other.GetChannelsCount();
}

CInputInfo::CInputInfo(const char* name)
    : CObjectInfo(name, nullptr, nullptr)
{
}

COutputInfo::COutputInfo(const char* name)
    : CObjectInfo(name, nullptr, nullptr)
{
}

} // namespace Velk::Audio::DSP
