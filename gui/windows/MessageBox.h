#pragma once

// The framework's own message box: custom button labels, a time-out, a
// count-down on the default button, a period with the buttons disabled, a
// "don't ask again" check box, help and report buttons and copy to the
// clipboard. It builds a dialog template in memory, runs it with a loop of
// its own and answers the pressed button.
#include "platform/win32/WinTypes.h"

#include <cstdint>

namespace Velk::GUI {

// What skins and scripts give: up to four labels, a severity icon and a
// time-out.
struct CMessageBoxDescription
{
    HWND parent = nullptr;
    const char* text = nullptr;
    const char* caption = nullptr;
    const char* labels[4] = {nullptr, nullptr, nullptr, nullptr};
    int labelCount = 0;
    int timeoutSeconds = 0; // 0 or less: none
    int severity = 0;       // 1 information, 2 error, 3 warning, else no icon
};

// The index (0 to 3) of the chosen label, or -1 (time-out, closed, or a
// standard button).
int ShowMessageBox(const CMessageBoxDescription& description);

// Style bits of the engine.
enum EMessageBoxStyle : uint32_t {
    kMessageBoxButtonSetMask = 0x0000000F,
    kMessageBoxIconMask = 0x000000F0,
    kMessageBoxDefaultMask = 0x00000F00,
    kMessageBoxSystemModal = 0x00001000,
    kMessageBoxHelp = 0x00004000,
    kMessageBoxDontAskAgain = 0x01000000,
    kMessageBoxDontTellAgain = 0x02000000,
    kMessageBoxDontShowAgain = 0x04000000,
    kMessageBoxYesToAll = 0x08000000,
    kMessageBoxNoToAll = 0x10000000,
    kMessageBoxNoResourceStrings = 0x20000000,
    kMessageBoxNoSound = 0x40000000,
};

// Options of the parameters.
enum EMessageBoxOptions : uint32_t {
    kMessageBoxRightAligned = 0x1,
    kMessageBoxModern = 0x2,
    kMessageBoxNarrow = 0x4,
    kMessageBoxTopmost = 0x8, // topmost and in the foreground
};

// The control identifiers the box uses besides the standard answers.
enum EMessageBoxIds : int {
    kMessageBoxYesToAllId = 19,
    kMessageBoxNoToAllId = 20,
    kMessageBoxFirstCustomId = 23,
    kMessageBoxHelpId = 300,
    kMessageBoxReportId = 301,
    kMessageBoxIconId = 1000,
    kMessageBoxTextId = 1001,
    kMessageBoxCheckBoxId = 5555,
};

constexpr int kMessageBoxCaptionCount = 19;
constexpr int kMessageBoxMaxText = 260;

using MessageBoxReportCallback = void (*)(const char* text, void* userData);

// The engine's options; every field 0 unless stated.
struct CMessageBoxParameters
{
    int countdownSeconds = 0; // 1000 or more: 10
    int timeoutSeconds = 0;
    int disabledSeconds = 0; // 1000 or more: 10
    int x = 0;
    int y = 0; // both 0: centred over the parent
    uint32_t options = 0;
    HINSTANCE stringsInstance = nullptr;
    HINSTANCE iconInstance = nullptr;
    const WCHAR* icon = nullptr;         // an identifier or a name
    unsigned customButtonsId = 0;        // a string resource
    const char* customButtons = nullptr; // labels separated by "\n", at most 259 characters
    unsigned helpContext = 0;
    MessageBoxReportCallback report = nullptr;
    void* reportData = nullptr;
    const char* reportCaption = nullptr;
    COLORREF textColor = COLORREF(-1); // -1: the system's colours
    COLORREF backgroundColor = COLORREF(-1);
    bool replaceCaptions = false;
    char captions[kMessageBoxCaptionCount][kMessageBoxMaxText] = {};
};

// The pressed control's identifier, with 0x1000000, 0x2000000 or 0x4000000
// added when the check box is checked and 0x80000000 when the count-down
// pressed the default button; -1 after the time-out or when closed without
// an answer; 2 when the box could not be built.
int RunMessageBox(HWND parent, const char* text, const char* caption, uint32_t style,
                  const CMessageBoxParameters* parameters);

} // namespace Velk::GUI
