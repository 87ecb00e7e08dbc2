// System colours and parameters, message boxes, key state and the mouse
// position.
#include "platform/win32/MessageBoxAnswers.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinDpi.h"
#include "platform/win32/WinUser.h"
#include "platform/win32/internal/GdiObjects.h"
#include "platform/win32/internal/PresenterHooks.h"
#include "platform/win32/internal/Utf16.h"
#include "platform/win32/internal/WindowObjects.h"
#include "platform/runtime/PlatformLocks.h"

#include <utility>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

using namespace Velk::Platform::Detail;

namespace {

COLORREF SystemColor(int index)
{
    switch (index) {
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT: return RGB(0, 120, 215);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(240, 240, 240);
    case COLOR_BTNSHADOW: return RGB(160, 160, 160);
    case COLOR_GRAYTEXT: return RGB(109, 109, 109);
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW: return RGB(105, 105, 105);
    case COLOR_3DLIGHT: return RGB(227, 227, 227);
    case COLOR_INFOTEXT: return RGB(0, 0, 0);
    case COLOR_INFOBK: return RGB(255, 255, 225);
    case COLOR_SCROLLBAR: return RGB(200, 200, 200);
    default: return RGB(0, 0, 0);
    }
}

// A fixed, readable face: the fonts of the stand-in are DejaVu.
LOGFONTW SystemFont(LONG height96, UINT dpi, LONG weight = FW_NORMAL)
{
    LOGFONTW font{};
    font.lfHeight = -MulDiv(height96, int(dpi), 96);
    font.lfWeight = weight;
    const char16_t face[] = u"DejaVu Sans";
    std::memcpy(font.lfFaceName, face, sizeof(face));
    return font;
}

Velk::Platform::Test::MessageBoxResponder& Responder()
{
    static auto* responder = new Velk::Platform::Test::MessageBoxResponder;
    return *responder;
}

Velk::Platform::CPlatformMutex g_responderLock;

// What a box answers when dismissed as by Escape.
int EscapeAnswer(UINT type)
{
    switch (type & 0xF) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
    case MB_CANCELTRYCONTINUE: return IDCANCEL;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDOK;
    }
}

std::array<std::atomic<bool>, 256> g_asyncKeys{};

struct CThreadKeys
{
    std::array<bool, 256> down{};
    std::array<bool, 256> toggled{};
};
thread_local CThreadKeys t_keys;

// The cursor in desktop pixels, read from any thread.
std::atomic<uint64_t> g_cursor{0};

POINT Unpack(uint64_t packed)
{
    return POINT{LONG(int32_t(uint32_t(packed >> 32))), LONG(int32_t(uint32_t(packed)))};
}

uint64_t Pack(POINT p)
{
    return (uint64_t(uint32_t(p.x)) << 32) | uint64_t(uint32_t(p.y));
}

} // namespace

namespace Velk::Platform::Detail {

POINT CursorPosition()
{
    return Unpack(g_cursor.load());
}

void SetCursorPosition(POINT physical)
{
    g_cursor.store(Pack(physical));
}

} // namespace Velk::Platform::Detail

DWORD GetSysColor(int index)
{
    return SystemColor(index);
}

HBRUSH GetSysColorBrush(int index)
{
    static std::array<HBRUSH, 32> brushes{};
    static Velk::Platform::CPlatformMutex lock;
    if (index < 0 || index >= 32)
        return nullptr;
    std::lock_guard guard(lock);
    if (!brushes[size_t(index)]) {
        auto brush = std::make_unique<CBrushObject>();
        brush->color = SystemColor(index);
        brush->SetStock();
        brushes[size_t(index)] = static_cast<HBRUSH>(AddObject(std::move(brush)));
    }
    return brushes[size_t(index)];
}

