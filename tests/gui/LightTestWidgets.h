#pragma once

// Light widgets and helpers the light-widget, layout and custom-widget tests
// build on: a colour-fill light widget whose input is written to a shared
// log under its name, a stand-in input manager, and an event to hand to
// targets directly.
#include "graphics/drawers/TextMeasuring.h"
#include "graphics/fonts/SystemFonts.h"
#include "core/containers/TStdConstValueIterator.h"
#include "gui/dragdrop/DragDropBases.h"
#include "gui/dragdrop/DragDropEvents.h"
#include "gui/lightwidgets/CGraphicsLightWidget.h"
#include "tests/gui/GuiFixture.h"
#include "tests/gui/TestWidgets.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace Velk::Test {

using CLog = std::vector<std::string>;

// A drop target that takes the formats it is named with.
class CNamedTarget : public Velk::GUI::CDragDropTargetBase
{
public:
    explicit CNamedTarget(std::vector<std::string> names) : m_names(std::move(names)) {}
    Velk::GUI::FormatNamesIterator* BuildSupportedTypesIterator() override
    {
        return new Velk::Containers::TStdConstValueIterator<std::vector<std::string>>(m_names);
    }

private:
    std::vector<std::string> m_names;
};

// "name what x,y" for every mouse call.
class CNamedMouseTarget : public Velk::GUI::CMouseTarget
{
public:
    CNamedMouseTarget(const char* name, CLog* log) : m_name(name), m_log(log) {}

    bool OnButtonDown(const Velk::GUI::IMouseEvent& e) override { return Log("down", &e); }
    bool OnButtonUp(const Velk::GUI::IMouseEvent& e) override { return Log("up", &e); }
    bool OnClick(const Velk::GUI::IMouseEvent& e) override { return Log("click", &e); }
    bool OnDoubleClick(const Velk::GUI::IMouseEvent& e) override { return Log("double", &e); }
    bool OnRightButtonDown(const Velk::GUI::IMouseEvent& e) override { return Log("rdown", &e); }
    bool OnRightButtonUp(const Velk::GUI::IMouseEvent& e) override { return Log("rup", &e); }
    bool OnRightClick(const Velk::GUI::IMouseEvent& e) override { return Log("rclick", &e); }
    bool OnMouseEnter(const Velk::GUI::IMouseEvent& e) override { return Log("enter", &e); }
    bool OnMouseMove(const Velk::GUI::IMouseEvent& e) override { return Log("move", &e); }
    bool OnMouseHover(const Velk::GUI::IMouseEvent& e) override { return Log("hover", &e); }
    bool OnMouseLeave(const Velk::GUI::IEvent&) override { return Log("leave", nullptr); }
    bool OnMouseWheel(const Velk::GUI::IMouseWheelEvent& e) override
    {
        m_log->push_back(m_name + " wheel " + std::to_string(e.GetDelta()));
        return true;
    }
    bool KeepsMouseDrag() override { return keepsDrag; }

    bool keepsDrag = false;

private:
    bool Log(const char* what, const Velk::GUI::IMouseEvent* e)
    {
        std::string line = m_name + " " + what;
        if (e) {
            const auto p = e->GetPosition();
            line += " " + std::to_string(p.x) + "," + std::to_string(p.y);
        }
        m_log->push_back(line);
        return true;
    }

    std::string m_name;
    CLog* m_log;
};

class CNamedKeyboardTarget : public Velk::GUI::CKeyboardTarget
{
public:
    CNamedKeyboardTarget(const char* name, CLog* log) : m_name(name), m_log(log) {}

    bool OnKeyDown(const Velk::GUI::IKeyEvent& e) override
    {
        m_log->push_back(m_name + (e.GetText() ? std::string(" char ") + e.GetText()
                                               : " key " + std::to_string(e.GetKeyCode())));
        return true;
    }
    bool OnKeyUp(const Velk::GUI::IKeyEvent& e) override
    {
        m_log->push_back(m_name + " keyup " + std::to_string(e.GetKeyCode()));
        return true;
    }
    bool WantsKey(const Velk::GUI::IKeyEvent&) override { return true; }
    bool OnSetFocus(const Velk::GUI::IEvent&) override
    {
        m_log->push_back(m_name + " setfocus");
        return true;
    }
    bool OnKillFocus(const Velk::GUI::IEvent&) override
    {
        m_log->push_back(m_name + " killfocus");
        return true;
    }

private:
    std::string m_name;
    CLog* m_log;
};

