#pragma once

// The native widget with a Win32 child window of its own: creation of the
// window (the framework's child class or a system control class), painting
// with optional double buffering and transparency over its parent, hit
// testing, capture, and keys that bubble up to the parent window.
#include "gui/core/CWidgetBase.h"
#include "gui/core/InputTargets.h"

#include <memory>

namespace Velk::Graphics {
class CDIBBitmap;
class I2DGraphics;
class IOffscreen;
} // namespace Velk::Graphics

namespace Velk::GUI {

class ILightWidget;

class CWidget : public CWidgetBase, public virtual ICreatableWidget
{
public:
    CWidget();
    ~CWidget() override;

    // IChildCreate
    bool CreateInLightWidget(ILightWidget* lightParent) override;
    bool CreateInWindow(IWindow* window) override;
    bool CreateUnder(IWidget* parent) override = 0;

    virtual Velk::Graphics::I2DGraphics* GetHostedGraphics() { return nullptr; }
    virtual IMouseTarget* GetMouseTarget() { return &m_nativeMouse; }
    virtual IKeyboardTarget* GetKeyboardTarget() { return &m_nativeKeyboard; }
    // Whether the point (widget coordinates) is content the mouse may hit.
    virtual bool HitTestContent(const Velk::Core::C2DPoint& point);
    // The mouse movement started a drag and drop.
    virtual void OnDragDone() {}

    bool IsTransparent() override;
    void SetSize(const Velk::Core::C2DSize& size) override;
    void SetBuffered(int mode) override;
    void SetPaintOnErase(bool paint) override { m_paintOnErase = paint; }
    void Redraw(const Velk::Core::C2DRectangle& area, bool allChildren) override;
    void PaintTo(HDC dc) override;
    void DrawTo(Velk::Graphics::IDrawSurface& surface) override;
    bool AppliesOwnOpacity() override;
    void HandleNativeEvent(INativeEvent& event) override;

    int GetBufferMode() const { return m_bufferMode; }
    // The stale part of the buffer (client pixels), or null.
    HRGN GetDirtyRegion() const { return m_dirty; }
    // Paints the region (widget pixels) of the widget into the DC: with the
    // parent's content behind a transparent widget.
    void PaintRegion(HDC dc, HRGN region);

protected:
    bool CreateChildWindow(HWND parent, bool clipChildren, bool doubleClicks, UINT classStyle);
    bool CreateControlWindow(DWORD exStyle, const char* className, const char* title, DWORD style, IWidget* parent);

private:
    void Paint();
    // PaintRegion for the window's own client DC (client pixels), whose
    // origin lies inside the frame.
    void PaintClientRegion(HDC dc, HRGN region);
    void PaintTree(HDC dc, HRGN region);
    // The mouse messages' shared steps.
    void Enter(const IMouseEvent& event);
    void TakeFocus();
    void Capture();
    void ReleaseCaptureIfIdle();
    void ReadBackPlacement();
    void DeleteDirty();
    void HandleMouse(INativeEvent& event);
    void HandleKeyDown(INativeEvent& event);

    int m_bufferMode = 0;
    std::unique_ptr<Velk::Graphics::CDIBBitmap> m_dib;
    std::unique_ptr<Velk::Graphics::IOffscreen> m_offscreen;
    HRGN m_dirty = nullptr;
    bool m_releasingCapture = false;
    CNativeMouseTarget m_nativeMouse;
    CNativeKeyboardTarget m_nativeKeyboard;
    Velk::Core::C2DRectangle m_lastDrawn;
    bool m_paintOnErase = false;
    bool m_rightDown = false;
    bool m_leftDown = false;
    bool m_middleDown = false;
};

} // namespace Velk::GUI
