// X keysyms to the stand-in's virtual keys. The values are the platform's own
// key codes; characters a US keyboard does not type come as characters.
#include "platform/x11/X11Keys.h"

#include <xkbcommon/xkbcommon-keysyms.h>

namespace Velk::Platform::X11 {

namespace {

struct SKey
{
    uint32_t keysym;
    int virtualKey;
};

constexpr SKey kKeys[] = {
    {XKB_KEY_BackSpace, 0x08},   {XKB_KEY_Tab, 0x09},          {XKB_KEY_ISO_Left_Tab, 0x09},
    {XKB_KEY_Return, 0x0D},      {XKB_KEY_KP_Enter, 0x0D},     {XKB_KEY_Shift_L, 0x10},
    {XKB_KEY_Shift_R, 0x10},     {XKB_KEY_Control_L, 0x11},    {XKB_KEY_Control_R, 0x11},
    {XKB_KEY_Alt_L, 0x12},       {XKB_KEY_Alt_R, 0x12},        {XKB_KEY_ISO_Level3_Shift, 0x12},
    {XKB_KEY_Pause, 0x13},       {XKB_KEY_Caps_Lock, 0x14},    {XKB_KEY_Escape, 0x1B},
    {XKB_KEY_space, 0x20},       {XKB_KEY_Prior, 0x21},        {XKB_KEY_Next, 0x22},
    {XKB_KEY_End, 0x23},         {XKB_KEY_Home, 0x24},         {XKB_KEY_Left, 0x25},
    {XKB_KEY_Up, 0x26},          {XKB_KEY_Right, 0x27},        {XKB_KEY_Down, 0x28},
    {XKB_KEY_Print, 0x2C},       {XKB_KEY_Insert, 0x2D},       {XKB_KEY_Delete, 0x2E},
    {XKB_KEY_Super_L, 0x5B},     {XKB_KEY_Super_R, 0x5C},      {XKB_KEY_Menu, 0x5D},
    {XKB_KEY_KP_Multiply, 0x6A}, {XKB_KEY_KP_Add, 0x6B},       {XKB_KEY_KP_Separator, 0x6C},
    {XKB_KEY_KP_Subtract, 0x6D}, {XKB_KEY_KP_Decimal, 0x6E},   {XKB_KEY_KP_Divide, 0x6F},
    {XKB_KEY_Num_Lock, 0x90},    {XKB_KEY_Scroll_Lock, 0x91},  {XKB_KEY_KP_Home, 0x24},
    {XKB_KEY_KP_End, 0x23},      {XKB_KEY_KP_Prior, 0x21},     {XKB_KEY_KP_Next, 0x22},
    {XKB_KEY_KP_Left, 0x25},     {XKB_KEY_KP_Up, 0x26},        {XKB_KEY_KP_Right, 0x27},
    {XKB_KEY_KP_Down, 0x28},     {XKB_KEY_KP_Insert, 0x2D},    {XKB_KEY_KP_Delete, 0x2E},
    {XKB_KEY_semicolon, 0xBA},   {XKB_KEY_colon, 0xBA},        {XKB_KEY_equal, 0xBB},
    {XKB_KEY_plus, 0xBB},        {XKB_KEY_comma, 0xBC},        {XKB_KEY_less, 0xBC},
    {XKB_KEY_minus, 0xBD},       {XKB_KEY_underscore, 0xBD},   {XKB_KEY_period, 0xBE},
    {XKB_KEY_greater, 0xBE},     {XKB_KEY_slash, 0xBF},        {XKB_KEY_question, 0xBF},
    {XKB_KEY_grave, 0xC0},       {XKB_KEY_asciitilde, 0xC0},   {XKB_KEY_bracketleft, 0xDB},
    {XKB_KEY_braceleft, 0xDB},   {XKB_KEY_backslash, 0xDC},    {XKB_KEY_bar, 0xDC},
    {XKB_KEY_bracketright, 0xDD}, {XKB_KEY_braceright, 0xDD},  {XKB_KEY_apostrophe, 0xDE},
    {XKB_KEY_quotedbl, 0xDE},
};

} // namespace

int VirtualKeyOfKeysym(uint32_t keysym)
{
    if (keysym >= XKB_KEY_a && keysym <= XKB_KEY_z)
        return int('A' + (keysym - XKB_KEY_a));
    if (keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z)
        return int('A' + (keysym - XKB_KEY_A));
    if (keysym >= XKB_KEY_0 && keysym <= XKB_KEY_9)
        return int('0' + (keysym - XKB_KEY_0));
    if (keysym >= XKB_KEY_KP_0 && keysym <= XKB_KEY_KP_9)
        return int(0x60 + (keysym - XKB_KEY_KP_0));
    if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F24)
        return int(0x70 + (keysym - XKB_KEY_F1));
    for (const SKey& k : kKeys)
        if (k.keysym == keysym)
            return k.virtualKey;
    return 0;
}

bool TranslatesToCharacter(int virtualKey)
{
    return virtualKey == 0x20 || (virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z') ||
           (virtualKey >= 0x60 && virtualKey <= 0x6F && virtualKey != 0x6C) || (virtualKey >= 0xBA && virtualKey <= 0xC0) ||
           (virtualKey >= 0xDB && virtualKey <= 0xDE);
}

} // namespace Velk::Platform::X11
