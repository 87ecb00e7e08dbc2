// Pictures a load names, used after it: SVG pictures rasterised only where
// they are asked about (never at a huge declared size), denser pictures read
// while drawing within the folders and a pixel budget the load left them,
// and gradients an SVG file cannot draw told to the load.
#include "core/files/ContentReads.h"
#include "graphics/bitmaps/CBitmap.h"
#include "graphics/images/CGraphicResourcesManager.h"
#include "graphics/images/CSharedImageResources.h"
#include "graphics/images/SVGImages.h"
#include "graphics/svg/SVGRenderer.h"
#include "graphics/surface/IDrawSurface.h"
#include "tests/graphics/ImageFiles.h"
#include "tests/support/StandInFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace Velk::Graphics;
using Velk::Core::C2DPoint;
using Velk::Core::C2DSize;
using Velk::System::IContentReadContext;

namespace {

// The context of a load of a test: its folders, the pixels charged (each
// charge and whether a refusal was to be logged), what it was told, and a
// retained context with its own budget.
class CTestLoad : public IContentReadContext
{
public:
    CTestLoad(std::vector<std::string> folders, uint64_t limit)
        : m_folders(std::move(folders))
        , m_limit(limit)
    {
    }
    const std::vector<std::string>& GetReadableFolders() const override { return m_folders; }
    bool ChargeDecodedPixels(const std::string&, uint64_t width, uint64_t height, bool) override
    {
        largest = std::max(largest, width * height);
        if (width * height > m_limit - used)
            return false;
        used += width * height;
        return true;
    }
    void ReportPicture(const std::string& path, const std::string& text) override
    {
        reports.push_back(path + ": " + text);
    }
    std::shared_ptr<IContentReadContext> Retain() override
    {
        if (!retained)
            retained = std::make_shared<Velk::System::CRetainedContentReads>(
                m_folders, std::make_shared<Velk::System::CContentPixelAccount>(m_limit, drawSeconds));
        return retained;
    }

    // What the window's pictures may draw in all (no bound unless set).
    double drawSeconds = Velk::System::CContentPixelAccount::kNoDrawLimit;
    uint64_t used = 0;
    uint64_t largest = 0;
    std::vector<std::string> reports;
    std::shared_ptr<Velk::System::CRetainedContentReads> retained;

private:
    std::vector<std::string> m_folders;
    uint64_t m_limit;
};

class ContentPicturesTest : public Velk::Test::StandInTest
{
protected:
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = m_folder.Path(name);
        Velk::Test::WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
        return path;
    }
    std::string WritePng(const std::string& name, int side, uint32_t argb)
    {
        Velk::Test::PngSpec spec;
        spec.width = spec.height = side;
        spec.pixels.assign(size_t(side) * size_t(side), argb);
        const std::string path = m_folder.Path(name);
        Velk::Test::WriteFile(path, Velk::Test::MakePng(spec));
        return path;
    }

    std::string Root() const { return std::filesystem::path(m_folder.Path("x")).parent_path().string(); }

    Velk::Test::CTempFolder m_folder;
};

// Shapes with antialiased edges across tile borders, translucent and opaque.
const char* const kShapes =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="200"><rect x="0.5" y="0.5" width="129.3" )"
    R"(height="131.6" fill="#FFFFFF"/><circle cx="150" cy="100" r="90.4" fill="#0000FF" fill-opacity="0.3"/>)"
    R"(<path d="M250 0 L300 200 L200 200 Z" fill="#40FF40"/></svg>)";

} // namespace

TEST_F(ContentPicturesTest, SvgHitTestsReadTilesThatHoldTheWholeRastersPixels)
{
    // Every point of a picture larger than a tile answers as a raster of the
    // whole picture does: its brightness for the picture, its alpha for an
    // alpha mask.
    CGraphicResourcesManager cache;
    const std::string path = Write("shapes.svg", kShapes);
    std::unique_ptr<ISharedImageResource> picture(cache.CreateImageResource(path.c_str(), 1.0));
    SVGItem* item = cache.GetSVGImage(path.c_str());
    ASSERT_TRUE(picture && item);
    CSharedSVGResource alpha(item, 1.0, &cache, path.c_str(), CSharedSVGResource::kHitAlpha);
    std::unique_ptr<ISharedBitmap> whole(cache.GetImage(path.c_str(), 1.0));
    std::unique_ptr<ISharedBitmap> mask(cache.GetAlphaMask(path.c_str(), 1.0));
    ASSERT_TRUE(whole && mask);
    ASSERT_EQ(whole->GetSize(), C2DSize(300, 200));
    int brightnessDiffers = 0, alphaDiffers = 0, hits = 0, misses = 0;
    for (int y = -1; y <= 200; ++y)
        for (int x = -1; x <= 300; ++x) {
            const C2DPoint p(x, y);
            const bool hit = picture->HitTest(p);
            brightnessDiffers += hit != IsPixelHit(*whole, p);
            alphaDiffers += alpha.HitTest(p) != IsPixelHit(*mask, p);
            (hit ? hits : misses)++;
        }
    EXPECT_EQ(brightnessDiffers, 0);
    EXPECT_EQ(alphaDiffers, 0);
    EXPECT_GT(hits, 1000);
    EXPECT_GT(misses, 1000);
    EXPECT_TRUE(picture->HasTransparency());
}

