#include "InputSteps.h"

#include "core/win32/CUTF8Converter.h"
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/StandInTest.h"

#include <charconv>

namespace StandIn = Velk::Platform::Test;

namespace VelkHost {

bool ParsePair(const std::string& text, int& a, int& b)
{
    const size_t comma = text.find(',');
    if (comma == std::string::npos)
        return false;
    const char* end = text.data() + text.size();
    const auto first = std::from_chars(text.data(), text.data() + comma, a);
    const auto second = std::from_chars(text.data() + comma + 1, end, b);
    return first.ec == std::errc() && first.ptr == text.data() + comma && second.ec == std::errc() &&
           second.ptr == end;
}

int KeyCode(const std::string& name)
{
    static const struct
    {
        const char* name;
        int code;
    } kKeys[] = {{"up", VK_UP},         {"down", VK_DOWN},     {"left", VK_LEFT},     {"right", VK_RIGHT},
                 {"enter", VK_RETURN},  {"return", VK_RETURN}, {"escape", VK_ESCAPE}, {"tab", VK_TAB},
                 {"space", VK_SPACE},   {"home", VK_HOME},     {"end", VK_END},       {"pageup", VK_PRIOR},
                 {"pagedown", VK_NEXT}, {"delete", VK_DELETE}, {"backspace", VK_BACK}};
    std::string lower;
    for (char c : name)
        lower += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    for (const auto& key : kKeys)
        if (lower == key.name)
            return key.code;
    if (lower.size() == 1 && ((lower[0] >= 'a' && lower[0] <= 'z') || (lower[0] >= '0' && lower[0] <= '9')))
        return lower[0] >= 'a' ? lower[0] - 'a' + 'A' : lower[0];
    return 0;
}

bool PlayInputStep(HWND window, const SInputStep& step)
{
    if (step.verb == "click" || step.verb == "rclick") {
        StandIn::Click(window, step.x, step.y,
                       step.verb == "click" ? StandIn::EMouseButton::Left : StandIn::EMouseButton::Right);
    } else if (step.verb == "drag") {
        StandIn::MouseMoveTo(window, step.x, step.y);
        StandIn::MouseDown();
        StandIn::PumpMessages();
        // In a few moves, as a hand does.
        for (int i = 1; i <= 4; ++i) {
            StandIn::MouseMoveTo(window, step.x + step.dx * i / 4, step.y + step.dy * i / 4);
            StandIn::PumpMessages();
        }
        StandIn::MouseUp();
    } else if (step.verb == "wheel") {
        StandIn::MouseMoveTo(window, step.x, step.y);
        StandIn::PumpMessages();
        const int direction = step.count < 0 ? -1 : 1;
        for (int i = 0; i < step.count * direction; ++i) {
            StandIn::Wheel(120 * direction);
            StandIn::PumpMessages();
        }
    } else if (step.verb == "key") {
        StandIn::PressKey(step.count);
    } else if (step.verb == "hover") {
        StandIn::MouseMoveTo(window, step.x, step.y);
        StandIn::PumpMessages();
        // Longer than any tooltip's initial delay (the double-click time by default).
        StandIn::AdvanceTime(GetDoubleClickTime() + 100);
        StandIn::PumpMessages();
    } else if (step.verb == "type") {
        std::u16string wide;
        for (unsigned char c : step.text)
            wide += char16_t(c);
        StandIn::TypeText(wide);
    } else {
        return false;
    }
    return true;
}

std::vector<std::string> ShownTooltips(HWND window)
{
    std::vector<std::string> texts;
    Velk::System::CUTF8Converter converter;
    WCHAR name[32] = {};
    for (HWND w = GetWindow(window, GW_HWNDFIRST); w; w = GetWindow(w, GW_HWNDNEXT)) {
        StandIn::TooltipState state;
        if (GetClassNameW(w, name, 32) > 0 && std::u16string(name) == u"tooltips_class32" &&
            StandIn::GetTooltipState(w, state) && state.showing && IsWindowVisible(w)) {
            const char* text = converter.ToUTF8(state.shownText.c_str());
            texts.push_back(text ? text : "");
        }
    }
    return texts;
}

} // namespace VelkHost
