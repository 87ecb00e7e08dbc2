#pragma once

// A native child widget whose window carries an OpenGL rendering context:
// the pixel format (multisampled when the driver offers it), the context's
// life with the window, the driver's identification strings, and the cycle
// in which a derived class initialises, resizes, paints and releases its
// OpenGL state, each time with the context current for one message only.
#include "core/containers/CCharString.h"
#include "core/geometry/C2DRectangle.h"
#include "gui/core/CWidget.h"
#include "platform/win32/WinGL.h"

namespace Velk::GUI::OpenGL {

class COpenGLWidgetBase : public Velk::GUI::CWidget
{
public:
    explicit COpenGLWidgetBase(bool multisampling);
    ~COpenGLWidgetBase() override;

    // Creates the window and its context, then calls InitializeGL once.
    bool CreateUnder(IWidget* parent) override;
    void HandleNativeEvent(INativeEvent& event) override;

    // GL_VENDOR, GL_RENDERER and GL_VERSION of the context, "" before it exists.
    const char* GetVendor() const { return m_vendor.GetString(); }
    const char* GetRenderer() const { return m_renderer.GetString(); }
    const char* GetVersion() const { return m_version.GetString(); }

    // Brackets OpenGL calls made outside the widget's message handlers.
    void MakeCurrent();
    void DoneCurrent();

    // Null while the window has none.
    HGLRC GetRenderingContext() const { return m_context; }
    int GetPixelFormatIndex() const { return m_pixelFormat; }

protected:
    // Each runs with the context current.
    virtual void InitializeGL() {}
    // Before the context goes with the window.
    virtual void ReleaseGL() {}
    virtual void ResizeGL() = 0;
    virtual void PaintGL() = 0;
    // After PaintGL, before the buffers are swapped; area is (0, 0, size).
    virtual void PaintGLOverlay(const Velk::Core::C2DRectangle& /*area*/) {}

private:
    bool CreateGLWindow(HWND parent);
    void OnCreate(INativeEvent& event);
    void OnDestroy(INativeEvent& event);
    void OnSize(INativeEvent& event);
    void OnPaint();
    // Tries 4, then 2 samples; on success the window is made again with
    // that format. False when that second creation failed.
    bool TryMultisampling(HWND parent, HDC& dc);

    PIXELFORMATDESCRIPTOR m_descriptor{};
    HGLRC m_context = nullptr;
    HDC m_dc = nullptr;
    int32_t m_pixelFormat = -1;
    Velk::Core::CCharString m_vendor;
    Velk::Core::CCharString m_version;
    Velk::Core::CCharString m_renderer;
    bool m_multisampling;
};

} // namespace Velk::GUI::OpenGL
