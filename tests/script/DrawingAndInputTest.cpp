// The drawing library ("Vk::Graphics") and the input and cursor library
// ("Vk::GUI").

#include "ScriptTestSupport.h"

#include "appengine/access/CContentCursors.h"
#include "appengine/access/CSkinAuthority.h"
#include "appengine/access/ContentBudgets.h"
#include "script/engine/ScriptAccess.h"

#include "core/geometry/C2DSize.h"
#include "graphics/bitmaps/CBitmap.h"
#include "graphics/surface/IDrawSurface.h"
#include "gui/windows/GUIUtilities.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"

#include <cairo.h>

#include <fstream>
#include <memory>
#include <vector>

using namespace ScriptTest;
namespace fs = std::filesystem;

namespace {

// 0xAARRGGBB of a pixel of a PNG file, or 0 when there is none.
uint32_t PngPixel(const fs::path& file, int x, int y)
{
    cairo_surface_t* image = cairo_image_surface_create_from_png(file.c_str());
    uint32_t pixel = 0;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS && x < cairo_image_surface_get_width(image)
        && y < cairo_image_surface_get_height(image)) {
        const auto* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
        pixel = reinterpret_cast<const uint32_t*>(row)[x];
    }
    cairo_surface_destroy(image);
    return pixel;
}

class DrawingTest : public CEngineFixture
{
protected:
    void SetUp() override
    {
        CEngineFixture::SetUp();
        ASSERT_TRUE(engine.RequireLibrary("Vk::Graphics"));
        ASSERT_TRUE(Exec("Vk::Graphics::XYCoordinates p; p.x = 1;")) << log.All();
    }

    std::string Png(const char* name) const { return (folders.productData / name).string(); }

    CTempUserFolders folders;
};

