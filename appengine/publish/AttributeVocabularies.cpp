#include "appengine/publish/AttributeVocabularies.h"

#include "appengine/parser/SkinAttributeReaders.h"
#include "core/attributes/INamedAttributes.h"
#include "core/utilities/StringFunctions.h"
#include "gui/core/Events.h"

#include <cstring>

namespace Velk::AppEngine {

using Velk::Containers::IConstNamedAttributes;

namespace {

int32_t WordIndex(const char* value, const char* const* words, int32_t count)
{
    if (!value)
        return 0;
    for (int32_t i = 0; i < count; ++i)
        if (std::strcmp(value, words[i]) == 0)
            return i + 1;
    return 0;
}

const char* const kKeyNames[] = {"Enter",  "Space",     "Tab",       "Esc",        "Shift",  "Alt", "Cmd",
                                 "Ctrl",   "ArrowUp",   "ArrowDown", "ArrowLeft",  "ArrowRight", "PgUp",
                                 "PgDn",   "Insert",    "Delete",    "Backspace",  "F1",     "F2",  "F3",
                                 "F4",     "F5",        "F6",        "F7",         "F8",     "F9",  "F10",
                                 "F11",    "F12",       "F13",       "F14",        "F15",    "F16", "F17",
                                 "F18",    "F19",       "F20"};
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == kKeyUnknown - 1, "one name per named key");

} // namespace

int32_t GetPenStyle(const IConstNamedAttributes& attributes, const char* name)
{
    static const char* const words[] = {"dash", "dot", "dash_dot", "dash_dot_dot"};
    return WordIndex(attributes.GetValue(name), words, 4);
}

int32_t GetGraphStyle(const IConstNamedAttributes& attributes, const char* name)
{
    static const char* const words[] = {"bargraph", "filled"};
    return WordIndex(attributes.GetValue(name), words, 2);
}

int32_t GetXYGraphStyle(const IConstNamedAttributes& attributes, const char* name)
{
    const char* value = attributes.GetValue(name);
    return value && std::strcmp(value, "curve") == 0 ? 1 : 0;
}

int32_t GetResetModifierKey(const IConstNamedAttributes& attributes)
{
    const char* value = attributes.GetValue("reset_modifier_key");
    return value && std::strcmp(value, "ctrl") == 0 ? 3 : 0;
}

int32_t GetImportFlags(const IConstNamedAttributes& attributes)
{
    int32_t flags = 1;
    if (!IsAttributeFalse(attributes, "import_variables"))
        flags += 2;
    if (!IsAttributeFalse(attributes, "import_defines"))
        flags += 8;
    if (!IsAttributeFalse(attributes, "import_templates"))
        flags += 4;
    return flags;
}

const char* GetKeyCodeName(int32_t code)
{
    if (code < 1 || code >= kKeyUnknown)
        return "";
    return kKeyNames[code - 1];
}

const char* GetKeyName(const Velk::GUI::IKeyEvent& event, char* buffer)
{
    const int32_t code = event.GetKeyCode();
    if (code != kKeyCharacter)
        return GetKeyCodeName(code);
    // The first UTF-8 character of the typed text (its lead byte tells the
    // length); without text, the event's character.
    buffer[0] = 0;
    const char* text = event.GetText();
    if (text && *text) {
        const unsigned char lead = static_cast<unsigned char>(text[0]);
        int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        int i = 0;
        for (; i < length && text[i]; ++i)
            buffer[i] = text[i];
        buffer[i] = 0;
    } else {
        buffer[0] = event.GetCharacter();
        buffer[1] = 0;
    }
    return buffer;
}

} // namespace Velk::AppEngine
