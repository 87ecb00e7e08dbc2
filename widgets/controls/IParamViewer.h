#pragma once

#include "core/system/IEnable.h"
#include "datamodel/capture/ICapture.h"
#include "datamodel/links/CaptureLinkTypes.h"
#include "widgets/controls/IParamViewerConfig.h"

namespace Velk::DataModel::Controls {

// Follows one parameter for a widget: its display position (through the
// viewer's own configuration) and its capture state.
class IParamViewer : public virtual Velk::Core::IConstCapture, public virtual IParamViewerConfig
{
public:
    virtual Velk::DataModel::Objects::IConstCaptureParamObject* GetParam() const = 0;
    // The last position computed from the value, within [0, 1].
    virtual double GetPosition() const = 0;
    // Mirrors the parameter's own captures, whoever makes them.
    virtual const Velk::Core::IConstCapture& GetParamCaptureState() const = 0;
    virtual bool IsValueOutOfRange() const = 0;
    // Whether the value lies inside the zoomed window.
    virtual bool IsPositionInRange() const = 0;
    virtual Velk::Core::IEventProvider& GetPositionChangedEvent() const = 0;
    ~IParamViewer() override = default;
};

// Writes positions and defaults into the parameter, brackets gestures with
// captures, follows an enable flag and offers a fine mode.
class IParamControl : public virtual IParamViewer, public virtual Velk::Core::ICapture, public virtual Velk::Core::IEnable
{
public:
    // Only when enabled and connected; a non-finite position is ignored.
    virtual void SetPosition(double position) = 0;
    virtual void ResetToDefault() = 0;
    virtual Velk::Core::ICapture& GetParamCaptureControl() = 0;
    virtual void SetFineMode(bool on) = 0;
    virtual bool IsFineMode() const = 0;
    virtual void SetFineRatio(int ratio) = 0;
    virtual int GetFineRatio() const = 0;
    virtual Velk::DataModel::Objects::ICaptureParamObject* GetWritableParam() const = 0;
    // Raised after the control is connected to another parameter or to none
    // (GetWritableParam tells which), so that what was opened over the old
    // one lets go of it.
    virtual Velk::Core::IEventProvider& GetParamConnectionEvent() const = 0;
    // The factor by which page keys multiply the normal key step.
    virtual double GetPageStepRatio() const = 0;
    ~IParamControl() override = default;
};

} // namespace Velk::DataModel::Controls
