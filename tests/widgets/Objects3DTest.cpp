// The model's 3D objects: the OpenGL calls they make (recorded between the
// objects and OpenGL), and what they render through the 3D object viewer on
// the stand-in's OpenGL.
#include "core/attributes/CNamedAttributes.h"
#include "datamodel/capture/CCaptureCurve.h"
#include "datamodel/capture/CCaptureSurface.h"
#include "datamodel/objects/CParamInfo.h"
#include "widgets/objects3d/GLImmediate.h"
#include "widgets/objects3d/Objects3D.h"
#include "widgets/plots/PlotDrawing.h"
#include "gui/opengl/C3DCompositeObject.h"
#include "gui/opengl/CGUI3DObjectViewer.h"
#include "math/functions/FunctionsLibrary.h"
#include "math/functions/TBinaryFunction.h"
#include "math/functions/TFunction.h"
#include "tests/gui/GLTestSupport.h"
#include "tests/gui/TestWidgets.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Velk::DataModel::GUIWidgets;
using namespace Velk::DataModel::Objects;
using Velk::Core::C2DSize;
using Velk::GUI::OpenGL::C3DCompositeObject;
using Velk::GUI::OpenGL::CGUI3DObjectViewer;
using Velk::Test::NearColor;
namespace StandIn = Velk::Platform::Test;

namespace {

// Writes every call as text ("Begin 7", "Vertex 0.25 0 0.125", ...) and,
// when forwarding, passes it on to OpenGL. Installed for its lifetime.
class CRecordingGL : public IGLImmediate
{
public:
    explicit CRecordingGL(bool forward) : m_forward(forward), m_previous(SetGLImmediate(this)) {}
    ~CRecordingGL() override { SetGLImmediate(m_previous); }

    void PolygonMode(unsigned face, unsigned mode) override
    {
        Log([&] { return std::string("PolygonMode " + std::to_string(face) + " " + std::to_string(mode)); });
        if (m_forward)
            DirectGLImmediate().PolygonMode(face, mode);
    }
    void Begin(unsigned mode) override
    {
        Log([&] { return std::string("Begin " + std::to_string(mode)); });
        if (m_forward)
            DirectGLImmediate().Begin(mode);
    }
    void End() override
    {
        Log([&] { return std::string("End"); });
        if (m_forward)
            DirectGLImmediate().End();
    }
    void Color4d(double r, double g, double b, double a) override
    {
        Log([&] { return std::string("Color " + Numbers(r, g, b, a)); });
        if (m_forward)
            DirectGLImmediate().Color4d(r, g, b, a);
    }
    void Vertex3d(double x, double y, double z) override
    {
        Log([&] { return std::string("Vertex " + Numbers(x, y, z)); });
        ++vertices;
        if (m_forward)
            DirectGLImmediate().Vertex3d(x, y, z);
    }
    void Vertex3f(float x, float y, float z) override
    {
        Log([&] { return std::string("Vertex " + Numbers(x, y, z)); });
        ++vertices;
        if (m_forward)
            DirectGLImmediate().Vertex3f(x, y, z);
    }

    // The calls that begin with a prefix.
    std::vector<std::string> Matching(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& call : calls)
            if (call.rfind(prefix, 0) == 0)
                found.push_back(call);
        return found;
    }
    // The calls other than colours and vertices.
    std::vector<std::string> Structure() const
    {
        std::vector<std::string> found;
        for (const std::string& call : calls)
            if (call.rfind("Vertex", 0) != 0 && call.rfind("Color", 0) != 0)
                found.push_back(call);
        return found;
    }
    void Clear()
    {
        calls.clear();
        vertices = 0;
    }

    std::vector<std::string> calls;
    int vertices = 0;
    // Long draws keep only the first calls.
    size_t limit = 4096;

private:
    template <class F>
    void Log(F call)
    {
        if (calls.size() < limit)
            calls.push_back(call());
    }
    template <class... T>
    static std::string Numbers(T... values)
    {
        std::string text;
        for (double v : {double(values)...}) {
            char number[32];
            std::snprintf(number, sizeof number, "%.4g", v);
            text += (text.empty() ? "" : " ") + std::string(number);
        }
        return text;
    }

