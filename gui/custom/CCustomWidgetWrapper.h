#pragma once

// A custom widget as a normal member of a light-widget tree: its size and
// drawing go through a drawer that hands it a device context, its input
// through targets that ask it first.
#include "datamodel/links/IDisconnect.h"
#include "graphics/drawers/C2DGraphicsBase.h"
#include "gui/custom/ICustomWidget.h"
#include "gui/lightwidgets/CLightWidget.h"

#include <memory>

namespace Velk::AppEngine {

class CCustomWidgetGraphics : public Velk::Graphics::C2DGraphicsBase
{
public:
    explicit CCustomWidgetGraphics(ICustomWidget* widget) : m_widget(widget) {}

    // Draws through the surface's device context, following its translation
    // and clip.
    void Draw(Velk::Graphics::IDrawSurface& surface) override;
    bool HitTest(const Velk::Core::C2DPoint& point) override;
    bool SetOpacity(double) override { return false; }
    // Handed to the drawer too.
    void SetSize(const Velk::Core::C2DSize& size) override;
    bool IsTransparent() override;

    void Forget() { m_widget = nullptr; }

private:
    ICustomWidgetDrawer* Drawer() const { return m_widget ? m_widget->GetDrawer() : nullptr; }

    ICustomWidget* m_widget;
};

// The custom widget's mouse target answers first; what it leaves goes on.
class CCustomWidgetMouseHandler : public Velk::GUI::CMouseTarget
{
public:
    CCustomWidgetMouseHandler(ICustomWidget* widget, Velk::GUI::IMouseTarget* inner)
        : CMouseTarget(inner), m_widget(widget)
    {
    }

    bool OnButtonDown(const Velk::GUI::IMouseEvent& e) override;
    bool OnButtonUp(const Velk::GUI::IMouseEvent& e) override;
    bool OnClick(const Velk::GUI::IMouseEvent& e) override;
    bool OnDoubleClick(const Velk::GUI::IMouseEvent& e) override;
    bool OnRightButtonDown(const Velk::GUI::IMouseEvent& e) override;
    bool OnRightButtonUp(const Velk::GUI::IMouseEvent& e) override;
    bool OnRightClick(const Velk::GUI::IMouseEvent& e) override;
    bool OnRightDoubleClick(const Velk::GUI::IMouseEvent& e) override;
    bool OnMouseEnter(const Velk::GUI::IMouseEvent& e) override;
    bool OnMouseMove(const Velk::GUI::IMouseEvent& e) override;
    bool OnMouseHover(const Velk::GUI::IMouseEvent& e) override;
    bool OnMouseLeave(const Velk::GUI::IEvent& e) override;
    bool KeepsMouseDrag() override;
    bool KeepsMouseDrag(const Velk::GUI::IMouseEvent& e) override;
    bool OnMouseWheel(const Velk::GUI::IMouseWheelEvent& e) override;

    void Forget() { m_widget = nullptr; }

private:
    Velk::GUI::IMouseTarget* Handler() const { return m_widget ? m_widget->GetMouseHandler() : nullptr; }

    ICustomWidget* m_widget;
};

class CCustomWidgetKeyboardHandler : public Velk::GUI::CKeyboardTarget
{
public:
    CCustomWidgetKeyboardHandler(ICustomWidget* widget, Velk::GUI::IKeyboardTarget* inner)
        : CKeyboardTarget(inner), m_widget(widget)
    {
    }

    bool OnKeyDown(const Velk::GUI::IKeyEvent& e) override;
    bool OnKeyUp(const Velk::GUI::IKeyEvent& e) override;
    // A handler decides alone, even when it answers false.
    bool WantsKey(const Velk::GUI::IKeyEvent& e) override;
    bool OnSetFocus(const Velk::GUI::IEvent& e) override;
    bool OnKillFocus(const Velk::GUI::IEvent& e) override;

    void Forget() { m_widget = nullptr; }

private:
    ICustomWidgetKeyboardHandler* Handler() const { return m_widget ? m_widget->GetKeyboardHandler() : nullptr; }

    ICustomWidget* m_widget;
};

class CCustomWidgetWrapper : public Velk::GUI::CLightWidget,
                             public virtual IAppGuiNotifier,
                             public virtual Velk::Core::IDisconnect
{
public:
    // Owns the custom widget from here on.
    explicit CCustomWidgetWrapper(ICustomWidget* widget);
    ~CCustomWidgetWrapper() override;

    ICustomWidget* GetCustomWidget() const { return m_widget.get(); }

    Velk::Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
    Velk::GUI::IKeyboardTarget& GetUserKeyboardTarget() override { return m_keyboard; }
    Velk::GUI::IMouseTarget& GetUserMouseTarget() override { return m_mouse; }

    // IAppGuiNotifier: repaints come only from here, and a new size reaches
    // the light widget through GetSize alone (no size event, no repaint).
    using CLightWidget::Invalidate;
    void Invalidate(int x, int y, int width, int height) override;
    void UpdateSize() override;
    // IDisconnect
    void Disconnect() override;

private:
    std::unique_ptr<ICustomWidget> m_widget;
    CCustomWidgetGraphics m_graphics;
    CCustomWidgetMouseHandler m_mouse;
    CCustomWidgetKeyboardHandler m_keyboard;
};

} // namespace Velk::AppEngine
