#include "gui/opengl/COpenGLWidgetBase.h"

#include "gui/core/Win32Events.h"

#include <GL/gl.h>

#include <cstring>

namespace Velk::GUI::OpenGL {

namespace {

// The context current on a DC of the window for one scope; nothing is
// current and the DC is released afterwards, even when a handler throws.
class CCurrentScope
{
public:
    CCurrentScope(HWND window, HGLRC context) : m_window(window), m_dc(::GetDC(window))
    {
        m_current = wglMakeCurrent(m_dc, context);
    }
    ~CCurrentScope()
    {
        wglMakeCurrent(nullptr, nullptr);
        if (m_dc)
            ReleaseDC(m_window, m_dc);
    }
    CCurrentScope(const CCurrentScope&) = delete;
    CCurrentScope& operator=(const CCurrentScope&) = delete;

    HDC GetDC() const { return m_dc; }
    BOOL IsCurrent() const { return m_current; }

private:
    HWND m_window;
    HDC m_dc;
    BOOL m_current = FALSE;
};

class CPaintScope
{
public:
    explicit CPaintScope(HWND window) : m_window(window) { m_dc = BeginPaint(window, &m_paint); }
    ~CPaintScope()
    {
        wglMakeCurrent(nullptr, nullptr);
        EndPaint(m_window, &m_paint);
    }
    CPaintScope(const CPaintScope&) = delete;
    CPaintScope& operator=(const CPaintScope&) = delete;

