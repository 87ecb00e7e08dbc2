#pragma once

// The fixture of the skin widget suites that need a real window: the widget
// in a frame window of its own, both taken down before the base fixture's
// checks run.
#include "appengine/skinwidget/CGUISkinWidget.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInTest.h"
#include "tests/gui/GuiFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace SkinWidgetTest {

class CSkinWidgetFrameTest : public Velk::Test::GuiTest
{
protected:
    void TearDown() override
    {
        widget.reset();
        frame.DestroySystemObject();
        GuiTest::TearDown();
    }
    // The frame, and the widget in it.
    void Open()
    {
        ASSERT_TRUE(frame.Create(nullptr));
        ASSERT_TRUE(widget->Create(frame.GetHandle()));
        Velk::Platform::Test::PumpMessages();
    }
    // The last load's messages, "TYPE TEXT" a line.
    std::string Messages() const
    {
        std::string all;
        for (const auto& [type, text] : widget->GetLastLoadMessages())
            all += std::to_string(type) + " " + text + "\n";
        return all;
    }

    Velk::GUI::CFrameWindow frame;
    std::unique_ptr<Velk::AppEngine::CGUISkinWidget> widget = std::make_unique<Velk::AppEngine::CGUISkinWidget>();
};

} // namespace SkinWidgetTest