BOOL SystemParametersInfoW(UINT action, UINT param, void* data, UINT /*winIni*/)
{
    const UINT dpi = AwarenessOf(ThreadDpiContext()) == DPI_AWARENESS_UNAWARE ? 96 : SystemDpi();
    switch (action) {
    case SPI_GETNONCLIENTMETRICS: {
        auto* m = static_cast<NONCLIENTMETRICSW*>(data);
        if (!m || param != sizeof(NONCLIENTMETRICSW) || m->cbSize != sizeof(NONCLIENTMETRICSW)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        std::memset(m, 0, sizeof(*m));
        m->cbSize = sizeof(NONCLIENTMETRICSW);
        m->iBorderWidth = 1;
        m->iScrollWidth = m->iScrollHeight = MetricAt(SM_CXVSCROLL, dpi);
        m->iCaptionWidth = m->iCaptionHeight = MetricAt(SM_CYCAPTION, dpi);
        m->lfCaptionFont = SystemFont(12, dpi);
        m->iSmCaptionWidth = m->iSmCaptionHeight = MetricAt(SM_CYSMCAPTION, dpi);
        m->lfSmCaptionFont = SystemFont(12, dpi);
        m->iMenuWidth = m->iMenuHeight = MetricAt(SM_CYMENU, dpi);
        m->lfMenuFont = SystemFont(12, dpi);
        m->lfStatusFont = SystemFont(12, dpi);
        m->lfMessageFont = SystemFont(12, dpi);
        m->iPaddedBorderWidth = MetricAt(SM_CXPADDEDBORDER, dpi);
        return TRUE;
    }
    case SPI_GETWORKAREA: {
        auto* rect = static_cast<RECT*>(data);
        if (!rect)
            return FALSE;
        MONITORINFO info{sizeof(MONITORINFO), {}, {}, 0};
        GetMonitorInfoW(MonitorHandle(0), &info);
        *rect = info.rcWork;
        return TRUE;
    }
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }
}

int MessageBoxW(HWND owner, const WCHAR* text, const WCHAR* caption, UINT type)
{
    Velk::Platform::Test::MessageBoxResponder responder;
    {
        std::lock_guard guard(g_responderLock);
        responder = Responder();
    }
    // Without a test's responder, a presenter asks the user.
    Velk::Platform::CheckNoPlatformLockHeld("a message box's answer");
    const Velk::Platform::Detail::CPresenterHooks* hooks = Velk::Platform::Detail::PresenterHooks();
    if (!responder && hooks && hooks->messageBox)
        return hooks->messageBox(owner, std::u16string(text ? text : u""), std::u16string(caption ? caption : u"Error"),
                                 type);
    if (!responder)
        return EscapeAnswer(type);
    return responder(std::u16string(text ? text : u""), std::u16string(caption ? caption : u"Error"), type);
}

namespace Velk::Platform {

bool AnswerUnscriptedMessageBox(HWND owner, const char* text, const char* caption, UINT type, int& answer)
{
    Velk::Platform::Test::MessageBoxResponder responder;
    {
        std::lock_guard guard(g_responderLock);
        responder = Responder();
    }
    const Detail::CPresenterHooks* hooks = Detail::PresenterHooks();
    if (!responder || (hooks && hooks->messageBox) || Test::ModalStepsLeft() > 0)
        return false;
    (void)owner;
    Velk::Platform::CheckNoPlatformLockHeld("a message box's answer");
    answer = responder(Detail::ToUtf16(text ? text : ""), Detail::ToUtf16(caption ? caption : "Error"), type);
    return true;
}

} // namespace Velk::Platform

BOOL MessageBeep(UINT /*type*/)
{
    return TRUE;
}

SHORT GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    return SHORT((t_keys.down[size_t(virtualKey)] ? 0x8000 : 0) | (t_keys.toggled[size_t(virtualKey)] ? 1 : 0));
}

SHORT GetAsyncKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    return SHORT(g_asyncKeys[size_t(virtualKey)].load(std::memory_order_relaxed) ? 0x8000 : 0);
}

BOOL GetKeyboardState(BYTE* state)
{
    if (!state)
        return FALSE;
    for (size_t i = 0; i < 256; ++i)
        state[i] = BYTE((t_keys.down[i] ? 0x80 : 0) | (t_keys.toggled[i] ? 1 : 0));
    return TRUE;
}

BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    *point = ScreenToView(Unpack(g_cursor.load()));
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    g_cursor.store(Pack(ViewToScreen(POINT{x, y})));
    return TRUE;
}

namespace Velk::Platform::Test {

MessageBoxResponder SetMessageBoxResponder(MessageBoxResponder responder)
{
    std::lock_guard guard(g_responderLock);
    return std::exchange(Responder(), std::move(responder));
}

void SetAsyncKeyDown(int virtualKey, bool down)
{
    if (virtualKey >= 0 && virtualKey < 256)
        g_asyncKeys[size_t(virtualKey)].store(down, std::memory_order_relaxed);
}

void SetThreadKeyDown(int virtualKey, bool down)
{
    if (virtualKey < 0 || virtualKey >= 256)
        return;
    if (down && !t_keys.down[size_t(virtualKey)])
        t_keys.toggled[size_t(virtualKey)] = !t_keys.toggled[size_t(virtualKey)];
    t_keys.down[size_t(virtualKey)] = down;
}

void ResetKeyState()
{
    for (auto& k : g_asyncKeys)
        k.store(false, std::memory_order_relaxed);
    t_keys = CThreadKeys{};
}

} // namespace Velk::Platform::Test