    bool m_forward;
    IGLImmediate* m_previous;
};

// z = x + y over the unit square, with a Z range to choose.
std::unique_ptr<CCaptureSurface> MakeSumSurface(double zMax)
{
    auto surface = std::make_unique<CCaptureSurface>(
        Velk::Math::TBinaryFunction<&Velk::Math::FunctionsLibrary::Sum>::GetInstance()->Clone(), true);
    CSurfaceInfo& info = surface->GetWritableInfo();
    info.SetXInfo(std::make_unique<CParamInfo>(kParamTypeContinuous, 0, 1).get());
    info.SetYInfo(std::make_unique<CParamInfo>(kParamTypeContinuous, 0, 1).get());
    info.SetZInfo(std::make_unique<CParamInfo>(kParamTypeContinuous, 0, zMax).get());
    return surface;
}

// y = x over [0, 1].
std::unique_ptr<CCaptureCurve> MakeIdentityCurve()
{
    auto curve = std::make_unique<CCaptureCurve>();
    curve->GetWritableInfo().SetXInfo(std::make_unique<CParamInfo>(kParamTypeContinuous, 0, 1, 0).get());
    curve->GetWritableInfo().SetYInfo(std::make_unique<CParamInfo>(kParamTypeContinuous, 0, 1, 0).get());
    return curve;
}

const std::string kQuads = "Begin " + std::to_string(GL_QUADS);
const std::string kLines = "Begin " + std::to_string(GL_LINES);
std::string Mode(unsigned mode)
{
    return "PolygonMode " + std::to_string(GL_FRONT_AND_BACK) + " " + std::to_string(mode);
}

TEST(ColorSurface3DTest, AFiveByFiveSurfaceIsSixteenColouredQuads)
{
    auto surface = MakeSumSurface(2);
    C3DColorSurface object(surface.get());
    object.GetSurfaceViewer().GetXConfig().SetPositionsCount(5);
    object.GetSurfaceViewer().GetYConfig().SetPositionsCount(5);
    object.SetLowColor({0, 0, 255});
    object.SetHighColor({255, 0, 0});
    object.SetAlpha(0.5f);
    CRecordingGL gl(false);
    object.Draw();
    EXPECT_EQ(gl.Structure(), (std::vector<std::string>{Mode(GL_FILL), kQuads, "End", Mode(GL_FILL)}));
    EXPECT_EQ(gl.vertices, 16 * 4);
    // The first quad: (0, 0), (0.25, 0), (0.25, 0.25), (0, 0.25), each
    // height half the sum, each colour the gradient's at that height.
    const std::vector<std::string> first(gl.calls.begin() + 2, gl.calls.begin() + 10);
    EXPECT_EQ(first, (std::vector<std::string>{"Color 0 0 1 0.5", "Vertex 0 0 0", "Color 0 0.5 1 0.5",
                                               "Vertex 0.25 0 0.125", "Color 0 1 1 0.5", "Vertex 0.25 0.25 0.25",
                                               "Color 0 0.5 1 0.5", "Vertex 0 0.25 0.125"}));
    EXPECT_EQ(gl.calls[gl.calls.size() - 3], "Vertex 0.75 1 0.875") << "the last vertex of the last quad";

    // A surface above the Z range rises out of the cube, at the high colour.
    auto tall = MakeSumSurface(1);
    object.GetSurfaceViewer().SetSurface(tall.get());
    gl.Clear();
    object.Draw();
    EXPECT_EQ(gl.calls[gl.calls.size() - 6], "Color 1 0 0 0.5");
    EXPECT_EQ(gl.calls[gl.calls.size() - 5], "Vertex 1 1 2");
    object.GetSurfaceViewer().SetSurface(nullptr);
}

