#pragma once

// The fixture of the skin widget suites that need a real window: the widget
// in a frame window of its own, both taken down before the base fixture's
// checks run.
#include "appengine/skinwidget/CGUISkinWidget.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInTest.h"
#include "tests/gui/GuiFixture.h"
#include "tests/support/CScopedEnv.h"
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <fstream>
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

// The frame opened at once, with skin files written to a temporary folder that
// also holds the user's documents and data.
class CSkinFileFrameTest : public CSkinWidgetFrameTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        Open();
    }
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    VelkTest::CTemporaryFolder folder;
    TestSupport::CScopedEnv documents {"XDG_DOCUMENTS_DIR", folder / "Documents"};
    TestSupport::CScopedEnv data {"XDG_DATA_HOME", folder / "Data"};
};

} // namespace SkinWidgetTest
