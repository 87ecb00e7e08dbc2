// The drawing library ("Vk::Graphics") and the input and cursor library
// ("Vk::GUI").

#include "ScriptTestSupport.h"

#include "core/geometry/C2DSize.h"
#include "graphics/bitmaps/CBitmap.h"
#include "graphics/surface/IDrawSurface.h"
#include "gui/windows/GUIUtilities.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"

#include <cairo.h>

#include <fstream>
#include <memory>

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
    EXPECT_TRUE(Eval<bool>("return Vk::Mouse::LoadCursor(\"system::Ibeam\") !is null"
                           " && Vk::Mouse::LoadCursor(\"system::ibeam\") is null"
                           " && Vk::Mouse::LoadCursor(\"system::nothing\") is null"
                           " && Vk::Mouse::LoadCursor(\"cursors/system::hand\") is null;"));
    EXPECT_TRUE(Exec("Vk::Mouse::SetCursor(Vk::Mouse::LoadCursor(\"system::hand\"));"));
    EXPECT_EQ(GetCursor(), Velk::GUI::GetStandardCursor(1));
    EXPECT_TRUE(Exec("Vk::Mouse::SetCursor(null);"));
    EXPECT_EQ(GetCursor(), nullptr);

    // A cursor file, loaded once: the cursor stays after the script let go.
    CTempFolder folder;
    size_t size = 0;
    const uint8_t* bytes = Velk::GUI::GetGrabCursorFile(size);
    const fs::path file = folder.path / "grab.cur";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes), std::streamsize(size));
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

} // namespace
