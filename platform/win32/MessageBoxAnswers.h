#pragma once

// Message boxes that the framework draws itself run a loop of their own. On
// the headless stand-in, a box that nothing on the thread will answer (no
// scripted step waits for it and no display shows it) goes to the same
// responder that answers system message boxes, so that it never waits for
// good; with no responder it runs as usual (a step or its time-out ends it).
#include "platform/win32/WinTypes.h"

namespace Velk::Platform {

// True, with the responder's answer (an IDOK-style identifier for the type
// given), when the box is answered that way.
bool AnswerUnscriptedMessageBox(HWND owner, const char* text, const char* caption, UINT type, int& answer);

} // namespace Velk::Platform
