#pragma once

#include "widgets/plots/HSVColorGradient.h"
#include "widgets/plots/PlotDrawing.h"

namespace Velk::DataModel::Controls {
class IParamViewerConfig;
}

namespace Velk::DataModel::GUIWidgets {

// What the two colour maps share: the gradient between a low and a high
// colour, the cell density, the options event and the extra pixels of the
// viewer's X and Y configurations (not owned).
class CColorMapGraphicsBase : public CPlotGraphicsBase
{
public:
    // These notify the changed event when the value changes; the widget
    // sets them before it first draws.
    void SetLowColor(const Velk::Graphics::CColor3& color);
    const Velk::Graphics::CColor3& GetLowColor() const { return m_lowColor; }
    void SetHighColor(const Velk::Graphics::CColor3& color);
    const Velk::Graphics::CColor3& GetHighColor() const { return m_highColor; }
    // Kept; the drawing does not read it.
    void SetSmoothing(bool smoothing);
    bool IsSmoothing() const { return m_smoothing; }
    // Cells per pixel along a continuous axis.
    void SetSampleRate(float rate);
    float GetSampleRate() const { return m_sampleRate; }
    Velk::Core::IEventProvider& GetChangedEvent() { return m_changed; }

    double GetXExtraPixels() const;
    double GetYExtraPixels() const;

protected:
    CColorMapGraphicsBase(const Velk::DataModel::Controls::IParamViewerConfig& x,
                          const Velk::DataModel::Controls::IParamViewerConfig& y);
    ~CColorMapGraphicsBase() override;

    // The cells along an axis of so many pixels: trunc(pixels x sample rate),
    // or trunc(count + 0.5) for an axis with a positions count (not -1);
    // never more than a few per pixel nor more than a bitmap side may hold.
    int CellsOf(int pixels, double positions = -1) const;

    HSVColorGradient m_gradient;

private:
    template <class T>
    void SetNotifying(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        m_changed.Notify();
    }

    const Velk::DataModel::Controls::IParamViewerConfig& m_x;
    const Velk::DataModel::Controls::IParamViewerConfig& m_y;
    Velk::Graphics::CColor3 m_lowColor{0, 0, 0};
    Velk::Graphics::CColor3 m_highColor{255, 255, 255};
    Velk::Core::CEventProvider m_changed;
    float m_sampleRate = 1.0f;
    bool m_smoothing = false;
};

} // namespace Velk::DataModel::GUIWidgets
