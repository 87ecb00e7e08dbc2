// An SVG picture costs its drawing at most once per size, whatever shows it,
// and no more than the draw budget: what would take longer is left out, as
// the load log says.
#include "tests/appengine/skinwidget/SkinWidgetFrameTest.h"
#include "tests/support/BuildSpeed.h"
#include "appengine/access/ContentBudgets.h"
#include "core/files/ContentReads.h"
#include "graphics/images/CGraphicResourcesManager.h"
#include "graphics/images/CResourcesManager.h"
#include "graphics/images/SVGImages.h"
#include "graphics/svg/SVGRenderer.h"
#include "gui/windows/Win32Windows.h"
#include "tests/graphics/ImageFiles.h"
#include "tests/support/CScopedEnv.h"
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <tuple>
#include <string>
#include <vector>

using namespace Velk;
namespace StandIn = Velk::Platform::Test;

namespace {

class SkinPictureCostTest : public ::SkinWidgetTest::CSkinFileFrameTest
{
protected:
    // Loads the skin and shows it whole; how long that took.
    std::chrono::duration<double> LoadAndShow(const std::string& skin)
    {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(widget->LoadSkin(skin.c_str(), 1.0)) << Messages();
        Velk::Core::C2DSize size;
        widget->GetSize(size);
        Velk::GUI::Win32::SetSize(frame.GetHandle(), size);
        StandIn::PumpMessages();
        StandIn::GetWindowPixel(frame.GetHandle(), 0, 0);
        return std::chrono::steady_clock::now() - start;
    }

    // A click at (x, y) is handled as input before what the window has
    // left to paint.
    bool IsClickAnswered(int x, int y)
    {
        StandIn::StartSpy();
        StandIn::Click(widget->GetHandle(), x, y);
        StandIn::PumpMessages();
        const std::vector<StandIn::SpyEntry> spied = StandIn::StopSpy();
        return std::any_of(spied.begin(), spied.end(), [&](const StandIn::SpyEntry& entry) {
            return entry.message == WM_LBUTTONUP && entry.source == StandIn::EMessageSource::Input;
        });
    }
};

// paths wide, half-transparent strokes of points points each across a
// 400 x 400 picture.
std::string Strokes(int paths, int points)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(100, 399);
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"400\">";
    for (int p = 0; p < paths; ++p) {
        svg += "<path fill=\"none\" stroke=\"#3060C0\" stroke-opacity=\"0.5\" stroke-width=\"40\" d=\"M";
        for (int i = 0; i < points; ++i)
            svg += std::to_string(coordinate(random)) + "," + std::to_string(coordinate(random)) + " ";
        svg += "\"/>";
    }
    return svg + "</svg>";
}

// The stops of a gradient of id g from (0,0) to (1000,1000), colours
// scattered.
std::string Diagonal(int stops)
{
    std::string svg = "<linearGradient id=\"g\" gradientUnits=\"userSpaceOnUse\" x2=\"1000\" y2=\"1000\">";
    char colour[8];
    for (int i = 0; i < stops; ++i) {
        std::snprintf(colour, sizeof colour, "#%06X", unsigned(i * 2654435761u) & 0xFFFFFFu);
        svg += "<stop offset=\"" + std::to_string(double(i) / (stops - 1)) + "\" stop-color=\"" + colour + "\"/>";
    }
    return svg + "</linearGradient>";
}

} // namespace

TEST_F(SkinPictureCostTest, SvgPaintsOfManyStopsOrManyTranslucentGradientsAreShownWithinSecondsAndToldOnce)
{
    // 1000 x 1000 pictures: a square of a diagonal gradient of 65,536 stops
    // (3.1 MB), four such squares, 1,400 half-transparent picture-filling
    // squares of a radial gradient. Each took 15 s to over a minute.
    const std::string head = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\">";
    const std::string square = "<rect width=\"1000\" height=\"1000\" fill=\"url(#g)\"/>";
    std::string radial = head + "<radialGradient id=\"r\"><stop offset=\"0\" stop-color=\"red\"/>"
                                "<stop offset=\"1\" stop-color=\"blue\"/></radialGradient>";
    for (int i = 0; i < 1400; ++i)
        radial += "<rect width=\"1000\" height=\"1000\" fill=\"url(#r)\" fill-opacity=\"0.5\"/>";
    const struct
    {
        const char* name;
        std::string svg;
        const char* told;
    } cases[] = {
        {"stops.svg", head + Diagonal(65536) + square + "</svg>",
         "stops.svg': a gradient of 65536 stops is drawn with those that can show (at most 1024)."},
        {"four.svg", head + Diagonal(65536) + square + square + square + square + "</svg>",
         "four.svg': 4 gradients of up to 65536 stops are drawn with those that can show (at most 1024 each)."},
        {"radial.svg", radial + "</svg>", "radial.svg': drawing it whole would take too long; only its first "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.name, c.svg);
        const std::string skin =
            Write("skin.xml", std::string("<SKIN><IMAGE image=\"") + c.name + "\"/><IMAGE image=\"" + c.name +
                                  "\" width=\"500\" height=\"500\"/></SKIN>");
        // The bound leaves room for the sanitizers on a crowded machine.
        EXPECT_LT(LoadAndShow(skin).count(), 10.0 * VelkTest::kBuildSlowdown);
        // One warning, and no error.
        const std::string messages = Messages();
        EXPECT_NE(messages.find(c.told), std::string::npos) << messages;
        int warnings = 0;
        for (const auto& [type, text] : widget->GetLastLoadMessages())
            warnings += type < 2;
        EXPECT_EQ(warnings, 1) << messages;
        EXPECT_TRUE(widget->UnloadSkin());
    }
}

