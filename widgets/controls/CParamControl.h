#pragma once

#include "core/system/CEnable.h"
#include "datamodel/capture/CCapture.h"
#include "datamodel/links/TIConnect.h"
#include "widgets/controls/CControlCapture.h"
#include "widgets/controls/CParamViewerConfig.h"
#include "widgets/controls/IParamViewer.h"
#include "widgets/controls/IUpdate.h"

namespace Velk::DataModel::Controls {

// Follows one parameter (not owned): keeps its display position, computed
// through the viewer's own configuration, raises an event when it moves, and
// mirrors the parameter's captures. GUI thread only.
class CBaseParamViewer : public CParamViewerConfig,
                         public virtual IParamViewer,
                         public virtual Velk::Core::IUpdate,
                         public virtual Velk::Core::IDisconnect
{
public:
    explicit CBaseParamViewer(Velk::DataModel::Objects::IConstCaptureParamObject* param = nullptr);
    ~CBaseParamViewer() override;

    void SetParam(Velk::DataModel::Objects::IConstCaptureParamObject* param);
    // Recomputes the position from the value; raises position changed when it moved.
    virtual void UpdatePosition();

    // IConstCapture: the captures made through this object.
    Velk::Core::IEventProvider& GetBeginCaptureEventProvider() const override { return m_capture.GetBeginEvent(); }
    Velk::Core::IEventProvider& GetEndCaptureEventProvider() const override { return m_capture.GetEndEvent(); }
    bool IsCaptured() const override { return m_capture.IsCaptured(); }

    // IParamViewer
    Velk::DataModel::Objects::IConstCaptureParamObject* GetParam() const override { return m_param; }
    double GetPosition() const override { return m_position; }
    const Velk::Core::IConstCapture& GetParamCaptureState() const override { return m_paramCaptureState; }
    bool IsValueOutOfRange() const override;
    bool IsPositionInRange() const override;
    Velk::Core::IEventProvider& GetPositionChangedEvent() const override { return m_positionChanged; }

    // IUpdate
    void Update() override { UpdatePosition(); }
    // IDisconnect
    void Disconnect() override { SetParam(nullptr); }

protected:
    double m_position = 0.0;
    CControlCapture m_capture;
    Velk::Core::CCapture m_paramCaptureState;

private:
    Velk::DataModel::Objects::IConstCaptureParamObject* m_param = nullptr;
    mutable Velk::Core::CEventProvider m_positionChanged;
    Velk::Core::TCommand<CBaseParamViewer> m_updateCommand;
    Velk::Core::TCommand<Velk::Core::CCapture> m_beginRelay;
    Velk::Core::TCommand<Velk::Core::CCapture> m_endRelay;
    Velk::Core::TCommand<CBaseParamViewer> m_configCommand;
};

// The read-only viewer that meters connect by reference.
class CParamViewer : public CBaseParamViewer,
                     public virtual Velk::Core::TIConnect<Velk::DataModel::Objects::IConstCaptureParamObject>
{
public:
    explicit CParamViewer(Velk::DataModel::Objects::IConstCaptureParamObject* param = nullptr)
        : CBaseParamViewer(param)
    {
    }

    void Connect(Velk::DataModel::Objects::IConstCaptureParamObject* param) override { SetParam(param); }
};

// The read-write binding of knobs, sliders, buttons, pads and the like.
class CParamControl : public CBaseParamViewer,
                      public virtual IParamControl,
                      public virtual Velk::Core::TIConnect<Velk::DataModel::Objects::ICaptureParamObject>
{
public:
    explicit CParamControl(Velk::DataModel::Objects::ICaptureParamObject* param = nullptr);
    ~CParamControl() override;

    // IParamControl
    void SetPosition(double position) override;
    void ResetToDefault() override;
    Velk::Core::ICapture& GetParamCaptureControl() override { return m_paramCaptureState; }
    void SetFineMode(bool on) override;
    bool IsFineMode() const override { return m_fineMode; }
    void SetFineRatio(int ratio) override;
    int GetFineRatio() const override { return m_fineRatio; }
    Velk::DataModel::Objects::ICaptureParamObject* GetWritableParam() const override { return m_writableParam; }
    double GetPageStepRatio() const override { return kPageStepRatio; }
    Velk::Core::IEventProvider& GetParamConnectionEvent() const override { return m_connection; }

    // ICapture
    void BeginCapture() override { m_capture.Begin(m_writableParam); }
    void EndCapture() override { m_capture.End(m_writableParam); }

    // IConstEnable / IEnable: a disabled control ignores writes but still captures.
    bool IsEnabled() const override { return m_enable.IsEnabled(); }
    Velk::Core::IEventProvider* GetEnabledEventProvider() override { return m_enable.GetEnabledEventProvider(); }
    void Enable(bool enabled) override { m_enable.Enable(enabled); }

    // TIConnect / IDisconnect
    void Connect(Velk::DataModel::Objects::ICaptureParamObject* param) override;
    void Disconnect() override;

private:
    static constexpr double kPageStepRatio = 5.0;

    Velk::Core::CEnable m_enable;
    Velk::DataModel::Objects::ICaptureParamObject* m_writableParam;
    int m_fineRatio = 10;
    bool m_fineMode = false;
    mutable Velk::Core::CEventProvider m_connection;
};

} // namespace Velk::DataModel::Controls
