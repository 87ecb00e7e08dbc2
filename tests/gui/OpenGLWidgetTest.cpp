// The OpenGL widget: creation with and without a multisampled format, the
// cycle of initialising, resizing, painting and releasing with the context
// current for each message, the driver strings, and refused creation.
#include "gui/core/CWidgetBase.h"
#include "gui/opengl/COpenGLWidgetBase.h"
#include "tests/gui/GLTestSupport.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Velk::GUI::OpenGL;
using Velk::Core::C2DRectangle;
using Velk::Core::C2DSize;
namespace StandIn = Velk::Platform::Test;

namespace {

class CRefusingEventsTarget : public Velk::GUI::CWidgetEventsTarget
{
public:
    bool OnCreate(const Velk::GUI::IWindowCreateEvent&) override { return false; }
};

// Logs each step, marked when no context was current for it, and paints red.
class CRecordingGLWidget : public COpenGLWidgetBase
{
public:
    explicit CRecordingGLWidget(bool multisampling) : COpenGLWidgetBase(multisampling) {}
    // The window goes while this class's ReleaseGL is still there.
    ~CRecordingGLWidget() override { DestroySystemObject(); }

    Velk::GUI::IWidgetEventsTarget* GetEventsTarget() override
    {
        return refuseCreation ? &m_refusing : COpenGLWidgetBase::GetEventsTarget();
    }

    std::vector<std::string> calls;
    C2DRectangle overlay;
    bool refuseCreation = false;

protected:
    void InitializeGL() override { Log("init"); }
    void ReleaseGL() override { Log("release"); }
    void ResizeGL() override { Log("resize"); }
    void PaintGL() override
    {
        Log("paint");
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void PaintGLOverlay(const C2DRectangle& area) override
    {
        Log("overlay");
        overlay = area;
    }

private:
    void Log(const char* what) { calls.push_back(std::string(what) + (wglGetCurrentContext() ? "" : " (none)")); }

    CRefusingEventsTarget m_refusing;
};

class OpenGLWidgetTest : public Velk::Test::GLTest
{
};

// The driver's choice of samples decides whether the window is made twice.
TEST_F(OpenGLWidgetTest, CreationTriesFourThenTwoSamples)
{
    struct Case
    {
        int support;
        bool requested;
        int samples;
        std::vector<std::string> calls;
    };
    const std::vector<std::string> twice{"resize", "release (none)", "resize", "init"};
    const std::vector<std::string> once{"resize", "init"};
    const Case cases[] = {{4, true, 4, twice}, {2, true, 2, twice}, {0, true, 0, once},
                          {-1, true, 0, once}, {4, false, 0, once}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "support " << c.support << (c.requested ? "" : " not requested"));
        StandIn::SetMultisampleSupport(c.support);
        const int contexts = StandIn::LiveObjects(StandIn::EObjectKind::GLContext);
        {
            CRecordingGLWidget widget(c.requested);
            Velk::GUI::CFrameWindow frame;
            ASSERT_TRUE(Show(widget, C2DSize(120, 90), frame));
            widget.calls.erase(std::remove_if(widget.calls.begin(), widget.calls.end(),
                                              [](const std::string& s) { return s.rfind("paint", 0) == 0 ||
                                                                                s.rfind("overlay", 0) == 0; }),
                               widget.calls.end());
            EXPECT_EQ(widget.calls, c.calls);
            EXPECT_EQ(StandIn::GetPixelFormatSamples(StandIn::GetWindowPixelFormat(widget.GetHandle())), c.samples);
            EXPECT_EQ(widget.GetPixelFormatIndex(), StandIn::GetWindowPixelFormat(widget.GetHandle()));
            EXPECT_EQ(StandIn::LiveObjects(StandIn::EObjectKind::GLContext), contexts + 1);
            EXPECT_EQ(wglGetCurrentContext(), nullptr) << "nothing stays current between messages";
            EXPECT_EQ(frame.GetContentWidget(), &widget);
            widget.calls.clear();
            widget.DestroySystemObject();
            EXPECT_EQ(widget.calls, std::vector<std::string>{"release"});
            EXPECT_EQ(widget.GetRenderingContext(), nullptr);
            frame.DestroySystemObject();
        }
        EXPECT_EQ(StandIn::LiveObjects(StandIn::EObjectKind::GLContext), contexts);
    }
}

TEST_F(OpenGLWidgetTest, PaintsWithTheContextCurrentAndShowsTheResult)
{
    CRecordingGLWidget widget(true);
    Velk::GUI::CFrameWindow frame;
    ASSERT_TRUE(Show(widget, C2DSize(120, 90), frame));
    EXPECT_NE(std::string(widget.GetVendor()), "");
    EXPECT_NE(std::string(widget.GetRenderer()), "");
    EXPECT_NE(std::string(widget.GetVersion()), "");
    ASSERT_NE(widget.GetRenderingContext(), nullptr);

    widget.calls.clear();
    widget.InvalidateAll();
    ASSERT_TRUE(StandIn::CaptureWindow(frame.GetHandle(), OutputPath("red.png").c_str()));
    EXPECT_EQ(widget.calls, (std::vector<std::string>{"paint", "overlay"}));
    EXPECT_EQ(widget.overlay, C2DRectangle(0, 0, 120, 90));
    EXPECT_EQ(StandIn::GetWindowPixel(widget.GetHandle(), 0, 0), 0xFFFF0000u);
    EXPECT_EQ(StandIn::GetWindowPixel(widget.GetHandle(), 119, 89), 0xFFFF0000u);
    EXPECT_EQ(wglGetCurrentContext(), nullptr);

    widget.calls.clear();
    widget.SetSize(C2DSize(60, 40));
    StandIn::PumpMessages();
    ASSERT_FALSE(widget.calls.empty());
    EXPECT_EQ(widget.calls.front(), "resize");
    EXPECT_EQ(widget.overlay, C2DRectangle(0, 0, 60, 40));

    // Code outside the handlers brackets its calls.
    widget.MakeCurrent();
    EXPECT_EQ(wglGetCurrentContext(), widget.GetRenderingContext());
    widget.DoneCurrent();
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

TEST_F(OpenGLWidgetTest, ARefusedCreationLeavesNoContextAndNoStrings)
{
    CRecordingGLWidget widget(true);
    widget.refuseCreation = true;
    Velk::GUI::CFrameWindow frame;
    EXPECT_FALSE(Show(widget, C2DSize(50, 50), frame));
    EXPECT_EQ(widget.GetHandle(), nullptr);
    EXPECT_EQ(widget.GetRenderingContext(), nullptr);
    EXPECT_STREQ(widget.GetVendor(), "");
    EXPECT_STREQ(widget.GetVersion(), "");
    EXPECT_EQ(widget.calls, std::vector<std::string>{"release (none)"}) << "the refused window is destroyed";
}

} // namespace
