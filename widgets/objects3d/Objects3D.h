#pragma once

// Model objects in a 3D viewer's scene, drawn in the unit cube of their axes'
// normalised positions: a surface as a coloured mesh, the grid planes through
// the axes' default values, and a curve in space from two model curves.
#include "core/containers/TDynamicVector.h"
#include "widgets/controls/CFunctionViewers.h"
#include "widgets/plots/HSVColorGradient.h"
#include "gui/opengl/C3DObjectBase.h"

#include <array>
#include <vector>

namespace Velk::Containers {
class IConstNamedAttributes;
}

namespace Velk::DataModel::GUIWidgets {

enum E3DDrawStyle : int { k3DPoints = 0, k3DWireframe = 1, k3DSolid = 2 };

// At most this many vertices along a side of a mesh, lines per direction of
// an axis, or points of a curve: the counts come from skins and published
// values, and a draw must stay short.
constexpr int kMax3DMeshSide = 1024;
constexpr int kMax3DLinesPerDirection = 4096;

// What the model objects share: options whose change repaints the viewer.
class C3DModelObjectBase : public Velk::GUI::OpenGL::C3DObjectBase
{
protected:
    template <class T>
    void SetOption(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        RelayChildChange();
    }
};

class C3DColorSurface : public C3DModelObjectBase
{
public:
    explicit C3DColorSurface(Velk::DataModel::Objects::IConstCaptureSurfaceObject* surface = nullptr);
    ~C3DColorSurface() override;

    Velk::DataModel::Controls::CSurfaceViewer& GetSurfaceViewer() { return m_viewer; }
    void SetLowColor(const Velk::Graphics::CColor3& color);
    void SetHighColor(const Velk::Graphics::CColor3& color);
    // An E3DDrawStyle; any other value draws solid.
    void SetDrawStyle(int style) { SetOption(m_drawStyle, style); }
    int GetDrawStyle() const { return m_drawStyle; }
    // The axes under "x_", "y_" and "z_" and "draw_style"; the builder sets
    // the colours.
    void ApplyOptions(const Velk::Containers::IConstNamedAttributes& element);

protected:
    void DrawObject() override;

private:
    struct CVertexColor
    {
        double r, g, b;
    };
    // The surface's height at a point, finite, and its colour.
    double Height(double x, double y) const;
    CVertexColor ColorOf(double height) const;

    Velk::DataModel::Controls::CSurfaceViewer m_viewer;
    Velk::Graphics::CColor3 m_lowColor{0, 0, 0};
    Velk::Graphics::CColor3 m_highColor{255, 255, 255};
    int m_drawStyle = k3DSolid;
    HSVColorGradient m_gradient;
    // One column of the mesh.
    Velk::Core::TDynamicVector<double, Velk::Core::CStepGrowthStrategy> m_values;
    Velk::Core::TNCDynamicVector<CVertexColor> m_colors;
};

class C3DGrid : public C3DModelObjectBase
{
public:
    C3DGrid(const Velk::DataModel::Objects::IConstParamInfo* x = nullptr,
            const Velk::DataModel::Objects::IConstParamInfo* y = nullptr,
            const Velk::DataModel::Objects::IConstParamInfo* z = nullptr);
    ~C3DGrid() override;

    // 0 X, 1 Y, 2 Z.
    Velk::DataModel::Controls::CParamViewerConfig& GetConfig(int axis) { return m_configs[size_t(axis)]; }
    void SetColor(const Velk::Graphics::CColor3& color) { SetOption(m_color, color); }
    // The axes under "x_", "y_" and "z_".
    void ApplyOptions(const Velk::Containers::IConstNamedAttributes& element);

protected:
    void DrawObject() override;

private:
    std::array<Velk::DataModel::Controls::CParamViewerConfig, 3> m_configs;
    Velk::Graphics::CColor3 m_color{225, 225, 225};
};

class C3DXYZCurves : public C3DModelObjectBase
{
public:
    C3DXYZCurves(Velk::DataModel::Objects::IConstCaptureCurveObject* xCurve = nullptr,
                 Velk::DataModel::Objects::IConstCaptureCurveObject* yCurve = nullptr);
    ~C3DXYZCurves() override;

    Velk::DataModel::Controls::CCurveViewer& GetXCurveViewer() { return m_xViewer; }
    Velk::DataModel::Controls::CCurveViewer& GetYCurveViewer() { return m_yViewer; }
    void SetColor(const Velk::Graphics::CColor3& color) { SetOption(m_color, color); }
    // A draw takes at most kMaxXYPoints of them.
    void SetSamplesCount(int count) { SetOption(m_samplesCount, count); }
    int GetSamplesCount() const { return m_samplesCount; }
    // Each curve's axes under "x_curve." and "y_curve.", and
    // "positions_count"; the builder sets the colour.
    void ApplyOptions(const Velk::Containers::IConstNamedAttributes& element);

protected:
    void DrawObject() override;

private:
    struct CPoint
    {
        double x, y, z;
    };

    Velk::DataModel::Controls::CCurveViewer m_xViewer;
    Velk::DataModel::Controls::CCurveViewer m_yViewer;
    Velk::Graphics::CColor3 m_color{0, 0, 0};
    int m_samplesCount = 1024;
    std::vector<CPoint> m_points;
};

} // namespace Velk::DataModel::GUIWidgets
