#pragma once

#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "core/system/IEnable.h"
#include "core/system/IRefreshTime.h"
#include "datamodel/animation/CCaptureParamTimeLink.h"
#include "datamodel/links/TICaptureObjectWrapper.h"
#include "datamodel/links/TIConnect.h"
#include "datamodel/objects/CParamInfo.h"

namespace Velk::DataModel::Objects {

// A parameter that animates another: it mirrors the target's description and
// value, and whatever sets its value makes the target glide there. A change
// of the target made by anybody else moves the animation at once. Single
// thread: the timer provider's thread owns the target.
class CCaptureParamAnimation : public virtual TICaptureObjectWrapper<double, IConstParamInfo>,
                               public virtual Velk::Core::TIConnect<ICaptureParamObject>,
                               public virtual Velk::Core::IEnable,
                               public virtual IDisconnectAndPause,
                               public virtual Velk::Core::IRefreshTime
{
public:
    CCaptureParamAnimation(Velk::System::ITimerProvider& timer, ICaptureParamObject* target = nullptr,
                           Velk::System::IPerformanceClock* clock = nullptr);
    CCaptureParamAnimation(const CCaptureParamAnimation&) = delete;
    CCaptureParamAnimation& operator=(const CCaptureParamAnimation&) = delete;
    ~CCaptureParamAnimation() override;

    // Values (no clipping, no set event)
    double GetValue() const override { return m_value; }
    void SetValue(double value) override;
    Velk::Core::IEventProvider& GetValueChangedEventProvider() const override { return m_valueEvents; }

    // Captures
    Velk::Core::IEventProvider& GetBeginCaptureEventProvider() const override { return m_beginCaptureEvents; }
    Velk::Core::IEventProvider& GetEndCaptureEventProvider() const override { return m_endCaptureEvents; }
    bool IsCaptured() const override { return m_captured; }
    void BeginCapture() override;
    void EndCapture() override;

    // Description and text
    const IConstParamInfo& GetInfo() const override { return m_info; }
    const IConstParamInfo& GetConstInfo() const override { return m_info; }
    char* GetValueAsText() const override;
    void SetValueFromText(const char* text) override;

    // TIConnect / IDisconnect
    void Connect(ICaptureParamObject* target) override;
    void Disconnect() override;
    ICaptureParamObject* GetTarget() const { return m_target; }

    // IConstEnable / IEnable: disabled, changes reach the target at once.
    bool IsEnabled() const override { return m_enabled; }
    Velk::Core::IEventProvider* GetEnabledEventProvider() override { return &m_enableEvents; }
    Velk::Core::IEventProvider& GetEnableEventProvider() const { return m_enableEvents; }
    void Enable(bool enabled) override { SetEnabled(enabled); }
    void SetEnabled(bool enabled);

    void SetDuration(int milliseconds);
    int GetDuration() const { return m_duration; }
    // 0 to 3 forces that parameter type onto the copied description; -1 none.
    void SetTypeOverride(int type);
    int GetTypeOverride() const { return m_typeOverride; }

    // IDisconnectAndPause / IRefreshTime: the internal time link's.
    void Pause(bool pause) override { m_link.Pause(pause); }
    void SetRefreshTime(int milliseconds) override { m_link.SetRefreshTime(milliseconds); }
    int GetRefreshTime() const override { return m_link.GetRefreshTime(); }

    const CCaptureParamTimeLink& GetTimeLink() const { return m_link; }

private:
    void OnTargetValueChanged();
    void OnTargetInfoChanged();
    void CopyTargetInfo();

    CParamInfo m_info;
    int m_typeOverride = -1;
    double m_value = 0.0;
    bool m_captured = false;
    bool m_enabled = true;
    int m_duration = 250;
    mutable Velk::Core::CEventProvider m_valueEvents;
    mutable Velk::Core::CEventProvider m_beginCaptureEvents;
    mutable Velk::Core::CEventProvider m_endCaptureEvents;
    mutable Velk::Core::CEventProvider m_enableEvents;
    CCaptureParamTimeLink m_link;
    Velk::Core::TCommand<CCaptureParamAnimation> m_targetValueCommand;
    Velk::Core::TCommand<CCaptureParamAnimation> m_targetInfoCommand;
    bool m_setting = false;
    ICaptureParamObject* m_target = nullptr;
    const IConstParamInfo* m_targetInfo = nullptr;
};

} // namespace Velk::DataModel::Objects