TEST(ColorSurface3DTest, DrawStylesResolutionAndRedraws)
{
    auto surface = MakeSumSurface(2);
    C3DColorSurface object(surface.get());
    Velk::Test::CCountingCommand told;
    object.GetChangedEvent()->AddListener(&told);

    struct Case
    {
        const char* attribute;
        int style;
        unsigned mode;
    };
    const Case cases[] = {{"points", k3DPoints, GL_POINT}, {"wireframe", k3DWireframe, GL_LINE},
                          {"solid", k3DSolid, GL_FILL}, {"anything", k3DSolid, GL_FILL}};
    for (const Case& c : cases) {
        Velk::Containers::CNamedAttributes element;
        element.SetValue("draw_style", c.attribute);
        element.SetValue("x_positions_count", "3");
        element.SetValue("y_positions_count", "4");
        object.ApplyOptions(element);
        EXPECT_EQ(object.GetDrawStyle(), c.style) << c.attribute;
        CRecordingGL gl(false);
        object.Draw();
        ASSERT_FALSE(gl.calls.empty());
        EXPECT_EQ(gl.calls.front(), Mode(c.mode)) << c.attribute;
        EXPECT_EQ(gl.vertices, 2 * 3 * 4) << c.attribute;
    }
    told.runs = 0;
    object.SetDrawStyle(k3DSolid);
    EXPECT_EQ(told.runs, 0) << "the same style tells nothing";
    object.SetDrawStyle(k3DWireframe);
    object.SetDrawStyle(k3DSolid);
    EXPECT_EQ(told.runs, 2);

    // Continuous axes: a 128 x 128 mesh.
    told.runs = 0;
    object.GetSurfaceViewer().GetXConfig().SetPositionsCount(-1);
    object.GetSurfaceViewer().GetYConfig().SetPositionsCount(-1);
    {
        CRecordingGL gl(false);
        gl.limit = 0;
        object.Draw();
        EXPECT_EQ(gl.vertices, 127 * 127 * 4);
    }
    EXPECT_EQ(told.runs, 2) << "each axis change redraws";
    surface->SetValue(*Velk::Math::TBinaryFunction<&Velk::Math::FunctionsLibrary::Product>::GetInstance());
    EXPECT_EQ(told.runs, 3) << "a change of the surface redraws";
    object.SetLowColor({1, 2, 3});
    object.SetLowColor({1, 2, 3});
    EXPECT_EQ(told.runs, 4);
    object.GetChangedEvent()->RemoveListener(&told);

    // One position on an axis draws nothing.
    object.GetSurfaceViewer().GetXConfig().SetPositionsCount(1);
    CRecordingGL gl(false);
    object.Draw();
    EXPECT_TRUE(gl.calls.empty());
}

TEST(Grid3DTest, LinesRunThroughTheDefaultsOneStepApart)
{
    CParamInfo x(kParamTypeContinuous, 0, 1, 0);
    CParamInfo y(kParamTypeContinuous, 0, 1, 0.5);
    CParamInfo z(kParamTypeContinuous, 0, 1, 0);
    C3DGrid grid(&x, &y, &z);
    CRecordingGL gl(false);
    grid.Draw();
    EXPECT_EQ(gl.Structure(), (std::vector<std::string>{kLines, "End"}));
    EXPECT_EQ(gl.calls[0], "Color 0.8824 0.8824 0.8824 1");
    // Continuous axes: 11 positions a side, two lines each, on each axis.
    EXPECT_EQ(gl.vertices, 3 * 11 * 2 * 2);
    // The X lines first: from the default (0) up, in the planes through
    // y = 0.5 and z = 0.
    EXPECT_EQ(std::vector<std::string>(gl.calls.begin() + 2, gl.calls.begin() + 6),
              (std::vector<std::string>{"Vertex 0 0 0", "Vertex 0 1 0", "Vertex 0 0.5 0", "Vertex 0 0.5 1"}));
    // The Y lines count from their default in the middle, up then down.
    const std::vector<std::string> vertices = gl.Matching("Vertex");
    EXPECT_EQ(vertices[44], "Vertex 0 0.5 0");
    EXPECT_EQ(vertices[45], "Vertex 1 0.5 0");
    EXPECT_EQ(vertices[46], "Vertex 0 0.5 0");
    EXPECT_EQ(vertices[47], "Vertex 0 0.5 1");
    EXPECT_EQ(vertices[44 + 6 * 4], "Vertex 0 0.4 0") << "after six lines upwards, the first below";
    // Z lines: along y first, then along x.
    EXPECT_EQ(vertices[88], "Vertex 0 0 0");
    EXPECT_EQ(vertices[89], "Vertex 0 1 0");
    EXPECT_EQ(vertices[90], "Vertex 0 0.5 0");
    EXPECT_EQ(vertices[91], "Vertex 1 0.5 0");

    // A positions count of 1 on any axis draws nothing; a change redraws.
    Velk::Test::CCountingCommand told;
    grid.GetChangedEvent()->AddListener(&told);
    Velk::Containers::CNamedAttributes element;
    element.SetValue("z_positions_count", "1");
    grid.ApplyOptions(element);
    EXPECT_GE(told.runs, 1);
    grid.GetChangedEvent()->RemoveListener(&told);
    gl.Clear();
    grid.Draw();
    EXPECT_TRUE(gl.calls.empty());
}

