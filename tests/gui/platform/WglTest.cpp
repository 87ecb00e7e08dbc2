// The stand-in's OpenGL: pixel formats set once per window, the emulated
// multisample format choice, contexts current per thread over Mesa's
// off-screen renderer, and buffer swaps into the window's pictures.
#include "platform/win32/StandInGLTest.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinGL.h"
#include "platform/win32/WinGdi.h"
#include "platform/win32/WinUser.h"
#include "tests/gui/GLTestSupport.h"
#include "tests/support/StandInFixture.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace StandIn = Velk::Platform::Test;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;

HINSTANCE Instance()
{
    static int module;
    return reinterpret_cast<HINSTANCE>(&module);
}

bool Near(uint32_t a, uint32_t b)
{
    return Velk::Test::NearColor(a, b, 1);
}

// A visible top-level window holding a GL child at (10, 10), 60 x 40.
class WglTest : public Velk::Test::StandInTest
{
protected:
    void SetUp() override
    {
        m_previousSupport = StandIn::SetMultisampleSupport(4);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = Instance();
        wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
        wc.lpszClassName = u"GLTest";
        ASSERT_NE(RegisterClassExW(&wc), 0);
        m_top = CreateWindowExW(0, u"GLTest", u"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 50, 50, 100, 80, nullptr,
                                nullptr, Instance(), nullptr);
        m_gl = Child(10, 10, 60, 40);
        ASSERT_TRUE(m_top && m_gl);
        StandIn::PumpMessages();
    }

    void TearDown() override
    {
        wglMakeCurrent(nullptr, nullptr);
        DestroyWindow(m_top);
        EXPECT_TRUE(UnregisterClassW(u"GLTest", Instance()));
        StandIn::SetMultisampleSupport(m_previousSupport);
        StandIn::PumpMessages();
        StandInTest::TearDown();
    }

    HWND Child(int x, int y, int width, int height)
    {
        return CreateWindowExW(0, u"GLTest", u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, x, y, width, height, m_top,
                               nullptr, Instance(), nullptr);
    }

    // The plain format on the window and a context for it.
    HGLRC MakeContext(HWND window)
    {
        HDC dc = GetDC(window);
        PIXELFORMATDESCRIPTOR pfd{};
        pfd.nSize = sizeof(pfd);
        pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        SetPixelFormat(dc, ChoosePixelFormat(dc, &pfd), &pfd);
        HGLRC context = wglCreateContext(dc);
        ReleaseDC(window, dc);
        return context;
    }

    // Clears the window's buffer to a colour and shows it.
    static bool ClearAndSwap(HWND window, HGLRC context, float r, float g, float b)
    {
        HDC dc = GetDC(window);
        const bool done = wglMakeCurrent(dc, context) == TRUE;
        if (done) {
            glClearColor(r, g, b, 0.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            SwapBuffers(dc);
        }
        wglMakeCurrent(nullptr, nullptr);
        ReleaseDC(window, dc);
        return done;
    }

    std::string OutputPath(const char* name) const
    {
        const auto folder = std::filesystem::temp_directory_path() / "velk-gui-tests" / "WglTest";
        std::filesystem::create_directories(folder);
        return (folder / name).string();
    }

    HWND m_top = nullptr;
    HWND m_gl = nullptr;
    int m_previousSupport = 4;
};

TEST_F(WglTest, APixelFormatIsChosenDescribedAndSetOnce)
{
    HDC dc = GetDC(m_gl);
    PIXELFORMATDESCRIPTOR asked{};
    asked.nSize = sizeof(asked);
    asked.nVersion = 1;
    asked.dwFlags = 0x25;
    asked.cColorBits = 32;
    asked.cDepthBits = 32;
    const int format = ChoosePixelFormat(dc, &asked);
    EXPECT_EQ(format, 1);
    EXPECT_EQ(ChoosePixelFormat(dc, nullptr), 0);

    PIXELFORMATDESCRIPTOR described{};
    EXPECT_EQ(DescribePixelFormat(dc, format, sizeof(described), &described), 3);
    EXPECT_EQ(described.nSize, 40);
    EXPECT_EQ(described.dwFlags, PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER);
    EXPECT_EQ(described.cColorBits, 32);
    EXPECT_EQ(described.cDepthBits, 24);
    EXPECT_EQ(DescribePixelFormat(dc, 4, sizeof(described), &described), 0);

    EXPECT_EQ(GetPixelFormat(dc), 0);
    EXPECT_EQ(wglCreateContext(dc), nullptr) << "no context before the format";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PIXEL_FORMAT);
    EXPECT_TRUE(SetPixelFormat(dc, format, &asked));
    EXPECT_TRUE(SetPixelFormat(dc, format, &asked)) << "the same format again";
    EXPECT_FALSE(SetPixelFormat(dc, 2, &asked)) << "but never another one";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PIXEL_FORMAT);
    EXPECT_EQ(GetPixelFormat(dc), format);
    EXPECT_EQ(StandIn::GetWindowPixelFormat(m_gl), format);
    ReleaseDC(m_gl, dc);

    // Only windows take a format.
    HDC memory = CreateCompatibleDC(nullptr);
    EXPECT_FALSE(SetPixelFormat(memory, 1, &asked));
    EXPECT_EQ(wglCreateContext(memory), nullptr);
    DeleteDC(memory);
}

