// A skin taken down (unloaded, reloaded, its window closed) while a widget's
// fine-edit box is open over one of its parameters or strings: the box ends
// its edit before those objects go (ASan checks it) and does not outlive the
// skin.
#include "appengine/skinwidget/CGUISkinWidget.h"
#include "gui/windows/Win32Windows.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"
#include "tests/appengine/skinwidget/SkinWidgetFrameTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace StandIn = Velk::Platform::Test;

namespace {

using SkinFineEditTeardownTest = ::SkinWidgetTest::CSkinFileFrameTest;

TEST_F(SkinFineEditTeardownTest, AnOpenFineEditBoxEndsBeforeTheSkinsObjectsGo)
{
    const std::string knob = Write("knob.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50\" height=\"100\">"
                                               "<rect width=\"50\" height=\"100\" fill=\"red\"/></svg>");
    const std::string path = Write(
        "skin.xml", "<SKIN><PARAM id=\"p\" min=\"0\" max=\"1\" default=\"0\"/><STRING id=\"s\" default=\"text\"/>"
                    "<ROW><IMAGE_PARAM_KNOB param_id=\"p\" image=\"knob.svg\" images_count=\"2\"/>"
                    "<TEXT_FIELD string_id=\"s\" width=\"50\" height=\"50\"/>"
                    "<XYZ_PARAM_SCRATCH_PAD x_param_id=\"p\" z_param_id=\"p\" width=\"50\" height=\"50\"/>"
                    "</ROW></SKIN>");
    const struct
    {
        const char* what;
        std::function<void()> takeDown;
        bool loadedAfter;
    } ways[] = {
        {"unload", [&] { EXPECT_TRUE(widget->UnloadSkin()); }, false},
        {"reload", [&] {
             // As the owner reloads: the old skin goes, the file loads again.
             EXPECT_TRUE(widget->UnloadSkin());
             EXPECT_TRUE(widget->LoadSkin(path.c_str(), 1.0)) << Messages();
         }, true},
        {"window closed", [&] { widget.reset(); }, false},
    };
    // Where a double click opens each widget's box.
    const struct
    {
        const char* what;
        int x;
    } openers[] = {{"knob", 25}, {"text field", 75}, {"scratch pad", 125}};
    for (const auto& way : ways) {
        for (const auto& opener : openers) {
            SCOPED_TRACE(std::string(way.what) + ", " + opener.what);
            if (!widget) {
                widget = std::make_unique<Velk::AppEngine::CGUISkinWidget>();
                ASSERT_TRUE(widget->Create(frame.GetHandle()));
            }
            if (widget->IsSkinActive()) {
                ASSERT_TRUE(widget->UnloadSkin());
            }
            ASSERT_TRUE(widget->LoadSkin(path.c_str(), 1.0)) << Messages();
            Velk::Core::C2DSize size;
            widget->GetSize(size);
            Velk::GUI::Win32::SetSize(frame.GetHandle(), size);
            StandIn::PumpMessages();
            StandIn::DoubleClick(widget->GetHandle(), opener.x, 25);
            StandIn::PumpMessages();
            // The box has the focus, in a window of its own.
            HWND box = GetFocus();
            ASSERT_NE(box, nullptr);
            ASSERT_NE(GetAncestor(box, GA_ROOT), frame.GetHandle());
            way.takeDown();
            StandIn::PumpMessages();
            EXPECT_FALSE(IsWindow(box));
            EXPECT_EQ(widget && widget->IsSkinActive(), way.loadedAfter);
        }
    }
}

} // namespace