TEST(XYZCurves3DTest, ACurveInSpaceWithItsRibbon)
{
    auto xCurve = MakeIdentityCurve();
    auto yCurve = std::make_unique<CCaptureCurve>(
        Velk::Math::TFunction<&Velk::Math::FunctionsLibrary::Square>::GetInstance()->Clone(), true);
    yCurve->GetWritableInfo().SetXInfo(std::make_unique<CParamInfo>(kParamTypeContinuous, 0, 1, 0).get());
    yCurve->GetWritableInfo().SetYInfo(std::make_unique<CParamInfo>(kParamTypeContinuous, 0, 1, 0).get());
    C3DXYZCurves object(xCurve.get(), yCurve.get());
    object.SetColor({255, 0, 0});
    object.SetSamplesCount(3);
    CRecordingGL gl(false);
    object.Draw();
    EXPECT_EQ(gl.calls, (std::vector<std::string>{
                            "Color 1 0 0 1", kLines, "Vertex 0 0 0", "Vertex 0.5 0.25 0.5", "Vertex 0.5 0.25 0.5",
                            "Vertex 1 1 1", "End", "Color 1 0 0 0.5", kQuads, "Vertex 0 0 0", "Vertex 0 0 0",
                            "Vertex 0.5 0.25 0.5", "Vertex 0 0 0.5", "Vertex 0 0 0.5", "Vertex 0.5 0.25 0.5",
                            "Vertex 1 1 1", "Vertex 0 0 1", "End"}));

    Velk::Containers::CNamedAttributes element;
    element.SetValue("positions_count", "1");
    object.ApplyOptions(element);
    EXPECT_EQ(object.GetSamplesCount(), 1);
    gl.Clear();
    object.Draw();
    EXPECT_TRUE(gl.calls.empty()) << "one sample draws nothing";
    object.SetSamplesCount(1 << 30);
    gl.limit = 0;
    object.Draw();
    EXPECT_EQ(gl.vertices, 6 * (kMaxXYPoints - 1)) << "a huge count is bounded";
}

class Objects3DViewerTest : public Velk::Test::GLTest
{
};

