#pragma once

// A custom widget object for the wrapper's tests: a GDI colour fill whose
// left half is hit, a keyboard handler and a mouse target that log.
#include "gui/custom/ICustomWidget.h"
#include "platform/win32/WinGdi.h"
#include "platform/win32/WinUser.h"
#include "tests/gui/LightTestWidgets.h"

namespace Velk::Test {

// Fills its area with one colour through GDI; the left half is hit.
class CTestCustomDrawer : public Velk::AppEngine::ICustomWidgetDrawer
{
public:
    int GetWidth() override { return preferred.width; }
    int GetHeight() override { return preferred.height; }
    void SetWidth(int w) override { size.width = w; }
    void SetHeight(int h) override { size.height = h; }
    void Draw(HDC dc, double sx, double sy) override
    {
        scaleX = sx;
        scaleY = sy;
        ++draws;
        const RECT r{0, 0, int(size.width * sx), int(size.height * sy)};
        HBRUSH brush = CreateSolidBrush(color);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    }
    bool IsTransparent() override { return transparent; }
    bool HitTest(int x, int) override { return x < size.width / 2; }

    Velk::Core::C2DSize preferred{-1, -1};
    Velk::Core::C2DSize size;
    COLORREF color = RGB(20, 160, 60);
    bool transparent = false;
    double scaleX = 0;
    double scaleY = 0;
    int draws = 0;
};

class CTestCustomKeys : public Velk::AppEngine::ICustomWidgetKeyboardHandler
{
public:
    explicit CTestCustomKeys(CLog* log) : m_log(log) {}
    bool WantsKey(const Velk::GUI::IKeyEvent&) override { return wants; }
    bool OnKeyDown(const Velk::GUI::IKeyEvent&) override { return Log("custom down", handles); }
    bool OnKeyUp(const Velk::GUI::IKeyEvent&) override { return Log("custom up", handles); }
    void OnSetFocus(const Velk::GUI::IEvent&) override { Log("custom setfocus", true); }
    void OnKillFocus(const Velk::GUI::IEvent&) override { Log("custom killfocus", true); }

    bool wants = false;
    bool handles = false;

private:
    bool Log(const char* what, bool answer)
    {
        m_log->push_back(what);
        return answer;
    }
    CLog* m_log;
};

// Answers true only for button presses.
class CPressesOnly : public CNamedMouseTarget
{
public:
    explicit CPressesOnly(CLog* log) : CNamedMouseTarget("custom", log) {}
    bool OnButtonUp(const Velk::GUI::IMouseEvent& e) override
    {
        CNamedMouseTarget::OnButtonUp(e);
        return false;
    }
};

class CTestCustomWidget : public Velk::AppEngine::ICustomWidget
{
public:
    CTestCustomWidget(CLog* log, bool withDrawer, bool withKeys, bool withMouse, bool* destroyed = nullptr)
        : keys(log), mouse(log), m_destroyed(destroyed), m_drawer(withDrawer), m_keys(withKeys), m_mouse(withMouse)
    {
    }
    ~CTestCustomWidget() override
    {
        if (m_destroyed)
            *m_destroyed = true;
    }
    void* SetContext(void* context) override
    {
        void* old = m_context;
        m_context = context;
        return old;
    }
    bool Connect(Velk::AppEngine::IAppGuiConnect*) override { return true; }
    void Disconnect() override { ++disconnects; }
    Velk::AppEngine::ICustomWidgetDrawer* GetDrawer() override { return m_drawer ? &drawer : nullptr; }
    Velk::AppEngine::ICustomWidgetKeyboardHandler* GetKeyboardHandler() override { return m_keys ? &keys : nullptr; }
    Velk::GUI::IMouseTarget* GetMouseHandler() override { return m_mouse ? &mouse : nullptr; }

    CTestCustomDrawer drawer;
    CTestCustomKeys keys;
    CPressesOnly mouse;
    int disconnects = 0;

private:
    bool* m_destroyed;
    void* m_context = nullptr;
    bool m_drawer;
    bool m_keys;
    bool m_mouse;
};

} // namespace Velk::Test
