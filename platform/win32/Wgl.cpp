// Rendering contexts over Mesa's off-screen renderer. Each context is an
// OSMesa context; making it current binds it to its window's colour buffer
// (sized to the client area then), and SwapBuffers copies that buffer into
// the window's part of its top-level store, so pictures of the window show
// what OpenGL drew. Current contexts are per thread, as OSMesa keeps them.
#include "platform/win32/ImageLimits.h"
#include "platform/win32/WinGL.h"
#include "platform/win32/internal/GLInternal.h"
#include "platform/win32/internal/Painting.h"
#include "platform/runtime/PlatformLocks.h"

#include <GL/gl.h>
#include <GL/osmesa.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

using namespace Velk::Platform::Detail;

namespace {

using Lock = std::lock_guard<Velk::Platform::CPlatformRecursiveMutex>;

class CGLContextObject : public CObject
{
public:
    static constexpr EObjectKind kKind = EObjectKind::GLContext;
    CGLContextObject() : CObject(kKind) {}
    ~CGLContextObject() override
    {
        if (mesa)
            OSMesaDestroyContext(mesa);
    }

    OSMesaContext mesa = nullptr;
    int pixelFormat = 0;
    // While current: the thread, the window and the buffer it renders into.
    DWORD thread = 0;
    HWND window = nullptr;
    std::shared_ptr<CGLBuffer> buffer;
};

struct CCurrent
{
    HGLRC context = nullptr;
    HDC dc = nullptr;
};
thread_local CCurrent t_current;

CGLContextObject* PeekContext(HGLRC context)
{
    CObject* object = PeekObject(context);
    return object && object->GetKind() == EObjectKind::GLContext ? static_cast<CGLContextObject*>(object) : nullptr;
}

void Forget(CGLContextObject& context)
{
    context.thread = 0;
    context.window = nullptr;
    context.buffer.reset();
}

// Makes nothing current on the calling thread. Under the table lock.
void ReleaseCurrent()
{
    if (!t_current.context)
        return;
    OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
    if (CGLContextObject* c = PeekContext(t_current.context))
        Forget(*c);
    t_current = CCurrent{};
}

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// The window's buffer at its client size: the one it has, or a new one
// (contexts still current on an older one keep theirs).
std::shared_ptr<CGLBuffer> BufferFor(CWindowObject& w)
{
    const int width = std::max(1, ClientWidth(w)), height = std::max(1, ClientHeight(w));
    if (w.glBuffer && w.glBuffer->width == width && w.glBuffer->height == height)
        return w.glBuffer;
    if (!Velk::Platform::IsImageSizeAllowed(width, height))
        return nullptr;
    try {
        auto buffer = std::make_shared<CGLBuffer>();
        buffer->width = width;
        buffer->height = height;
        buffer->pixels.assign(size_t(width) * size_t(height) * 4, 0);
        w.glBuffer = buffer;
        return buffer;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Copies a buffer into the window's visible client area in its store,
// opaque, as the screen shows an OpenGL window.
void Present(const CDCObject& dc, const CGLBuffer& buffer)
{
    CDCObject probe; // the window's DC without the clip of a paint
    probe.type = CDCObject::EType::Window;
    probe.window = dc.window;
    probe.targetProvider = dc.targetProvider;
    CDCTarget target;
    if (!probe.GetTarget(target) || !target.bitmap || !target.bitmap->bits || target.bitmap->bitsPerPixel != 32)
        return;
    pixman_region32_t clip;
    pixman_region32_init(&clip);
    probe.GetEffectiveClip(target, clip);
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(&clip, &count);
    const CBitmapObject& store = *target.bitmap;
    for (int i = 0; i < count; ++i) {
        const int x1 = std::max(boxes[i].x1, 0), y1 = std::max(boxes[i].y1, 0);
        const int x2 = std::min({boxes[i].x2, buffer.width, store.width - target.offsetX});
        const int y2 = std::min({boxes[i].y2, buffer.height, store.height - target.offsetY});
        for (int y = y1; y < y2; ++y) {
            if (y + target.offsetY < 0)
                continue;
            const uint8_t* source = buffer.pixels.data() + (size_t(y) * size_t(buffer.width) + size_t(x1)) * 4;
            uint8_t* row = store.Row(y + target.offsetY);
            for (int x = x1; x < x2; ++x, source += 4) {
                if (x + target.offsetX < 0)
                    continue;
                uint32_t pixel;
                std::memcpy(&pixel, source, 4); // B, G, R, A in memory: 0xAARRGGBB
                pixel |= 0xFF000000u;
                std::memcpy(row + size_t(x + target.offsetX) * 4, &pixel, 4);
            }
        }
    }
    pixman_region32_fini(&clip);
}

} // namespace

HGLRC wglCreateContext(HDC dc)
{
    int format = 0;
    {
        Lock lock(TableLock());
        const CWindowObject* w = WindowOfDC(dc);
        if (!w) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        format = w->pixelFormat;
    }
    if (format == 0) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return nullptr;
    }
    auto context = std::make_unique<CGLContextObject>();
    context->mesa = OSMesaCreateContextExt(OSMESA_BGRA, kDepthBits, kStencilBits, 0, nullptr);
    if (!context->mesa) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    context->pixelFormat = format;
    return static_cast<HGLRC>(AddObject(std::move(context)));
}

BOOL wglDeleteContext(HGLRC context)
{
    std::unique_ptr<CObject> removed;
    {
        Lock lock(TableLock());
        CGLContextObject* c = Find<CGLContextObject>(context);
        if (!c)
            return Fail(ERROR_INVALID_HANDLE);
        if (c->thread != 0 && c->thread != GetCurrentThreadId())
            return Fail(ERROR_BUSY);
        if (t_current.context == context)
            ReleaseCurrent();
        removed = RemoveObject(context);
    }
    return TRUE;
}

BOOL wglMakeCurrent(HDC dc, HGLRC context)
{
    Lock lock(TableLock());
    if (!context) {
        ReleaseCurrent();
        return TRUE;
    }
    auto fail = [](DWORD error) {
        ReleaseCurrent();
        return Fail(error);
    };
    CGLContextObject* c = Find<CGLContextObject>(context);
    if (!c)
        return fail(ERROR_INVALID_HANDLE);
    if (c->thread != 0 && c->thread != GetCurrentThreadId())
        return fail(ERROR_BUSY);
    CWindowObject* w = WindowOfDC(dc);
    if (!w)
        return fail(ERROR_INVALID_HANDLE);
    if (w->pixelFormat != c->pixelFormat)
        return fail(ERROR_INVALID_PIXEL_FORMAT);
    std::shared_ptr<CGLBuffer> buffer = BufferFor(*w);
    if (!buffer)
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    if (!OSMesaMakeCurrent(c->mesa, buffer->pixels.data(), GL_UNSIGNED_BYTE, buffer->width, buffer->height))
        return fail(ERROR_INVALID_OPERATION);
    OSMesaPixelStore(OSMESA_Y_UP, 0);
    if (t_current.context && t_current.context != context)
        if (CGLContextObject* previous = PeekContext(t_current.context))
            Forget(*previous);
    c->thread = GetCurrentThreadId();
    c->window = w->handle;
    c->buffer = std::move(buffer);
    t_current = CCurrent{context, dc};
    return TRUE;
}

HGLRC wglGetCurrentContext()
{
    return t_current.context;
}

HDC wglGetCurrentDC()
{
    return t_current.dc;
}

PROC wglGetProcAddress(const char* name)
{
    if (!name)
        return nullptr;
    if (std::strcmp(name, "wglChoosePixelFormatARB") == 0)
        return MultisampleSupport() >= 0 ? ChoosePixelFormatARBEntry() : nullptr;
    if (std::strncmp(name, "wgl", 3) == 0)
        return nullptr;
    return reinterpret_cast<PROC>(OSMesaGetProcAddress(name));
}

BOOL SwapBuffers(HDC dc)
{
    // What the calling thread drew reaches its buffer only when finished.
    if (t_current.context)
        glFinish();
    Lock lock(TableLock());
    const CDCObject* d = Find<CDCObject>(dc);
    if (!d || d->type != CDCObject::EType::Window)
        return Fail(ERROR_INVALID_HANDLE);
    const CWindowObject* w = PeekWindowObject(d->window);
    if (!w)
        return Fail(ERROR_INVALID_HANDLE);
    if (w->pixelFormat == 0)
        return Fail(ERROR_INVALID_PIXEL_FORMAT);
    std::shared_ptr<CGLBuffer> buffer = w->glBuffer;
    if (const CGLContextObject* c = PeekContext(t_current.context); c && c->window == w->handle)
        buffer = c->buffer;
    if (buffer) {
        Present(*d, *buffer);
        TellPresenterOfPaint(*d);
    }
    return TRUE;
}