TEST_F(SkinPictureCostTest, AnInlineSvgsGradientOfMoreStopsThanCanShowIsCutAndToldOnce)
{
    const std::string skin = Write("skin.xml", "<SKIN><svg id=\"many\" width=\"200\" height=\"200\">" +
                                                   Diagonal(5000) + "<rect width=\"200\" height=\"200\" "
                                                   "fill=\"url(#g)\"/></svg></SKIN>");
    EXPECT_LT(LoadAndShow(skin).count(), 10.0 * VelkTest::kBuildSlowdown);
    int told = 0;
    auto messages = widget->GetLastLoadMessages();
    for (const auto& message : widget->TakeRunMessages())
        messages.push_back(message);
    for (const auto& [type, text] : messages)
        told += type == 1 && text == "svg 'many': a gradient of 5000 stops is drawn with those that can show (at most "
                                     "1024).";
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(widget->UnloadSkin());
}

TEST_F(SkinPictureCostTest, AnSvgOfManyWideTranslucentStrokesIsDrawnWithinTheBudgetOncePerSize)
{
    // 163 KB: each draw of its vectors took seconds, once for every picture
    // that showed it and again for its transparency.
    Write("strokes.svg", Strokes(100, 200));
    const std::string one = Write("one.xml", "<SKIN><IMAGE image=\"strokes.svg\"/></SKIN>");
    const std::string many =
        Write("many.xml", "<SKIN><ROW><REPEAT count=\"40\"><IMAGE image=\"strokes.svg\" width=\"10\" height=\"10\"/>"
                          "</REPEAT></ROW></SKIN>");
    for (const std::string& skin : {one, many}) {
        SCOPED_TRACE(skin);
        // Drawn whole, the forty cost over a minute even optimised; the bound
        // leaves room for the thread sanitizer on a crowded machine.
        EXPECT_LT(LoadAndShow(skin).count(), 20.0);
        // Past one paint, finished in the paints that follow: said once (the
        // second skin goes on with the raster the first left).
        int told = 0;
        for (const auto& [type, text] : widget->TakeRunMessages())
            told += type == 1 && text.find("strokes.svg': drawing the window's SVG pictures in one paint would take "
                                           "too long") != std::string::npos;
        EXPECT_LE(told, 1);
        if (skin == one) {
            EXPECT_EQ(told, 1);
        }
        EXPECT_TRUE(widget->UnloadSkin());
    }
}

TEST_F(SkinPictureCostTest, AnSvgOfLongStrokesIsReadAndShownWithinSeconds)
{
    Write("points.svg", Strokes(20, 10000));
    const std::string skin = Write("skin.xml", "<SKIN><IMAGE image=\"points.svg\"/></SKIN>");
    EXPECT_LT(LoadAndShow(skin).count(), 20.0);
    EXPECT_NE(Messages().find("points.svg': drawing it whole would take too long"), std::string::npos) << Messages();
    EXPECT_TRUE(widget->UnloadSkin());
}

