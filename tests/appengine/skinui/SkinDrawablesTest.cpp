// The drawers skin elements add: the script canvas and a native widget
// drawn as a drag image.
#include "appengine/skinui/CRecursiveWidgetGraphics.h"
#include "appengine/skinui/CScriptCanvasGraphics.h"
#include "core/events/ICommand.h"
#include "graphics/bitmaps/CBitmap.h"
#include "graphics/fonts/CFont.h"
#include "graphics/fonts/CFontDescription.h"
#include "graphics/fonts/SystemFonts.h"
#include "graphics/surface/IDrawSurface.h"
#include "tests/graphics/PixelProbes.h"
#include "tests/gui/TestWidgets.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace Velk::AppEngine;
using Velk::Core::C2DPoint;
using Velk::Core::C2DRectangle;
using Velk::Core::C2DSize;
using VelkGraphicsTest::Probe;

namespace {

// Stands in for a compiled render script: fills a 10 × 10 square in the
// current colour on the current surface.
struct CSquareScript : Velk::Core::ICommand
{
    void Execute() override
    {
        ++runs;
        Velk::Graphics::IDrawSurface* surface = Velk::Graphics::GetCurrentDrawSurface();
        current.push_back(surface);
        if (throws)
            throw std::runtime_error("script failed");
        surface->GetPath().Rectangle(0, 0, 10, 10);
        surface->FillPath();
        surface->GetPath().Clear();
    }
    int runs = 0;
    bool throws = false;
    std::vector<Velk::Graphics::IDrawSurface*> current;
};

struct CInvalidations : Velk::Core::TIArgNotify<const C2DRectangle&>
{
    void Notify(const C2DRectangle& r) override { rects.push_back(r); }
    std::vector<C2DRectangle> rects;
};

} // namespace

TEST(SkinDrawablesTest, ScriptCanvasDrawsInSkinUnitsWithItsColourOnTheCurrentSurface)
{
    CSquareScript script;
    CScriptCanvasGraphics canvas(&script, true, false);
    canvas.SetSize(C2DSize(40, 40));
    canvas.SetTextColor({200, 100, 50});
    canvas.SetCanvasScale(2.0);
    Velk::Graphics::CDIBBitmap bitmap(C2DSize(40, 40), 32);
    std::unique_ptr<Velk::Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface());
    Velk::Graphics::IDrawSurface* before = Velk::Graphics::GetCurrentDrawSurface();
    canvas.Draw(*surface);
    surface->Flush();
    ASSERT_EQ(script.runs, 1);
    EXPECT_EQ(script.current[0], surface.get()) << "the surface is current while the script runs";
    EXPECT_EQ(Velk::Graphics::GetCurrentDrawSurface(), before) << "and the previous one afterwards";
    EXPECT_EQ(Probe(bitmap, 19, 19), 0xFFC86432u) << "10 units at scale 2";
    EXPECT_EQ(Probe(bitmap, 21, 21) >> 24, 0u);

    // The state is restored: a fill after the canvas is neither scaled nor coloured.
    surface->GetPath().Rectangle(30, 30, 2, 2);
    surface->FillPath();
    surface->Flush();
    EXPECT_EQ(Probe(bitmap, 31, 31), 0xFF000000u);

    script.throws = true;
    canvas.Draw(*surface);
    EXPECT_EQ(Velk::Graphics::GetCurrentDrawSurface(), before) << "a failing script leaves nothing behind";

    canvas.Disconnect();
    canvas.Draw(*surface);
    EXPECT_EQ(script.runs, 2) << "disconnected, it draws nothing";
}

TEST(SkinDrawablesTest, ScriptCanvasFontColourOpacityAndHits)
{
    CScriptCanvasGraphics canvas(nullptr, false, true);
    canvas.SetSize(C2DSize(30, 20));
    CInvalidations told;
    canvas.GetInvalidateEvent()->AddListener(&told);
    EXPECT_FALSE(canvas.HasFont());
    EXPECT_STREQ(canvas.GetFont().GetDescription().GetFaceName(),
                 Velk::Graphics::GetSystemMessageFont()->GetDescription().GetFaceName())
        << "a copy of the message font until one is set";
    EXPECT_TRUE(told.rects.empty());
    Velk::Graphics::CFontDescription description;
    description.SetFaceName("DejaVu Serif");
    description.SetSize(17, Velk::Graphics::kFontSizeEm);
    canvas.SetFont(Velk::Graphics::CFont(description));
    EXPECT_TRUE(canvas.HasFont());
    EXPECT_EQ(canvas.GetFont().GetDescription().GetSize(), 17);
    ASSERT_EQ(told.rects.size(), 1u);
    EXPECT_EQ(told.rects[0], C2DRectangle(0, 0, 30, 20));
    canvas.SetTextColor({0, 0, 0});
    EXPECT_EQ(told.rects.size(), 1u) << "the same colour redraws nothing";
    canvas.SetTextColor({1, 2, 3});
    EXPECT_EQ(told.rects.size(), 2u);

    EXPECT_FALSE(canvas.IsTransparent());
    EXPECT_FALSE(canvas.SetOpacity(0.5)) << "the host fades it";
    canvas.SetScriptHandlesOpacity(true);
    EXPECT_TRUE(canvas.SetOpacity(0.5));
    EXPECT_EQ(canvas.GetOpacity(), 0.5);

    EXPECT_TRUE(canvas.HitTest(C2DPoint(0, 0)));
    EXPECT_TRUE(canvas.HitTest(C2DPoint(29, 19)));
    EXPECT_FALSE(canvas.HitTest(C2DPoint(30, 5)));
    CScriptCanvasGraphics deaf(nullptr, true, false);
    deaf.SetSize(C2DSize(30, 20));
    EXPECT_FALSE(deaf.HitTest(C2DPoint(5, 5)));
    EXPECT_TRUE(deaf.IsTransparent());
    Velk::Core::TIArgNotify<const C2DRectangle&>* listener = &told;
    canvas.GetInvalidateEvent()->RemoveListener(listener, false);
}

TEST(SkinDrawablesTest, RecursiveWidgetGraphicsShowTheWidget)
{
    Velk::Test::CColorWidget widget({30, 200, 30});
    widget.SetSize(C2DSize(12, 8));
    CRecursiveWidgetGraphics graphics(&widget);
    C2DSize size;
    graphics.GetSize(size);
    EXPECT_EQ(size, C2DSize(12, 8));
    graphics.SetSize(C2DSize(50, 50));
    graphics.GetSize(size);
    EXPECT_EQ(size, C2DSize(12, 8)) << "the widget keeps its size";
    EXPECT_EQ(graphics.GetSizeChangedEvent(), widget.GetSizeChangedEvent());
    EXPECT_EQ(graphics.IsTransparent(), widget.IsTransparent());
    EXPECT_EQ(graphics.HitTest(C2DPoint(3, 3)), widget.GetWidgetDrawer()->HitTest(C2DPoint(3, 3)));
}
