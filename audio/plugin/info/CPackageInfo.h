#pragma once

#include "core/containers/CCharString.h"

namespace Velk::Audio::Plugin {

// The package record the plug-in format adapter reads.
class IPackageInfo
{
public:
    virtual const char* GetMakerName() const = 0;
    virtual const char* GetPackageName() const = 0;
    virtual const char* GetThirdName() const = 0;
    virtual ~IPackageInfo() = default;
};

class CPackageInfo : public IPackageInfo
{
public:
    CPackageInfo(const char* makerName, const char* packageName, const char* thirdName);
    ~CPackageInfo() override;

    const char* GetMakerName() const override { return m_makerName.GetString(); }
    const char* GetPackageName() const override { return m_packageName.GetString(); }
    const char* GetThirdName() const override { return m_thirdName.GetString(); }

private:
    Velk::Core::CCharString m_makerName;
    Velk::Core::CCharString m_packageName;
    Velk::Core::CCharString m_thirdName;
};

} // namespace Velk::Audio::Plugin