// The emulated multisample choice for each setting of the switch.
TEST_F(WglTest, TheMultisampleChoiceFollowsTheSwitch)
{
    struct Case
    {
        int support;
        int asked;
        int samplesFound; // -1: nothing found
    };
    const Case cases[] = {{4, 4, 4}, {4, 2, 2}, {2, 4, -1}, {2, 2, 2}, {0, 4, -1}, {0, 2, -1}, {4, 0, 0}};
    HDC dc = GetDC(m_gl);
    for (const Case& c : cases) {
        StandIn::SetMultisampleSupport(c.support);
        const auto choose = reinterpret_cast<PFNWGLCHOOSEPIXELFORMATARBPROC>(
            reinterpret_cast<void (*)()>(wglGetProcAddress("wglChoosePixelFormatARB")));
        ASSERT_NE(choose, nullptr);
        const int attributes[] = {WGL_DRAW_TO_WINDOW_ARB, 1, WGL_SUPPORT_OPENGL_ARB, 1, WGL_ACCELERATION_ARB,
                                  WGL_FULL_ACCELERATION_ARB, WGL_COLOR_BITS_ARB, 24, WGL_ALPHA_BITS_ARB, 8,
                                  WGL_DEPTH_BITS_ARB, 16, WGL_STENCIL_BITS_ARB, 0, WGL_DOUBLE_BUFFER_ARB, 1,
                                  WGL_SAMPLE_BUFFERS_ARB, c.asked > 0 ? 1 : 0, WGL_SAMPLES_ARB, c.asked, 0};
        const FLOAT none[] = {0, 0};
        int format = -7;
        UINT count = 99;
        EXPECT_TRUE(choose(dc, attributes, none, 1, &format, &count));
        if (c.samplesFound < 0) {
            EXPECT_EQ(count, 0u) << c.support << " " << c.asked;
            EXPECT_EQ(format, -7);
        } else {
            EXPECT_EQ(count, 1u) << c.support << " " << c.asked;
            EXPECT_EQ(StandIn::GetPixelFormatSamples(format), c.samplesFound);
        }
    }
    const auto choose = reinterpret_cast<PFNWGLCHOOSEPIXELFORMATARBPROC>(
        reinterpret_cast<void (*)()>(wglGetProcAddress("wglChoosePixelFormatARB")));
    const int unknown[] = {0x7777, 1, 0};
    int format = 0;
    UINT count = 0;
    EXPECT_FALSE(choose(dc, unknown, nullptr, 1, &format, &count));
    std::vector<int> endless(2 * 300, WGL_SUPPORT_OPENGL_ARB);
    endless.push_back(0);
    EXPECT_FALSE(choose(dc, endless.data(), nullptr, 1, &format, &count)) << "an overlong list is refused";
    EXPECT_FALSE(choose(dc, unknown, nullptr, 1, nullptr, &count));

    StandIn::SetMultisampleSupport(-1);
    EXPECT_EQ(wglGetProcAddress("wglChoosePixelFormatARB"), nullptr) << "a driver without the extension";
    EXPECT_NE(wglGetProcAddress("glGenBuffers"), nullptr) << "later OpenGL functions come from the renderer";
    ReleaseDC(m_gl, dc);
}

