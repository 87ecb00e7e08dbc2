// The OpenGL view: its transform's setters and events, the reset, the
// mouse gestures (wheel, trackball rotation, panning, right-click reset) with
// their capture, the rotation matrix and its decomposition, and the
// demonstration scene as it shows in a picture of the window.
#include "core/events/TCommand.h"
#include "gui/opengl/COpenGLWidget.h"
#include "gui/opengl/RotationMatrix.h"
#include "tests/gui/GLTestSupport.h"
#include "tests/gui/TestWidgets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Velk::GUI::OpenGL;
using Velk::Core::C2DSize;
using Velk::Test::NearColor;
namespace StandIn = Velk::Platform::Test;

namespace {

using CCounter = Velk::Test::CCountingCommand;

// Records which of the six transform events were told, in order.
struct CEventOrder
{
    struct CEntry : Velk::Core::ICommand
    {
        CEventOrder* owner = nullptr;
        const char* name = "";
        void Execute() override { owner->told.push_back(name); }
    };

    explicit CEventOrder(COpenGLWidget& view)
    {
        Velk::Core::IEventProvider* events[] = {
            view.GetTranslationXChangedEvent(), view.GetTranslationYChangedEvent(), view.GetTranslationZChangedEvent(),
            view.GetRotationXChangedEvent(),    view.GetRotationYChangedEvent(),    view.GetRotationZChangedEvent()};
        const char* names[] = {"tx", "ty", "tz", "rx", "ry", "rz"};
        for (int i = 0; i < 6; ++i) {
            entries[i].owner = this;
            entries[i].name = names[i];
            events[i]->AddListener(&entries[i]);
        }
    }

    CEntry entries[6];
    std::vector<std::string> told;
};

// Counts the begin and end of every gesture.
struct CGestures
{
    explicit CGestures(Velk::Core::ICapture& capture)
    {
        capture.GetBeginCaptureEventProvider().AddListener(&begun);
        capture.GetEndCaptureEventProvider().AddListener(&ended);
    }
    CCounter begun;
    CCounter ended;
};

class OpenGLViewTest : public Velk::Test::GLTest
{
protected:
    // The view, shown with the focus, at its default transform.
    void ShowView(COpenGLWidget& view, Velk::GUI::CFrameWindow& frame, const C2DSize& size = C2DSize(200, 150))
    {
        ASSERT_TRUE(Show(view, size, frame));
        view.SetFocus(true);
        StandIn::PumpMessages();
    }

    void Drag(HWND window, POINT from, POINT to, bool withRight = false)
    {
        StandIn::MouseMoveTo(window, from.x, from.y);
        StandIn::MouseDown();
        if (withRight)
            StandIn::MouseDown(StandIn::EMouseButton::Right);
        StandIn::PumpMessages();
        for (int step = 1; step <= 4; ++step) {
            StandIn::MouseMoveTo(window, from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4);
            StandIn::PumpMessages();
        }
        if (withRight)
            StandIn::MouseUp(StandIn::EMouseButton::Right);
        StandIn::MouseUp();
        StandIn::PumpMessages();
    }
};

TEST_F(OpenGLViewTest, SettersStoreCompareAndTell)
{
    COpenGLWidget view;
    CEventOrder order(view);
    view.SetRotationX(90);
    EXPECT_NEAR(view.GetRotationX(), 90.0f, 1e-4);
    view.SetRotationX(90);
    view.SetRotationY(-45.5f);
    EXPECT_NEAR(view.GetRotationY(), -45.5f, 1e-4);
    view.SetTranslationZ(5.0f); // any value, unlike the wheel
    view.SetTranslationZ(5.0f);
    EXPECT_EQ(view.GetTranslationZ(), 5.0f);
    view.SetRatioX(0.5f); // no event
    EXPECT_EQ(view.GetRatioX(), 0.5f);
    EXPECT_EQ(order.told, (std::vector<std::string>{"rx", "ry", "tz"}));

    // The reset goes back to the defaults, keeps the ratios and tells all six.
    view.SetDefaultTranslationZ(-6.0f);
    view.SetDefaultRotationY(30.0f);
    order.told.clear();
    view.ResetView();
    EXPECT_EQ(view.GetTranslationZ(), -6.0f);
    EXPECT_NEAR(view.GetRotationY(), 30.0f, 1e-4);
    EXPECT_EQ(view.GetRotationX(), 0.0f);
    EXPECT_EQ(view.GetRatioX(), 0.5f);
    view.ResetView();
    EXPECT_EQ(order.told, (std::vector<std::string>{"tx", "ty", "tz", "rx", "ry", "rz", "tx", "ty", "tz", "rx", "ry",
                                                    "rz"}));
}

TEST_F(OpenGLViewTest, TheWheelMovesAlongTheViewAxisWithinItsRange)
{
    struct Case
    {
        float start;
        int notches;
        bool shift;
        float expected;
    };
    const Case cases[] = {{0.0f, 1, false, -0.3f},   {0.0f, 1, true, -0.03f},  {-5.0f, 2, false, -5.6f},
                          {-9.9f, 1, false, -10.0f}, {0.0f, -1, false, 0.0f},  {-1.0f, -2, true, -0.94f},
                          {-10.0f, 3, false, -10.0f}, {4.0f, 1, false, 0.0f}};
    COpenGLWidget view;
    Velk::GUI::CFrameWindow frame;
    ShowView(view, frame);
    CGestures gestures(view.GetCapture());
    CCounter tz;
    view.GetTranslationZChangedEvent()->AddListener(&tz);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " by " << c.notches << (c.shift ? " with Shift" : ""));
        view.SetTranslationZ(c.start);
        const int told = tz.runs;
        StandIn::SetThreadKeyDown(VK_SHIFT, c.shift);
        StandIn::MouseMoveTo(view.GetHandle(), 50, 50);
        StandIn::Wheel(120 * c.notches);
        StandIn::PumpMessages();
        EXPECT_NEAR(view.GetTranslationZ(), c.expected, 1e-5);
        EXPECT_EQ(tz.runs - told, c.expected != c.start ? 1 : 0);
        EXPECT_FALSE(view.GetCapture().IsCaptured());
    }
    EXPECT_EQ(gestures.begun.runs, int(std::size(cases)));
    EXPECT_EQ(gestures.ended.runs, int(std::size(cases)));
}

