#pragma once

// Control and inspection of the stand-in's OpenGL part, for tests only.
#include "platform/win32/WinTypes.h"

namespace Velk::Platform::Test {

// The multisampled pixel formats the driver offers: 4 (formats with 4 and
// with 2 samples), 2 (only 2), 0 (none: wglChoosePixelFormatARB finds
// nothing) or -1 (no extension: wglGetProcAddress does not know
// "wglChoosePixelFormatARB"). The default is 4. Returns the previous value.
int SetMultisampleSupport(int maxSamples);
// Samples of a pixel format (0 for the plain one), -1 when there is no such format.
int GetPixelFormatSamples(int format);
// The pixel format set on a window, 0 when none was.
int GetWindowPixelFormat(HWND window);

} // namespace Velk::Platform::Test
