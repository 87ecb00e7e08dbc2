#pragma once

#include "platform/win32/WinUser.h"

namespace VelkTest {

// Registers a window class of a test's own (call once per name, as from a
// static's initializer): 0 when it could not be.
inline ATOM RegisterTestWindowClass(const char16_t* name, WNDPROC procedure)
{
    WNDCLASSEXW type {};
    type.cbSize = sizeof(type);
    type.lpfnWndProc = procedure;
    type.lpszClassName = name;
    return RegisterClassExW(&type);
}

} // namespace VelkTest