// Seen from 5 units away on a 200 x 150 view, the unit square spans about
// (100, 75) to (136, 39).
TEST_F(Objects3DViewerTest, ModelObjectsRenderThroughTheOpenGLView)
{
    // Heights near 0: a flat red square in the z = 0 plane.
    auto surface = MakeSumSurface(1000);
    auto* root = new C3DCompositeObject;
    auto* mesh = new C3DColorSurface(surface.get());
    mesh->GetSurfaceViewer().GetXConfig().SetPositionsCount(5);
    mesh->GetSurfaceViewer().GetYConfig().SetPositionsCount(5);
    mesh->SetLowColor({255, 0, 0});
    root->AddChild(mesh, nullptr);
    CParamInfo axis(kParamTypeContinuous, 0, 1, 0);
    auto* grid = new C3DGrid(&axis, &axis, &axis);
    grid->SetColor({0, 255, 0});
    grid->SetPosition({-1.5f, 0, 0});
    root->AddChild(grid, nullptr);

    // A curve (t, t squared, t) below the square, with its ribbon down to
    // the z axis.
    auto identity = MakeIdentityCurve();
    auto square = MakeIdentityCurve();
    square->SetValue(*Velk::Math::TFunction<&Velk::Math::FunctionsLibrary::Square>::GetInstance());
    auto* curve = new C3DXYZCurves(identity.get(), square.get());
    curve->SetColor({0, 0, 255});
    curve->SetSamplesCount(64);
    curve->SetPosition({-0.5f, -1.3f, 0});
    root->AddChild(curve, nullptr);

    CRecordingGL gl(true);
    CGUI3DObjectViewer viewer(root);
    Velk::GUI::CFrameWindow frame;
    ASSERT_TRUE(Show(viewer, C2DSize(200, 150), frame));
    viewer.SetTranslationZ(-5.0f);
    gl.Clear();
    ASSERT_TRUE(StandIn::CaptureWindow(frame.GetHandle(), OutputPath("objects.png").c_str()));
    EXPECT_EQ(gl.Matching(kQuads).size(), 2u) << "the surface and the ribbon were drawn through the recorder";
    EXPECT_EQ(gl.Matching(kLines).size(), 2u) << "and the grid and the curve";
    HWND window = viewer.GetHandle();
    EXPECT_TRUE(NearColor(StandIn::GetWindowPixel(window, 118, 57), 0xFFFF0000u, 2))
        << std::hex << StandIn::GetWindowPixel(window, 118, 57);
    EXPECT_EQ(StandIn::GetWindowPixel(window, 90, 57), 0xFF000000u) << "left of the square";
    EXPECT_EQ(StandIn::GetWindowPixel(window, 118, 90), 0xFF000000u) << "below it";
    // The grid, moved 1.5 units left: lines between x = 46 and 82, none
    // between the two objects.
    int green = 0;
    for (int y = 39; y <= 75; ++y)
        for (int x = 46; x <= 82; ++x)
            green += NearColor(StandIn::GetWindowPixel(window, x, y), 0xFF00FF00u, 60) ? 1 : 0;
    EXPECT_GT(green, 11 * 30) << "eleven lines each way";
    EXPECT_LT(green, 36 * 36 / 2) << "lines, not a fill";
    for (int y = 39; y <= 75; ++y)
        EXPECT_EQ(StandIn::GetWindowPixel(window, 91, y), 0xFF000000u) << y;

    // The curve in blue, the ribbon in half-transparent blue over black.
    int line = 0, ribbon = 0;
    for (int y = 80; y < 130; ++y)
        for (int x = 70; x < 135; ++x) {
            const uint32_t pixel = StandIn::GetWindowPixel(window, x, y);
            line += NearColor(pixel, 0xFF0000FFu, 40) ? 1 : 0;
            ribbon += NearColor(pixel, 0xFF000080u, 8) ? 1 : 0;
        }
    EXPECT_GT(line, 30);
    EXPECT_GT(ribbon, 100);

    // Wireframe: the quads' outlines only, the inside of each cell shows the
    // background.
    mesh->SetDrawStyle(k3DWireframe);
    ASSERT_TRUE(StandIn::CaptureWindow(frame.GetHandle(), OutputPath("wireframe.png").c_str()));
    EXPECT_EQ(StandIn::GetWindowPixel(window, 104, 71), 0xFF000000u) << std::hex
                                                                   << StandIn::GetWindowPixel(window, 104, 71);
    int red = 0;
    for (int x = 100; x < 137; ++x)
        red += NearColor(StandIn::GetWindowPixel(window, x, 61), 0xFFFF0000u, 60) ? 1 : 0;
    EXPECT_GE(red, 3) << "the cell edges crossing a row between two edges";
    EXPECT_LT(red, 20);
}

} // namespace