TEST_F(ContentPicturesTest, AHugeDeclaredSvgCostsOnlyTheTilesThatAreHit)
{
    // 16384 x 16384, red in the top-left and bottom-right quarters: within a
    // load, no raster larger than a tile is asked for; the picture counts as
    // transparent (what lies under it is drawn), and its alpha mask and copy
    // react only where it shows.
    CGraphicResourcesManager cache;
    const std::string path = Write(
        "quarters.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="16384" height="16384" viewBox="0 0 2 2">)"
                        R"(<rect width="1" height="1" fill="red"/><rect x="1" y="1" width="1" height="1" fill="red"/></svg>)");
    CTestLoad load({Root()}, uint64_t(1) << 26);
    const Velk::System::CContentReadContextScope scope(&load);
    constexpr uint64_t kTile = uint64_t(CSharedSVGResource::kTileSide) * CSharedSVGResource::kTileSide;
    for (const double scale : {1.0, 0.5, 2.0}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        std::unique_ptr<ISharedImageResource> picture(cache.CreateImageResource(path.c_str(), scale));
        std::unique_ptr<ISharedImageResource> alpha(cache.CreateAlphaMaskResource(path.c_str(), scale));
        std::unique_ptr<ISharedImageResource> copy(cache.CreateBitmapCopyResource(path.c_str(), scale));
        ASSERT_TRUE(picture && alpha && copy);
        const int side = int(16384 * scale);
        EXPECT_EQ(alpha->GetSize(), C2DSize(side, side));
        EXPECT_TRUE(picture->HasTransparency());
        for (ISharedImageResource* resource : {picture.get(), alpha.get(), copy.get()}) {
            EXPECT_TRUE(resource->HitTest(C2DPoint(10, 10)));
            EXPECT_FALSE(resource->HitTest(C2DPoint(side - 10, 10)));
            EXPECT_TRUE(resource->HitTest(C2DPoint(side - 1, side - 1)));
            EXPECT_FALSE(resource->HitTest(C2DPoint(side / 2 - 1, side / 2)));
            EXPECT_FALSE(resource->HitTest(C2DPoint(side, 0))) << "outside";
        }
        // The tiles count on the account the load left its pictures, only
        // while kept: a sweep over many tiles holds no more than a few.
        ASSERT_TRUE(load.retained);
        const auto account = load.retained->GetPixelAccount();
        EXPECT_GT(account->GetUsed(), 0u) << "the tiles are counted";
        for (int i = 0; i < 40; ++i)
            picture->HitTest(C2DPoint(i * CSharedSVGResource::kTileSide % side, i * 37 % side));
        EXPECT_LE(account->GetUsed(), 3 * 4 * kTile) << "three pictures, four tiles kept each";
        picture.reset();
        alpha.reset();
        copy.reset();
        EXPECT_EQ(account->GetUsed(), 0u) << "given back with the pictures";
    }
    EXPECT_LE(load.largest, kTile);
}