TEST_F(SkinPictureCostTest, ADearSvgLargerThanAKeptRasterIsDrawnFromOneRasterChargedToTheWindow)
{
    // 1200 x 1000, 20 picture-filling half-transparent radial squares: each
    // draw of its vectors costs about a tenth of a second (before, at every
    // paint; at 200 % the budget draws the first 12, as the load is told).
    // At 100 % and 200 %, each paint after the first comes from one raster,
    // whose pixels are on the window's account.
    const std::string path = Write("dear.svg", Velk::Test::DearLargeSvg());
    const std::string skin = Write("skin.xml", "<SKIN><IMAGE image=\"dear.svg\"/></SKIN>");
    for (const double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        ASSERT_TRUE(widget->LoadSkin(skin.c_str(), zoom)) << Messages();
        const uint64_t loaded = widget->GetPixelAccount()->GetUsed();
        Velk::Core::C2DSize size;
        widget->GetSize(size);
        ASSERT_EQ(size, Velk::Core::C2DSize(int32_t(1200 * zoom), int32_t(1000 * zoom)));
        Velk::GUI::Win32::SetSize(frame.GetHandle(), size);
        auto* cache = dynamic_cast<Velk::Graphics::CGraphicResourcesManagerBase*>(
            widget->GetResources().GetGraphicResourcesManager());
        ASSERT_TRUE(cache);
        Velk::Graphics::SVGItem* item = cache->GetSVGImage(path.c_str());
        ASSERT_TRUE(item);
        const auto& image = dynamic_cast<const Velk::Graphics::CNanoSVGImage&>(item->GetItem());
        const std::string picture = folder / ("dear-" + std::to_string(int(zoom * 100)) + ".png");
        // A window's paint draws a slice of the raster: as many paints as that
        // takes, then every paint comes from the raster.
        InvalidateRect(frame.GetHandle(), nullptr, FALSE);
        StandIn::PumpMessages();
        for (int i = 0; i < 400 && StandIn::CountTimers(widget->GetHandle()) > 0; ++i) {
            StandIn::AdvanceTime(100);
            StandIn::PumpMessages();
        }
        // The skin's cache keeps the picture from one load to the next.
        const size_t drawn = image.GetVectorDrawCount();
        for (int paint = 0; paint < 3; ++paint) {
            InvalidateRect(frame.GetHandle(), nullptr, FALSE);
            ASSERT_TRUE(StandIn::CaptureWindow(frame.GetHandle(), picture.c_str()));
        }
        EXPECT_EQ(image.GetVectorDrawCount(), drawn);
        EXPECT_EQ(widget->GetPixelAccount()->GetUsed(), loaded + uint64_t(1200 * zoom) * uint64_t(1000 * zoom));
        // Red in the middle of the squares, blue at their edges.
        for (const auto& [x, y, red] : {std::tuple{600, 500, true}, std::tuple{150, 10, false}}) {
            const uint32_t pixel = StandIn::GetWindowPixel(frame.GetHandle(), int(x * zoom), int(y * zoom));
            EXPECT_GT((red ? pixel >> 16 : pixel) & 0xFF, 0xC0u) << std::hex << pixel;
            EXPECT_LT((red ? pixel : pixel >> 16) & 0xFF, 0x40u) << std::hex << pixel;
        }
        item->Release();
        EXPECT_TRUE(widget->UnloadSkin());
    }
}

TEST_F(SkinPictureCostTest, ADearSvgsRasterTheWindowsAccountRefusesIsDrawnFromItsVectorsAndToldOnce)
{
    // 9000 x 8000: its raster alone passes the pixels of one skin window.
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"9000\" height=\"8000\">";
    for (int i = 0; i < 30; ++i)
        svg += "<rect width=\"9000\" height=\"8000\" fill=\"#2040C0\" fill-opacity=\"0.1\"/>";
    Write("huge.svg", svg + "</svg>");
    const std::string skin = Write("skin.xml", "<SKIN><IMAGE image=\"huge.svg\"/></SKIN>");
    // Twice: a reload of the window shares its pixel account, which told it already.
    for (int load = 0; load < 2; ++load) {
        ASSERT_TRUE(widget->LoadSkin(skin.c_str(), 1.0)) << Messages();
        Velk::GUI::Win32::SetSize(frame.GetHandle(), Velk::Core::C2DSize(200, 200));
        const uint64_t loaded = widget->GetPixelAccount()->GetUsed();
        for (int paint = 0; paint < 3; ++paint) {
            InvalidateRect(frame.GetHandle(), nullptr, FALSE);
            StandIn::GetWindowPixel(frame.GetHandle(), 100, 100);
        }
        EXPECT_EQ(widget->GetPixelAccount()->GetUsed(), loaded);
        int told = 0;
        for (const auto& [type, text] : widget->TakeRunMessages())
            told += type == 1 && text.find("huge.svg': its raster of 9000 x 8000 pixels is left out, more than "
                                           "67108864 pixels of pictures decoded for one skin; it is drawn from its "
                                           "vectors at each paint, within the draw budget.") != std::string::npos;
        EXPECT_EQ(told, load == 0 ? 1 : 0);
        EXPECT_NE(StandIn::GetWindowPixel(frame.GetHandle(), 100, 100) & 0xFF, 0u);
        EXPECT_TRUE(widget->UnloadSkin());
    }
}

