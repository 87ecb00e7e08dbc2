// The GUI's message pipeline against plain peers, measured in the same run.
// Counters:
//   x_deque          CPU time of posting 10,000 messages to a window and
//                    retrieving and dispatching them, divided by 10,000
//                    pushes and pops of a std::deque with a call per item
//   x_ping_pong      wall time of one RunSync from another thread (the GUI
//                    thread runs the command and answers), divided by one
//                    condition-variable ping-pong between two threads
//   x_full_window    CPU time of repainting one 40 x 40 child widget of a
//                    1280 x 800 window, divided by repainting the whole window
#include "bench/BenchClock.h"
#include "core/events/ICommand.h"
#include "gui/core/CWidget.h"
#include "gui/core/ThreadInvokers.h"
#include "gui/windows/WindowClasses.h"
#include "graphics/drawers/CTextDrawer.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

using namespace Velk::GUI;
using Velk::Core::C2DPoint;
using Velk::Core::C2DSize;
namespace StandIn = Velk::Platform::Test;

namespace {

using VelkBench::SecondsPerRun;
using VelkBench::ThreadSeconds;
using VelkBench::WallSeconds;

constexpr int kMessages = 10000;

template <class TClock, class TBody>
void Measure(benchmark::State& state, TClock clock, const char* counter, double baseline, TBody body)
{
    int64_t runs = 0;
    const double start = clock();
    for (auto _ : state) {
        body();
        ++runs;
    }
    const double each = (clock() - start) / double(std::max<int64_t>(runs, 1));
    state.counters[counter] = baseline > 0.0 ? each / baseline : 0.0;
}

std::atomic<int64_t> g_handled{0};
CWin32ThreadInvokerBase* g_invoker = nullptr;

LRESULT CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER) {
        g_handled.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
    if (message == kInvokerMessage && g_invoker && g_invoker->RunPending(wParam, lParam))
        return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeWindow()
{
    static const ATOM atom = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = CountingProc;
        wc.lpszClassName = u"Velk::Bench::Counting";
        return RegisterClassExW(&wc);
    }();
    return atom ? CreateWindowExW(0, u"Velk::Bench::Counting", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                  nullptr)
                : nullptr;
}

__attribute__((noinline)) void Handle(int value)
{
    g_handled.fetch_add(value, std::memory_order_relaxed);
}

void BM_PostAndDispatch(benchmark::State& state)
{
    std::deque<int> queue;
    const double baseline = SecondsPerRun(ThreadSeconds, 50, [&] {
        for (int i = 0; i < kMessages; ++i)
            queue.push_back(1);
        while (!queue.empty()) {
            Handle(queue.front());
            queue.pop_front();
        }
    });
    HWND window = MakeWindow();
    Measure(state, ThreadSeconds, "x_deque", baseline, [&] {
        for (int i = 0; i < kMessages; ++i)
            PostMessageW(window, WM_USER, 0, 0);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    });
    DestroyWindow(window);
}
BENCHMARK(BM_PostAndDispatch)->Unit(benchmark::kMillisecond);

struct CNothing : Velk::Core::ICommand
{
    void Execute() override {}
};

void BM_RunSyncRoundTrip(benchmark::State& state)
{
    // Baseline: one request and one answer between two threads.
    std::mutex mutex;
    std::condition_variable changed;
    int turn = 0; // 1 request, 2 answer, -1 stop
    std::thread peer([&] {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return turn == 1 || turn == -1; });
            if (turn == -1)
                return;
            turn = 2;
            changed.notify_all();
        }
    });
    const double baseline = SecondsPerRun(WallSeconds, 20000, [&] {
        std::unique_lock<std::mutex> lock(mutex);
        turn = 1;
        changed.notify_all();
        changed.wait(lock, [&] { return turn == 2; });
    });
    {
        std::lock_guard<std::mutex> lock(mutex);
        turn = -1;
    }
    changed.notify_all();
    peer.join();

    // The GUI thread: a window and its message loop.
    StandIn::SetBlockLimit(600000);
    CWin32WindowThreadInvoker invoker;
    g_invoker = &invoker;
    std::atomic<DWORD> guiThread{0};
    std::thread gui([&] {
        HWND window = MakeWindow();
        invoker.SetWindow(window);
        guiThread = GetCurrentThreadId();
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0))
            DispatchMessageW(&msg);
        invoker.SetWindow(nullptr);
        DestroyWindow(window);
    });
    while (!guiThread)
        std::this_thread::yield();
    CNothing command;
    Measure(state, WallSeconds, "x_ping_pong", baseline, [&] { invoker.RunSync(&command, false); });
    PostThreadMessageW(guiThread, WM_QUIT, 0, 0);
    gui.join();
    g_invoker = nullptr;
}
BENCHMARK(BM_RunSyncRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

class CFilled : public CWidget
{
public:
    CFilled(const Velk::Graphics::CColor3& color, bool clip) : m_fill(color, true), m_clip(clip) {}
    ~CFilled() override { DestroySystemObject(); }
    bool CreateUnder(IWidget* parent) override
    {
        return CreateChildWindow(parent ? parent->GetHandle() : nullptr, m_clip, false, 0);
    }
    Velk::Graphics::I2DGraphics* GetHostedGraphics() override { return &m_fill; }

private:
    Velk::Graphics::CColorDrawer m_fill;
    bool m_clip;
};

void BM_ChildRepaint(benchmark::State& state)
{
    CFrameWindow frame;
    frame.Create(nullptr);
    CFilled content({40, 40, 40}, true), child({200, 80, 20}, false);
    content.SetSize(C2DSize(1280, 800));
    content.CreateInWindow(&frame);
    child.SetPosition(C2DPoint(600, 380));
    child.SetSize(C2DSize(40, 40));
    child.CreateUnder(&content);
    StandIn::PumpMessages();
    const double baseline = SecondsPerRun(ThreadSeconds, 40, [&] {
        RedrawWindow(content.GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    });
    Measure(state, ThreadSeconds, "x_full_window", baseline, [&] {
        child.InvalidateAll();
        UpdateWindow(child.GetHandle());
    });
    child.DestroySystemObject();
    content.DestroySystemObject();
    frame.DestroySystemObject();
}
BENCHMARK(BM_ChildRepaint)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
