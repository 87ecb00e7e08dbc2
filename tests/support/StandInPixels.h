#pragma once

// The stand-in's pixels of a window's client area, 0x00RRGGBB, read back
// from its store after what is pending was painted.
#include "platform/win32/WinGdi.h"
#include "platform/win32/WinUser.h"

#include <cstdint>
#include <vector>

namespace VelkTest {

inline std::vector<uint32_t> ClientPixels(HWND window, int& width, int& height)
{
    RECT client {};
    GetClientRect(window, &client);
    width = client.right;
    height = client.bottom;
    UpdateWindow(window);
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::vector<uint32_t> out;
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
        const auto* p = static_cast<const uint32_t*>(bits);
        out.assign(p, p + size_t(width) * size_t(height));
        for (uint32_t& v : out)
            v &= 0xFFFFFF;
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(window, screen);
    return out;
}

} // namespace VelkTest