TEST_F(SkinPictureCostTest, AnInlineSvgThatTheDrawBudgetDrawsInPartIsToldOnce)
{
    // Shapes whose edges cross 13,000 rows each: what a picture may take
    // over its paints is about 690 of them.
    std::string shapes;
    for (int i = 0; i < 4000; ++i)
        shapes += "<path d=\"M0 0 L1 1000 L0 0 L1 1000 L0 0 L1 1000 L0 0 L1 1000 L0 0 L1 1000 L0 0 L1 1000 L0 0 "
                  "L1 1000\" fill=\"none\" stroke=\"black\" stroke-width=\"0.001\"/>";
    const std::string skin =
        Write("skin.xml", "<SKIN><svg id=\"rows\" width=\"10\" height=\"1000\" viewBox=\"0 0 10 1000\">" + shapes +
                              "</svg></SKIN>");
    ASSERT_TRUE(widget->LoadSkin(skin.c_str(), 1.0)) << Messages();
    const uint64_t loaded = widget->GetPixelAccount()->GetUsed();
    Velk::GUI::Win32::SetSize(frame.GetHandle(), Velk::Core::C2DSize(10, 1000));
    for (int paint = 0; paint < 3; ++paint) {
        InvalidateRect(frame.GetHandle(), nullptr, FALSE);
        StandIn::GetWindowPixel(frame.GetHandle(), 0, 0);
    }
    // Drawn from one raster, on the window's account, as is the raster its
    // hit tests and transparency read.
    EXPECT_EQ(widget->GetPixelAccount()->GetUsed(), loaded + 2 * 10 * 1000);
    int told = 0;
    auto messages = widget->GetLastLoadMessages();
    for (const auto& message : widget->TakeRunMessages())
        messages.push_back(message);
    for (const auto& [type, text] : messages)
        told += type == 1 && text.rfind("svg 'rows': drawing it whole would take too long; only its first ", 0) == 0 &&
                text.find(" of 4000 shapes are drawn.") != std::string::npos;
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(widget->UnloadSkin());
}

TEST_F(SkinPictureCostTest, TheDearSvgsOfOnePaintShareOneDrawBudgetAndTheRestComeInLaterPaints)
{
    // Distinct dear pictures, two more than one paint's budget draws: the
    // paints made the rasters of them all, one after the other, before the
    // window took input (40 took over 20 s before the window showed). Now
    // the first paint leaves the last out, says so once, the window answers
    // a click, and the paints that follow finish them.
    const std::string svg = Velk::Test::DearLargeSvg();
    std::unique_ptr<Velk::Graphics::IConstSVGImage> parsed(Velk::Graphics::ParseSVGText(svg.c_str(), 0));
    const auto* nano = dynamic_cast<const Velk::Graphics::CNanoSVGImage*>(parsed.get());
    ASSERT_TRUE(nano);
    const size_t count =
        size_t(Velk::Graphics::SVG::kMaxDrawCost / Velk::Graphics::SVG::MeasureDrawCost(*nano->GetParsedImage(), 1.0)) + 2;
    std::string skin = "<SKIN><ROW>";
    std::vector<std::string> paths;
    for (size_t i = 0; i < count; ++i) {
        paths.push_back(Write("dear-" + std::to_string(i) + ".svg", svg));
        skin += "<IMAGE image=\"dear-" + std::to_string(i) + ".svg\"/>";
    }
    LoadAndShow(Write("skin.xml", skin + "</ROW></SKIN>"));
    auto* cache = dynamic_cast<Velk::Graphics::CGraphicResourcesManagerBase*>(
        widget->GetResources().GetGraphicResourcesManager());
    ASSERT_TRUE(cache);
    const auto image = [&](size_t i) {
        Velk::Graphics::SVGItem* item = cache->GetSVGImage(paths[i].c_str());
        EXPECT_TRUE(item);
        const auto& picture = dynamic_cast<const Velk::Graphics::CNanoSVGImage&>(item->GetItem());
        item->Release();
        return &picture;
    };
    const auto finished = [&] {
        for (size_t i = 0; i < count; ++i)
            if (image(i)->GetRasterCount() != 1 || !image(i)->AreRastersFinished())
                return false;
        return true;
    };
    EXPECT_FALSE(finished());
    // The click goes first.
    EXPECT_TRUE(IsClickAnswered(10, 10));
    EXPECT_FALSE(finished());
    for (int i = 0; i < 400 && StandIn::CountTimers(widget->GetHandle()) > 0; ++i) {
        StandIn::AdvanceTime(100);
        StandIn::PumpMessages();
    }
    EXPECT_TRUE(finished());
    int told = 0;
    for (const auto& [type, text] : widget->TakeRunMessages())
        told += type == 1 && text.find("': drawing the window's SVG pictures in one paint would take too long") !=
                                 std::string::npos;
    EXPECT_EQ(told, 1) << Messages();
    // The whole window shows: red in the middle of the last picture.
    const uint32_t pixel = StandIn::GetWindowPixel(frame.GetHandle(), int(1200 * (count - 1) + 600), 500);
    EXPECT_GT((pixel >> 16) & 0xFF, 0xC0u) << std::hex << pixel;
    EXPECT_TRUE(widget->UnloadSkin());
}

