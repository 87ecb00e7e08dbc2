#pragma once

#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "datamodel/capture/TCaptureObject.h"
#include "datamodel/objects/CParamInfo.h"

namespace Velk::DataModel::Objects {

// A parameter value (single thread). While the clip flag is set, every
// SetValue is clamped to the description's current range (a NaN becomes the
// maximum, as does every value when the minimum exceeds the maximum). A range
// change leaves the current value alone until the next SetValue.
class CCaptureParam : public TCaptureObject<IConstParamInfo, CParamInfo, Velk::Core::CEventProvider>
{
public:
    CCaptureParam();
    ~CCaptureParam() override;

    void ApplyValue(double value) override;

    void SetClip(bool clip) { m_clip = clip; }
    bool GetClip() const { return m_clip; }

    // Public: creators may clear it to store values outside the range.
    bool m_clip = true;

protected:
    // Stores the current value again when the description changes.
    void Refresh();

    Velk::Core::TCommand<CCaptureParam> m_refreshCommand;
};

// The clamp of parameter writes: max(minimum, v), then min(that, maximum),
// in that order, so that NaN and an inverted range give the maximum.
inline double ClampParamValue(double value, double min, double max)
{
    const double low = min > value ? min : value;
    return low < max ? low : max;
}

} // namespace Velk::DataModel::Objects
