#pragma once

// Links between the stand-in's pixel formats and its WGL contexts.
#include "platform/win32/WinGL.h"
#include "platform/win32/internal/WindowObjects.h"

#include <cstdint>
#include <vector>

namespace Velk::Platform::Detail {

// What a window's contexts render into: 32-bit BGRA rows, top row first,
// sized to the client area when a context is made current.
struct CGLBuffer
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// The formats every window offers: RGBA with alpha, depth and stencil,
// double-buffered, without samples or with 4 or with 2 (the renderer has no
// multisampling: those formats render as the plain one).
struct CPixelFormat
{
    int samples;
};
constexpr int kColorBits = 32;
constexpr int kAlphaBits = 8;
constexpr int kDepthBits = 24;
constexpr int kStencilBits = 8;

int PixelFormatCount();
// Null outside 1 .. PixelFormatCount().
const CPixelFormat* FindPixelFormat(int index);
// The most samples wglChoosePixelFormatARB finds (4, 2 or 0), or -1 when
// the extension is missing.
int MultisampleSupport();
// wglChoosePixelFormatARB, which only wglGetProcAddress hands out.
PROC ChoosePixelFormatARBEntry();

// The live window a window DC draws on, or null (memory and screen DCs
// included). Under the table lock.
CWindowObject* WindowOfDC(HDC dc);

} // namespace Velk::Platform::Detail