TEST_F(SkinPictureCostTest, AStretchedOrRepeatedDearSvgIsFinishedInTheImagesCopyToo)
{
    // At 200 % a paint draws 12 of the picture's 20 squares; the last five
    // alone reach x = 1150. The image's scaled or repeated copy of it is
    // made again until the picture is whole.
    Write("dear.svg", Velk::Test::DearLargeSvg());
    for (const char* mode : {"stretch", "repeat"}) {
        SCOPED_TRACE(mode);
        const std::string skin =
            Write("skin.xml", std::string("<SKIN><IMAGE image=\"dear.svg\" width=\"1200\" height=\"1000\" ") + mode +
                                  "=\"true\"/></SKIN>");
        ASSERT_TRUE(widget->LoadSkin(skin.c_str(), 2.0)) << Messages();
        Velk::Core::C2DSize size;
        widget->GetSize(size);
        ASSERT_EQ(size, Velk::Core::C2DSize(2400, 2000));
        Velk::GUI::Win32::SetSize(frame.GetHandle(), size);
        StandIn::PumpMessages();
        for (int i = 0; i < 400 && StandIn::CountTimers(widget->GetHandle()) > 0; ++i) {
            StandIn::AdvanceTime(100);
            StandIn::PumpMessages();
        }
        const uint32_t pixel = StandIn::GetWindowPixel(frame.GetHandle(), 2300, 1000);
        EXPECT_GT(pixel & 0xFF, 0x40u) << std::hex << pixel;
        EXPECT_TRUE(widget->UnloadSkin());
    }
}

TEST_F(SkinPictureCostTest, DistinctDearSvgsAsImagesAndKnobFilmStripsDrawNothingForTheirMasksAtLoad)
{
    // Each IMAGE's and knob's mask of a dear picture that fits a kept raster
    // drew the picture's vectors at load, a budget each: 40 took 32 s
    // (IMAGEs) and 39 s (knob film strips) before the window showed. Now the
    // load draws none, the first paint draws within its one budget, a click
    // is answered first, and the masks read what the paints drew.
    const std::string svg = Velk::Test::DearSquareSvg();
    std::vector<std::string> paths;
    std::string skin = "<SKIN><PARAM id=\"p\" min=\"0\" max=\"1\" default=\"0\"/><ROW>";
    for (int i = 0; i < 3; ++i) {
        paths.push_back(Write("image-" + std::to_string(i) + ".svg", svg));
        paths.push_back(Write("knob-" + std::to_string(i) + ".svg", svg));
        skin += "<IMAGE image=\"image-" + std::to_string(i) + ".svg\"/><IMAGE_PARAM_KNOB param_id=\"p\" image=\"knob-" +
                std::to_string(i) + ".svg\" images_count=\"2\"/>";
    }
    // The process cache's pictures, that copies are made of, held so that
    // their draws are seen.
    auto* shared = dynamic_cast<Velk::Graphics::CGraphicResourcesManagerBase*>(
        Velk::GUI::CResourcesManager::GetInstance()->GetGraphicResourcesManager());
    ASSERT_TRUE(shared);
    std::vector<Velk::Graphics::SVGItem*> held;
    for (const std::string& path : paths)
        held.push_back(shared->GetSVGImage(path.c_str()));
    ASSERT_TRUE(widget->LoadSkin(Write("skin.xml", skin + "</ROW></SKIN>").c_str(), 1.0)) << Messages();
    auto* cache = dynamic_cast<Velk::Graphics::CGraphicResourcesManagerBase*>(
        widget->GetResources().GetGraphicResourcesManager());
    ASSERT_TRUE(cache);
    // Vector draws of all, and whether each of the skin's pictures has one
    // raster, drawn whole.
    const auto draws = [&](bool& finished) {
        size_t count = 0;
        finished = true;
        for (size_t i = 0; i < paths.size(); ++i) {
            Velk::Graphics::SVGItem* item = cache->GetSVGImage(paths[i].c_str());
            EXPECT_TRUE(item && held[i]);
            const auto& image = dynamic_cast<const Velk::Graphics::CNanoSVGImage&>(item->GetItem());
            count += image.GetVectorDrawCount() +
                     dynamic_cast<const Velk::Graphics::CNanoSVGImage&>(held[i]->GetItem()).GetVectorDrawCount();
            finished = finished && image.GetRasterCount() == 1 && image.AreRastersFinished();
            item->Release();
        }
        return count;
    };
    bool finished = false;
    EXPECT_EQ(draws(finished), 0u);
    Velk::Core::C2DSize size;
    widget->GetSize(size);
    Velk::GUI::Win32::SetSize(frame.GetHandle(), size);
    StandIn::PumpMessages();
    StandIn::GetWindowPixel(frame.GetHandle(), 0, 0);
    EXPECT_TRUE(IsClickAnswered(500, 500));
    // A window's paint draws a slice of its pictures: as many paints as that takes.
    for (int i = 0; i < 400 && StandIn::CountTimers(widget->GetHandle()) > 0; ++i) {
        StandIn::AdvanceTime(100);
        StandIn::PumpMessages();
    }
    // Each drawn into the one raster its paints and its mask share.
    EXPECT_GE(draws(finished), paths.size());
    EXPECT_TRUE(finished);
    EXPECT_TRUE(widget->UnloadSkin());
    for (Velk::Graphics::SVGItem* item : held)
        item->Release();
}

