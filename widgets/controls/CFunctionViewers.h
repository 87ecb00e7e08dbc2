#pragma once

#include "datamodel/links/IDisconnect.h"
#include "datamodel/links/TIConnect.h"
#include "widgets/controls/CParamViewerConfig.h"
#include "widgets/controls/IFunctionViewers.h"
#include "widgets/controls/IUpdate.h"

#include <array>

namespace Velk::DataModel::Controls {

// What the curve and surface viewers share: the followed function object
// (not owned), one display configuration per axis, and the events by which
// graphs redraw. GUI thread only.
template <class TObject, int N>
class TFunctionViewer : public virtual Velk::Core::IConstCapture,
                        public virtual Velk::Core::IUpdate,
                        public virtual Velk::Core::IDisconnect
{
public:
    TFunctionViewer(const TFunctionViewer&) = delete;
    TFunctionViewer& operator=(const TFunctionViewer&) = delete;
    ~TFunctionViewer() override;

    // IConstCapture: the function's own captures, passed on.
    Velk::Core::IEventProvider& GetBeginCaptureEventProvider() const override { return m_captureBegin; }
    Velk::Core::IEventProvider& GetEndCaptureEventProvider() const override { return m_captureEnd; }
    bool IsCaptured() const override { return m_object && m_object->IsCaptured(); }
    // IUpdate: raises the function changed event.
    void Update() override { m_functionChanged.Notify(); }

protected:
    TFunctionViewer();

    // Follows a new object: the configurations take its axis descriptions,
    // then function changed is raised. Null disconnects the configurations.
    void SetObject(TObject* object);
    void ResetAllPositionsCounts();

    TObject* m_object = nullptr;
    std::array<CParamViewerConfig, N> m_configs;
    mutable Velk::Core::CEventProvider m_functionChanged;
    mutable Velk::Core::CEventProvider m_captureBegin;
    mutable Velk::Core::CEventProvider m_captureEnd;
    mutable Velk::Core::CEventProvider m_displayChanged;
    mutable Velk::Core::CEventProvider m_zoomChanged;

private:
    void OnConfigChanged()
    {
        m_displayChanged.Notify();
        m_functionChanged.Notify();
    }
    void OnZoomChanged() { m_zoomChanged.Notify(); }
    void OnCaptureBegin() { m_captureBegin.Notify(); }
    void OnCaptureEnd() { m_captureEnd.Notify(); }

    Velk::Core::TCommand<TFunctionViewer> m_updateCommand;
    Velk::Core::TCommand<TFunctionViewer> m_beginCommand;
    Velk::Core::TCommand<TFunctionViewer> m_endCommand;
    std::array<Velk::Core::TCommand<TFunctionViewer>, N> m_configCommands;
    std::array<Velk::Core::TCommand<TFunctionViewer>, N> m_zoomCommands;
};

extern template class TFunctionViewer<Velk::DataModel::Objects::IConstCaptureCurveObject, 2>;
extern template class TFunctionViewer<Velk::DataModel::Objects::IConstCaptureSurfaceObject, 3>;

// Curve graphs, curve grids and rulers, XY curves, curve-over-time maps.
class CCurveViewer : public TFunctionViewer<Velk::DataModel::Objects::IConstCaptureCurveObject, 2>,
                     public virtual ICurveViewer,
                     public virtual Velk::Core::TIConnect<Velk::DataModel::Objects::IConstCaptureCurveObject>
{
public:
    explicit CCurveViewer(Velk::DataModel::Objects::IConstCaptureCurveObject* curve = nullptr);

    void SetCurve(Velk::DataModel::Objects::IConstCaptureCurveObject* curve) { SetObject(curve); }

    // ICurveViewer
    void SetVertical(bool vertical) override;
    bool IsVertical() const override { return m_vertical; }
    const IParamViewerConfig& GetXConfig() const override { return m_configs[0]; }
    IParamViewerConfig& GetXConfig() override { return m_configs[0]; }
    const IParamViewerConfig& GetYConfig() const override { return m_configs[1]; }
    IParamViewerConfig& GetYConfig() override { return m_configs[1]; }
    Velk::DataModel::Objects::IConstCaptureCurveObject* GetCurve() const override { return m_object; }
    double GetCurvePosition(double xPosition, bool clamp) const override;
    void ResetPositionsCounts() override { ResetAllPositionsCounts(); }
    Velk::Core::IEventProvider& GetCurveChangedEvent() const override { return m_functionChanged; }
    Velk::Core::IEventProvider& GetDisplayChangedEvent() const override { return m_displayChanged; }
    Velk::Core::IEventProvider& GetZoomChangedEvent() const override { return m_zoomChanged; }

    // TIConnect / IDisconnect
    void Connect(Velk::DataModel::Objects::IConstCaptureCurveObject* curve) override { SetCurve(curve); }
    void Disconnect() override { SetCurve(nullptr); }

private:
    bool m_vertical = false;
};

// Surface colour maps and 3D colour surfaces.
class CSurfaceViewer : public TFunctionViewer<Velk::DataModel::Objects::IConstCaptureSurfaceObject, 3>,
                       public virtual ISurfaceViewer,
                       public virtual Velk::Core::TIConnect<Velk::DataModel::Objects::IConstCaptureSurfaceObject>
{
public:
    explicit CSurfaceViewer(Velk::DataModel::Objects::IConstCaptureSurfaceObject* surface = nullptr);

    virtual void SetSurface(Velk::DataModel::Objects::IConstCaptureSurfaceObject* surface) { SetObject(surface); }

    // ISurfaceViewer
    const IParamViewerConfig& GetXConfig() const override { return m_configs[0]; }
    IParamViewerConfig& GetXConfig() override { return m_configs[0]; }
    const IParamViewerConfig& GetYConfig() const override { return m_configs[1]; }
    IParamViewerConfig& GetYConfig() override { return m_configs[1]; }
    const IParamViewerConfig& GetZConfig() const override { return m_configs[2]; }
    IParamViewerConfig& GetZConfig() override { return m_configs[2]; }
    double GetSurfacePosition(double xPosition, double yPosition, bool clamp) const override;
    void ResetPositionsCounts() override { ResetAllPositionsCounts(); }
    Velk::Core::IEventProvider& GetSurfaceChangedEvent() const override { return m_functionChanged; }
    Velk::Core::IEventProvider& GetDisplayChangedEvent() const override { return m_displayChanged; }
    Velk::Core::IEventProvider& GetZoomChangedEvent() const override { return m_zoomChanged; }
    Velk::DataModel::Objects::IConstCaptureSurfaceObject* GetSurface() const override { return m_object; }

    // TIConnect / IDisconnect
    void Connect(Velk::DataModel::Objects::IConstCaptureSurfaceObject* surface) override { SetSurface(surface); }
    void Disconnect() override { SetSurface(nullptr); }
};

} // namespace Velk::DataModel::Controls