TEST_F(ContentPicturesTest, DenserPicturesReadWhileDrawingStayWithinTheirLoadsFoldersAndBudget)
{
    // A 4 x 4 picture loaded in a load, drawn later at scale 2 where its
    // "@2x" picture would be read: taken when inside the load's folders and
    // within its budget; else the picture is scaled up.
    const std::string skin = m_folder.Path("skin");
    std::filesystem::create_directories(m_folder.Path("outside"));
    struct Case
    {
        const char* what;
        uint64_t limit;
        bool linkedFolder;
        uint32_t shown;
    } cases[] = {
        {"inside, within the budget", 1000, false, 0xFF0000FF},
        {"over the budget", 63, false, 0xFFFF0000},
        {"its folder replaced by a link after the load", 1000, true, 0xFFFF0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::create_directories(skin + "/pics");
        const std::string path = WritePng("skin/pics/pic.png", 4, 0xFFFF0000);
        WritePng("skin/pics/pic@2x.png", 8, 0xFF0000FF);
        CGraphicResourcesManager cache;
        std::unique_ptr<ISharedImageResource> resource;
        {
            CTestLoad load({skin}, c.limit);
            const Velk::System::CContentReadContextScope scope(&load);
            resource.reset(cache.CreateImageResource(path.c_str(), 1.0));
            ASSERT_TRUE(resource);
            EXPECT_EQ(load.used, 16u);
        }
        if (c.linkedFolder) {
            std::filesystem::rename(skin + "/pics", m_folder.Path("outside/pics"));
            std::filesystem::create_directory_symlink(m_folder.Path("outside/pics"), skin + "/pics");
        }
        CDIBBitmap target(C2DSize(8, 8), 32);
        std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
        surface->GetTransform().Scale(2, 2);
        resource->Draw(*surface);
        const auto* pixels = static_cast<const uint32_t*>(static_cast<const IBitmap&>(target).GetPixels());
        EXPECT_EQ(pixels[3 * 8 + 3], c.shown) << std::hex << pixels[3 * 8 + 3];
        std::filesystem::remove_all(skin + "/pics");
        std::filesystem::remove_all(m_folder.Path("outside/pics"));
    }
}

TEST_F(ContentPicturesTest, AnSvgFileWhoseGradientCannotBeDrawnIsToldToItsLoadOnce)
{
    CGraphicResourcesManager cache;
    const std::string far = Write(
        "far.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40"><radialGradient id="r" )"
                   R"(cy="1e4" spreadMethod="repeat"><stop/><stop offset="1" stop-color="white"/></radialGradient>)"
                   R"svg(<rect width="6" height="6" fill="url(#r)"/></svg>)svg");
    const std::string plain = Write("plain.svg", kShapes);
    CTestLoad load({Root()}, uint64_t(1) << 26);
    {
        const Velk::System::CContentReadContextScope scope(&load);
        for (int i = 0; i < 2; ++i) {
            delete cache.CreateImageResource(far.c_str(), 2.0);
            delete cache.CreateImageResource(plain.c_str(), 2.0);
        }
    }
    delete cache.CreateImageResource(far.c_str(), 2.0);
    // The load keeps each report once; the resources ask it each time.
    ASSERT_EQ(load.reports.size(), 2u);
    EXPECT_EQ(load.reports[1], load.reports[0]);
    EXPECT_EQ(load.reports[0], far + ": a gradient too far from its shape to be drawn at this size is drawn in its "
                                     "last colour.");
}

TEST_F(ContentPicturesTest, AnSvgIsRasterisedOncePerSizeForEveryResourceThatShowsIt)
{
    // Forty widgets showing one picture, and their transparency: one raster,
    // whose pixels are those the vectors draw, at whole and fractional places.
    CGraphicResourcesManager cache;
    const std::string path = Write("shapes.svg", kShapes);
    std::vector<std::unique_ptr<ISharedImageResource>> pictures;
    for (int i = 0; i < 40; ++i) {
        pictures.emplace_back(cache.CreateImageResource(path.c_str(), 1.0));
        ASSERT_TRUE(pictures.back());
        EXPECT_TRUE(pictures.back()->HasTransparency());
    }
    SVGItem* item = cache.GetSVGImage(path.c_str());
    ASSERT_TRUE(item);
    const auto& image = dynamic_cast<const CNanoSVGImage&>(item->GetItem());
    EXPECT_EQ(image.GetRasterCount(), 1u);
    for (const double offset : {3.0, 2.25}) {
        SCOPED_TRACE(offset);
        CDIBBitmap fromRaster(C2DSize(310, 210), 32), fromVectors(C2DSize(310, 210), 32);
        for (CDIBBitmap* target : {&fromRaster, &fromVectors}) {
            auto* pixels = static_cast<uint32_t*>(const_cast<void*>(static_cast<const IBitmap&>(*target).GetPixels()));
            std::fill(pixels, pixels + 310 * 210, 0xFF804020u);
            std::unique_ptr<IDrawSurface> surface(target->CreateDrawSurface());
            surface->GetTransform().Translate(offset, offset);
            if (target == &fromRaster)
                pictures[7]->Draw(*surface);
            else
                DrawSVGShapes(*image.GetParsedImage(), *surface);
        }
        const auto* a = static_cast<const uint8_t*>(static_cast<const IBitmap&>(fromRaster).GetPixels());
        const auto* b = static_cast<const uint8_t*>(static_cast<const IBitmap&>(fromVectors).GetPixels());
        int largest = 0;
        for (size_t i = 0; i < size_t(310) * 210 * 4; ++i)
            largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
        EXPECT_LE(largest, 1);
    }
    EXPECT_EQ(image.GetRasterCount(), 2u);
    item->Release();
}

TEST_F(ContentPicturesTest, AnSvgOverTheDrawBudgetIsDrawnInPartAsItsLoadIsTold)
{
    // Shapes whose edges cross 16,000 rows each: what a picture may take over
    // its paints is about 550 of them at scale 1, half as many at scale 2.
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"16000\">";
    for (int i = 0; i < 4000; ++i)
        svg += "<path d=\"M0 0 L1 16000\" fill=\"none\" stroke=\"black\" stroke-width=\"0.001\"/>";
    const std::string path = Write("rows.svg", svg + "</svg>");
    CGraphicResourcesManager cache;
    CTestLoad load({Root()}, uint64_t(1) << 26);
    {
        const Velk::System::CContentReadContextScope scope(&load);
        delete cache.CreateImageResource(path.c_str(), 1.0);
        delete cache.CreateImageResource(path.c_str(), 2.0);
    }
    ASSERT_EQ(load.reports.size(), 2u);
    const auto shown = [](size_t drawn) {
        return "drawing it whole would take too long; only its first " + std::to_string(drawn) +
               " of 4000 shapes are drawn.";
    };
    // The pixels of its black fill and its stroke, a line two pixels wide.
    SVGItem* item = cache.GetSVGImage(path.c_str());
    ASSERT_TRUE(item);
    const double pixels = dynamic_cast<const CNanoSVGImage&>(item->GetItem()).GetParsedImage()->shapes[0].pixels;
    item->Release();
    EXPECT_GT(pixels, 2 * 16000 * SVG::kPixelDrawCost);
    EXPECT_LT(pixels, 2 * 32020 * SVG::kPixelDrawCost);
    const double overlap = SVG::kOverlapDrawCost;
    const size_t atOne = size_t(kMostSVGPictureDrawCost / (16000.001 + SVG::kSegmentDrawCost + overlap + pixels));
    const size_t atTwo =
        size_t(kMostSVGPictureDrawCost / (32000.002 + SVG::kSegmentDrawCost + overlap + 4 * pixels));
    EXPECT_EQ(load.reports[0], path + ": " + shown(atOne));
    EXPECT_EQ(load.reports[1], path + ": " + shown(atTwo));
}

TEST_F(ContentPicturesTest, SvgPaintsCostWhatTheirPixelsCostAndTheLoadHearsOnceWhatWasLeftOut)
{
    // 1000 x 1000 pictures whose paints cost seconds to minutes per draw:
    // gradients of 65,536 stops (3.1 MB), once and four times, and 1,400
    // half-transparent squares of a radial gradient. Each is shown, its
    // transparency asked, and drawn again: within seconds, with one line
    // in the load's log.
    const auto stops = [](int count) {
        std::string text;
        char colour[8];
        for (int i = 0; i < count; ++i) {
            std::snprintf(colour, sizeof colour, "#%06X", unsigned(i * 2654435761u) & 0xFFFFFFu);
            text += "<stop offset=\"" + std::to_string(double(i) / (count - 1)) + "\" stop-color=\"" + colour + "\"/>";
        }
        return text;
    };
    const std::string head = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\">";
    const std::string diagonal = "<linearGradient id=\"g\" gradientUnits=\"userSpaceOnUse\" x2=\"1000\" y2=\"1000\">" +
                                 stops(65536) + "</linearGradient>";
    const std::string square = "<rect width=\"1000\" height=\"1000\" fill=\"url(#g)\"/>";
    std::string radial = head + "<radialGradient id=\"r\"><stop offset=\"0\" stop-color=\"red\"/>"
                                "<stop offset=\"1\" stop-color=\"blue\"/></radialGradient>";
    for (int i = 0; i < 1400; ++i)
        radial += "<rect width=\"1000\" height=\"1000\" fill=\"url(#r)\" fill-opacity=\"0.5\"/>";
    const struct
    {
        const char* name;
        std::string svg;
        std::string told;
    } cases[] = {
        {"stops.svg", head + diagonal + square + "</svg>",
         "a gradient of 65536 stops is drawn with those that can show (at most 1024)."},
        {"four.svg", head + diagonal + square + square + square + square + "</svg>",
         "4 gradients of up to 65536 stops are drawn with those that can show (at most 1024 each)."},
        {"radial.svg", radial + "</svg>", "drawing it whole would take too long; only its first "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.name, c.svg);
        CGraphicResourcesManager cache;
        CTestLoad load({Root()}, uint64_t(1) << 26);
        const auto start = std::chrono::steady_clock::now();
        {
            const Velk::System::CContentReadContextScope scope(&load);
            std::unique_ptr<ISharedImageResource> picture(cache.CreateImageResource(path.c_str(), 1.0));
            ASSERT_TRUE(picture);
            picture->HasTransparency();
            CDIBBitmap target(C2DSize(1000, 1000), 32);
            for (int i = 0; i < 2; ++i) {
                std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
                picture->Draw(*surface);
            }
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("%s: %.2f s\n", c.name, took.count());
        // Drawn whole, each took 30 s or more; the bound leaves room for the
        // sanitizers on a crowded machine.
        EXPECT_LT(took.count(), 10.0);
        ASSERT_EQ(load.reports.size(), 1u);
        EXPECT_EQ(load.reports[0].rfind(path + ": " + c.told, 0), 0u) << load.reports[0];
    }
}

TEST_F(ContentPicturesTest, ADearSvgDrawnRotatedIsDrawnFromOneRasterPerScaleAndACheapOneFromItsVectors)
{
    // 200 half-transparent squares of a radial gradient cost each paint of
    // their vectors a good part of the budget; the few shapes of kShapes
    // almost nothing.
    std::string dear = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"200\"><radialGradient "
                       "id=\"r\"><stop offset=\"0\" stop-color=\"red\"/><stop offset=\"1\" stop-color=\"blue\"/>"
                       "</radialGradient>";
    for (int i = 0; i < 200; ++i)
        dear += "<rect width=\"300\" height=\"200\" fill=\"url(#r)\" fill-opacity=\"0.02\"/>";
    CGraphicResourcesManager cache;
    for (const auto& [name, svg, rasters] :
         {std::tuple<const char*, std::string, size_t>{"dear.svg", dear + "</svg>", 1},
          std::tuple<const char*, std::string, size_t>{"cheap.svg", kShapes, 0}}) {
        SCOPED_TRACE(name);
        const std::string path = Write(name, svg);
        SVGItem* item = cache.GetSVGImage(path.c_str());
        ASSERT_TRUE(item);
        const auto& image = dynamic_cast<const CNanoSVGImage&>(item->GetItem());
        // At angles, and the dear one with another operator (over nothing,
        // as over): the same scale, one raster.
        CDIBBitmap fromImage(C2DSize(400, 400), 32), fromVectors(C2DSize(400, 400), 32);
        for (const double degrees : {30.0, 75.0, 0.0}) {
            if (degrees == 0.0 && rasters == 0)
                continue;
            for (CDIBBitmap* target : {&fromImage, &fromVectors}) {
                target->Clear();
                std::unique_ptr<IDrawSurface> surface(target->CreateDrawSurface());
                surface->GetTransform().Translate(200, 200);
                surface->GetTransform().Rotate(degrees);
                surface->GetTransform().Translate(-150, -100);
                if (degrees == 0.0 && target == &fromImage)
                    surface->GetSettings().SetOperator(kOperatorAdd);
                if (target == &fromImage)
                    image.Draw(*surface);
                else
                    DrawSVGShapes(*image.GetParsedImage(), *surface);
            }
            // The raster, resampled, shows what the vectors draw.
            const auto* a = static_cast<const uint8_t*>(static_cast<const IBitmap&>(fromImage).GetPixels());
            const auto* b = static_cast<const uint8_t*>(static_cast<const IBitmap&>(fromVectors).GetPixels());
            double difference = 0.0;
            for (size_t i = 0; i < size_t(400) * 400 * 4; ++i)
                difference += std::abs(int(a[i]) - int(b[i]));
            EXPECT_LT(difference / (400.0 * 400.0 * 4.0), 1.0) << degrees;
        }
        EXPECT_EQ(image.GetRasterCount(), rasters);
        item->Release();
    }
}

TEST_F(ContentPicturesTest, ADearSvgLargerThanAKeptRasterIsDrawnFromOneRasterPerScaleChargedToItsLoadsAccount)
{
    // Shown at 100 % and 200 %, straight and turned, each paint after the
    // raster of a size is whole comes from the raster (two draws make it at
    // 200 %, each within a picture's own budget); the rasters' pixels are in
    // the account the load left its pictures, until the picture goes.
    const std::string path = Write("dear.svg", Velk::Test::DearLargeSvg());
    CTestLoad load({Root()}, uint64_t(1) << 26);
    {
        CGraphicResourcesManager cache;
        std::unique_ptr<ISharedImageResource> picture;
        {
            const Velk::System::CContentReadContextScope scope(&load);
            picture.reset(cache.CreateImageResource(path.c_str(), 1.0));
        }
        ASSERT_TRUE(picture && load.retained);
        SVGItem* item = cache.GetSVGImage(path.c_str());
        ASSERT_TRUE(item);
        const auto& image = dynamic_cast<const CNanoSVGImage&>(item->GetItem());
        ASSERT_GT(SVG::MeasureDrawCost(*image.GetParsedImage(), 1.0), kMaxSVGRedrawCost);
        ASSERT_EQ(SVG::CountShapesWithinBudget(*image.GetParsedImage(), 1.0), 20u);
        CDIBBitmap fromRaster(C2DSize(2400, 2000), 32), fromVectors(C2DSize(2400, 2000), 32);
        uint64_t expected = 0;
        const struct
        {
            double scale, degrees;
            uint64_t pixels;
        } paints[] = {{1.0, 0.0, 1200 * 1000}, {2.0, 0.0, 2400 * 2000}, {1.0, 30.0, 1200 * 1000}};
        for (const auto& paint : paints) {
            SCOPED_TRACE(paint.scale);
            SCOPED_TRACE(paint.degrees);
            const size_t before = image.GetVectorDrawCount();
            for (int i = 0; i < 3; ++i) {
                fromRaster.Clear();
                std::unique_ptr<IDrawSurface> surface(fromRaster.CreateDrawSurface());
                surface->GetTransform().Scale(paint.scale, paint.scale);
                surface->GetTransform().Rotate(paint.degrees);
                picture->Draw(*surface);
            }
            const bool whole = SVG::CountShapesWithinBudget(*image.GetParsedImage(), paint.scale) == 20;
            EXPECT_EQ(image.GetVectorDrawCount(), before + (whole ? 1 : 2));
            expected += paint.pixels;
            EXPECT_EQ(load.retained->GetUsedPixels(), expected);
            // The raster shows what the vectors draw.
            fromVectors.Clear();
            std::unique_ptr<IDrawSurface> surface(fromVectors.CreateDrawSurface());
            surface->GetTransform().Scale(paint.scale, paint.scale);
            surface->GetTransform().Rotate(paint.degrees);
            SVG::DrawShapeRange(static_cast<cairo_t*>(surface->GetInterface(kCairoContextInterfaceId)),
                                *image.GetParsedImage(), 0, 20);
            const auto* a = static_cast<const uint8_t*>(static_cast<const IBitmap&>(fromRaster).GetPixels());
            const auto* b = static_cast<const uint8_t*>(static_cast<const IBitmap&>(fromVectors).GetPixels());
            double difference = 0.0;
            for (size_t i = 0; i < size_t(2400) * 2000 * 4; ++i)
                difference += std::abs(int(a[i]) - int(b[i]));
            EXPECT_LT(difference / (2400.0 * 2000.0 * 4.0), 1.0);
        }
        EXPECT_EQ(image.GetRasterCount(), 3u);
        item->Release();
    }
    // The picture went with its cache, and its rasters' pixels with it.
    EXPECT_EQ(load.retained->GetUsedPixels(), 0u);
}

// The dear pictures of one paint share one draw budget: the one past it is
// drawn into its raster in part, told once; the paint asks for another,
// where the first come from their rasters and the last is finished.
TEST_F(ContentPicturesTest, TheSvgPicturesOfOnePaintShareOneDrawBudget)
{
    CTestLoad load({Root()}, uint64_t(1) << 26);
    CGraphicResourcesManager cache;
    std::vector<std::unique_ptr<ISharedImageResource>> pictures;
    std::vector<SVGItem*> items;
    // One more than fit in a paint.
    size_t count = 0;
    for (size_t i = 0; i == 0 || i < count; ++i) {
        const std::string path = Write("dear-" + std::to_string(i) + ".svg", Velk::Test::DearLargeSvg());
        {
            const Velk::System::CContentReadContextScope scope(&load);
            pictures.emplace_back(cache.CreateImageResource(path.c_str(), 1.0));
        }
        items.push_back(cache.GetSVGImage(path.c_str()));
        ASSERT_TRUE(pictures.back() && items.back());
        if (i == 0) {
            const double cost =
                SVG::MeasureDrawCost(*dynamic_cast<const CNanoSVGImage&>(items[0]->GetItem()).GetParsedImage(), 1.0);
            count = size_t(SVG::kMaxDrawCost / cost) + 1;
            ASSERT_GE(count, 2u);
        }
    }
    std::vector<std::string> told;
    load.retained->GetPixelAccount()->SetRefusalSink([&](const std::string& text) { told.push_back(text); });
    const auto image = [&](size_t i) -> const CNanoSVGImage& {
        return dynamic_cast<const CNanoSVGImage&>(items[i]->GetItem());
    };
    CDIBBitmap target(C2DSize(1200, 1000), 32);
    const auto paint = [&] {
        CSVGPaintScope scope;
        for (const auto& picture : pictures) {
            std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
            picture->Draw(*surface);
        }
        return scope.ShouldPaintAgain();
    };
    EXPECT_TRUE(paint());
    for (size_t i = 0; i + 1 < count; ++i) {
        EXPECT_EQ(image(i).GetRasterCount(), 1u) << i;
        EXPECT_TRUE(image(i).AreRastersFinished()) << i;
        EXPECT_EQ(image(i).GetVectorDrawCount(), 1u) << i;
    }
    // Drawn in part, or its raster waits for the next paint.
    EXPECT_LE(image(count - 1).GetVectorDrawCount(), 1u);
    EXPECT_FALSE(image(count - 1).GetRasterCount() == 1 && image(count - 1).AreRastersFinished());
    // Not the picture's own budget: its own log line stays away.
    EXPECT_EQ(image(count - 1).GetShapesDrawnWhenCut(), SIZE_MAX);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("dear-" + std::to_string(count - 1) +
                           ".svg': drawing the window's SVG pictures in one paint would take too long; this one and "
                           "those drawn after it are left out of the paint, in part or whole"),
              std::string::npos)
        << told[0];
    EXPECT_FALSE(paint());
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(image(i).GetRasterCount(), 1u) << i;
        EXPECT_TRUE(image(i).AreRastersFinished()) << i;
    }
    EXPECT_GE(image(count - 1).GetVectorDrawCount(), 1u);
    EXPECT_LE(image(count - 1).GetVectorDrawCount(), 2u);
    EXPECT_EQ(told.size(), 1u);
    for (SVGItem* item : items)
        item->Release();
}

// A picture that costs more than a paint's budget at 100 % and 125 %, and
// less than a picture may take in all (its own budget cut it for good), is
// drawn into its raster over a few paints, each going on where the last
// stopped, until whole; the window's log hears of it once.
TEST_F(ContentPicturesTest, ADearSvgPastOnePaintIsDrawnWholeOverAFewPaintsAtEachZoom)
{
    // Half-transparent radial squares, then a green one on top, drawn last.
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"400\"><radialGradient "
                      "id=\"r\"><stop offset=\"0\" stop-color=\"red\"/><stop offset=\"1\" stop-color=\"blue\"/>"
                      "</radialGradient>";
    for (int i = 0; i < 380; ++i)
        svg += "<rect width=\"400\" height=\"400\" fill=\"url(#r)\" fill-opacity=\"0.5\"/>";
    const std::string path = Write("dear.svg", svg + "<rect width=\"10\" height=\"10\" fill=\"#00FF00\"/></svg>");
    for (const double zoom : {1.0, 1.25}) {
        SCOPED_TRACE(zoom);
        CTestLoad load({Root()}, uint64_t(1) << 26);
        CGraphicResourcesManager cache;
        std::unique_ptr<ISharedImageResource> picture;
        {
            const Velk::System::CContentReadContextScope scope(&load);
            picture.reset(cache.CreateImageResource(path.c_str(), zoom));
        }
        ASSERT_TRUE(picture);
        SVGItem* item = cache.GetSVGImage(path.c_str());
        ASSERT_TRUE(item);
        const auto& image = dynamic_cast<const CNanoSVGImage&>(item->GetItem());
        ASSERT_GT(SVG::CountShapesWithin(*image.GetParsedImage(), zoom, SVG::kMaxDrawCost), 0u);
        ASSERT_LT(SVG::CountShapesWithinBudget(*image.GetParsedImage(), zoom), image.GetParsedImage()->shapes.size());
        // Whole within what a picture may take: the load hears nothing.
        EXPECT_TRUE(load.reports.empty()) << load.reports.front();
        int told = 0;
        load.retained->GetPixelAccount()->SetRefusalSink([&](const std::string&) { ++told; });
        CDIBBitmap target(C2DSize(int(400 * zoom), int(400 * zoom)), 32);
        int paints = 0;
        for (bool again = true; again && paints < 16; ++paints) {
            CSVGPaintScope scope;
            std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
            picture->Draw(*surface);
            again = scope.ShouldPaintAgain();
        }
        EXPECT_GE(paints, 2);
        EXPECT_LE(paints, 8);
        EXPECT_TRUE(image.AreRastersFinished());
        EXPECT_EQ(image.GetShapesDrawnWhenCut(), SIZE_MAX);
        const auto* pixels = static_cast<const uint32_t*>(static_cast<const IBitmap&>(target).GetPixels());
        ASSERT_TRUE(pixels);
        EXPECT_EQ(pixels[2 * target.GetSize().width + 2], 0xFF00FF00u) << std::hex << pixels[2 * target.GetSize().width + 2];
        EXPECT_EQ(told, 1);
        item->Release();
    }
}

// What a window's pictures draw in all is bounded, each picture's first
// share included: past it, a picture keeps what was drawn, the window is told
// once and asks for no more paints, and a picture not drawn yet stays out.
TEST_F(ContentPicturesTest, AWindowThatSpentWhatItsSvgsMayDrawKeepsThemAsFarAsTheyAreDrawn)
{
    const std::string path = Write("dear.svg", Velk::Test::DearLargeSvg());
    CTestLoad load({Root()}, uint64_t(1) << 26);
    load.drawSeconds = 3.0;
    CGraphicResourcesManager cache;
    std::unique_ptr<ISharedImageResource> picture;
    {
        const Velk::System::CContentReadContextScope scope(&load);
        picture.reset(cache.CreateImageResource(path.c_str(), 2.0));
    }
    ASSERT_TRUE(picture);
    SVGItem* item = cache.GetSVGImage(path.c_str());
    ASSERT_TRUE(item);
    const auto& image = dynamic_cast<const CNanoSVGImage&>(item->GetItem());
    // At 200 % one paint draws 12 of its 20 like shapes.
    double share = 0.0;
    const size_t first = SVG::CountShapesWithin(*image.GetParsedImage(), 2.0, SVG::kMaxDrawCost, 0, &share);
    ASSERT_LT(first, 20u);
    const double shape = SVG::MeasureDrawCost(*image.GetParsedImage(), 2.0) / 20;
    std::vector<std::string> told;
    const auto account = load.retained->GetPixelAccount();
    account->SetRefusalSink([&](const std::string& text) { told.push_back(text); });
    // What the window drew before leaves room for the first paint's share
    // and half a shape.
    account->SpendDrawSeconds(3.0 - (share + shape / 2) / SVG::kMaxDrawCost);
    CDIBBitmap target(C2DSize(2400, 2000), 32);
    const auto paint = [&] {
        CSVGPaintScope scope;
        std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
        picture->Draw(*surface);
        return scope.ShouldPaintAgain();
    };
    EXPECT_FALSE(paint());
    EXPECT_FALSE(paint());
    EXPECT_EQ(image.GetVectorDrawCount(), 1u);
    EXPECT_TRUE(image.AreRastersFinished());
    EXPECT_EQ(image.GetShapesDrawnWhenCut(), first);
    EXPECT_LT(account->GetDrawSecondsLeft(), shape / SVG::kMaxDrawCost);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "'" + path + "': drawing the window's SVG pictures would take too long; this one and those "
                                    "not drawn yet stay as far as they are drawn.");
    // Another picture of the window gets no raster once it is spent, and
    // stays out.
    const std::string other = Write("other.svg", Velk::Test::DearLargeSvg());
    std::unique_ptr<ISharedImageResource> second;
    {
        const Velk::System::CContentReadContextScope scope(&load);
        second.reset(cache.CreateImageResource(other.c_str(), 2.0));
    }
    ASSERT_TRUE(second);
    {
        CSVGPaintScope scope;
        std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
        second->Draw(*surface);
        EXPECT_FALSE(scope.ShouldPaintAgain());
    }
    SVGItem* otherItem = cache.GetSVGImage(other.c_str());
    ASSERT_TRUE(otherItem);
    EXPECT_EQ(dynamic_cast<const CNanoSVGImage&>(otherItem->GetItem()).GetVectorDrawCount(), 0u);
    EXPECT_EQ(told.size(), 1u);
    otherItem->Release();
    account->SetRefusalSink(nullptr);
    item->Release();
}

