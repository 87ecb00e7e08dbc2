// The characters of a US keyboard: what a key types with a keyboard state,
// and which key types a character.
#include "platform/win32/WinUser.h"

namespace {

struct CKeyCharacters
{
    int key;
    char normal;
    char shifted;
};

// Keys other than letters that type a character.
constexpr CKeyCharacters kKeys[] = {
    {'0', '0', ')'},  {'1', '1', '!'},  {'2', '2', '@'},  {'3', '3', '#'},  {'4', '4', '$'},
    {'5', '5', '%'},  {'6', '6', '^'},  {'7', '7', '&'},  {'8', '8', '*'},  {'9', '9', '('},
    {VK_SPACE, ' ', ' '}, {0xBA, ';', ':'}, {0xBB, '=', '+'}, {0xBC, ',', '<'}, {0xBD, '-', '_'},
    {0xBE, '.', '>'}, {0xBF, '/', '?'}, {0xC0, '`', '~'}, {0xDB, '[', '{'}, {0xDC, '\\', '|'},
    {0xDD, ']', '}'}, {0xDE, '\'', '"'}, {0x6A, '*', '*'}, {0x6B, '+', '+'}, {0x6D, '-', '-'},
    {0x6E, '.', '.'}, {0x6F, '/', '/'},
};

bool Down(const BYTE* state, int key)
{
    return (state[key] & 0x80) != 0;
}

} // namespace

int ToUnicode(UINT virtualKey, UINT scanCode, const BYTE* keyState, WCHAR* buffer, int size, UINT /*flags*/)
{
    if (!keyState || !buffer || size < 1 || (scanCode & 0x8000))
        return 0;
    const bool shift = Down(keyState, VK_SHIFT) || Down(keyState, VK_LSHIFT) || Down(keyState, VK_RSHIFT);
    const bool control = Down(keyState, VK_CONTROL) || Down(keyState, VK_LCONTROL) || Down(keyState, VK_RCONTROL);
    const bool alt = Down(keyState, VK_MENU);
    const bool caps = (keyState[VK_CAPITAL] & 1) != 0;
    WCHAR c = 0;
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        if (control && !alt)
            c = WCHAR(virtualKey - 'A' + 1);
        else
            c = WCHAR((shift != caps) ? virtualKey : virtualKey + 32);
    } else if (virtualKey >= 0x60 && virtualKey <= 0x69) {
        c = WCHAR('0' + (virtualKey - 0x60));
    } else {
        switch (virtualKey) {
        case VK_RETURN: c = control ? u'\n' : u'\r'; break;
        case VK_TAB: c = control ? 0 : u'\t'; break;
        case VK_BACK: c = control ? 0x7F : u'\b'; break;
        case VK_ESCAPE: c = 0x1B; break;
        default:
            if (control && !alt)
                break;
            for (const CKeyCharacters& k : kKeys)
                if (UINT(k.key) == virtualKey) {
                    c = WCHAR(shift ? k.shifted : k.normal);
                    break;
                }
        }
    }
    if (!c)
        return 0;
    buffer[0] = c;
    return 1;
}

SHORT VkKeyScanW(WCHAR character)
{
    if (character >= u'a' && character <= u'z')
        return SHORT(character - 32);
    if (character >= u'A' && character <= u'Z')
        return SHORT(0x100 | character);
    switch (character) {
    case u'\r': return VK_RETURN;
    case u'\n': return SHORT(0x200 | VK_RETURN);
    case u'\t': return VK_TAB;
    case u'\b': return VK_BACK;
    case 0x1B: return VK_ESCAPE;
    default: break;
    }
    for (const CKeyCharacters& k : kKeys) {
        if (k.key >= 0x60 && k.key <= 0x6F)
            continue; // the main keyboard's keys first
        if (WCHAR(k.normal) == character)
            return SHORT(k.key);
        if (WCHAR(k.shifted) == character)
            return SHORT(0x100 | k.key);
    }
    return -1;
}

SHORT VkKeyScanA(char character)
{
    return VkKeyScanW(WCHAR(static_cast<unsigned char>(character)));
}
