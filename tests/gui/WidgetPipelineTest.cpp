// A frame window with a child widget as content, driven end to end: input,
// invokers from a worker thread, timers, painting in every buffer mode,
// captures, a drag between two widgets and a modal loop ended by Escape.
#include "core/events/TCommand.h"
#include "core/system/IThreadInvoker.h"
#include "core/system/ITimerProvider.h"
#include "gui/core/CWidgetAdapter.h"
#include "gui/dragdrop/DragDropBases.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/WinOle.h"
#include "tests/gui/GuiFixture.h"
#include "tests/gui/TestClipboardData.h"
#include "tests/gui/TestWidgets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Velk::GUI;
using Velk::Core::C2DPoint;
using Velk::Core::C2DSize;
using Velk::Test::CColorWidget;
namespace StandIn = Velk::Platform::Test;

namespace {

constexpr uint32_t kBlue = 0xFF1E1EC8;
constexpr uint32_t kGreen = 0xFF1EC81E;

using CCounter = Velk::Test::CCountingCommand;

bool Near(uint32_t a, uint32_t b, int tolerance = 2)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

class WidgetPipelineTest : public Velk::Test::GuiTest
{
protected:
    // A frame holding a blue content widget (clipping its children) with a
    // green child at half opacity over it.
    void Build()
    {
        frame.SetPosition(C2DPoint(100, 100));
        ASSERT_TRUE(frame.Create(nullptr));
        content.clipChildren = true;
        content.mouse = &contentMouse;
        content.keyboard = &contentKeys;
        content.SetSize(C2DSize(200, 150));
        ASSERT_TRUE(content.CreateInWindow(&frame));
        child.SetPosition(C2DPoint(20, 20));
        child.SetSize(C2DSize(40, 40));
        ASSERT_TRUE(child.CreateUnder(&content));
        child.SetOpacity(0.5f);
        StandIn::PumpMessages();
    }

    void TearDown() override
    {
        child.DestroySystemObject();
        content.DestroySystemObject();
        content.SetBuffered(0);
        frame.DestroySystemObject();
        GuiTest::TearDown();
    }

    Velk::Test::CRecordingMouseTarget contentMouse;
    Velk::Test::CRecordingKeyboardTarget contentKeys;
    CColorWidget content{{200, 30, 30}};
    CColorWidget child{{30, 200, 30}, false, true};
    CFrameWindow frame;
};

TEST_F(WidgetPipelineTest, ShowsAndPaintsContentWithATransparentChild)
{
    content.fill.SetColor({30, 30, 200});
    Build();
    EXPECT_EQ(frame.GetContentWidget(), &content);
    EXPECT_EQ(frame.GetClientSize(), C2DSize(200, 150));
    EXPECT_TRUE(child.IsTransparent());
    EXPECT_TRUE(frame.IsVisible());
    ASSERT_TRUE(StandIn::CaptureWindow(frame.GetHandle(), OutputPath("frame.png").c_str(), false));
    EXPECT_EQ(StandIn::GetWindowPixel(content.GetHandle(), 5, 5), kBlue);
    // The child shows the content through itself: green over blue at half.
    EXPECT_TRUE(Near(StandIn::GetWindowPixel(content.GetHandle(), 40, 40), 0xFF1E7373))
        << std::hex << StandIn::GetWindowPixel(content.GetHandle(), 40, 40);
    EXPECT_TRUE(Near(StandIn::GetWindowPixel(child.GetHandle(), 20, 20), 0xFF1E7373));
}

TEST_F(WidgetPipelineTest, MouseAndKeysReachTheTargets)
{
    Build();
    // The transparent child lets the mouse through to the content beneath.
    StandIn::Click(content.GetHandle(), 30, 30);
    StandIn::MouseMoveTo(content.GetHandle(), 100, 60);
    StandIn::MouseDown();
    StandIn::MouseMoveTo(content.GetHandle(), 110, 70);
    StandIn::PumpMessages();
    EXPECT_TRUE(content.HasMouseCapture()) << "a target of its own captures the mouse";
    StandIn::MouseUp();
    StandIn::PumpMessages();
    const std::vector<std::string> expected{"enter 30,30", "move 30,30",  "down 30,30",  "up 30,30",   "click 30,30",
                                            "move 100,60", "down 100,60", "move 110,70", "up 110,70", "click 110,70"};
    EXPECT_EQ(contentMouse.calls, expected);
    EXPECT_FALSE(content.HasMouseCapture());
    EXPECT_TRUE(content.HasFocus()) << "a press gives focus";
    EXPECT_TRUE(content.IsMouseOver());

    contentKeys.calls.clear();
    contentKeys.wantsCharacters = true;
    contentKeys.wantedKey = 12; // right arrow
    StandIn::TypeText(u"aB");
    StandIn::PressKey(VK_RIGHT);
    StandIn::PumpMessages();
    const std::vector<std::string> keys{"char a", "char B", "key 12", "keyup 12"};
    EXPECT_EQ(contentKeys.calls, keys);
}

TEST_F(WidgetPipelineTest, InvokersRunCommandsOnTheWindowThread)
{
    Build();
    Velk::System::IThreadInvoker* invoker = content.GetThreadInvoker();
    EXPECT_TRUE(invoker->IsInvokerThread());
    CCounter sync, async;
    std::atomic<bool> done{false};
    std::atomic<bool> syncRan{false};
    std::thread worker([&] {
        EXPECT_FALSE(invoker->IsInvokerThread());
        syncRan = invoker->Invoke(&sync, false);
        EXPECT_TRUE(invoker->Post(&async, false));
        done = true;
        PostMessageW(content.GetHandle(), WM_NULL, 0, 0);
    });
    EXPECT_TRUE(PumpUntil([&] { return done && async.runs == 1; }));
    worker.join();
    EXPECT_TRUE(syncRan);
    EXPECT_EQ(sync.runs, 1);
    EXPECT_EQ(sync.thread, GetCurrentThreadId());
    EXPECT_EQ(async.thread, GetCurrentThreadId());
}

TEST_F(WidgetPipelineTest, TimersTickOnTheDrivenClock)
{
    CCounter tick;
    // Started before the window exists: it begins at WM_CREATE.
    content.GetTimerProvider()->AddTimer(50, &tick);
    Build();
    StandIn::AdvanceTime(49);
    StandIn::PumpMessages();
    EXPECT_EQ(tick.runs, 0);
    StandIn::AdvanceTime(1);
    StandIn::PumpMessages();
    EXPECT_EQ(tick.runs, 1);
    StandIn::AdvanceTime(170);
    StandIn::PumpMessages();
    EXPECT_EQ(tick.runs, 2) << "one WM_TIMER waits at a time";
    content.GetTimerProvider()->RemoveTimer(&tick, false);
    StandIn::AdvanceTime(200);
    StandIn::PumpMessages();
    EXPECT_EQ(tick.runs, 2);
    EXPECT_EQ(StandIn::CountTimers(content.GetHandle()), 0);
}

TEST_F(WidgetPipelineTest, RepaintsInEveryBufferMode)
{
    Build();
    const Velk::Graphics::CColor3 colors[] = {{30, 30, 200}, {200, 200, 30}, {30, 200, 200}};
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        content.SetBuffered(mode);
        content.fill.SetColor(colors[mode]);
        content.InvalidateAll();
        StandIn::PumpMessages();
        const uint32_t expected =
            0xFF000000u | (uint32_t(colors[mode].r) << 16) | (uint32_t(colors[mode].g) << 8) | colors[mode].b;
        EXPECT_EQ(StandIn::GetWindowPixel(content.GetHandle(), 150, 100), expected) << std::hex;
        EXPECT_TRUE(StandIn::CaptureWindow(frame.GetHandle(),
                                           OutputPath("mode" + std::to_string(mode) + ".png").c_str()));
    }
}