TEST_F(ContentPicturesTest, ADearSvgsRasterTheAccountRefusesIsDrawnFromItsVectorsAndToldOnce)
{
    const std::string path = Write("dear.svg", Velk::Test::DearLargeSvg());
    // Room for the pictures a load decodes, not for a raster of this one.
    CTestLoad load({Root()}, 1000 * 1000);
    CGraphicResourcesManager cache;
    std::unique_ptr<ISharedImageResource> picture;
    {
        const Velk::System::CContentReadContextScope scope(&load);
        picture.reset(cache.CreateImageResource(path.c_str(), 1.0));
    }
    ASSERT_TRUE(picture && load.retained);
    std::vector<std::string> told;
    load.retained->GetPixelAccount()->SetRefusalSink([&](const std::string& text) { told.push_back(text); });
    SVGItem* item = cache.GetSVGImage(path.c_str());
    ASSERT_TRUE(item);
    const auto& image = dynamic_cast<const CNanoSVGImage&>(item->GetItem());
    CDIBBitmap target(C2DSize(1200, 1000), 32);
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
        picture->Draw(*surface);
    }
    EXPECT_EQ(image.GetVectorDrawCount(), 3u);
    EXPECT_EQ(image.GetRasterCount(), 0u);
    EXPECT_EQ(load.retained->GetUsedPixels(), 0u);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "'" + path + "': its raster of 1200 x 1000 pixels is left out, more than 1000000 pixels of "
                                    "pictures decoded for one skin; it is drawn from its vectors at each paint, "
                                    "within the draw budget.");
    // Drawn whole all the same.
    EXPECT_GT(static_cast<const uint32_t*>(static_cast<const IBitmap&>(target).GetPixels())[500 * 1200 + 600] >> 24,
              0xF0u);
    load.retained->GetPixelAccount()->SetRefusalSink(nullptr);
    item->Release();
}

