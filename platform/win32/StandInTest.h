#pragma once

// Control and inspection of the headless platform stand-in, for tests only.
#include "platform/win32/WinTypes.h"

struct IDataObject;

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

// The clock of timers, hover and double clicks: it moves only here (and when
// a thread that would block moves it to its next timer).
void AdvanceTime(uint32_t milliseconds);
uint64_t GetTime();
// Timers of a window (0 once killed or gone).
int CountTimers(HWND window);
// Whether a thread with nothing to do moves the clock to its next timer
// (default true).
void SetAutoAdvanceTimers(bool advance);

// Nothing a test runs may block for good. A thread with nothing to retrieve
// runs the next step of its modal script; without one it moves the clock to
// its next timer; then it waits for other threads at most the block limit
// (default 10 s), after which the stall handler gets a report with the
// spy's last messages and the thread gets WM_QUIT so that its loops end.
// Without a handler the report goes to standard error.
using StallHandler = std::function<void(const std::string& report)>;
StallHandler SetStallHandler(StallHandler handler);
uint32_t SetBlockLimit(uint32_t milliseconds);
// Steps of the calling thread's script (input, clock moves, answers).
void AddModalStep(std::function<void()> step, const char* what);
void ClearModalScript();
size_t ModalStepsLeft();
// Retrieves, translates and dispatches the calling thread's messages until
// none is left (posted, input, paint, due timers); the number dispatched. A
// WM_QUIT ends it and stays for the loops above.
int PumpMessages(int limit = 100000);
// Takes a WM_QUIT waiting for the calling thread; whether there was one.
bool DiscardQuit();

// The message spy: every message a window procedure answered.
enum class EMessageSource : DWORD { Posted = 1, Input, Quit, Paint, Timer, Sent, SentFromThread };
struct SpyEntry
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    EMessageSource source;
    LRESULT result;
    DWORD thread;
};
// Starts a new log; StopSpy ends it and hands it over.
void StartSpy();
std::vector<SpyEntry> StopSpy();
std::vector<SpyEntry> GetSpyLog();
// The last messages (at most 64 are kept), one a line.
std::string GetSpyTail(size_t count);

// Injected input, as the user's. Screen points are in the calling thread's
// view; the mouse goes to the window that holds the capture, or else to the
// window under the point (hit tests walk through HTTRANSPARENT). Keys go to
// the focus window of the calling thread (its active window without one).
// The asynchronous key table follows at once; the thread's own table when
// the message is taken out of the queue.
enum class EMouseButton { Left, Right, Middle, X1, X2 };
void MouseMove(POINT screen);
void MouseMoveTo(HWND window, int x, int y); // client point
void MouseDown(EMouseButton button = EMouseButton::Left);
void MouseUp(EMouseButton button = EMouseButton::Left);
void Click(HWND window, int x, int y, EMouseButton button = EMouseButton::Left);
void DoubleClick(HWND window, int x, int y);
// WM_MOUSEWHEEL to the focus window, with the cursor's screen point.
void Wheel(int delta);
void KeyDown(int virtualKey, int repeat = 1);
void KeyUp(int virtualKey);
void PressKey(int virtualKey);
// A character the keyboard cannot type (WM_CHAR to the focus window).
void InjectChar(WCHAR character);
// Keys for what a US keyboard types, characters for the rest.
void TypeText(const std::u16string& text);
// Forgets the buttons and keys held and the tracking of the mouse.
void ResetInput();

// Pictures of windows. Captures first paint what is pending in the window's
// tree; a hidden window is printed (WM_PRINT) instead. Layered alpha is
// applied. Pixels are 0xAARRGGBB.
bool CaptureWindow(HWND window, const char* pngPath, bool clientOnly = true);
// A new 32-bit DIB (the caller deletes it) of the whole window, printed with
// WM_PRINT (PRF_CHECKVISIBLE | NONCLIENT | CLIENT | ERASEBKGND | CHILDREN
// without the visibility check, so hidden windows print too).
HBITMAP PrintWindowToBitmap(HWND window);
// A pixel of the client area (0 outside), painting what is pending first.
uint32_t GetWindowPixel(HWND window, int x, int y);

// Moves a top-level window to another monitor as a user drags it there:
// per-monitor-v2 windows get WM_GETDPISCALEDSIZE, children
// WM_DPICHANGED_BEFOREPARENT, the window WM_DPICHANGED with the suggested
// rectangle, then children WM_DPICHANGED_AFTERPARENT.
void MoveToMonitor(HWND window, int monitor);

// OLE drag and drop. DoDragDrop follows this script, one step per round:
// QueryContinueDrag, then DragEnter/DragOver/DragLeave on the target
// registered for the window under the point, then GiveFeedback. Without a
// step left while the drag goes on, the drag is cancelled and reported as a
// stall.
struct DragStep
{
    POINT screen;
    DWORD keyState; // MK_ bits
    bool escape = false;
};
void SetDragScript(std::vector<DragStep> steps);
size_t DragStepsLeft();
// A data object that holds copies of blocks under clipboard formats (the
// caller releases it).
IDataObject* CreateDataObject(const std::vector<std::pair<UINT, std::vector<uint8_t>>>& formats);
// What another program's drag does to a window's registered drop target:
// DragEnter, DragOver, then Drop at the point (screen) or, with drop false or
// when DragOver takes nothing, DragLeave. E_FAIL without a registered target.
HRESULT SimulateExternalDrop(HWND window, IDataObject* data, POINT screen, DWORD keyState, DWORD allowed,
                             DWORD* effect, bool drop = true);
// The shell's drag-image helper: whether it can be created, and what it was
// asked ("InitializeFromBitmap 40x20 at 5,5", "SetFlags 1", ...).
void SetDragImageHelperAvailable(bool available);
std::vector<std::string> GetDragImageHelperCalls();
void ClearDragImageHelperCalls();

} // namespace Velk::Platform::Test
