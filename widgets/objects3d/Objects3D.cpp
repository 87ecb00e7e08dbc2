#include "widgets/objects3d/Objects3D.h"

#include "widgets/controls/ControlAttributes.h"
#include "widgets/objects3d/GLImmediate.h"
#include "widgets/plots/PlotDrawing.h"
#include "widgets/plotwidgets/TPlotWidget.h"

#include <GL/gl.h>

#include <algorithm>

namespace Velk::DataModel::GUIWidgets {

using Velk::Containers::IConstNamedAttributes;
using Velk::DataModel::Controls::ApplyViewerConfigAttributes;
using Velk::DataModel::Controls::CPrefixedAttributes;
using Velk::DataModel::Controls::IParamViewerConfig;

namespace {

// Vertices along an axis: a default, or the configuration's zoomed positions.
int VertexCount(const IParamViewerConfig& config, int fallback)
{
    const int zoomed = config.GetZoomedPositionsCount();
    return zoomed == -1 ? fallback : zoomed;
}

// One position step of an axis of n vertices.
double PositionStep(const IParamViewerConfig& config, int n)
{
    const double visible = config.GetVisiblePositionsCount();
    return visible > 1 ? 1.0 / (visible - 1) : 1.0 / (n - 1);
}

void GLColor(IGLImmediate& gl, const Velk::Graphics::CColor3& color, double alpha)
{
    gl.Color4d(color.r / 255.0, color.g / 255.0, color.b / 255.0, alpha);
}

} // namespace

// C3DColorSurface

C3DColorSurface::C3DColorSurface(Velk::DataModel::Objects::IConstCaptureSurfaceObject* surface) : m_viewer(surface)
{
    m_viewer.GetSurfaceChangedEvent().AddListener(&m_redrawCommand);
}

C3DColorSurface::~C3DColorSurface()
{
    m_viewer.GetSurfaceChangedEvent().RemoveListener(&m_redrawCommand);
}

void C3DColorSurface::SetLowColor(const Velk::Graphics::CColor3& color)
{
    m_gradient.SetLowFromRGB(color);
    SetOption(m_lowColor, color);
}

void C3DColorSurface::SetHighColor(const Velk::Graphics::CColor3& color)
{
    m_gradient.SetHighFromRGB(color);
    SetOption(m_highColor, color);
}

void C3DColorSurface::ApplyOptions(const IConstNamedAttributes& element)
{
    ApplyViewerConfigAttributes(m_viewer.GetXConfig(), element, "x_");
    ApplyViewerConfigAttributes(m_viewer.GetYConfig(), element, "y_");
    ApplyViewerConfigAttributes(m_viewer.GetZConfig(), element, "z_");
    const CPrefixedAttributes attributes(element);
    SetDrawStyle(attributes.Is("draw_style", "points")      ? k3DPoints
                 : attributes.Is("draw_style", "wireframe") ? k3DWireframe
                                                            : k3DSolid);
}

double C3DColorSurface::Height(double x, double y) const
{
    return FinitePosition(m_viewer.GetSurfacePosition(x, y, false));
}

C3DColorSurface::CVertexColor C3DColorSurface::ColorOf(double height) const
{
    double rgb[3];
    m_gradient.GetColorAsDoubles(std::clamp(height, 0.0, 1.0), rgb);
    return {rgb[0], rgb[1], rgb[2]};
}

void C3DColorSurface::DrawObject()
{
    const IParamViewerConfig& xConfig = m_viewer.GetXConfig();
    const IParamViewerConfig& yConfig = m_viewer.GetYConfig();
    const int nx = std::min(TruncToInt(VertexCount(xConfig, 128) + 0.5), kMax3DMeshSide);
    const int ny = std::min(TruncToInt(VertexCount(yConfig, 128) + 0.5), kMax3DMeshSide);
    if (nx < 2 || ny < 2)
        return;
    const double dx = PositionStep(xConfig, nx);
    const double dy = PositionStep(yConfig, ny);
    m_values.SetSize(ny, false);
    m_colors.SetSize(ny, false);
    if (m_values.GetCount() != ny || m_colors.GetCount() != ny)
        return;

    IGLImmediate& gl = GLImmediate();
    const unsigned mode = m_drawStyle == k3DPoints ? GL_POINT : (m_drawStyle == k3DWireframe ? GL_LINE : GL_FILL);
    gl.PolygonMode(GL_FRONT_AND_BACK, mode);
    const double alpha = GetAlpha();
    const auto vertex = [&gl, alpha](double x, double y, double z, const CVertexColor& c) {
        gl.Color4d(c.r, c.g, c.b, alpha);
        gl.Vertex3d(x, y, z);
    };

    double x = xConfig.GetMinPosition(false);
    const double minY = yConfig.GetMinPosition(false);
    double y = minY;
    for (int i = 0; i < ny; ++i, y += dy) {
        m_values[i] = Height(x, y);
        m_colors[i] = ColorOf(m_values[i]);
    }
    gl.Begin(GL_QUADS);
    for (int column = 1; column < nx; ++column) {
        const double next = x + dx;
        y = minY;
        double value = Height(next, y);
        CVertexColor color = ColorOf(value);
        for (int i = 0; i + 1 < ny; ++i, y += dy) {
            const double above = Height(next, y + dy);
            const CVertexColor aboveColor = ColorOf(above);
            vertex(x, y, m_values[i], m_colors[i]);
            vertex(next, y, value, color);
            vertex(next, y + dy, above, aboveColor);
            vertex(x, y + dy, m_values[i + 1], m_colors[i + 1]);
            m_values[i] = value;
            m_colors[i] = color;
            value = above;
            color = aboveColor;
        }
        m_values[ny - 1] = value;
        m_colors[ny - 1] = color;
        x = next;
    }
    gl.End();
    // Later objects draw filled again.
    gl.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

// C3DGrid

C3DGrid::C3DGrid(const Velk::DataModel::Objects::IConstParamInfo* x, const Velk::DataModel::Objects::IConstParamInfo* y,
                 const Velk::DataModel::Objects::IConstParamInfo* z)
{
    const Velk::DataModel::Objects::IConstParamInfo* infos[3] = {x, y, z};
    for (size_t axis = 0; axis < 3; ++axis) {
        m_configs[axis].SetParamInfo(infos[axis]);
        m_configs[axis].GetChangedEvent().AddListener(&m_redrawCommand);
    }
}

C3DGrid::~C3DGrid()
{
    for (auto& config : m_configs)
        config.GetChangedEvent().RemoveListener(&m_redrawCommand);
}

void C3DGrid::ApplyOptions(const IConstNamedAttributes& element)
{
    const char* prefixes[3] = {"x_", "y_", "z_"};
    for (size_t axis = 0; axis < 3; ++axis)
        ApplyViewerConfigAttributes(m_configs[axis], element, prefixes[axis]);
}

void C3DGrid::DrawObject()
{
    struct CAxis
    {
        double step, min, max, origin;
    };
    CAxis axes[3];
    for (size_t a = 0; a < 3; ++a) {
        const IParamViewerConfig& config = m_configs[a];
        const int n = VertexCount(config, 11);
        if (n <= 1)
            return;
        axes[a] = {PositionStep(config, n), config.GetMinPosition(false), config.GetMaxPosition(false),
                   config.GetDefaultPosition(false)};
    }
    IGLImmediate& gl = GLImmediate();
    GLColor(gl, m_color, GetAlpha());
    gl.Begin(GL_LINES);
    const auto line = [&gl](const double (&from)[3], const double (&to)[3]) {
        gl.Vertex3f(float(from[0]), float(from[1]), float(from[2]));
        gl.Vertex3f(float(to[0]), float(to[1]), float(to[2]));
    };
    // Lines across the two planes through the origin that hold the axis a,
    // one step apart from the origin up, then down, to a quarter step past
    // the ends.
    for (int a = 0; a < 3; ++a) {
        const CAxis& axis = axes[a];
        // The other two axes, in the order their lines are drawn.
        static constexpr int kOthers[3][2] = {{1, 2}, {0, 2}, {1, 0}};
        const int b = kOthers[a][0];
        const int c = kOthers[a][1];
        const auto across = [&](double p) {
            double from[3], to[3];
            // Along b in the plane of a and b.
            from[a] = to[a] = p;
            from[c] = to[c] = axes[c].origin;
            from[b] = axes[b].min;
            to[b] = axes[b].max;
            line(from, to);
            // Along c in the plane of a and c.
            from[b] = to[b] = axes[b].origin;
            from[c] = axes[c].min;
            to[c] = axes[c].max;
            line(from, to);
        };
        const double slack = axis.step / 4;
        int count = 0;
        for (double p = axis.origin; p < axis.max + slack && count < kMax3DLinesPerDirection; p += axis.step, ++count)
            across(p);
        count = 0;
        for (double p = axis.origin - axis.step; p > axis.min - slack && count < kMax3DLinesPerDirection;
             p -= axis.step, ++count)
            across(p);
    }
    gl.End();
}

// C3DXYZCurves

C3DXYZCurves::C3DXYZCurves(Velk::DataModel::Objects::IConstCaptureCurveObject* xCurve,
                           Velk::DataModel::Objects::IConstCaptureCurveObject* yCurve)
    : m_xViewer(xCurve), m_yViewer(yCurve)
{
    m_xViewer.GetCurveChangedEvent().AddListener(&m_redrawCommand);
    m_yViewer.GetCurveChangedEvent().AddListener(&m_redrawCommand);
}

C3DXYZCurves::~C3DXYZCurves()
{
    m_xViewer.GetCurveChangedEvent().RemoveListener(&m_redrawCommand);
    m_yViewer.GetCurveChangedEvent().RemoveListener(&m_redrawCommand);
}

void C3DXYZCurves::ApplyOptions(const IConstNamedAttributes& element)
{
    ApplyCurveViewerAttributes(m_xViewer, element, "x_curve.");
    ApplyCurveViewerAttributes(m_yViewer, element, "y_curve.");
    SetSamplesCount(CPrefixedAttributes(element).Integer("positions_count", 1024));
}

void C3DXYZCurves::DrawObject()
{
    const int n = std::min(m_samplesCount, kMaxXYPoints);
    if (n < 2)
        return;
    const IParamViewerConfig& xAxis = m_xViewer.GetXConfig();
    const IParamViewerConfig& yAxis = m_yViewer.GetXConfig();
    const double xStart = xAxis.GetMinPosition(false);
    const double yStart = yAxis.GetMinPosition(false);
    const double xStep = (xAxis.GetMaxPosition(false) - xStart) / (n - 1);
    const double yStep = (yAxis.GetMaxPosition(false) - yStart) / (n - 1);
    m_points.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const double tx = xStart + i * xStep;
        const double ty = yStart + i * yStep;
        m_points[size_t(i)] = {FinitePosition(m_xViewer.GetCurvePosition(tx, false)),
                               FinitePosition(m_yViewer.GetCurvePosition(ty, false)), (tx + ty) / 2};
    }

    IGLImmediate& gl = GLImmediate();
    const double alpha = GetAlpha();
    GLColor(gl, m_color, alpha);
    gl.Begin(GL_LINES);
    for (int i = 1; i < n; ++i) {
        const CPoint& a = m_points[size_t(i - 1)];
        const CPoint& b = m_points[size_t(i)];
        gl.Vertex3d(a.x, a.y, a.z);
        gl.Vertex3d(b.x, b.y, b.z);
    }
    gl.End();

    // The ribbon down to the line through both value axes' defaults.
    const double baseX = FinitePosition(m_xViewer.GetYConfig().GetDefaultPosition(false));
    const double baseY = FinitePosition(m_yViewer.GetYConfig().GetDefaultPosition(false));
    GLColor(gl, m_color, alpha / 2);
    gl.Begin(GL_QUADS);
    for (int i = 1; i < n; ++i) {
        const CPoint& a = m_points[size_t(i - 1)];
        const CPoint& b = m_points[size_t(i)];
        gl.Vertex3d(baseX, baseY, a.z);
        gl.Vertex3d(a.x, a.y, a.z);
        gl.Vertex3d(b.x, b.y, b.z);
        gl.Vertex3d(baseX, baseY, b.z);
    }
    gl.End();
}

} // namespace Velk::DataModel::GUIWidgets