namespace {

uint32_t CentreAlpha(HBITMAP raster)
{
    const CBitmap bitmap(raster);
    const auto* pixels = static_cast<const uint32_t*>(static_cast<const IBitmap&>(bitmap).GetPixels());
    return pixels ? pixels[500 * 1000 + 500] >> 24 : 0;
}

} // namespace

// The alpha mask a hit test reads of a dear picture is the raster its paints
// draw: nothing is drawn for the mask itself. Before, each mask drew the
// picture's vectors, up to a second each (40 took 32 s before the window
// showed).
TEST_F(ContentPicturesTest, ADearSvgsAlphaMaskIsReadFromTheRasterItsPaintsDraw)
{
    const std::string path = Write("dear.svg", Velk::Test::DearSquareSvg());
    CTestLoad load({Root()}, uint64_t(1) << 26);
    CGraphicResourcesManager cache;
    std::unique_ptr<ISharedImageResource> picture;
    std::unique_ptr<ISharedImageResource> mask;
    {
        const Velk::System::CContentReadContextScope scope(&load);
        picture.reset(cache.CreateImageResource(path.c_str(), 1.0));
        mask.reset(cache.CreateAlphaMaskResource(path.c_str(), 1.0));
    }
    ASSERT_TRUE(picture && mask);
    SVGItem* item = cache.GetSVGImage(path.c_str());
    ASSERT_TRUE(item);
    const auto& image = dynamic_cast<const CNanoSVGImage&>(item->GetItem());
    ASSERT_TRUE(IsDearSVG(image, 1.0));
    EXPECT_EQ(image.GetVectorDrawCount(), 0u);
    // Where the raster is not drawn yet, nothing reacts.
    EXPECT_FALSE(mask->HitTest(C2DPoint(500, 500)));
    CDIBBitmap target(C2DSize(1000, 1000), 32);
    for (int paint = 0; paint < 4; ++paint) {
        CSVGPaintScope scope;
        std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
        picture->Draw(*surface);
        if (!scope.ShouldPaintAgain())
            break;
    }
    EXPECT_TRUE(image.AreRastersFinished());
    EXPECT_TRUE(mask->HitTest(C2DPoint(500, 500)));
    EXPECT_EQ(image.GetVectorDrawCount(), 1u);
    item->Release();
}

