#pragma once

// Keys of an X keyboard in the stand-in's terms.
#include <cstdint>

namespace Velk::Platform::X11 {

// The virtual key of an XKB keysym (0 for keys the stand-in has none for).
int VirtualKeyOfKeysym(uint32_t keysym);
// Whether the stand-in's own translation types the character of this key
// (a US keyboard's printable keys), so that no character is injected.
bool TranslatesToCharacter(int virtualKey);

} // namespace Velk::Platform::X11
