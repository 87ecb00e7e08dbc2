// Pixel formats of windows: the GDI calls and the emulated multisample
// pixel-format extension, with the test switch for what it offers.
#include "platform/win32/StandInGLTest.h"
#include "platform/win32/WinGdi.h"
#include "platform/win32/internal/GLInternal.h"
#include "platform/runtime/PlatformLocks.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>

using namespace Velk::Platform::Detail;

namespace {

using Lock = std::lock_guard<Velk::Platform::CPlatformRecursiveMutex>;

// Plain first: a request without samples gets it, one with samples the
// fewest that are enough.
constexpr CPixelFormat kFormats[] = {{0}, {2}, {4}};
constexpr int kFormatCount = int(std::size(kFormats));
// Attribute lists end with 0; anything longer is refused.
constexpr int kMaxAttributePairs = 256;

std::atomic<int> g_multisampleSupport{4};

bool IsOffered(const CPixelFormat& format)
{
    return format.samples <= std::max(MultisampleSupport(), 0);
}

bool IsValidDC(HDC dc)
{
    if (Find<CDCObject>(dc))
        return true;
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
}

// Whether a format meets one (attribute, value) criterion; false for an
// attribute we do not know (unknown is set).
bool Meets(const CPixelFormat& format, int attribute, int value, bool& unknown)
{
    const int sampleBuffers = format.samples > 0 ? 1 : 0;
    switch (attribute) {
    case WGL_DRAW_TO_WINDOW_ARB:
    case WGL_SUPPORT_OPENGL_ARB:
    case WGL_DOUBLE_BUFFER_ARB: return value != 0;
    case WGL_DRAW_TO_BITMAP_ARB:
    case WGL_SUPPORT_GDI_ARB:
    case WGL_STEREO_ARB: return value == 0;
    case WGL_ACCELERATION_ARB: return value == WGL_FULL_ACCELERATION_ARB;
    case WGL_PIXEL_TYPE_ARB: return value == WGL_TYPE_RGBA_ARB;
    case WGL_COLOR_BITS_ARB: return value <= kColorBits;
    case WGL_RED_BITS_ARB:
    case WGL_GREEN_BITS_ARB:
    case WGL_BLUE_BITS_ARB:
    case WGL_ALPHA_BITS_ARB: return value <= kAlphaBits;
    case WGL_DEPTH_BITS_ARB: return value <= kDepthBits;
    case WGL_STENCIL_BITS_ARB: return value <= kStencilBits;
    case WGL_ACCUM_BITS_ARB:
    case WGL_AUX_BUFFERS_ARB: return value <= 0;
    case WGL_SAMPLE_BUFFERS_ARB: return value <= sampleBuffers;
    case WGL_SAMPLES_ARB: return value <= format.samples;
    default: unknown = true; return false;
    }
}

BOOL ChoosePixelFormatARB(HDC dc, const int* intAttributes, const FLOAT* floatAttributes, UINT maxFormats,
                          int* formats, UINT* count)
{
    if (!IsValidDC(dc))
        return FALSE;
    if (!count || (maxFormats > 0 && !formats)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *count = 0;
    int pairs = 0;
    if (intAttributes)
        while (intAttributes[2 * pairs] != 0)
            if (++pairs > kMaxAttributePairs) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
    // No float criterion narrows our formats; the list is only checked.
    if (floatAttributes)
        for (int i = 0; floatAttributes[2 * i] != 0; ++i)
            if (i >= kMaxAttributePairs) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
    for (int index = 1; index <= kFormatCount; ++index) {
        const CPixelFormat& format = kFormats[index - 1];
        if (!IsOffered(format))
            continue;
        bool matches = true, unknown = false;
        for (int i = 0; i < pairs && matches; ++i)
            matches = Meets(format, intAttributes[2 * i], intAttributes[2 * i + 1], unknown);
        if (unknown) {
            SetLastError(ERROR_INVALID_DATA);
            return FALSE;
        }
        if (matches && *count < maxFormats)
            formats[(*count)++] = index;
    }
    return TRUE;
}

} // namespace

namespace Velk::Platform::Detail {

int PixelFormatCount()
{
    return kFormatCount;
}

const CPixelFormat* FindPixelFormat(int index)
{
    return index >= 1 && index <= kFormatCount ? &kFormats[index - 1] : nullptr;
}

int MultisampleSupport()
{
    return g_multisampleSupport.load();
}

CWindowObject* WindowOfDC(HDC dc)
{
    const CDCObject* d = Find<CDCObject>(dc);
    if (!d || d->type != CDCObject::EType::Window)
        return nullptr;
    return PeekWindowObject(d->window);
}

PROC ChoosePixelFormatARBEntry()
{
    return reinterpret_cast<PROC>(reinterpret_cast<void (*)()>(&ChoosePixelFormatARB));
}

} // namespace Velk::Platform::Detail

int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor)
{
    if (!IsValidDC(dc))
        return 0;
    if (!descriptor) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Every request is closest to the plain format: the others differ from
    // it only in samples, which a descriptor cannot ask for.
    return 1;
}

BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* /*descriptor*/)
{
    Lock lock(TableLock());
    if (!IsValidDC(dc))
        return FALSE;
    CWindowObject* w = WindowOfDC(dc);
    if (!w || !FindPixelFormat(format) || (w->pixelFormat != 0 && w->pixelFormat != format)) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    w->pixelFormat = format;
    return TRUE;
}

int GetPixelFormat(HDC dc)
{
    Lock lock(TableLock());
    if (!IsValidDC(dc))
        return 0;
    const CWindowObject* w = WindowOfDC(dc);
    if (!w || w->pixelFormat == 0) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return 0;
    }
    return w->pixelFormat;
}

int DescribePixelFormat(HDC dc, int format, UINT bytes, PIXELFORMATDESCRIPTOR* descriptor)
{
    if (!IsValidDC(dc))
        return 0;
    if (!descriptor)
        return kFormatCount;
    if (!FindPixelFormat(format) || bytes < sizeof(PIXELFORMATDESCRIPTOR)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    PIXELFORMATDESCRIPTOR d{};
    d.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    d.nVersion = 1;
    d.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    d.iPixelType = PFD_TYPE_RGBA;
    d.cColorBits = kColorBits;
    d.cRedBits = d.cGreenBits = d.cBlueBits = d.cAlphaBits = kAlphaBits;
    d.cRedShift = 16;
    d.cGreenShift = 8;
    d.cBlueShift = 0;
    d.cAlphaShift = 24;
    d.cDepthBits = kDepthBits;
    d.cStencilBits = kStencilBits;
    d.iLayerType = PFD_MAIN_PLANE;
    *descriptor = d;
    return kFormatCount;
}

namespace Velk::Platform::Test {

int SetMultisampleSupport(int maxSamples)
{
    return g_multisampleSupport.exchange(maxSamples);
}

int GetPixelFormatSamples(int format)
{
    const CPixelFormat* f = FindPixelFormat(format);
    return f ? f->samples : -1;
}

int GetWindowPixelFormat(HWND window)
{
    Lock lock(TableLock());
    const CWindowObject* w = PeekWindowObject(window);
    return w ? w->pixelFormat : 0;
}

} // namespace Velk::Platform::Test