TEST_F(OpenGLViewTest, GesturesAreBracketedByTheCapture)
{
    COpenGLWidget view;
    Velk::GUI::CFrameWindow frame;
    ShowView(view, frame);
    CGestures gestures(view.GetCapture());
    HWND window = view.GetHandle();

    // A wheel step while the left button is held ends the capture; the
    // release then ends nothing.
    StandIn::MouseMoveTo(window, 100, 75);
    StandIn::MouseDown();
    StandIn::PumpMessages();
    EXPECT_TRUE(view.GetCapture().IsCaptured());
    EXPECT_TRUE(view.HasMouseCapture());
    StandIn::Wheel(120);
    StandIn::PumpMessages();
    EXPECT_FALSE(view.GetCapture().IsCaptured());
    StandIn::MouseUp();
    StandIn::PumpMessages();
    EXPECT_EQ(gestures.begun.runs, 1);
    EXPECT_EQ(gestures.ended.runs, 1);

    // A right press alone resets the view inside a capture of its own.
    view.SetDefaultTranslationZ(-4.0f);
    CEventOrder order(view);
    StandIn::Click(window, 30, 30, StandIn::EMouseButton::Right);
    StandIn::PumpMessages();
    EXPECT_EQ(view.GetTranslationZ(), -4.0f);
    EXPECT_EQ(order.told.size(), 6u);
    EXPECT_FALSE(view.GetCapture().IsCaptured());
    EXPECT_EQ(gestures.begun.runs, 2);
    EXPECT_EQ(gestures.ended.runs, 2);
}

TEST_F(OpenGLViewTest, ALeftDragTurnsTheSceneAboutAScreenAxis)
{
    COpenGLWidget view;
    Velk::GUI::CFrameWindow frame;
    ShowView(view, frame);
    view.SetTranslationZ(-6.0f);
    CGestures gestures(view.GetCapture());
    CEventOrder order(view);

    // Sideways: a turn about the vertical axis only.
    Drag(view.GetHandle(), {100, 75}, {140, 75});
    EXPECT_GT(std::abs(view.GetRotationY()), 5.0f);
    EXPECT_NEAR(view.GetRotationX(), 0.0f, 1e-3);
    EXPECT_NEAR(view.GetRotationZ(), 0.0f, 1e-3);
    EXPECT_EQ(view.GetTranslationX(), 0.0f);
    EXPECT_EQ(order.told.size() % 3, 0u);
    EXPECT_EQ(order.told.front(), "rx");
    EXPECT_EQ(gestures.begun.runs, 1);
    EXPECT_EQ(gestures.ended.runs, 1);
    EXPECT_FALSE(view.GetCapture().IsCaptured());

    // Back the same way: the turn undoes itself.
    Drag(view.GetHandle(), {140, 75}, {100, 75});
    EXPECT_NEAR(view.GetRotationY(), 0.0f, 1e-2);

    // Upwards: about the horizontal axis.
    Drag(view.GetHandle(), {100, 75}, {100, 45});
    EXPECT_GT(std::abs(view.GetRotationX()), 5.0f);
    EXPECT_NEAR(view.GetRotationY(), 0.0f, 1e-2);
}