TEST_F(WglTest, ASwapShowsTheRenderingInTheWindowsVisiblePart)
{
    // A sibling above covers the GL window's right part.
    HWND sibling = Child(50, 30, 40, 40);
    StandIn::PumpMessages();
    HGLRC context = MakeContext(m_gl);
    ASSERT_NE(context, nullptr);
    HDC dc = GetDC(m_gl);
    ASSERT_EQ(wglMakeCurrent(dc, context), TRUE);
    EXPECT_EQ(wglGetCurrentContext(), context);
    EXPECT_EQ(wglGetCurrentDC(), dc);
    EXPECT_NE(glGetString(GL_VERSION), nullptr);
    glClearColor(0.0f, 0.5f, 1.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(StandIn::GetWindowPixel(m_gl, 5, 5), kWhite) << "nothing shows before the swap";
    EXPECT_TRUE(SwapBuffers(dc));
    EXPECT_EQ(wglMakeCurrent(nullptr, nullptr), TRUE);
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    ReleaseDC(m_gl, dc);

    // Opaque, whatever alpha the buffer holds.
    EXPECT_TRUE(Near(StandIn::GetWindowPixel(m_gl, 5, 5), 0xFF0080FF)) << std::hex << StandIn::GetWindowPixel(m_gl, 5, 5);
    EXPECT_TRUE(Near(StandIn::GetWindowPixel(m_gl, 35, 35), 0xFF0080FF));
    EXPECT_EQ(StandIn::GetWindowPixel(m_gl, 59, 39), kWhite) << "the sibling above keeps its pixels";
    EXPECT_EQ(StandIn::GetWindowPixel(sibling, 5, 5), kWhite);
    EXPECT_EQ(StandIn::GetWindowPixel(m_top, 5, 5), kWhite) << "the parent outside the child too";
    EXPECT_TRUE(Near(StandIn::GetWindowPixel(m_top, 15, 15), 0xFF0080FF));
    EXPECT_TRUE(StandIn::CaptureWindow(m_top, OutputPath("swap.png").c_str()));
    EXPECT_TRUE(wglDeleteContext(context));
}

TEST_F(WglTest, TheBufferFollowsTheClientSizeAtEachMakeCurrent)
{
    HGLRC context = MakeContext(m_gl);
    ASSERT_TRUE(ClearAndSwap(m_gl, context, 1, 0, 0));
    SetWindowPos(m_gl, nullptr, 0, 0, 80, 60, SWP_NOMOVE | SWP_NOZORDER);
    StandIn::PumpMessages();
    ASSERT_TRUE(ClearAndSwap(m_gl, context, 0, 1, 0));
    EXPECT_TRUE(Near(StandIn::GetWindowPixel(m_gl, 79, 59), 0xFF00FF00));
    EXPECT_TRUE(Near(StandIn::GetWindowPixel(m_gl, 0, 0), 0xFF00FF00));
    EXPECT_TRUE(wglDeleteContext(context));
}

TEST_F(WglTest, AContextIsCurrentOnOneThreadAtATime)
{
    HGLRC context = MakeContext(m_gl);
    HDC dc = GetDC(m_gl);
    ASSERT_EQ(wglMakeCurrent(dc, context), TRUE);
    DWORD busyMake = 0, busyDelete = 0;
    std::thread([&] {
        HDC workerDC = GetDC(m_gl);
        EXPECT_FALSE(wglMakeCurrent(workerDC, context));
        busyMake = GetLastError();
        EXPECT_FALSE(wglDeleteContext(context));
        busyDelete = GetLastError();
        ReleaseDC(m_gl, workerDC);
    }).join();
    EXPECT_EQ(busyMake, ERROR_BUSY);
    EXPECT_EQ(busyDelete, ERROR_BUSY);
    EXPECT_EQ(wglGetCurrentContext(), context) << "the worker's failure left this thread alone";
    wglMakeCurrent(nullptr, nullptr);
    ReleaseDC(m_gl, dc);

    // Released here, it renders on the worker.
    bool drawn = false;
    HGLRC currentAfter = context;
    std::thread([&] {
        drawn = ClearAndSwap(m_gl, context, 1, 1, 0);
        currentAfter = wglGetCurrentContext();
    }).join();
    EXPECT_TRUE(drawn);
    EXPECT_EQ(currentAfter, nullptr);
    EXPECT_TRUE(Near(StandIn::GetWindowPixel(m_gl, 30, 20), 0xFFFFFF00));
    EXPECT_TRUE(wglDeleteContext(context));
}

TEST_F(WglTest, FailuresLeaveNothingCurrent)
{
    HGLRC context = MakeContext(m_gl);
    HWND plain = Child(0, 60, 20, 20); // no pixel format
    HDC dc = GetDC(m_gl);
    HDC plainDC = GetDC(plain);
    ASSERT_EQ(wglMakeCurrent(dc, context), TRUE);
    EXPECT_FALSE(wglMakeCurrent(plainDC, context));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PIXEL_FORMAT);
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_FALSE(SwapBuffers(plainDC));

    // Deleting the current context makes nothing current; its handle is dead.
    ASSERT_EQ(wglMakeCurrent(dc, context), TRUE);
    EXPECT_TRUE(wglDeleteContext(context));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_FALSE(wglMakeCurrent(dc, context));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(wglDeleteContext(context));
    ReleaseDC(plain, plainDC);
    ReleaseDC(m_gl, dc);
}

TEST_F(WglTest, AWindowDestroyedUnderItsCurrentContextLeavesTheContextUsable)
{
    HGLRC context = MakeContext(m_gl);
    HDC dc = GetDC(m_gl);
    ASSERT_EQ(wglMakeCurrent(dc, context), TRUE);
    ReleaseDC(m_gl, dc);
    DestroyWindow(m_gl);
    // The renderer still writes into the buffer it was given.
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    EXPECT_FALSE(SwapBuffers(dc));
    EXPECT_EQ(wglMakeCurrent(nullptr, nullptr), TRUE);
    EXPECT_TRUE(wglDeleteContext(context));
}

} // namespace