    HDC GetDC() const { return m_dc; }

private:
    HWND m_window;
    HDC m_dc = nullptr;
    PAINTSTRUCT m_paint{};
};

const char* GetGLString(GLenum name)
{
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

} // namespace

COpenGLWidgetBase::COpenGLWidgetBase(bool multisampling) : m_multisampling(multisampling)
{
    // The window shows its own double-buffered surface.
    SetBuffered(0);
}

COpenGLWidgetBase::~COpenGLWidgetBase()
{
    // Here the context is still released through this class's handling;
    // the base only detaches the window.
    DestroySystemObject();
}

bool COpenGLWidgetBase::CreateGLWindow(HWND parent)
{
    return CreateChildWindow(parent, true, false, CS_OWNDC);
}

bool COpenGLWidgetBase::CreateUnder(IWidget* parent)
{
    m_descriptor = PIXELFORMATDESCRIPTOR{};
    m_descriptor.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    m_descriptor.nVersion = 1;
    m_descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    m_descriptor.iPixelType = PFD_TYPE_RGBA;
    m_descriptor.cColorBits = 32;
    m_descriptor.cDepthBits = 32;
    m_descriptor.iLayerType = PFD_MAIN_PLANE;
    m_pixelFormat = -1;

    const HWND parentWindow = parent ? parent->GetHandle() : nullptr;
    bool created = CreateGLWindow(parentWindow);
    if (!created)
        return false;
    HDC dc = GetDC(m_window);
    wglMakeCurrent(dc, m_context);
    m_vendor = GetGLString(GL_VENDOR);
    m_renderer = GetGLString(GL_RENDERER);
    m_version = GetGLString(GL_VERSION);
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (m_multisampling && extensions && std::strstr(extensions, "GL_ARB_multisample"))
        created = TryMultisampling(parentWindow, dc);
    if (m_context && dc)
        InitializeGL();
    wglMakeCurrent(nullptr, nullptr);
    if (dc)
        ReleaseDC(m_window, dc);
    return created;
}

bool COpenGLWidgetBase::TryMultisampling(HWND parent, HDC& dc)
{
    // Entry points travel as a generic function pointer type.
    const auto choose = reinterpret_cast<PFNWGLCHOOSEPIXELFORMATARBPROC>(
        reinterpret_cast<void (*)()>(wglGetProcAddress("wglChoosePixelFormatARB")));
    if (!choose)
        return true;
    for (const int samples : {4, 2}) {
        const int attributes[] = {WGL_DRAW_TO_WINDOW_ARB, 1, WGL_SUPPORT_OPENGL_ARB, 1,
                                  WGL_ACCELERATION_ARB, WGL_FULL_ACCELERATION_ARB,
                                  WGL_COLOR_BITS_ARB, 24, WGL_ALPHA_BITS_ARB, 8, WGL_DEPTH_BITS_ARB, 16,
                                  WGL_STENCIL_BITS_ARB, 0, WGL_DOUBLE_BUFFER_ARB, 1,
                                  WGL_SAMPLE_BUFFERS_ARB, 1, WGL_SAMPLES_ARB, samples, 0};
        const FLOAT floatAttributes[] = {0, 0};
        UINT count = 0;
        if (!choose(dc, attributes, floatAttributes, 1, &m_pixelFormat, &count) || count == 0)
            continue;
        // A window's format is set once: the window is made again with this one.
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(m_context);
        m_context = nullptr;
        ReleaseDC(m_window, dc);
        dc = nullptr;
        DestroySystemObject();
        if (!CreateGLWindow(parent))
            return false;
        dc = GetDC(m_window);
        wglMakeCurrent(dc, m_context);
        return true;
    }
    return true;
}

void COpenGLWidgetBase::MakeCurrent()
{
    if (!m_window)
        return;
    if (!m_dc)
        m_dc = GetDC(m_window);
    wglMakeCurrent(m_dc, m_context);
}

void COpenGLWidgetBase::DoneCurrent()
{
    wglMakeCurrent(nullptr, nullptr);
    if (m_dc)
        ReleaseDC(m_window, m_dc);
    m_dc = nullptr;
}

void COpenGLWidgetBase::HandleNativeEvent(INativeEvent& event)
{
    switch (event.GetMessage()) {
    case WM_CREATE: OnCreate(event); break;
    case WM_DESTROY: OnDestroy(event); break;
    case WM_SIZE: OnSize(event); break;
    case WM_PAINT:
        // CWidget's buffered painting does not apply.
        OnPaint();
        event.SetResult(0);
        break;
    default: CWidget::HandleNativeEvent(event); break;
    }
}

void COpenGLWidgetBase::OnCreate(INativeEvent& event)
{
    CWidget::HandleNativeEvent(event);
    if (event.GetResult() == -1)
        return;
    HDC dc = GetDC(m_window);
    if (m_pixelFormat == -1)
        m_pixelFormat = ChoosePixelFormat(dc, &m_descriptor);
    SetPixelFormat(dc, m_pixelFormat, &m_descriptor);
    m_context = wglCreateContext(dc);
    ReleaseDC(m_window, dc);
    event.SetResult(0);
}

void COpenGLWidgetBase::OnDestroy(INativeEvent& event)
{
    {
        CCurrentScope current(m_window, m_context);
        ReleaseGL();
    }
    if (m_dc) {
        // A MakeCurrent left open: its DC goes with the window.
        ReleaseDC(m_window, m_dc);
        m_dc = nullptr;
    }
    if (m_context)
        wglDeleteContext(m_context);
    m_context = nullptr;
    CWidget::HandleNativeEvent(event);
}

void COpenGLWidgetBase::OnSize(INativeEvent& event)
{
    CWidget::HandleNativeEvent(event);
    CCurrentScope current(m_window, m_context);
    ResizeGL();
}

void COpenGLWidgetBase::OnPaint()
{
    CPaintScope paint(m_window);
    if (wglMakeCurrent(paint.GetDC(), m_context) != TRUE)
        return;
    PaintGL();
    Velk::Core::C2DSize size;
    GetSize(size);
    PaintGLOverlay(Velk::Core::C2DRectangle(0, 0, size.width, size.height));
    SwapBuffers(paint.GetDC());
}

} // namespace Velk::GUI::OpenGL