TEST_F(SkinPictureCostTest, DistinctDearKnobFilmStripsShareOneDrawingBudgetPerWindow)
{
    // A row of knob film strips, each a distinct copy of a picture of
    // half-transparent radial squares, together about three times what a
    // window's pictures may draw, and a few hidden ones among them. Each
    // picture's first share of a paint was outside what the window bounded,
    // and the paints went on until all were whole: 40 knobs of 1,400 squares
    // on 1000 x 1000 took 36 s of processor time before a script's click
    // after a wait of a second was counted. Now the window's pictures draw
    // within one budget, what was drawn stays, the window is told once and
    // asks for no more paints; a hidden knob draws and holds nothing.
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\"><radialGradient "
                      "id=\"r\"><stop offset=\"0\" stop-color=\"red\"/><stop offset=\"1\" stop-color=\"blue\"/>"
                      "</radialGradient>";
    for (int i = 0; i < 2560; ++i)
        svg += "<rect width=\"100\" height=\"100\" fill=\"url(#r)\" fill-opacity=\"0.5\"/>";
    svg += "</svg>";
    std::unique_ptr<Velk::Graphics::IConstSVGImage> parsed(Velk::Graphics::ParseSVGText(svg.c_str(), 0));
    const auto* nano = dynamic_cast<const Velk::Graphics::CNanoSVGImage*>(parsed.get());
    ASSERT_TRUE(nano);
    const double second = Velk::Graphics::SVG::kMaxDrawCost;
    const double cost = Velk::Graphics::SVG::MeasureDrawCost(*nano->GetParsedImage(), 1.0) / second;
    const double window = Velk::AppEngine::ContentBudgets::kMaxWindowPictureDrawSeconds;
    // Each whole within one paint, none within what a redraw may take.
    ASSERT_LT(cost, 1.0);
    ASSERT_GT(cost * second, Velk::Graphics::kMaxSVGRedrawCost);
    const size_t count = size_t(3.0 * window / cost) + 1;
    std::vector<std::string> paths;
    std::vector<bool> hidden;
    std::string skin = "<SKIN><PARAM id=\"p\" min=\"0\" max=\"1\" default=\"0\"/><ROW>";
    for (size_t i = 0; i < count; ++i) {
        paths.push_back(Write("knob-" + std::to_string(i) + ".svg", svg));
        hidden.push_back(i % 4 == 1);
        skin += "<IMAGE_PARAM_KNOB param_id=\"p\" image=\"knob-" + std::to_string(i) + ".svg\" images_count=\"2\"" +
                (hidden.back() ? " visible=\"false\"" : "") + "/>";
    }
    LoadAndShow(Write("skin.xml", skin + "</ROW></SKIN>"));
    Velk::Core::C2DSize size;
    widget->GetSize(size);
    ASSERT_EQ(size, Velk::Core::C2DSize(int32_t(100 * count), 50));
    auto* cache = dynamic_cast<Velk::Graphics::CGraphicResourcesManagerBase*>(
        widget->GetResources().GetGraphicResourcesManager());
    ASSERT_TRUE(cache);
    const auto image = [&](size_t i) {
        Velk::Graphics::SVGItem* item = cache->GetSVGImage(paths[i].c_str());
        EXPECT_TRUE(item);
        const auto* picture = item ? dynamic_cast<const Velk::Graphics::CNanoSVGImage*>(&item->GetItem()) : nullptr;
        if (item)
            item->Release();
        return picture;
    };
    const auto spent = [&] {
        const auto& account = *widget->GetPixelAccount();
        return account.GetDrawLimit() - account.GetDrawSecondsLeft();
    };
    // The user's input goes first, between paints; then the paints a
    // script's wait lets run, as gui --script waits, until none is asked.
    EXPECT_TRUE(IsClickAnswered(50, 25));
    EXPECT_LT(spent(), window);
    int steps = 0;
    for (; steps < 3000 && StandIn::CountTimers(widget->GetHandle()) > 0; ++steps) {
        StandIn::AdvanceTime(10);
        StandIn::PumpMessages();
        if (steps == 2) {
            // On another knob: two clicks on one would open its fine edit.
            EXPECT_TRUE(IsClickAnswered(250, 25));
        }
    }
    EXPECT_EQ(StandIn::CountTimers(widget->GetHandle()), 0);
    // The window's one budget was spent (to within a picture), no more.
    const double all = spent();
    EXPECT_GT(all, window - cost);
    EXPECT_LE(all, window);
    int told = 0;
    for (const auto& [type, text] : widget->TakeRunMessages())
        told += type == 1 &&
                text.find("': drawing the window's SVG pictures would take too long; this one and those not drawn "
                          "yet stay as far as they are drawn.") != std::string::npos;
    EXPECT_EQ(told, 1);
    // The knobs shown first are drawn whole: red in the middle of the top
    // half of the strip; a hidden knob has no raster and was never drawn.
    size_t whole = 0;
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        const auto* picture = image(i);
        ASSERT_TRUE(picture);
        if (hidden[i]) {
            EXPECT_EQ(picture->GetRasterCount(), 0u);
            EXPECT_EQ(picture->GetVectorDrawCount(), 0u);
            continue;
        }
        EXPECT_LE(picture->GetRasterCount(), 1u);
        if (picture->GetRasterCount() == 1 && picture->AreRastersFinished() &&
            picture->GetShapesDrawnWhenCut() == SIZE_MAX)
            ++whole;
    }
    EXPECT_EQ(whole, size_t(window / cost));
    const uint32_t pixel = StandIn::GetWindowPixel(frame.GetHandle(), 50, 49);
    EXPECT_GT((pixel >> 16) & 0xFF, 0x80u) << std::hex << pixel;
    // Drawn no further however often the window is painted.
    for (int paint = 0; paint < 3; ++paint) {
        InvalidateRect(frame.GetHandle(), nullptr, FALSE);
        StandIn::GetWindowPixel(frame.GetHandle(), 0, 0);
    }
    EXPECT_EQ(spent(), all);
    EXPECT_EQ(StandIn::CountTimers(widget->GetHandle()), 0);
    EXPECT_TRUE(widget->UnloadSkin());
}

