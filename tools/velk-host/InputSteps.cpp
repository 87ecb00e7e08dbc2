#include "InputSteps.h"

#include "platform/win32/StandInTest.h"

namespace StandIn = Velk::Platform::Test;

namespace VelkHost {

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

} // namespace VelkHost
