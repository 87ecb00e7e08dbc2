#pragma once

#include "core/system/CMTEventProvider.h"
#include "datamodel/capture/TICaptureObject.h"
#include "datamodel/objects/IParamInfo.h"

#include <atomic>

namespace Velk::Audio::PluginHost {

// What the parameter adapters of hosted plug-ins share: the three event
// providers (usable from any thread) and the gesture flag.
class CHostParamBase
    : public virtual Velk::DataModel::TICaptureObject<double, Velk::DataModel::Objects::IConstParamInfo>
{
public:
    CHostParamBase() = default;
    CHostParamBase(const CHostParamBase&) = delete;
    CHostParamBase& operator=(const CHostParamBase&) = delete;
    ~CHostParamBase() override = default;

    Velk::Core::IEventProvider& GetValueChangedEventProvider() const override { return m_valueChanged; }
    Velk::Core::IEventProvider& GetBeginCaptureEventProvider() const override { return m_captureBegin; }
    Velk::Core::IEventProvider& GetEndCaptureEventProvider() const override { return m_captureEnd; }
    bool IsCaptured() const override { return m_captured.load(); }

    const Velk::DataModel::Objects::IConstParamInfo& GetConstInfo() const override { return GetInfo(); }

    // The gesture notifications: each only on a real transition.
    void NotifyBeginCapture();
    void NotifyEndCapture();
    void NotifyValueChanged() { m_valueChanged.Notify(); }

protected:
    mutable Velk::System::CMTEventProvider m_valueChanged;
    mutable Velk::System::CMTEventProvider m_captureBegin;
    mutable Velk::System::CMTEventProvider m_captureEnd;
    std::atomic<bool> m_captured {false};
};

// Value and position are the same thing over 0..1 (VST2 values) or are
// mapped through the owner's functions.
class CIdentityPositionMapper : public Velk::DataModel::Objects::IParamPositionMapper
{
public:
    double ValueToPosition(double value) const override { return value; }
    double PositionToValue(double position) const override { return position; }
    IParamPositionMapper* Clone() const override { return new CIdentityPositionMapper; }
};

} // namespace Velk::Audio::PluginHost
