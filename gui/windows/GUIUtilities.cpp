#include "gui/windows/GUIUtilities.h"

#include "core/win32/CUTF8Converter.h"
#include "core/win32/Win32UTF8Windows.h"
#include "gui/core/AsynchronousKeysFlag.h"
#include "gui/windows/Win32Dpi.h"
#include "gui/windows/DpiApi.h"
#include "gui/windows/Win32Windows.h"
#include "graphics/surface/ToolkitServices.h"
#include "platform/win32/WinBase.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace Velk::GUI {

namespace {

// A closed hand, 32 x 32, hot spot (15, 15): X black, . white, blank clear.
constexpr const char* kGrabArt[32] = {
    "", "", "", "", "", "", "", "",
    "           XX XX XX",
    "          X..X..X..XX",
    "          X........X.X",
    "        XXX..........X",
    "       X..X..........X",
    "       X.............X",
    "        X............X",
    "         X...........X",
    "         X..........X",
    "          X.........X",
    "           X.......X",
    "           X.......X",
    "           XXXXXXXXX",
    "", "", "", "", "", "", "", "", "", "", ""};

void Put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

std::vector<uint8_t> BuildGrabCursorFile()
{
    constexpr uint32_t kImageSize = 40 + 8 + 128 + 128 + 2; // two bytes of padding make the 328
    std::vector<uint8_t> file;
    Put16(file, 0);
    Put16(file, 2); // cursor
    Put16(file, 1);
    file.insert(file.end(), {32, 32, 2, 0});
    Put16(file, 15); // hot spot
    Put16(file, 15);
    Put32(file, kImageSize);
    Put32(file, 22);
    Put32(file, 40);
    Put32(file, 32);
    Put32(file, 64);
    Put16(file, 1);
    Put16(file, 1);
    for (int i = 0; i < 6; ++i)
        Put32(file, 0);
    Put32(file, 0x000000); // palette: black, white
    Put32(file, 0xFFFFFF);
    std::array<uint8_t, 128> colour{}, mask{};
    for (int y = 0; y < 32; ++y) {
        const int row = 31 - y; // bottom-up
        const char* art = kGrabArt[y];
        for (int x = 0; x < 32; ++x) {
            const char c = x < int(std::strlen(art)) ? art[x] : ' ';
            const uint8_t bit = uint8_t(0x80 >> (x & 7));
            if (c == '.')
                colour[size_t(row * 4 + x / 8)] |= bit;
            else if (c != 'X')
                mask[size_t(row * 4 + x / 8)] |= bit;
        }
    }
    file.insert(file.end(), colour.begin(), colour.end());
    file.insert(file.end(), mask.begin(), mask.end());
    file.resize(file.size() + 2, 0);
    return file;
}

HCURSOR CreateGrabCursor()
{
    size_t size = 0;
    const uint8_t* bytes = GetGrabCursorFile(size);
    WCHAR folder[260];
    WCHAR name[260];
    if (!GetTempPathW(260, folder) || !GetTempFileNameW(folder, u"CUR", 0, name))
        return nullptr;
    Velk::System::CUTF8Converter converter;
    const char* path = converter.ToUTF8(name);
    HCURSOR cursor = nullptr;
    if (FILE* f = path ? std::fopen(path, "wb") : nullptr) {
        const bool written = std::fwrite(bytes, 1, size, f) == size;
        if (std::fclose(f) == 0 && written)
            cursor = LoadCursorFromFileA(path);
    }
    DeleteFileW(name);
    return cursor;
}

} // namespace

int32_t GetKeyCode(int virtualKey)
{
    switch (virtualKey) {
    case VK_RETURN: return 1;
    case VK_SPACE: return 2;
    case VK_TAB: return 3;
    case VK_ESCAPE: return 4;
    case VK_SHIFT: return 5;
    case VK_MENU: return 6;
    case VK_LWIN:
    case VK_RWIN: return 7;
    case VK_CONTROL: return 8;
    case VK_UP: return 9;
    case VK_DOWN: return 10;
    case VK_LEFT: return 11;
    case VK_RIGHT: return 12;
    case VK_PRIOR: return 13;
    case VK_NEXT: return 14;
    case VK_INSERT: return 15;
    case VK_DELETE: return 16;
    case VK_BACK: return 17;
    default:
        if (virtualKey >= VK_F1 && virtualKey <= VK_F20)
            return 18 + (virtualKey - VK_F1);
        return 38;
    }
}

int GetModifierVirtualKey(int kind)
{
    switch (kind) {
    case 0: return VK_MENU;
    case 1: return VK_SHIFT;
    case 3: return VK_CONTROL;
    default: return 0;
    }
}

int ShowErrorMessage(HWND parent, const char* text, const char* caption)
{
    return Velk::System::Win32UTF8::MessageBoxA(parent, text, caption, MB_OK | MB_ICONERROR);
}

