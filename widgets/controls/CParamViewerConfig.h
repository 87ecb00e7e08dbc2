#pragma once

#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "datamodel/links/IDisconnect.h"
#include "widgets/controls/IParamViewerConfig.h"

namespace Velk::DataModel::Controls {

// Maps the value of a described parameter to a display position and back.
// Owns no value: it follows the description (not owned) and recomputes its
// range cache whenever that changes, so that the per-redraw mapping needs no
// division or logarithm of the range. GUI thread only.
class CParamViewerConfig : public virtual IParamViewerConfig, public virtual Velk::Core::IDisconnect
{
public:
    explicit CParamViewerConfig(const Velk::DataModel::Objects::IConstParamInfo* info = nullptr);
    CParamViewerConfig(const CParamViewerConfig&) = delete;
    CParamViewerConfig& operator=(const CParamViewerConfig&) = delete;
    ~CParamViewerConfig() override;

    // Caps the count of a discrete parameter at its natural count and stores
    // it (0 as 1, negative as -1); raises nothing.
    virtual void ApplyPositionsCount(int count);

    // Follows a new description (or none: the range cache keeps its values).
    void SetParamInfo(const Velk::DataModel::Objects::IConstParamInfo* info);
    // Recomputes the positions count and the range cache; raises changed.
    void UpdateFromParamInfo();
    // -1 without description or for a continuous parameter.
    int GetNaturalPositionsCount() const;
    // A whole number of at least 1.
    double GetPositionsZoomFactor() const;
    double ValueToNormalized(double value) const;
    double NormalizedToValue(double normalized) const;
    bool IsLogScale() const { return m_logScale; }
    bool IsUsingParameterCurve() const { return m_useParameterCurve; }

    // IDisconnect: lets go of the description; nothing is recomputed.
    void Disconnect() override;

    // IReverse
    void SetReverse(bool reverse) override;
    bool IsReverse() const override { return m_reversed; }
    Velk::Core::IEventProvider& GetReverseEventProvider() const override { return m_reverseChanged; }

    // IParamViewerConfig
    const Velk::DataModel::Objects::IConstParamInfo* GetParamInfo() const override { return m_info; }
    void SetResponseCurveFunctions(const Velk::Math::IFunction* curve, const Velk::Math::IFunction* inverse) override;
    void SetResponseCurve(int code) override;
    void SetLogScale(bool logScale) override;
    void SetUseParameterCurve(bool use) override;
    void SetZoom(double zoom) override;
    double GetZoom() const override { return m_zoom; }
    void SetOffset(double offset) override;
    double GetOffset() const override { return m_offset; }
    void EnablePositionsZoom(bool enable) override;
    bool IsPositionsZoomEnabled() const override { return m_positionsZoomEnabled; }
    void SetPositionsZoomBaseFactor(int factor) override;
    void SetMaxPositionsZoom(int maximum) override;
    void SetPositionsCount(int count) override;
    int GetPositionsCount() const override { return m_positionsCount; }
    int GetZoomedPositionsCount() const override;
    double GetVisiblePositionsCount() const override;
    void ResetPositionsCount() override;
    double GetDefaultPosition(bool clamp) const override;
    double GetMinPosition(bool clamp) const override;
    double GetMaxPosition(bool clamp) const override;
    double ValueToPosition(double value, bool clamp) const override;
    double PositionToValue(double position) const override;
    Velk::Core::IEventProvider& GetChangedEvent() const override { return m_changed; }
    Velk::Core::IEventProvider& GetZoomChangedEvent() const override { return m_zoomChanged; }
    Velk::Core::IEventProvider& GetOffsetChangedEvent() const override { return m_offsetChanged; }
    Velk::Core::IEventProvider& GetParamInfoChangedEvent() const override { return m_infoConnected; }

private:
    // Log scale maps only a strictly positive range of some extent; any
    // other range maps linearly.
    bool UsesLogScale() const { return m_logScale && m_min > 0 && m_max > 0 && m_inverseLogRatio != 0; }
    void Changed() { m_changed.Notify(); }

    int m_positionsCount = -1;
    bool m_reversed = false;
    bool m_logScale = false;
    const Velk::DataModel::Objects::IConstParamInfo* m_info = nullptr;
    mutable Velk::Core::CEventProvider m_reverseChanged;
    mutable Velk::Core::CEventProvider m_zoomChanged;
    mutable Velk::Core::CEventProvider m_offsetChanged;
    mutable Velk::Core::CEventProvider m_changed;
    mutable Velk::Core::CEventProvider m_infoConnected;
    const Velk::Math::IFunction* m_curve;
    const Velk::Math::IFunction* m_inverseCurve;
    double m_zoom = 1.0;
    double m_offset = 0.0;
    double m_positionsZoomBaseFactor = 1.0;
    double m_maxPositionsZoom = -1.0;
    // Range cache.
    double m_min = 0.0;
    double m_max = 0.0;
    double m_inverseSpan = 0.0;
    double m_inverseLogRatio = 0.0;
    double m_ratio = 0.0;
    double m_inverseMin = 0.0;
    double m_zoomOffset = 0.0;
    double m_inverseZoom = 1.0;
    Velk::Core::TCommand<CParamViewerConfig> m_updateCommand;
    bool m_positionsZoomEnabled = false;
    bool m_useParameterCurve = true;
};

} // namespace Velk::DataModel::Controls
