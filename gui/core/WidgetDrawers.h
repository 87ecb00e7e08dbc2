#pragma once

// Painting native widgets elsewhere: one widget with its opacity into a
// device context, and a window tree into a drawing surface.
#include "core/events/TCommand.h"
#include "graphics/drawers/I2DGraphics.h"
#include "platform/win32/WinTypes.h"

#include <memory>

namespace Velk::Graphics {
class IBitmap;
}

namespace Velk::GUI {

class CWidgetBase;

class CWidgetDrawer
{
public:
    explicit CWidgetDrawer(CWidgetBase* widget);
    virtual ~CWidgetDrawer();
    CWidgetDrawer(const CWidgetDrawer&) = delete;
    CWidgetDrawer& operator=(const CWidgetDrawer&) = delete;

    // Below full opacity the widget is painted into a cleared 32-bit bitmap
    // and composed with its alpha.
    virtual void Draw(HDC dc);
    virtual bool HitTest(const Velk::Core::C2DPoint& point);

    // Registers on the widget's opacity (once it is constructed).
    void Connect();
    bool HasCachedBitmap() const { return m_bitmap != nullptr; }

private:
    void OnOpacityChanged();

    CWidgetBase* m_widget;
    std::unique_ptr<Velk::Graphics::IBitmap> m_bitmap;
    Velk::Core::TCommand<CWidgetDrawer> m_opacityListener;
    bool m_connected = false;
};

class CRecursiveWidgetDrawer : public Velk::Graphics::I2DDrawer
{
public:
    explicit CRecursiveWidgetDrawer(CWidgetBase* widget) : m_widget(widget) {}
    void Draw(Velk::Graphics::IDrawSurface& surface) override;
    bool HitTest(const Velk::Core::C2DPoint& point) override;
    bool SetOpacity(double) override { return false; }

private:
    CWidgetBase* m_widget;
};

// Draws a window and its visible children into a surface.
void DrawWindowTree(HWND window, Velk::Graphics::IDrawSurface& surface);

} // namespace Velk::GUI