// Bitmap copies of a window's dear pictures (a script's, a masked image's)
// share the window's one budget of drawing, whatever asks: past it a copy
// keeps what was drawn in time, told once. Before, each copy had a budget of
// its own.
TEST_F(ContentPicturesTest, TheBitmapCopiesOfAWindowsDearSvgsShareItsOneBudget)
{
    std::vector<std::string> paths;
    for (const char* name : {"a.svg", "b.svg", "c.svg"})
        paths.push_back(Write(name, Velk::Test::DearSquareSvg()));
    CTestLoad load({Root()}, uint64_t(1) << 26);
    load.drawSeconds = 3.0;
    const std::shared_ptr<IContentReadContext> reads = load.Retain();
    const std::shared_ptr<Velk::System::CContentPixelAccount> account = reads->GetPixelAccount();
    std::vector<std::string> told;
    account->SetRefusalSink([&](const std::string& text) { told.push_back(text); });
    // What the copies before spent leaves room for one and a half.
    std::unique_ptr<IConstSVGImage> parsed(ParseSVGText(Velk::Test::DearSquareSvg().c_str(), 0));
    const double cost = SVG::MeasureDrawCost(*dynamic_cast<const CNanoSVGImage&>(*parsed).GetParsedImage(), 1.0);
    account->SpendDrawSeconds(3.0 - 1.5 * cost / SVG::kMaxDrawCost);
    std::vector<uint32_t> alpha;
    {
        const Velk::System::CContentReadContextScope scope(reads.get());
        for (const std::string& path : paths)
            alpha.push_back(CentreAlpha(RasterizeSVGFile(path.c_str(), 1.0)));
    }
    ASSERT_EQ(alpha.size(), 3u);
    EXPECT_GT(alpha[0], 0xD0u);
    EXPECT_GT(alpha[1], 0x40u);
    EXPECT_LT(alpha[1], alpha[0]);
    EXPECT_EQ(alpha[2], 0u);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("b.svg': drawing the window's SVG pictures would take too long; this one and those not "
                           "drawn yet stay as far as they are drawn."),
              std::string::npos)
        << told[0];
    account->SetRefusalSink(nullptr);
    // Outside a window a copy is drawn whole.
    EXPECT_GT(CentreAlpha(RasterizeSVGFile(paths[2].c_str(), 1.0)), 0xD0u);
}
