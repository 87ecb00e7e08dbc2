// The image group box: the nine-piece layout over any size, drawing and hit
// testing piece by piece, the transparency rules and the fill mode's redraw.
#include "widgets/groupbox/CGUIImageGroupBox.h"
#include "tests/widgets/ModelWidgetsTestSupport.h"
#include "tests/widgets/WidgetsTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Velk::DataModel::GUIWidgets;
using namespace VelkWidgetsTest;
using Velk::Core::C2DPoint;
using Velk::Core::C2DSize;

namespace {

const char* const kPieceNames[9] = {"top_left", "top",         "top_right", "left",        "center",
                                    "right",    "bottom_left", "bottom",    "bottom_right"};

// The colour of the fixture piece i (make_fixtures.py).
uint32_t PieceColour(int i)
{
    return uint32_t(16 * (i + 1)) << 16 | 40u << 8 | uint32_t(100 + 10 * i);
}

// Corners 10 x 10, edges 10 thick, centre 10 x 10: the fixture pictures, or
// one-colour pictures that report themselves opaque.
void SetNine(CImageGroupBoxGraphics& graphics, CFixtureImages* files, uint32_t mask = 0x1FF)
{
    for (int32_t i = 0; i < 9; ++i)
        if (mask & (1u << i))
            graphics.SetImage(i, files ? files->Load(std::string("box_") + kPieceNames[i] + ".png")
                                       : new CFillImage(C2DSize(10, 10), PieceColour(i)));
}

TEST(GroupBoxTest, NinePiecesLaidOverTheSize)
{
    CFixtureImages files;
    CGUIImageGroupBox box;
    EXPECT_FALSE(box.IsMouseSensitive());
    CImageGroupBoxGraphics& graphics = box.GetGroupBoxGraphics();
    SetNine(graphics, &files);
    box.SetSize(C2DSize(50, 40));
    struct Piece
    {
        C2DPoint position;
        C2DSize size;
        C2DPoint probe;
    };
    const Piece pieces[9] = {{{0, 0}, {10, 10}, {5, 5}},    {{10, 0}, {30, 10}, {35, 5}},
                             {{40, 0}, {10, 10}, {45, 5}},  {{0, 10}, {10, 20}, {5, 28}},
                             {{10, 10}, {30, 20}, {35, 28}}, {{40, 10}, {10, 20}, {45, 28}},
                             {{0, 30}, {10, 10}, {5, 35}},  {{10, 30}, {30, 10}, {35, 35}},
                             {{40, 30}, {10, 10}, {45, 35}}};
    const CDrawnPixels pixels(graphics);
    for (int32_t i = 0; i < 9; ++i) {
        EXPECT_EQ(graphics.GetPiecePosition(i), pieces[i].position) << i;
        EXPECT_EQ(graphics.GetPieceSize(i), pieces[i].size) << i;
        EXPECT_EQ(pixels.At(pieces[i].probe.x, pieces[i].probe.y), PieceColour(i)) << "repeated over piece " << i;
    }
    EXPECT_TRUE(graphics.HitTest(C2DPoint(49, 39))) << "the bottom-right corner";
    EXPECT_FALSE(graphics.HitTest(C2DPoint(50, 39)));

    box.SetSize(C2DSize(15, 15));
    EXPECT_EQ(graphics.GetPiecePosition(8), C2DPoint(5, 5)) << "corners overlap on a small size";
    EXPECT_EQ(graphics.GetPieceSize(1).width, 0);
    EXPECT_EQ(graphics.GetPieceSize(4), C2DSize(0, 0));
    const CDrawnPixels small(graphics);
    EXPECT_EQ(small.At(7, 7), PieceColour(8)) << "the later corner is drawn over the earlier";
}

TEST(GroupBoxTest, TransparencyRules)
{
    struct Case
    {
        uint32_t mask;
        bool transparent;
    };
    // Pieces without a picture report themselves transparent: only a full
    // set of opaque pieces is opaque.
    const Case cases[] = {{0x000, true}, {0x010, true}, {0x1FF, false}, {0x1EF, true}, {0x007, true}};
    for (const Case& c : cases) {
        CImageGroupBoxGraphics graphics;
        SetNine(graphics, nullptr, c.mask);
        graphics.SetSize(C2DSize(40, 40));
        EXPECT_EQ(graphics.IsTransparent(), c.transparent) << std::hex << c.mask;
        if (c.mask == 0) {
            EXPECT_FALSE(graphics.HitTest(C2DPoint(5, 5))) << "nothing: no hit";
        }
    }
}

TEST(GroupBoxTest, FillModeRedrawsOnlyOnAChangeAndImagesWaitForTheNextSize)
{
    CImageGroupBoxGraphics graphics;
    SetNine(graphics, nullptr);
    graphics.SetSize(C2DSize(40, 40));
    CRedrawWatch watch(graphics);
    graphics.SetFillMode(1);
    EXPECT_EQ(watch.Count(), 0u);
    graphics.SetFillMode(2);
    EXPECT_EQ(watch.Take(), (std::vector<Velk::Core::C2DRectangle>{{0, 0, 40, 40}}));
    EXPECT_EQ(graphics.GetFillMode(), 2);

    graphics.SetImage(0, new CFillImage(C2DSize(20, 20), 0xABCDEF));
    EXPECT_EQ(watch.Count(), 1u) << "a new picture asks for a redraw";
    EXPECT_EQ(graphics.GetPieceSize(0), C2DSize(10, 10)) << "but the pieces move at the next size";
    graphics.SetSize(C2DSize(40, 40));
    EXPECT_EQ(graphics.GetPieceSize(0), C2DSize(20, 20));
    EXPECT_EQ(graphics.GetPiecePosition(1), C2DPoint(20, 0));
}

} // namespace
