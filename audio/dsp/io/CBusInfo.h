#pragma once

#include "audio/dsp/io/IIOConfiguration.h"
#include "datamodel/objects/CObjectInfo.h"

namespace Velk::Audio::DSP {

class CBusInfo : public Velk::DataModel::CObjectInfo, public virtual IBusInfo
{
public:
    CBusInfo(int channelsCount = 0, const char* name = "", int attribute = 0);
    CBusInfo(const CBusInfo& other);
    CBusInfo& operator=(const CBusInfo& other);
    ~CBusInfo() override = default;

    int GetAttribute() const override { return m_attribute; }
    int GetChannelsCount() const override { return m_channelsCount; }

    using CObjectInfo::Assign;
    // Object description (one notification), then attribute and channel count.
    virtual void Assign(const IBusInfo& other);

    void SetChannelsCount(int count) { m_channelsCount = count; }

private:
    int m_attribute;
    int m_channelsCount;
};

class CInputInfo : public Velk::DataModel::CObjectInfo, public virtual IInputInfo
{
public:
    explicit CInputInfo(const char* name = "In");
    CInputInfo(const CInputInfo& other) = default;
    CInputInfo& operator=(const CInputInfo& other) = default;
    ~CInputInfo() override = default;
};

class COutputInfo : public Velk::DataModel::CObjectInfo, public virtual IOutputInfo
{
public:
    explicit COutputInfo(const char* name = "Out");
    COutputInfo(const COutputInfo& other) = default;
    COutputInfo& operator=(const COutputInfo& other) = default;
    ~COutputInfo() override = default;
};

} // namespace Velk::Audio::DSP
