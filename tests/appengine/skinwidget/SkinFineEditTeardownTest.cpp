// A skin taken down (unloaded, reloaded, its widget or window closed) while
// a widget has something open over one of its parameters or strings (a
// fine-edit box, a native edit typed in, a drag): that ends before those
// objects go (ASan checks it) and does not outlive the skin. A box typed in
// keeps its value when the window goes, whichever way, as Return would.
#include "appengine/factory/ModelLookups.h"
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

TEST_F(SkinFineEditTeardownTest, WhatAWidgetOpenedOverTheModelEndsBeforeTheSkinsObjectsGo)
{
    const std::string knob = Write("knob.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50\" height=\"100\">"
                                               "<rect width=\"50\" height=\"100\" fill=\"red\"/></svg>");
    const std::string path = Write(
        "skin.xml", "<SKIN><PARAM id=\"p\" min=\"0\" max=\"1\" default=\"0\"/><STRING id=\"s\" default=\"text\"/>"
                    "<ROW><IMAGE_PARAM_KNOB param_id=\"p\" image=\"knob.svg\" images_count=\"2\"/>"
                    "<TEXT_FIELD string_id=\"s\" width=\"50\" height=\"50\"/>"
                    "<XYZ_PARAM_SCRATCH_PAD x_param_id=\"p\" z_param_id=\"p\" width=\"50\" height=\"50\"/>"
                    "<TEXT_EDIT_BOX string_id=\"s\" width=\"50\" height=\"20\"/>"
                    "<PARAM_TEXT_EDIT_BOX param_id=\"p\" width=\"50\" height=\"20\"/>"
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
        {"skin widget destroyed", [&] { widget.reset(); }, false},
        {"frame window closed", [&] {
             // The host's window goes first, the skin widget after it.
             frame.DestroySystemObject();
             StandIn::PumpMessages();
             widget.reset();
             EXPECT_TRUE(frame.Create(nullptr));
         }, false},
    };
    // What each widget opens or begins, and where the focus is then: a
    // fine-edit box's own window, a native edit in the skin, the skin.
    enum class EFocus { OwnWindow, SkinEdit, Skin };
    const auto typeInto = [&](int x) {
        StandIn::Click(widget->GetHandle(), x, 25);
        StandIn::PumpMessages();
        StandIn::TypeText(u"0.5");
    };
    const struct
    {
        const char* what;
        std::function<void()> open;
        EFocus focus;
    } openers[] = {
        {"knob's box", [&] { StandIn::DoubleClick(widget->GetHandle(), 25, 25); }, EFocus::OwnWindow},
        {"text field's box", [&] { StandIn::DoubleClick(widget->GetHandle(), 75, 25); }, EFocus::OwnWindow},
        {"scratch pad's box", [&] { StandIn::DoubleClick(widget->GetHandle(), 125, 25); }, EFocus::OwnWindow},
        {"text edit box typed in", [&] { typeInto(175); }, EFocus::SkinEdit},
        {"param text edit box typed in", [&] { typeInto(225); }, EFocus::SkinEdit},
        {"knob held in a drag", [&] {
             StandIn::MouseMoveTo(widget->GetHandle(), 25, 25);
             StandIn::MouseDown();
             StandIn::MouseMoveTo(widget->GetHandle(), 25, 10);
         }, EFocus::Skin},
    };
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
            opener.open();
            StandIn::PumpMessages();
            HWND box = GetFocus();
            ASSERT_NE(box, nullptr);
            const EFocus focus = GetAncestor(box, GA_ROOT) != frame.GetHandle() ? EFocus::OwnWindow
                                 : box == widget->GetHandle()                    ? EFocus::Skin
                                                                                 : EFocus::SkinEdit;
            ASSERT_EQ(focus, opener.focus);
            way.takeDown();
            StandIn::PumpMessages();
            StandIn::MouseUp();
            StandIn::ResetInput();
            StandIn::PumpMessages();
            // A box goes with its skin.
            if (focus != EFocus::Skin) {
                EXPECT_FALSE(IsWindow(box));
            }
            EXPECT_EQ(widget && widget->IsSkinActive(), way.loadedAfter);
        }
    }
}

TEST_F(SkinFineEditTeardownTest, ABoxTypedInKeepsItsValueWhenTheWindowGoesAsReturnWould)
{
    // Closed by a window manager, the window was asked to close (and went
    // with the box's text dropped); without one it was destroyed (and the
    // text kept). Every way but the box's own Escape or close box keeps it.
    const std::string knob = Write("knob.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50\" height=\"100\">"
                                               "<rect width=\"50\" height=\"100\" fill=\"red\"/></svg>");
    const std::string path =
        Write("skin.xml", "<SKIN><PARAM id=\"p\" min=\"-10\" max=\"10\" default=\"0\"/>"
                          "<ROW><IMAGE_PARAM_KNOB param_id=\"p\" image=\"knob.svg\" images_count=\"2\"/></ROW></SKIN>");
    const struct
    {
        const char* what;
        std::function<void(HWND box)> end;
        double kept;
    } ways[] = {
        {"Return", [](HWND) { StandIn::PressKey(VK_RETURN); }, -5.0},
        {"the window's close box (a window manager's close)",
         [&](HWND) { PostMessageW(frame.GetHandle(), WM_SYSCOMMAND, SC_CLOSE, 0); }, -5.0},
        {"the window destroyed", [&](HWND) { frame.DestroySystemObject(); }, -5.0},
        {"Escape", [](HWND) { StandIn::PressKey(VK_ESCAPE); }, 0.0},
        {"the box's own close box", [](HWND box) { PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); }, 0.0},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        if (!frame.IsCreated()) {
            ASSERT_TRUE(frame.Create(nullptr));
        }
        widget = std::make_unique<Velk::AppEngine::CGUISkinWidget>();
        ASSERT_TRUE(widget->Create(frame.GetHandle()));
        ASSERT_TRUE(widget->LoadSkin(path.c_str(), 1.0)) << Messages();
        Velk::Core::C2DSize size;
        widget->GetSize(size);
        Velk::GUI::Win32::SetSize(frame.GetHandle(), size);
        StandIn::PumpMessages();
        // Looked up each time: the window's end may take the skin's model.
        const auto value = [&] {
            auto* param = Velk::AppEngine::FindTypedObject<Velk::DataModel::ModelFaces::IConstParam>(
                widget->GetSkinData().GetModel().GetObjectsDictionary(), "p", false);
            EXPECT_TRUE(param);
            return param ? param->GetValue() : -100.0;
        };
        StandIn::DoubleClick(widget->GetHandle(), 25, 25);
        StandIn::PumpMessages();
        HWND box = GetFocus();
        ASSERT_NE(box, nullptr);
        const HWND root = GetAncestor(box, GA_ROOT);
        ASSERT_NE(root, frame.GetHandle()) << "the box is a window of its own";
        StandIn::TypeText(u"-5");
        StandIn::PumpMessages();
        EXPECT_EQ(value(), 0.0) << "nothing is written while typing";
        way.end(root);
        StandIn::PumpMessages();
        EXPECT_FALSE(IsWindow(root));
        EXPECT_EQ(value(), way.kept);
        widget.reset();
    }
}

} // namespace
