// Cursor files named by a skin's elements: read once per file for every skin
// of the process, only below the folders a skin may read, and a file that
// gives no cursor says why once.
#include "appengine/skinwidget/CGUISkinWidget.h"
#include "graphics/images/CCursor.h"
#include "gui/windows/GUIUtilities.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInTest.h"
#include "tests/appengine/skinwidget/SkinWidgetFrameTest.h"
#include "tests/gui/GuiFixture.h"
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Velk;
namespace StandIn = Velk::Platform::Test;

namespace {

class SkinCursorFilesTest : public ::SkinWidgetTest::CSkinWidgetFrameTest
{
protected:
    // The system's arrow lives for the process: made before the count starts.
    void SetUp() override
    {
        std::unique_ptr<GUI::ICursor> arrow(GUI::CreateStandardCursor(0));
        GuiTest::SetUp();
    }

    static void WriteFile(const std::string& path, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string CursorBytes()
    {
        size_t size = 0;
        const uint8_t* data = GUI::GetGrabCursorFile(size);
        return std::string(reinterpret_cast<const char*>(data), size);
    }
    int Count(const std::string& text) const
    {
        int n = 0;
        for (const auto& entry : widget->GetLastLoadMessages())
            n += entry.second == text ? 1 : 0;
        return n;
    }
    // The cursors of the skin's widgets, depth first (sub-skins included).
    static void Collect(GUI::ILightWidget& parent, std::vector<GUI::ILightWidget*>& out)
    {
        std::unique_ptr<GUI::LightWidgetIterator> it(parent.CreateChildrenIterator());
        for (it->First(); !it->IsDone(); it->Next()) {
            out.push_back(it->GetValue());
            Collect(*it->GetValue(), out);
        }
    }
    std::vector<HCURSOR> Cursors()
    {
        std::vector<GUI::ILightWidget*> widgets;
        Collect(*widget->GetSkinHost().GetContentWidget(), widgets);
        std::vector<HCURSOR> cursors;
        for (GUI::ILightWidget* w : widgets)
            if (w->GetCursor())
                cursors.push_back(w->GetCursor()->GetHandle());
        return cursors;
    }

    VelkTest::CTemporaryFolder folder;
    VelkTest::CTemporaryFolder elsewhere;
};

TEST_F(SkinCursorFilesTest, FilesOfTheSkinLoadOncePerFileAndOthersSayWhyOnce)
{
    const std::string skinFolder = folder / "skin";
    WriteFile(skinFolder + "/cursors/cross.cur", CursorBytes());
    WriteFile(skinFolder + "/cursors/bad.cur", "not a cursor at all");
    const std::string outside = elsewhere / "cross.cur";
    WriteFile(outside, CursorBytes());
    std::filesystem::create_symlink(outside, skinFolder + "/cursors/link.cur");
    // A sub-skin in the same folder names the same file.
    WriteFile(skinFolder + "/sub.xml", "<SKIN show_messages=\"false\"><WIDGET width=\"10\" height=\"10\" "
                                       "cursor=\"cursors/cross.cur\"/></SKIN>");
    const std::string skin = skinFolder + "/skin.xml";
    WriteFile(skin, "<SKIN width=\"200\" height=\"40\" show_messages=\"false\"><ROW>"
                    "<WIDGET width=\"10\" height=\"10\" cursor=\"cursors/cross.cur\"/>"
                    "<WIDGET width=\"10\" height=\"10\" cursor=\"cursors/cross.cur\"/>"
                    "<WIDGET width=\"10\" height=\"10\" cursor=\"cursors/bad.cur\"/>"
                    "<WIDGET width=\"10\" height=\"10\" cursor=\"cursors/bad.cur\"/>"
                    "<WIDGET width=\"10\" height=\"10\" cursor=\"cursors/missing.cur\"/>"
                    "<WIDGET width=\"10\" height=\"10\" cursor=\"" + outside + "\"/>"
                    "<WIDGET width=\"10\" height=\"10\" cursor=\"cursors/link.cur\"/>"
                    "<VUIML_WIDGET id=\"sub\" src=\"sub.xml\" width=\"10\" height=\"10\"/>"
                    "</ROW></SKIN>");
    ASSERT_TRUE(frame.Create(nullptr));
    ASSERT_TRUE(widget->Create(frame.GetHandle()));
    ASSERT_TRUE(widget->LoadSkin(skin.c_str(), 1.0)) << Messages();
    StandIn::PumpMessages();

    const std::string bad = skinFolder + "/cursors/bad.cur";
    const std::string missing = skinFolder + "/cursors/missing.cur";
    const std::string link = skinFolder + "/cursors/link.cur";
    const std::string fallback = "': could not load cursor. Using default cursor instead.";
    EXPECT_EQ(Count("'" + bad + fallback), 2) << Messages();
    EXPECT_EQ(Count("'" + bad + "': not a cursor file."), 1) << Messages();
    EXPECT_EQ(Count("'" + missing + "': no such file."), 1) << Messages();
    EXPECT_EQ(Count("'" + outside + "': outside the folders a skin may read, or a link."), 1) << Messages();
    EXPECT_EQ(Count("'" + link + "': outside the folders a skin may read, or a link."), 1) << Messages();
    EXPECT_EQ(Count("'" + skinFolder + "/cursors/cross.cur" + fallback), 0) << Messages();

    // The widgets with the file's cursor share one cursor; the others keep the default.
    std::unique_ptr<GUI::ICursor> arrow(GUI::CreateStandardCursor(0));
    ASSERT_TRUE(arrow);
    int fromFile = 0;
    HCURSOR shared = nullptr;
    for (HCURSOR cursor : Cursors()) {
        if (cursor == arrow->GetHandle())
            continue;
        ++fromFile;
        if (!shared)
            shared = cursor;
        EXPECT_EQ(cursor, shared) << "one cursor per file";
    }
    EXPECT_EQ(fromFile, 3) << "two widgets of the skin and one of the sub-skin\n" << Messages();
    int width = 0, height = 0;
    POINT hotSpot{};
    EXPECT_TRUE(StandIn::GetCursorImage(shared, width, height, hotSpot));
    EXPECT_GT(width, 0);
    widget->UnloadSkin();
}

} // namespace