int ShowInfoMessage(HWND parent, const char* text, const char* caption)
{
    return Velk::System::Win32UTF8::MessageBoxA(parent, text, caption, MB_OK | MB_ICONINFORMATION);
}

int ShowWarningMessage(HWND parent, const char* text, const char* caption)
{
    return Velk::System::Win32UTF8::MessageBoxA(parent, text, caption, MB_OK | MB_ICONWARNING);
}

HWND GetActivePopup()
{
    HWND active = GetActiveWindow();
    return active ? GetLastActivePopup(active) : nullptr;
}

bool IsRunningUnderWow64()
{
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

Velk::Core::C2DPoint GetMouseScreenPosition()
{
    Win32::CUnawareContext unaware;
    POINT p{0, 0};
    GetCursorPos(&p);
    return Velk::Core::C2DPoint(p.x, p.y);
}

Velk::Graphics::CColor3 GetSystemColor(int kind)
{
    COLORREF c = 0;
    if (kind == 0)
        c = GetSysColor(COLOR_WINDOWTEXT);
    else if (kind >= 1 && kind <= 3)
        c = GetSysColor(COLOR_WINDOW);
    return Velk::Graphics::CColor3{GetRValue(c), GetGValue(c), GetBValue(c)};
}

Velk::Core::C2DSize GetWindowSize(HWND window)
{
    return Win32::GetSizeOfWindow(window);
}

bool IsKeyDown(int kind)
{
    const int key = GetModifierVirtualKey(kind);
    if (kind == 0 && AsynchronousKeysFlag.load(std::memory_order_relaxed))
        return GetAsyncKeyState(key) < 0;
    return GetKeyState(key) < 0;
}

bool IsMouseButtonDown(int button)
{
    const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
    int key;
    switch (button) {
    case 0: key = swapped ? VK_RBUTTON : VK_LBUTTON; break;
    case 1: key = swapped ? VK_LBUTTON : VK_RBUTTON; break;
    case 2: key = VK_MBUTTON; break;
    case 3: key = VK_XBUTTON1; break;
    case 4: key = VK_XBUTTON2; break;
    default: return false;
    }
    return GetAsyncKeyState(key) < 0;
}

void FitPositionInDesktop(int32_t& x, int32_t& y, int32_t& width, int32_t& height)
{
    Win32::CUnawareContext unaware;
    const int32_t left = Win32::GetSystemMetric(SM_XVIRTUALSCREEN);
    const int32_t top = Win32::GetSystemMetric(SM_YVIRTUALSCREEN);
    const int32_t cx = Win32::GetSystemMetric(SM_CXVIRTUALSCREEN);
    const int32_t cy = Win32::GetSystemMetric(SM_CYVIRTUALSCREEN);
    width = std::min(width, cx);
    height = std::min(height, cy);
    x = std::max(std::min(x, left + cx - width), left);
    y = std::max(std::min(y, top + cy - height), top);
}

void SetCursorShape(HCURSOR cursor)
{
    if (cursor != GetCursor())
        SetCursor(cursor);
}

HCURSOR GetStandardCursor(int kind)
{
    static const char* const kCursors[] = {IDC_ARROW,  IDC_HAND,    IDC_CROSS,    IDC_WAIT,     IDC_UPARROW,
                                           IDC_SIZEALL, IDC_SIZEWE, IDC_SIZENS,   IDC_SIZENWSE, IDC_SIZENESW,
                                           IDC_NO,     IDC_APPSTARTING, IDC_IBEAM};
    if (kind >= 0 && kind < 13)
        return LoadCursorA(nullptr, kCursors[kind]);
    if (kind == 13) {
        static const HCURSOR grab = CreateGrabCursor();
        return grab;
    }
    return nullptr;
}

HCURSOR LoadCursorFile(const char* path)
{
    if (!path)
        return nullptr;
    return static_cast<HCURSOR>(
        Velk::System::Win32UTF8::LoadImageA(nullptr, path, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_LOADFROMFILE));
}

const uint8_t* GetGrabCursorFile(size_t& size)
{
    static const std::vector<uint8_t> file = BuildGrabCursorFile();
    size = file.size();
    return file.data();
}

namespace {

DPI_AWARENESS_CONTEXT SetThreadAwareness(DPI_AWARENESS_CONTEXT context)
{
    const CDpiApi* api = GetDpiApi();
    return api ? api->SetThreadDpiAwarenessContext(context) : nullptr;
}

// The drawing layer's cursors and message font come from the toolkit.
const bool g_servicesLent = [] {
    Velk::Graphics::CToolkitServices services;
    services.GetStandardCursor = &GetStandardCursor;
    services.LoadCursorFile = &LoadCursorFile;
    services.SetThreadDpiAwarenessContext = &SetThreadAwareness;
    Velk::Graphics::SetToolkitServices(services);
    return true;
}();

} // namespace

} // namespace Velk::GUI
