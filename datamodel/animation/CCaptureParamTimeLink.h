#pragma once

#include "datamodel/animation/TCaptureObjectTimeLink.h"
#include "datamodel/links/CaptureLinkTypes.h"

namespace Velk::DataModel::Objects {

// A time link between two parameters: the target glides linearly to the
// source's value; its own clipping applies to every step.
class CCaptureParamTimeLink : public TCaptureObjectTimeLink<IConstCaptureParamObject, ICaptureParamObject>
{
public:
    CCaptureParamTimeLink(Velk::System::ITimerProvider& timer, IConstCaptureParamObject* source = nullptr,
                          ICaptureParamObject* target = nullptr, Velk::System::IPerformanceClock* clock = nullptr);
    ~CCaptureParamTimeLink() override;

protected:
    bool StartTransition() override;
    bool Step(double fraction) override;

private:
    double m_startValue = 0.0;
    double m_endValue = 0.0;
};

} // namespace Velk::DataModel::Objects