TEST_F(SkinPictureCostTest, ClicksAndClosesAreAnsweredBetweenSlicesOfFortyDearKnobs)
{
    // Forty distinct knob film strips, each dearer than a paint's slice and
    // together past the window's budget. A paint's drawing is what an input
    // that arrived as the paint began waits for on the window's clock; each
    // paint draws a slice at most and the input then goes first. Once, a
    // paint drew a second of pictures and a click waited 1.2-2.3 s, a
    // close up to 10 s; the top picture showed partly drawn, and each of
    // the forty pictures was named in the log.
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\"><radialGradient "
                      "id=\"r\"><stop offset=\"0\" stop-color=\"red\"/><stop offset=\"1\" stop-color=\"blue\"/>"
                      "</radialGradient>";
    for (int i = 0; i < 8000; ++i)
        svg += "<rect width=\"100\" height=\"100\" fill=\"url(#r)\" fill-opacity=\"0.5\"/>";
    svg += "</svg>";
    std::unique_ptr<Velk::Graphics::IConstSVGImage> parsed(Velk::Graphics::ParseSVGText(svg.c_str(), 0));
    const auto* nano = dynamic_cast<const Velk::Graphics::CNanoSVGImage*>(parsed.get());
    ASSERT_TRUE(nano);
    const double second = Velk::Graphics::SVG::kMaxDrawCost;
    const double cost = Velk::Graphics::SVG::MeasureDrawCost(*nano->GetParsedImage(), 1.0);
    ASSERT_GT(cost, 2.0 * Velk::Graphics::kSVGPaintSliceCost) << "each picture takes several paints";
    ASSERT_LT(cost, second);
    constexpr size_t kKnobs = 40;
    const double window = Velk::AppEngine::ContentBudgets::kMaxWindowPictureDrawSeconds;
    ASSERT_GT(kKnobs * cost / second, window);
    std::string skin = "<SKIN><PARAM id=\"p\" min=\"0\" max=\"1\" default=\"0\"/><ROW>";
    for (size_t i = 0; i < kKnobs; ++i) {
        Write("knob-" + std::to_string(i) + ".svg", svg);
        skin += "<IMAGE_PARAM_KNOB param_id=\"p\" image=\"knob-" + std::to_string(i) + ".svg\" images_count=\"2\"/>";
    }
    LoadAndShow(Write("skin.xml", skin + "</ROW></SKIN>"));
    // The pictures cut by the budget are told in one line for the window.
    int named = 0;
    for (const auto& [type, text] : widget->GetLastLoadMessages())
        named += text.find("drawing it whole would take too long") != std::string::npos;
    EXPECT_LE(named, 1) << Messages();
    const auto spent = [&] {
        const auto& account = *widget->GetPixelAccount();
        return account.GetDrawLimit() - account.GetDrawSecondsLeft();
    };
    // The first picture is shown plainly until it is whole, never in part:
    // its middle is neither red nor left as the skin's background.
    const auto firstPixel = [&] { return StandIn::GetWindowPixel(frame.GetHandle(), 50, 25); };
    const auto isPlain = [](uint32_t pixel) {
        const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
        return std::abs(r - g) < 8 && std::abs(g - b) < 8;
    };
    EXPECT_TRUE(isPlain(firstPixel())) << std::hex << firstPixel();
    double longest = 0.0;
    int paints = 0, clicks = 0;
    bool wholeSeen = false;
    for (; paints < 2000 && StandIn::CountTimers(widget->GetHandle()) > 0; ++paints) {
        // The paint asked for runs; an input that came as it began waits
        // for its drawing.
        const double before = spent();
        StandIn::AdvanceTime(30);
        StandIn::PumpMessages();
        longest = std::max(longest, spent() - before);
        const uint32_t pixel = firstPixel();
        if ((pixel >> 16) > 0x80u && !isPlain(pixel))
            wholeSeen = true;
        else
            EXPECT_FALSE(wholeSeen) << "whole, then plain again at paint " << paints;
        if (paints % 5 == 2 && StandIn::CountTimers(widget->GetHandle()) > 0) {
            // On knobs in turn: two clicks on one would open its fine edit.
            const double atClick = spent();
            EXPECT_TRUE(IsClickAnswered(int(100 * (clicks++ % kKnobs)) + 50, 25));
            EXPECT_LE(spent() - atClick, 0.3) << "what the click's own paint drew";
            StandIn::AdvanceTime(600);
        }
    }
    EXPECT_EQ(StandIn::CountTimers(widget->GetHandle()), 0);
    EXPECT_GT(clicks, 3);
    EXPECT_TRUE(wholeSeen);
    // A click waits a slice at most (a tenth of a second), a second never.
    EXPECT_LE(longest, 0.3);
    EXPECT_GT(paints, int(window / 0.3));
    EXPECT_LE(spent(), window);
}