TEST_F(WidgetPipelineTest, DragsBetweenTwoWidgets)
{
    Build();
    CColorWidget source({200, 120, 30}), target({120, 30, 200});
    source.SetPosition(C2DPoint(100, 20));
    source.SetSize(C2DSize(30, 30));
    target.SetPosition(C2DPoint(100, 90));
    target.SetSize(C2DSize(60, 40));
    ASSERT_TRUE(source.CreateUnder(&content));
    ASSERT_TRUE(target.CreateUnder(&content));
    CDragDropSourceBase dragSource;
    Velk::Test::CTextProvider provider("dragged text");
    dragSource.AddDataProvider(&provider);
    CCounter moved;
    dragSource.AddMoveCommand(&moved);
    CDragDropTargetBase dropTarget;
    Velk::Test::CTextReceiver receiver;
    dropTarget.AddDataReceiver(&receiver, kDragDropCopy | kDragDropMove);
    ASSERT_TRUE(source.AddDragDropSource(&dragSource));
    ASSERT_TRUE(target.AddDragDropTarget(&dropTarget));
    CCounter hover;
    dropTarget.GetHoveringChangedEvent()->AddListener(&hover);

    POINT over{10, 10};
    ClientToScreen(target.GetHandle(), &over);
    StandIn::SetDragScript({{over, MK_LBUTTON}, {POINT{over.x + 5, over.y}, MK_LBUTTON}, {over, 0}});
    StandIn::MouseMoveTo(source.GetHandle(), 5, 5);
    StandIn::MouseDown();
    StandIn::MouseMoveTo(source.GetHandle(), 15, 15);
    StandIn::PumpMessages();
    StandIn::MouseUp();
    StandIn::PumpMessages();
    EXPECT_EQ(StandIn::DragStepsLeft(), 0u);
    EXPECT_EQ(receiver.received, "dragged text");
    EXPECT_EQ(moved.runs, 1) << "a completed move runs the move commands";
    EXPECT_FALSE(dragSource.IsDragging());
    EXPECT_FALSE(dropTarget.IsHovering());
    EXPECT_EQ(hover.runs, 2);
    dropTarget.GetHoveringChangedEvent()->RemoveListener(&hover);
    source.DestroySystemObject();
    target.DestroySystemObject();
}

TEST_F(WidgetPipelineTest, ModalLoopEndsWithEscape)
{
    Build();
    frame.SetCloseOnEscape(true);
    std::vector<std::string> order;
    struct CLog : Velk::Core::ICommand
    {
        CLog(std::vector<std::string>* log, const char* what) : log(log), what(what) {}
        void Execute() override { log->push_back(what); }
        std::vector<std::string>* log;
        const char* what;
    } closed(&order, "closed by user"), destroyed(&order, "destroyed");
    frame.GetClosedByUserEvent()->AddListener(&closed);
    frame.GetWindowDestroyedEvent()->AddListener(&destroyed);
    content.SetFocus(true);
    // The content does not want Escape: it goes up to the frame.
    StandIn::AddModalStep([] { StandIn::PressKey(VK_ESCAPE); }, "Escape");
    frame.RunModal(false);
    EXPECT_FALSE(frame.IsCreated());
    EXPECT_EQ(order, (std::vector<std::string>{"closed by user", "destroyed"}));
    EXPECT_EQ(StandIn::ModalStepsLeft(), 0u);
    frame.GetClosedByUserEvent()->RemoveListener(&closed);
    frame.GetWindowDestroyedEvent()->RemoveListener(&destroyed);
}

} // namespace
