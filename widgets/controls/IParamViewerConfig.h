#pragma once

#include "datamodel/links/IReverse.h"

namespace Velk::Core {
class IEventProvider;
}

namespace Velk::Math {
class IFunction;
}

namespace Velk::DataModel::Objects {
class IConstParamInfo;
}

namespace Velk::DataModel::Controls {

// The mapping between a parameter's value and the normalised position (0 to
// 1) at which a widget shows it: range, reverse, response curve, log scale,
// zoom around an offset, and a number of discrete positions.
class IParamViewerConfig : public virtual Velk::DataModel::IReverse
{
public:
    virtual const Velk::DataModel::Objects::IConstParamInfo* GetParamInfo() const = 0;
    // Curve: position to normalised value; inverse: normalised value to
    // position. Neither is owned.
    virtual void SetResponseCurveFunctions(const Velk::Math::IFunction* curve, const Velk::Math::IFunction* inverse) = 0;
    virtual void SetResponseCurve(int code) = 0;
    virtual void SetLogScale(bool logScale) = 0;
    virtual void SetUseParameterCurve(bool use) = 0;
    virtual void SetZoom(double zoom) = 0;
    virtual double GetZoom() const = 0;
    virtual void SetOffset(double offset) = 0;
    virtual double GetOffset() const = 0;
    virtual void EnablePositionsZoom(bool enable) = 0;
    virtual bool IsPositionsZoomEnabled() const = 0;
    virtual void SetPositionsZoomBaseFactor(int factor) = 0;
    // -1: no maximum.
    virtual void SetMaxPositionsZoom(int maximum) = 0;
    // -1: continuous; 0 stores 1; a discrete parameter caps it at its own count.
    virtual void SetPositionsCount(int count) = 0;
    virtual int GetPositionsCount() const = 0;
    virtual int GetZoomedPositionsCount() const = 0;
    virtual double GetVisiblePositionsCount() const = 0;
    virtual void ResetPositionsCount() = 0;
    virtual double GetDefaultPosition(bool clamp) const = 0;
    // The lower and the upper position, reversed or not.
    virtual double GetMinPosition(bool clamp) const = 0;
    virtual double GetMaxPosition(bool clamp) const = 0;
    virtual double ValueToPosition(double value, bool clamp) const = 0;
    virtual double PositionToValue(double position) const = 0;
    // Every setting change and every range change.
    virtual Velk::Core::IEventProvider& GetChangedEvent() const = 0;
    virtual Velk::Core::IEventProvider& GetZoomChangedEvent() const = 0;
    virtual Velk::Core::IEventProvider& GetOffsetChangedEvent() const = 0;
    // A description was connected.
    virtual Velk::Core::IEventProvider& GetParamInfoChangedEvent() const = 0;
    ~IParamViewerConfig() override = default;

    bool IsReversed() const { return IsReverse(); }
    Velk::Core::IEventProvider& GetReverseChangedEvent() const { return GetReverseEventProvider(); }
};

} // namespace Velk::DataModel::Controls
