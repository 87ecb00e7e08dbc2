#pragma once

// Widgets and targets the GUI tests build on: a child widget that hosts a
// colour fill, and targets that record what reaches them.
#include "graphics/drawers/CTextDrawer.h"
#include "gui/core/CWidget.h"
#include "gui/core/InputTargets.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace Velk::Test {

// Counts its runs and remembers the thread of the last one.
struct CCountingCommand : Velk::Core::ICommand
{
    void Execute() override
    {
        ++runs;
        thread = GetCurrentThreadId();
    }
    std::atomic<int> runs{0};
    std::atomic<DWORD> thread{0};
};

// Every message an object processed (listen on its native events).
struct CMessageLog : Velk::Core::TIArgCommand<const Velk::GUI::IEvent&>
{
    void Execute(const Velk::GUI::IEvent& event) override
    {
        messages.push_back(event.GetNativeEvent().GetMessage());
    }
    size_t Count(UINT message) const { return size_t(std::count(messages.begin(), messages.end(), message)); }
    std::vector<UINT> messages;
};

// A colour fill that can refuse opacity (so that its widget is composed
// through a bitmap) and can let the mouse through where it is not hit.
class CTestFill : public Velk::Graphics::CColorDrawer
{
public:
    CTestFill(const Velk::Graphics::CColor3& color, bool hittable, bool takesOpacity = true, bool transparent = false)
        : CColorDrawer(color, hittable), m_takesOpacity(takesOpacity), m_transparent(transparent)
    {
    }
    bool SetOpacity(double opacity) override { return m_takesOpacity && CColorDrawer::SetOpacity(opacity); }
    bool IsTransparent() override { return m_transparent || CColorDrawer::IsTransparent(); }
    void SetScaleFactor(double scale) override { scaleFactor = scale; }
    void Draw(Velk::Graphics::IDrawSurface& surface) override
    {
        ++draws;
        CColorDrawer::Draw(surface);
    }

    int draws = 0;
    double scaleFactor = 0;

private:
    bool m_takesOpacity;
    bool m_transparent;
};

class CRecordingMouseTarget : public Velk::GUI::CMouseTarget
{
public:
    bool OnButtonDown(const Velk::GUI::IMouseEvent& e) override { return Log("down", e); }
    bool OnButtonUp(const Velk::GUI::IMouseEvent& e) override { return Log("up", e); }
    bool OnClick(const Velk::GUI::IMouseEvent& e) override { return Log("click", e); }
    bool OnDoubleClick(const Velk::GUI::IMouseEvent& e) override { return Log("double", e); }
    bool OnRightButtonDown(const Velk::GUI::IMouseEvent& e) override { return Log("rdown", e); }
    bool OnRightButtonUp(const Velk::GUI::IMouseEvent& e) override { return Log("rup", e); }
    bool OnRightClick(const Velk::GUI::IMouseEvent& e) override { return Log("rclick", e); }
    bool OnMouseEnter(const Velk::GUI::IMouseEvent& e) override { return Log("enter", e); }
    bool OnMouseMove(const Velk::GUI::IMouseEvent& e) override { return Log("move", e); }
    bool OnMouseHover(const Velk::GUI::IMouseEvent& e) override { return Log("hover", e); }
    bool OnMouseLeave(const Velk::GUI::IEvent&) override
    {
        calls.push_back("leave");
        return true;
    }
    bool OnMouseWheel(const Velk::GUI::IMouseWheelEvent& e) override
    {
        calls.push_back("wheel " + std::to_string(e.GetDelta()));
        return true;
    }
    bool KeepsMouseDrag() override { return keepsDrag; }

    std::vector<std::string> calls;
    bool keepsDrag = false;

private:
    bool Log(const char* what, const Velk::GUI::IMouseEvent& e)
    {
        const auto p = e.GetPosition();
        calls.push_back(std::string(what) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
        return true;
    }
};

class CRecordingKeyboardTarget : public Velk::GUI::CKeyboardTarget
{
public:
    bool OnKeyDown(const Velk::GUI::IKeyEvent& e) override
    {
        calls.push_back(e.GetText() ? std::string("char ") + e.GetText() : "key " + std::to_string(e.GetKeyCode()));
        return true;
    }
    bool OnKeyUp(const Velk::GUI::IKeyEvent& e) override
    {
        calls.push_back("keyup " + std::to_string(e.GetKeyCode()));
        return true;
    }
    bool WantsKey(const Velk::GUI::IKeyEvent& e) override
    {
        return e.GetKeyCode() == 0 ? wantsCharacters : wantedKey == e.GetKeyCode();
    }
    bool OnSetFocus(const Velk::GUI::IEvent&) override
    {
        calls.push_back("setfocus");
        return true;
    }
    bool OnKillFocus(const Velk::GUI::IEvent&) override
    {
        calls.push_back("killfocus");
        return true;
    }

    std::vector<std::string> calls;
    bool wantsCharacters = false;
    int wantedKey = -1;
};

// A child widget that shows a colour fill.
class CColorWidget : public Velk::GUI::CWidget
{
public:
    explicit CColorWidget(const Velk::Graphics::CColor3& color, bool hittable = true, bool takesOpacity = true,
                          bool transparent = false)
        : fill(color, hittable, takesOpacity, transparent)
    {
    }
    ~CColorWidget() override { DestroySystemObject(); }

    bool CreateUnder(Velk::GUI::IWidget* parent) override
    {
        return CreateChildWindow(parent ? parent->GetHandle() : nullptr, clipChildren, doubleClicks, 0);
    }
    Velk::Graphics::I2DGraphics* GetHostedGraphics() override { return hosted ? &fill : nullptr; }
    Velk::GUI::IMouseTarget* GetMouseTarget() override
    {
        return mouse ? static_cast<Velk::GUI::IMouseTarget*>(mouse) : CWidget::GetMouseTarget();
    }
    Velk::GUI::IKeyboardTarget* GetKeyboardTarget() override
    {
        return keyboard ? static_cast<Velk::GUI::IKeyboardTarget*>(keyboard) : CWidget::GetKeyboardTarget();
    }

    CTestFill fill;
    bool hosted = true;
    bool clipChildren = false;
    bool doubleClicks = false;
    CRecordingMouseTarget* mouse = nullptr;
    CRecordingKeyboardTarget* keyboard = nullptr;
};

} // namespace Velk::Test