TEST_F(SkinPictureCostTest, AWindowOfDearKnobsClosesBetweenPaints)
{
    // The close box of a window whose pictures are being made, as the
    // presenter posts it: the window goes before the next slice is drawn.
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">";
    for (int i = 0; i < 8000; ++i)
        svg += "<rect width=\"100\" height=\"100\" fill=\"#3060C0\" fill-opacity=\"0.5\"/>";
    svg += "</svg>";
    std::string skin = "<SKIN><PARAM id=\"p\" min=\"0\" max=\"1\" default=\"0\"/><ROW>";
    for (size_t i = 0; i < 40; ++i) {
        Write("knob-" + std::to_string(i) + ".svg", svg);
        skin += "<IMAGE_PARAM_KNOB param_id=\"p\" image=\"knob-" + std::to_string(i) + ".svg\" images_count=\"2\"/>";
    }
    LoadAndShow(Write("skin.xml", skin + "</ROW></SKIN>"));
    const Velk::System::CContentPixelAccount* account = widget->GetPixelAccount();
    ASSERT_TRUE(account);
    const auto spent = [&] { return account->GetDrawLimit() - account->GetDrawSecondsLeft(); };
    for (int paint = 0; paint < 3; ++paint) {
        StandIn::AdvanceTime(30);
        StandIn::PumpMessages();
    }
    ASSERT_GT(StandIn::CountTimers(widget->GetHandle()), 0) << "pictures still being made";
    // The close comes as a paint begins: it waits for that paint's slice,
    // and the window goes before the next.
    const double before = spent();
    StandIn::AdvanceTime(30);
    StandIn::PumpMessages();
    PostMessageW(frame.GetHandle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    StandIn::AdvanceTime(30);
    StandIn::PumpMessages();
    EXPECT_FALSE(IsWindow(frame.GetHandle()));
    EXPECT_GT(spent(), before);
    EXPECT_LE(spent() - before, 0.3) << "within a second, a slice in fact";
    widget.reset();
}
