#pragma once

// Links between the stand-in's GDI files.
#include "platform/win32/internal/GdiObjects.h"

namespace Velk::Platform::Detail {

// The stock 1 x 1 monochrome bitmap that fresh memory DCs hold.
HBITMAP GetStockBitmap();
// Stock fonts (SYSTEM_FONT, DEFAULT_GUI_FONT), made on first use.
HFONT GetStockFont(int index);
// The DEFAULT_GUI_FONT face at a DPI (the stock font itself at 96), kept
// for the process as stock fonts are.
HFONT GetGuiFontForDpi(UINT dpi);
// The window code gives window DCs their target (the window's backing store).
void SetWindowDCTargetProvider(DCTargetProvider provider);
// Makes a DC of a window (or the screen for the desktop window).
HDC CreateWindowDC(HWND window, bool screen);

} // namespace Velk::Platform::Detail
