#pragma once

// Control and inspection of the headless platform stand-in, for tests only.
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Velk::Platform::Test {

enum class EObjectKind : int {
    Window,
    DC,
    Bitmap,
    Region,
    Font,
    Brush,
    Pen,
    Cursor,
    Icon,
    Menu,
    Accelerator,
    ImageList,
    GLContext,
    Count
};

// Objects alive in the handle table (stock objects and shared system cursors
// excluded).
int LiveObjects();
int LiveObjects(EObjectKind kind);
// "Bitmap 2, Font 1" for the kinds that have live objects; "" when none.
std::string DescribeLiveObjects();
// Calls that were given a dead or foreign handle since the process started.
int64_t InvalidHandleUses();

// The virtual desktop: monitors in desktop pixels with their DPI. The
// default is one 1920 x 1080 monitor at 96 DPI. Replacing the monitors does
// not move existing windows.
struct MonitorSpec
{
    RECT rect;
    UINT dpi;
};
void SetMonitors(const MonitorSpec* monitors, int count);
void ResetMonitors();
// The awareness context threads start with (default: unaware); clears the
// calling thread's own context and allows the process to set its context
// once more.
void SetProcessDefaultDpiContext(DPI_AWARENESS_CONTEXT context);
// Hides (or shows again) the DPI functions from GetProcAddress, as on a
// system that lacks them.
void SetDpiFunctionsAvailable(bool available);
// Hides one export of the stand-in's system modules ("user32.dll", ...);
// ShowAllExports shows every export again.
void HideExport(const char* module, const char* name);
void ShowAllExports();

// Key state: the asynchronous table follows injected input at once, the
// calling thread's synchronous table only when it retrieves the key message.
void SetAsyncKeyDown(int virtualKey, bool down);
void SetThreadKeyDown(int virtualKey, bool down);
void ResetKeyState();

// Answers of modal system UI. MessageBoxW: the answer given to the box
// (its text, caption and type are passed); without a responder a box is
// dismissed as by Escape.
using MessageBoxResponder = std::function<int(const std::u16string& text, const std::u16string& caption, UINT type)>;
MessageBoxResponder SetMessageBoxResponder(MessageBoxResponder responder);

// 0xAARRGGBB of a pixel of a bitmap of any depth, or 0 outside it.
uint32_t GetBitmapPixel(HBITMAP bitmap, int x, int y);

// A cursor's or icon's picture: its size, hot spot and (when asked for)
// its straight 0xAARRGGBB pixels, rows from the top. False for other handles.
bool GetCursorImage(HCURSOR cursor, int& width, int& height, POINT& hotSpot, std::vector<uint32_t>* pixels = nullptr);

} // namespace Velk::Platform::Test