// A colour fill of a size; its input goes to the log under its name.
class CTestLightWidget : public Velk::GUI::LightWidgets::CGraphicsLightWidget
{
public:
    CTestLightWidget(const char* name, CLog* log, const Velk::Core::C2DSize& size,
                     const Velk::Graphics::CColor3& color = {128, 128, 128}, bool takesOpacity = true,
                     bool transparent = false)
        : CGraphicsLightWidget(new CTestFill(color, true, takesOpacity, transparent), true), mouse(name, log),
          keys(name, log)
    {
        SetSize(size);
    }

    CTestFill& Fill() { return static_cast<CTestFill&>(*GetGraphics()); }
    Velk::GUI::IMouseTarget& GetUserMouseTarget() override { return mouse; }
    Velk::GUI::IKeyboardTarget& GetUserKeyboardTarget() override { return keys; }
    using CLightWidget::InvalidateRect;
    using CLightWidget::UpdateWidgetState;

    CNamedMouseTarget mouse;
    CNamedKeyboardTarget keys;
};

// Focus as the adapter's manager keeps it, without a window; drop types
// counted by name.
class CStubInputManager : public Velk::GUI::IInputManager
{
public:
    Velk::GUI::ILightWidget* SetFocus(Velk::GUI::ILightWidget* widget) override
    {
        Velk::GUI::ILightWidget* old = focus;
        focus = widget;
        if (old && old != widget)
            old->GetKeyboardTarget().OnKillFocus(Velk::GUI::CDragDropMouseEvent(0, {}));
        if (widget)
            widget->GetKeyboardTarget().OnSetFocus(Velk::GUI::CDragDropMouseEvent(0, {}));
        return old;
    }
    Velk::GUI::ILightWidget* GetFocus() override { return focus; }
    void UpdateFocusOnHover() override { ++hoverUpdates; }
    Velk::GUI::ILightWidget* SetCapture(Velk::GUI::ILightWidget* widget) override
    {
        Velk::GUI::ILightWidget* old = capture;
        capture = widget;
        return old;
    }
    Velk::GUI::ILightWidget* GetCapture() override { return capture; }
    bool IsCapturing(Velk::GUI::ILightWidget* widget) override { return widget && widget == capture; }
    void EnableDragSource(bool enable) override { dragSources += enable ? 1 : -1; }
    void RegisterDropType(const char* name, bool add) override { dropTypes[name] += add ? 1 : -1; }
    void ForgetWidget(Velk::GUI::ILightWidget* widget) override
    {
        forgotten.push_back(widget);
        if (focus == widget)
            focus = nullptr;
        if (capture == widget)
            capture = nullptr;
    }

    Velk::GUI::ILightWidget* focus = nullptr;
    Velk::GUI::ILightWidget* capture = nullptr;
    int hoverUpdates = 0;
    int dragSources = 0;
    std::map<std::string, int> dropTypes;
    std::vector<Velk::GUI::ILightWidget*> forgotten;
};

// Each channel of two 0xAARRGGBB pixels within the tolerance.
inline bool NearPixel(uint32_t a, uint32_t b, int tolerance = 2)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// A mouse event at a point with no button down.
inline Velk::GUI::CDragDropMouseEvent MouseAt(int x, int y)
{
    return Velk::GUI::CDragDropMouseEvent(0, Velk::Core::C2DPoint(x, y));
}

// The names of a widget's children in list order.
inline std::vector<Velk::GUI::ILightWidget*> ChildrenOf(Velk::GUI::ILightWidget& widget)
{
    std::vector<Velk::GUI::ILightWidget*> children;
    std::unique_ptr<Velk::GUI::LightWidgetIterator> it(widget.CreateChildrenIterator());
    for (it->First(); !it->IsDone(); it->Next())
        children.push_back(it->GetValue());
    return children;
}

// GUI tests that measure text: the shared measuring surface and the
// default font are made before the leak count starts.
class LightGuiTest : public GuiTest
{
protected:
    void SetUp() override
    {
        Velk::Graphics::DoubleRectangle extents;
        Velk::Graphics::MeasureText(extents, "x", Velk::Graphics::GetSystemMessageFont(), nullptr, 1.0);
        GuiTest::SetUp();
    }
};

} // namespace Velk::Test
