#pragma once

#include "datamodel/links/CaptureLinkTypes.h"
#include "widgets/controls/IParamViewerConfig.h"

namespace Velk::DataModel::Controls {

// Follows a curve for a graph, with one display configuration per axis.
class ICurveViewer
{
public:
    virtual void SetVertical(bool vertical) = 0;
    virtual bool IsVertical() const = 0;
    virtual const IParamViewerConfig& GetXConfig() const = 0;
    virtual IParamViewerConfig& GetXConfig() = 0;
    virtual const IParamViewerConfig& GetYConfig() const = 0;
    virtual IParamViewerConfig& GetYConfig() = 0;
    virtual Velk::DataModel::Objects::IConstCaptureCurveObject* GetCurve() const = 0;
    // The curve's value at a position of the X axis, as a position of the Y
    // axis; the Y default position without curve.
    virtual double GetCurvePosition(double xPosition, bool clamp) const = 0;
    virtual void ResetPositionsCounts() = 0;
    virtual Velk::Core::IEventProvider& GetCurveChangedEvent() const = 0;
    virtual Velk::Core::IEventProvider& GetDisplayChangedEvent() const = 0;
    virtual Velk::Core::IEventProvider& GetZoomChangedEvent() const = 0;
    virtual ~ICurveViewer() = default;

    // The axis of the curve's values, vertical or not.
    const IParamViewerConfig& GetValueAxisConfig() const { return GetYConfig(); }
    IParamViewerConfig& GetValueAxisConfig() { return GetYConfig(); }
};

// Follows a surface for a colour map or a 3D view, with X, Y and Z configurations.
class ISurfaceViewer
{
public:
    virtual const IParamViewerConfig& GetXConfig() const = 0;
    virtual IParamViewerConfig& GetXConfig() = 0;
    virtual const IParamViewerConfig& GetYConfig() const = 0;
    virtual IParamViewerConfig& GetYConfig() = 0;
    virtual const IParamViewerConfig& GetZConfig() const = 0;
    virtual IParamViewerConfig& GetZConfig() = 0;
    // The surface's value at positions of the X and Y axes, as a position
    // of the Z axis; 0 without surface.
    virtual double GetSurfacePosition(double xPosition, double yPosition, bool clamp) const = 0;
    virtual void ResetPositionsCounts() = 0;
    virtual Velk::Core::IEventProvider& GetSurfaceChangedEvent() const = 0;
    virtual Velk::Core::IEventProvider& GetDisplayChangedEvent() const = 0;
    virtual Velk::Core::IEventProvider& GetZoomChangedEvent() const = 0;
    virtual Velk::DataModel::Objects::IConstCaptureSurfaceObject* GetSurface() const = 0;
    virtual ~ISurfaceViewer() = default;
};

} // namespace Velk::DataModel::Controls