TEST_F(OpenGLViewTest, ControlOrBothButtonsPan)
{
    COpenGLWidget view;
    Velk::GUI::CFrameWindow frame;
    ShowView(view, frame);
    view.SetDefaultTranslationZ(-6.0f);
    view.ResetView();

    StandIn::SetThreadKeyDown(VK_CONTROL, true);
    Drag(view.GetHandle(), {100, 75}, {140, 55});
    StandIn::SetThreadKeyDown(VK_CONTROL, false);
    // The scene follows the mouse: right and up.
    EXPECT_GT(view.GetTranslationX(), 0.3f);
    EXPECT_GT(view.GetTranslationY(), 0.1f);
    EXPECT_EQ(view.GetTranslationZ(), -6.0f);
    EXPECT_EQ(view.GetRotationX(), 0.0f);
    EXPECT_EQ(view.GetRotationY(), 0.0f);

    // The right press resets the view first, then both buttons pan.
    Drag(view.GetHandle(), {100, 75}, {60, 75}, true);
    EXPECT_LT(view.GetTranslationX(), -0.3f);
    EXPECT_NEAR(view.GetTranslationY(), 0.0f, 1e-4);
    EXPECT_EQ(view.GetRotationY(), 0.0f);
    EXPECT_FALSE(view.GetCapture().IsCaptured());
}

TEST_F(OpenGLViewTest, ADragOverAWindowOnePixelWideChangesNothing)
{
    COpenGLWidget view;
    Velk::GUI::CFrameWindow frame;
    ShowView(view, frame, C2DSize(1, 80));
    CEventOrder order(view);
    Drag(view.GetHandle(), {0, 10}, {0, 60});
    StandIn::SetThreadKeyDown(VK_CONTROL, true);
    Drag(view.GetHandle(), {0, 60}, {0, 10});
    StandIn::SetThreadKeyDown(VK_CONTROL, false);
    EXPECT_TRUE(order.told.empty());
    EXPECT_EQ(view.GetRotationX(), 0.0f);
    EXPECT_EQ(view.GetTranslationY(), 0.0f);
}

TEST(RotationMatrixTest, DecomposingRebuildsTheMatrix)
{
    const float half = float(M_PI / 2);
    struct Case
    {
        float a, b, c;
        bool pole;
    };
    const Case cases[] = {{0, 0, 0, false},        {0.3f, -0.7f, 1.2f, false}, {2.5f, 0.4f, -2.9f, false},
                          {-1.0f, 1.5f, 0.1f, false}, {0.5f, half, 0.2f, true},   {0.5f, -half, 0.2f, true},
                          {-2.0f, half, 1.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b << ", " << c.c);
        const std::array<float, 16> m = MakeRotationMatrix(c.a, c.b, c.c);
        float a, b, cc;
        DecomposeRotationMatrix(m.data(), a, b, cc);
        if (c.pole) {
            EXPECT_EQ(std::abs(m[8]), 1.0f);
            EXPECT_EQ(cc, 0.0f);
            EXPECT_NEAR(b, c.b, 1e-6);
        } else {
            EXPECT_NEAR(a, c.a, 1e-5);
            EXPECT_NEAR(b, c.b, 1e-5);
            EXPECT_NEAR(cc, c.c, 1e-5);
        }
        const std::array<float, 16> rebuilt = MakeRotationMatrix(a, b, cc);
        for (size_t i = 0; i < 16; ++i)
            EXPECT_NEAR(rebuilt[i], m[i], 1e-5) << i;
    }
    // Rx(a) has cos a at [5] and [10], -sin a at [6], sin a at [9].
    const std::array<float, 16> x = MakeRotationMatrix(0.25f, 0, 0);
    EXPECT_FLOAT_EQ(x[5], std::cos(0.25f));
    EXPECT_FLOAT_EQ(x[6], -std::sin(0.25f));
    EXPECT_FLOAT_EQ(x[9], std::sin(0.25f));
    EXPECT_EQ(x[0], 1.0f);

    // A matrix read back a rounding step past the pole still gives angles.
    std::array<float, 16> past = MakeRotationMatrix(0.5f, -half, 0.0f);
    past[8] = std::nextafter(1.0f, 2.0f);
    float a, b, c;
    DecomposeRotationMatrix(past.data(), a, b, c);
    EXPECT_TRUE(std::isfinite(a) && std::isfinite(b) && std::isfinite(c));
    EXPECT_NEAR(b, -half, 1e-6);
}

TEST_F(OpenGLViewTest, TheDemonstrationSceneShowsAPyramidAndACube)
{
    COpenGLWidget view;
    Velk::GUI::CFrameWindow frame;
    ShowView(view, frame, C2DSize(240, 160));
    view.SetTranslationZ(-7.0f);
    view.SetRotationX(20.0f);
    view.SetRotationY(-30.0f);
    ASSERT_TRUE(StandIn::CaptureWindow(frame.GetHandle(), OutputPath("scene.png").c_str()));
    HWND window = view.GetHandle();
    EXPECT_EQ(StandIn::GetWindowPixel(window, 2, 2), 0xFF000000u) << "cleared to black";
    EXPECT_EQ(StandIn::GetWindowPixel(window, 237, 157), 0xFF000000u);
    // The pyramid on the left, the cube on the right, both lit by their colours.
    int left = 0, right = 0;
    for (int y = 20; y < 140; y += 8)
        for (int x = 10; x < 230; x += 8) {
            const uint32_t p = StandIn::GetWindowPixel(window, x, y);
            if (p != 0xFF000000u)
                ++(x < 120 ? left : right);
        }
    EXPECT_GT(left, 12);
    EXPECT_GT(right, 25);
}

} // namespace
