#pragma once

// A panel of light widgets hosted in a frame window through an adapter, with
// window captures and pixel probes of the widgets placed on it.
#include "gui/lightwidgets/CLightWidgetAdapter.h"
#include "gui/windows/Win32Windows.h"
#include "platform/win32/StandInTest.h"
#include "tests/gui/LightTestWidgets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace VelkWidgetsTest {

class PanelWindowTest : public Velk::Test::LightGuiTest
{
protected:
    template <class T>
    T* Add(T* widget, Velk::Core::C2DPoint at)
    {
        panel->AddChild(widget, true, nullptr);
        widget->SetPosition(at);
        return widget;
    }

    // Paints what is pending into a PNG of the window, then reads a pixel of
    // a widget.
    uint32_t Capture(const char* name, Velk::GUI::ILightWidget* widget, int x, int y)
    {
        EXPECT_TRUE(Velk::Platform::Test::CaptureWindow(adapter->GetHandle(), OutputPath(name).c_str()));
        return PixelAt(widget, x, y);
    }
    // A pixel of a widget as the window shows it, through pixelMask.
    uint32_t PixelAt(Velk::GUI::ILightWidget* widget, int x, int y)
    {
        const Velk::Core::C2DPoint p = widget->GetPositionInRoot();
        return Velk::Platform::Test::GetWindowPixel(adapter->GetHandle(), p.x + x, p.y + y) & pixelMask;
    }

    uint32_t pixelMask = 0xFFFFFFFFu;
    Velk::Test::CTestLightWidget* panel = nullptr;
    std::unique_ptr<Velk::GUI::CLightWidgetAdapter> adapter;
    Velk::GUI::CFrameWindow frame;
};

} // namespace VelkWidgetsTest