TEST_F(DrawingTest, BitmapsAreDrawnAndSavedAsPng)
{
    EXPECT_TRUE(Eval<bool>(R"(
        Vk::Graphics::Bitmap@ b = Vk::Graphics::CreateBitmap(16, 8);
        if (b.width != 16 || b.height != 8) return false;
        Vk::Graphics::Context@ c = b.BuildContext();
        c.source.SetRGB(1, 0, 0);
        c.path.Rectangle(0, 0, 4, 4);
        c.FillPath();
        c.settings.lineWidth = 2;
        c.settings.blendMode = Vk::Graphics::kDrawOpOver;
        c.transform.Translate(8, 0);
        c.source.SetRGBA(0, 0, 1, 1);
        c.path.Clear();
        c.path.Rectangle(0, 4, 4, 4);
        c.FillPath();
        return Vk::Graphics::SaveImageFile(b, ")" + Png("drawn.png") + R"(");)"));
    EXPECT_EQ(PngPixel(Png("drawn.png"), 1, 1), 0xFFFF0000u);
    EXPECT_EQ(PngPixel(Png("drawn.png"), 9, 5), 0xFF0000FFu);
    EXPECT_EQ(PngPixel(Png("drawn.png"), 1, 6), 0u);
    EXPECT_EQ(Eval<std::string>("Vk::Graphics::Bitmap@ b = Vk::Graphics::LoadImageFile(\"" + Png("drawn.png")
                                + "\"); return b is null ? \"null\" : \"\" + b.width + \"x\" + b.height;"),
              "16x8");
}

TEST_F(DrawingTest, GradientsFillWithTheirStops)
{
    EXPECT_TRUE(Eval<bool>(R"(
        Vk::Graphics::Bitmap@ b = Vk::Graphics::CreateBitmap(16, 2);
        Vk::Graphics::Context@ c = b.BuildContext();
        Vk::Graphics::GradientDrawPattern@ g = c.patterns.NewLinearGradient(0, 0, 16, 0);
        g.AddColorStopRGB(0, 1, 0, 0);
        g.AddColorStopRGBA(1, 0, 0, 1, 1);
        g.SelectAsSource();
        c.Paint();
        return Vk::Graphics::SaveImageFile(b, ")" + Png("gradient.png") + R"(");)"));
    const uint32_t left = PngPixel(Png("gradient.png"), 0, 0);
    const uint32_t right = PngPixel(Png("gradient.png"), 15, 0);
    EXPECT_GT((left >> 16) & 0xFF, 0xE0u);
    EXPECT_LT(left & 0xFF, 0x20u);
    EXPECT_GT(right & 0xFF, 0xE0u);
    EXPECT_LT((right >> 16) & 0xFF, 0x20u);
}

TEST_F(DrawingTest, WhatScriptsHoldKeepsWhatItNeeds)
{
    // The bitmap goes first: the context still draws into pixels of its own
    // share; a pattern keeps its context.
    EXPECT_TRUE(Exec(R"(
        Vk::Graphics::Context@ c = Vk::Graphics::CreateBitmap(8, 8).BuildContext();
        Vk::Graphics::DrawPattern@ p = c.patterns.NewRGB(0, 1, 0);
        @c = null;
        p.SelectAsSource();
        p.SetExtend(Vk::Graphics::kExtendRepeat);
        p.SetFilter(Vk::Graphics::kFilterNearest);)"))
        << log.All();
}

TEST_F(DrawingTest, TheCurrentSurfaceIsDrawnOnlyWhileItIsCurrent)
{
    namespace G = Velk::Graphics;
    EXPECT_TRUE(Eval<bool>("return Vk::Graphics::GetCurrentContext() is null;"));

    G::CDIBBitmap canvas(Velk::Core::C2DSize(32, 32), 32);
    std::unique_ptr<G::IDrawSurface> surface(canvas.CreateDrawSurface());
    ASSERT_NE(surface, nullptr);
    // What a script canvas does: its scale, then the surface made current.
    surface->GetTransform().Scale(2, 2);
    ASSERT_TRUE(engine.AddScriptCode("kept", "Vk::Graphics::Context@ kept;", &log, 0));
    ASSERT_TRUE(engine.BuildScripts(&log));
    G::IDrawSurface* previous = G::SetCurrentDrawSurface(surface.get());
    EXPECT_TRUE(Exec("Vk::Graphics::GetCurrentContext().source.SetRGB(1, 0, 0);"
                     " Vk::Graphics::Context@ c = Vk::Graphics::GetCurrentContext();"
                     " c.path.Rectangle(0, 0, 10, 10); c.FillPath(); @kept = c;"))
        << log.All();
    G::SetCurrentDrawSurface(previous);
    surface->Flush();
    EXPECT_EQ(Velk::Platform::Test::GetBitmapPixel(canvas.GetNativeHandle(), 19, 19), 0xFFFF0000u);
    EXPECT_EQ(Velk::Platform::Test::GetBitmapPixel(canvas.GetNativeHandle(), 21, 21) & 0x00FFFFFFu, 0u);

    // The script is over: the context it kept draws nothing.
    log.Clear();
    EXPECT_FALSE(Exec("kept.Paint();"));
    EXPECT_TRUE(log.Contains("Exception: Drawing context used after its drawing ended")) << log.All();
    EXPECT_TRUE(Exec("@kept = null;"));
    // The canvas's surface is still whole.
    surface->GetPath().Rectangle(0, 0, 1, 1);
    surface->FillPath();
}

TEST_F(DrawingTest, RefusedBitmapsAndFiles)
{
    engine.SetSystemAccess(true);
    for (const char* code : {"return Vk::Graphics::CreateBitmap(0, 5) is null;",
                             "return Vk::Graphics::CreateBitmap(100000, 1) is null;",
                             "return Vk::Graphics::CreateBitmap(4, 4, Vk::Graphics::EPixelFormat(16)) is null;",
                             "return Vk::Graphics::LoadImageFile(\"\") is null;",
                             "return Vk::Graphics::LoadImageFile(\"/nonexistent/x.png\") is null;"})
        EXPECT_TRUE(Eval<bool>(code)) << code;
    EXPECT_TRUE(Eval<bool>("return Vk::Graphics::LoadImageFile(\"" + Png("missing.png") + "\") is null;"));

    engine.SetSystemAccess(false);
    const fs::path outside = folders.outside / "x.png";
    log.Clear();
    EXPECT_FALSE(Exec("Vk::Graphics::SaveImageFile(Vk::Graphics::CreateBitmap(2, 2), \"" + outside.string() + "\");"));
    EXPECT_TRUE(log.Contains("Exception: Writing outside the user's data folders is not allowed")) << log.All();
    EXPECT_FALSE(fs::exists(outside));
}

TEST_F(DrawingTest, TextIsMeasured)
{
    EXPECT_TRUE(Eval<bool>(R"(
        Vk::Graphics::Context@ c = Vk::Graphics::CreateBitmap(64, 32).BuildContext();
        c.font.SelectFontFace("DejaVu Sans", Vk::Graphics::kFontSlantItalic, Vk::Graphics::kFontWeightBold);
        c.font.SetFontSize(12);
        Vk::Graphics::XYCoordinates s = c.font.GetTextSize("Velk");
        Vk::Graphics::Rectangle r = c.font.GetTextExtents("Velk", Vk::Graphics::kTextBoundaries);
        c.path.MoveTo(2, 20); c.path.Text("Velk"); c.FillPath();
        c.path.MoveTo(2, 30); c.WriteText("x");
        return s.x > 10 && s.y > 5 && r.size.x > 10 && r.size.y > 5;)"));
}

// Input and cursors

fs::path WriteGrabCursor(const fs::path& file)
{
    size_t size = 0;
    const uint8_t* bytes = Velk::GUI::GetGrabCursorFile(size);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes), std::streamsize(size));
    return file;
}

class InputTest : public CEngineFixture
{
protected:
    void SetUp() override
    {
        CEngineFixture::SetUp();
        ASSERT_TRUE(engine.RequireLibrary("Vk::GUI"));
    }
    void TearDown() override { Velk::Platform::Test::ResetKeyState(); }
};

TEST_F(InputTest, ModifierKeysAndButtons)
{
    using namespace Velk::Platform::Test;
    EXPECT_FALSE(Eval<bool>("return Vk::Keyboard::IsShiftKeyDown() || Vk::Keyboard::IsCtrlKeyDown()"
                            " || Vk::Keyboard::IsAltKeyDown() || Vk::Mouse::IsButtonDown(0);"));
    SetThreadKeyDown(VK_SHIFT, true);
    SetThreadKeyDown(VK_CONTROL, true);
    SetThreadKeyDown(VK_MENU, true);
    SetAsyncKeyDown(VK_LBUTTON, true);
    SetAsyncKeyDown(VK_MBUTTON, true);
    EXPECT_TRUE(Eval<bool>("return Vk::Keyboard::IsShiftKeyDown() && Vk::Keyboard::IsCtrlKeyDown()"
                           " && Vk::Keyboard::IsAltKeyDown() && !Vk::Keyboard::IsCmdKeyDown();"));
    EXPECT_TRUE(Eval<bool>("return Vk::Mouse::IsButtonDown(0) && !Vk::Mouse::IsButtonDown(1)"
                           " && Vk::Mouse::IsButtonDown(2) && !Vk::Mouse::IsButtonDown(7);"));
    SetCursorPos(100, 50);
    EXPECT_EQ(Eval<int>("return Vk::Mouse::GetXPosition() * 1000 + Vk::Mouse::GetYPosition();"), 100050);
}

TEST_F(InputTest, CursorsByNameOrFile)
{
    CTempUserFolders folders;
    EXPECT_TRUE(Eval<bool>("return Vk::Mouse::LoadCursor(\"system::Ibeam\") !is null"
                           " && Vk::Mouse::LoadCursor(\"system::ibeam\") is null"
                           " && Vk::Mouse::LoadCursor(\"system::nothing\") is null"
                           " && Vk::Mouse::LoadCursor(\"" +
                           (folders.productData / "cursors/system::hand").string() + "\") is null;"));
    EXPECT_TRUE(Exec("Vk::Mouse::SetCursor(Vk::Mouse::LoadCursor(\"system::hand\"));"));
    EXPECT_EQ(GetCursor(), Velk::GUI::GetStandardCursor(1));
    EXPECT_TRUE(Exec("Vk::Mouse::SetCursor(null);"));
    EXPECT_EQ(GetCursor(), nullptr);

    // A cursor file where scripts may read, loaded once: the cursor stays
    // after the script let go.
    const fs::path file = WriteGrabCursor(folders.productData / "grab.cur");
    EXPECT_TRUE(Exec("Vk::Mouse::SetCursor(Vk::Mouse::LoadCursor(\"" + file.string() + "\"));"));
    HCURSOR loaded = GetCursor();
    ASSERT_NE(loaded, nullptr);
    int width = 0;
    int height = 0;
    POINT hotSpot {};
    EXPECT_TRUE(Velk::Platform::Test::GetCursorImage(loaded, width, height, hotSpot));
    EXPECT_TRUE(Exec("Vk::Mouse::SetCursor(Vk::Mouse::LoadCursor(\"" + file.string() + "\"));"));
    EXPECT_EQ(GetCursor(), loaded);
    EXPECT_TRUE(Exec("Vk::Mouse::SetCursor(null);"));
}

// A script reads cursor files only where it may read, one cursor per file
// its window keeps whatever name reached it, a bounded number, and never
// keeps a name. Before, every name asked, found or not, stayed in a map of
// the process, any path was opened, and a script thread could ask.
TEST_F(InputTest, CursorFilesAreReadWhereScriptsMayReadOncePerFileAndBoundedPerWindow)
{
    CTempUserFolders folders;
    const fs::path file = WriteGrabCursor(folders.productData / "grab.cur");
    const std::string load = "Vk::Mouse::LoadCursor(\"";
    // Three names of one file: one cursor.
    std::vector<HCURSOR> shown;
    for (const fs::path& name : {file, folders.productData / "." / "grab.cur", folders.productData / "x" / ".." / "grab.cur"}) {
        EXPECT_TRUE(Exec("Vk::Mouse::SetCursor(" + load + name.string() + "\"));")) << log.All();
        shown.push_back(GetCursor());
    }
    EXPECT_NE(shown[0], nullptr);
    EXPECT_EQ(shown[1], shown[0]);
    EXPECT_EQ(shown[2], shown[0]);
    EXPECT_TRUE(Exec("Vk::Mouse::SetCursor(null);"));
    EXPECT_EQ(engine.GetScriptCursors().GetCount(), 1u);

    const struct
    {
        std::string name;
        const char* refusal;
    } refused[] = {
        // Outside the folders a script reads.
        {WriteGrabCursor(folders.outside / "grab.cur").string(), "Reading outside the skin's and the product's folders"},
        // Longer than a path: refused before anything is looked up.
        {folders.productData.string() + "/" + std::string(size_t(1) << 20, 'n'), "longer than a path"},
    };
    for (const auto& [name, refusal] : refused) {
        SCOPED_TRACE(refusal);
        log.Clear();
        EXPECT_FALSE(Exec("Vk::Mouse::LoadCursor(\"" + name + "\");"));
        EXPECT_TRUE(log.Contains(refusal)) << log.All();
    }
    // The cursor is the skin thread's.
    ASSERT_TRUE(engine.AddScriptCode("thread", ("string seen; void Ask() { try { Vk::Mouse::LoadCursor(\"" +
                                                file.string() + "\"); seen = \"loaded\"; } catch { seen = "
                                                "getExceptionInfo(); } }")
                                                   .c_str(),
                                      &log, 0));
    ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
    EXPECT_EQ(Eval<std::string>("Thread@ t = Thread::CreateThread(Ask); t.run(); while (t.isRunning()) {} "
                                "return seen;"),
              "'Vk::Mouse' belongs to the skin's thread: a script thread cannot use it; send the value to the "
              "skin's script instead");
    EXPECT_EQ(engine.GetScriptCursors().GetCount(), 1u);

    // Files that are no cursor count too; past the bound no file is read,
    // said once.
    log.Clear();
    const size_t most = Velk::AppEngine::ContentBudgets::kMaxScriptCursorsPerWindow;
    for (size_t i = 0; i < most + 8; ++i) {
        const fs::path other = i % 2 ? WriteGrabCursor(folders.productData / ("c" + std::to_string(i) + ".cur"))
                                     : folders.productData / ("c" + std::to_string(i) + ".cur");
        if (i % 2 == 0)
            std::ofstream(other) << "no cursor";
        EXPECT_EQ(Eval<bool>("return " + load + other.string() + "\") !is null;"), i % 2 == 1 && i < most - 1) << i;
    }
    EXPECT_EQ(engine.GetScriptCursors().GetCount(), most);
    EXPECT_TRUE(Eval<bool>("return " + load + file.string() + "\") !is null;"));
    size_t full = 0;
    for (const auto& message : log.messages)
        full += message.text.find("LoadCursor: '") != std::string::npos &&
                message.text.find("the window keeps 32 cursor files already.") != std::string::npos;
    EXPECT_EQ(full, 1u) << log.All();
    EXPECT_TRUE(log.Contains("c0.cur' gives no cursor: not a cursor file.")) << log.All();
}

// The engines of one window share its cursors, and they go with the window.
TEST(ScriptCursors, TheEnginesOfAWindowShareItsCursorsWhichGoWithIt)
{
    CTempUserFolders folders;
    const fs::path file = WriteGrabCursor(folders.productData / "grab.cur");
    CRecordingLog log;
    auto authority = std::make_shared<Velk::AppEngine::CSkinAuthority>();
    std::vector<std::unique_ptr<Velk::AngelScriptEngine::CASEngine>> engines;
    {
        const Velk::AppEngine::CSkinAuthorityScope scope(authority);
        for (int i = 0; i < 2; ++i) {
            engines.push_back(std::make_unique<Velk::AngelScriptEngine::CASEngine>(&log));
            ASSERT_TRUE(engines.back()->Init(&log, true, false));
            ASSERT_TRUE(engines.back()->RequireLibrary("Vk::GUI"));
        }
    }
    for (auto& engine : engines)
        EXPECT_TRUE(engine->ExecuteScript(("Vk::Mouse::SetCursor(Vk::Mouse::LoadCursor(\"" + file.string() + "\"));").c_str(), &log))
            << log.All();
    EXPECT_EQ(authority->GetScriptCursors().GetCount(), 1u);
    const HCURSOR loaded = GetCursor();
    int width = 0;
    int height = 0;
    POINT hotSpot {};
    EXPECT_TRUE(Velk::Platform::Test::GetCursorImage(loaded, width, height, hotSpot));
    engines.clear();
    authority.reset();
    EXPECT_FALSE(Velk::Platform::Test::GetCursorImage(loaded, width, height, hotSpot));
    SetCursor(nullptr);
}

} // namespace
