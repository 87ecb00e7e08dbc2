// The drawing utilities: the exact calls each makes on a surface.
#include "graphics/bitmaps/CBitmap.h"
#include "graphics/surface/DrawingUtilities.h"
#include "tests/graphics/RecordingSurface.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

using namespace Velk::Graphics;
using Velk::Core::C2DPoint;
using Velk::Core::C2DRectangle;
using Velk::Core::C2DSize;
using Calls = std::vector<std::string>;

namespace {

TEST(DrawingUtilitiesTest, PaintBitmapAreaLandsTheSourcePointOnTheDestination)
{
    Velk::Test::CRecordingSurface s;
    CDIBBitmap bitmap(C2DSize(4, 4), 32);
    PaintBitmapArea(s, bitmap, C2DPoint(1, 2), C2DPoint(10, 20), C2DSize(3, 4), 128);
    EXPECT_EQ(s.calls, (Calls{"SaveState", "Translate 10 20", "SetBitmap 1 2 0 4", "Clear", "Rectangle 0 0 3 4",
                              "ClipWithPath", "PaintWithAlpha 0.501961", "RestoreState"}));
    s.calls.clear();
    PaintBitmapArea(s, bitmap, C2DPoint(0, 0), C2DPoint(0, 0), C2DSize(1, 1), 0);
    EXPECT_EQ(s.calls[6], "PaintWithAlpha 0") << "the calls are made at opacity 0 too";
    s.calls.clear();
    PaintBitmapArea(s, bitmap, C2DPoint(0, 0), C2DPoint(0, 0), C2DSize(1, 1));
    EXPECT_EQ(s.calls[6], "Paint");
}

TEST(DrawingUtilitiesTest, PaintBitmapScaledStretchesTheSourceRectangle)
{
    Velk::Test::CRecordingSurface s;
    CDIBBitmap bitmap(C2DSize(4, 4), 32);
    PaintBitmapScaled(s, bitmap, C2DRectangle(0, 0, 0, 10), C2DRectangle(0, 0, 5, 5), kFilterBilinear, 1.0, true);
    EXPECT_TRUE(s.calls.empty()) << "an empty source makes no call";
    PaintBitmapScaled(s, bitmap, C2DRectangle(0, 0, 10, 10), C2DRectangle(20, 30, 40, 20), kFilterBilinear, 1.0,
                      true);
    EXPECT_EQ(s.calls, (Calls{"SaveState", "Translate 20 30", "Scale 4 2", "SetBitmap 0 0 3 4", "Clear",
                              "Rectangle 0 0 10 10", "ClipWithPath", "Paint", "RestoreState"}));
    s.calls.clear();
    PaintBitmapScaled(s, bitmap, C2DRectangle(0, 0, 10, 10), C2DRectangle(0, 0, 10, 10), kFilterBest, 0.999, false);
    EXPECT_EQ(s.calls[3], "SetBitmap 0 0 0 2");
    EXPECT_EQ(s.calls[7], "PaintWithAlpha 0.999");
}

TEST(DrawingUtilitiesTest, PixelLinesAndRectanglesFallOnPixelCentres)
{
    struct Case
    {
        C2DPoint from, to;
        Calls calls;
    };
    for (const Case& c : {Case{{2, 5}, {9, 5}, {"Clear", "MoveTo 2 5.5", "LineTo 9.5 5.5", "StrokePath"}},
                          Case{{2, 5}, {2, 9}, {"Clear", "MoveTo 2.5 5.5", "LineTo 2.5 9.5", "StrokePath"}}}) {
        Velk::Test::CRecordingSurface s;
        StrokePixelLine(s, c.from, c.to);
        EXPECT_EQ(s.calls, c.calls);
    }
    Velk::Test::CRecordingSurface s;
    StrokePixelRectangle(s, C2DRectangle(0, 0, 10, 4));
    EXPECT_EQ(s.calls, (Calls{"Clear", "Rectangle 0.5 0.5 9 3", "StrokePath"}));
    s.calls.clear();
    StrokePixelRectangle(s, C2DRectangle(0, 0, 0, 4));
    EXPECT_TRUE(s.calls.empty());
    StrokeLine(s, Velk::Core::C2DDoublePoint(0.25, 1), Velk::Core::C2DDoublePoint(3, 4.5));
    EXPECT_EQ(s.calls, (Calls{"Clear", "MoveTo 0.25 1", "LineTo 3 4.5", "StrokePath"}));
}

TEST(DrawingUtilitiesTest, ClipsFillsAndColours)
{
    CDIBBitmap bitmap(C2DSize(20, 20), 32);
    std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface());
    EXPECT_FALSE(IsClipEmpty(*surface));
    ClipToRectangle(*surface, C2DRectangle(5, 5, 0, 10));
    EXPECT_TRUE(IsClipEmpty(*surface));

    Velk::Test::CRecordingSurface s;
    SetSourceColor(s, CColor3{255, 128, 0}, 1.0);
    SetSourceColor(s, CColor3{255, 128, 0}, 0.5);
    FillRectangle(s, C2DRectangle(1, 2, 3, 4));
    EXPECT_EQ(s.calls, (Calls{"SetRGB 1 0.501961 0", "SetRGBA 1 0.501961 0 0.5", "Clear", "Rectangle 1 2 3 4",
                              "FillPath"}));
}

} // namespace
