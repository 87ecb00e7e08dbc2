#pragma once

// OpenGL tests: the multisample switch of the stand-in back at its default
// after each test, a frame window holding the widget under test, and pixel
// comparisons with a tolerance (the renderer rounds colours its own way).
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInGLTest.h"
#include "tests/gui/GuiFixture.h"

#include <cstdint>
#include <cstdlib>

namespace Velk::Test {

inline bool NearColor(uint32_t a, uint32_t b, int tolerance = 3)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

class GLTest : public GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        m_previousSupport = Velk::Platform::Test::SetMultisampleSupport(4);
    }

    void TearDown() override
    {
        Velk::Platform::Test::SetMultisampleSupport(m_previousSupport);
        GuiTest::TearDown();
    }

    // Shows the widget as the content of a frame at (100, 100). The frame
    // keeps a pointer to its content: declare it after the widget, so that
    // it goes first.
    template <class TWidget>
    static bool Show(TWidget& widget, const Velk::Core::C2DSize& size, Velk::GUI::CFrameWindow& frame)
    {
        frame.SetPosition(Velk::Core::C2DPoint(100, 100));
        if (!frame.Create(nullptr))
            return false;
        widget.SetSize(size);
        const bool created = widget.CreateInWindow(&frame);
        Velk::Platform::Test::PumpMessages();
        return created;
    }

    int m_previousSupport = 4;
};

} // namespace Velk::Test
