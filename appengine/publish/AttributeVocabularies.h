#pragma once

// Small fixed vocabularies of UI element attributes, read into the numbers
// the widgets and controls expect. Comparisons are exact and case-sensitive;
// a missing attribute or an unknown word gives the default.
#include <cstdint>

namespace Velk::Containers {
class IConstNamedAttributes;
}

namespace Velk::GUI {
class IKeyEvent;
}

namespace Velk::AppEngine {

// "dash" 1, "dot" 2, "dash_dot" 3, "dash_dot_dot" 4, else 0.
int32_t GetPenStyle(const Velk::Containers::IConstNamedAttributes& attributes, const char* name);
// "bargraph" 1, "filled" 2, else 0.
int32_t GetGraphStyle(const Velk::Containers::IConstNamedAttributes& attributes, const char* name);
// "curve" 1, else 0.
int32_t GetXYGraphStyle(const Velk::Containers::IConstNamedAttributes& attributes, const char* name);
// "reset_modifier_key": "ctrl" 3, else 0.
int32_t GetResetModifierKey(const Velk::Containers::IConstNamedAttributes& attributes);
// What a sub-skin copies from the current parser: 1 the file context
// (always), 2 the variables, 4 the templates, 8 the defines, each unless its
// "import_..." attribute is false.
int32_t GetImportFlags(const Velk::Containers::IConstNamedAttributes& attributes);

// The key codes of key events: 0 a typed character, 1 to 37 the named keys
// of the list below, 38 any other key.
inline constexpr int32_t kKeyCharacter = 0;
inline constexpr int32_t kKeyUnknown = 38;
// The value texts of a published key.
inline constexpr const char* kKeyNameList =
    "character;Enter;Space;Tab;Esc;Shift;Alt;Cmd;Ctrl;ArrowUp;ArrowDown;ArrowLeft;ArrowRight;PgUp;PgDn;Insert;"
    "Delete;Backspace;F1;F2;F3;F4;F5;F6;F7;F8;F9;F10;F11;F12;F13;F14;F15;F16;F17;F18;F19;F20;unknown";
// Room for one UTF-8 character and its NUL.
inline constexpr int kKeyNameBufferSize = 5;

// The name of a key code: the list name for 1 to 37, "" for any other code
// (a character has no fixed name).
const char* GetKeyCodeName(int32_t code);
// The name of the event's key; a character is named by itself, written into
// the caller's buffer (kKeyNameBufferSize bytes), valid until its next use.
const char* GetKeyName(const Velk::GUI::IKeyEvent& event, char* buffer);

} // namespace Velk::AppEngine
