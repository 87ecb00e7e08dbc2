// The drawable contract and the drawers: images with fill modes, film
// strips, texts, colours and SVG pictures.
#include "core/attributes/INamedAttributes.h"
#include "core/containers/IConstValueIterator.h"
#include "datamodel/capture/TValue.h"
#include "graphics/bitmaps/CBitmap.h"
#include "graphics/drawers/CImageGraphics.h"
#include "graphics/drawers/CSVGGraphics.h"
#include "graphics/drawers/CTextDrawer.h"
#include "graphics/drawers/TextMeasuring.h"
#include "graphics/fonts/CFont.h"
#include "graphics/fonts/SystemFonts.h"
#include "graphics/images/CGraphicResourcesManager.h"
#include "graphics/images/SVGImages.h"
#include "core/events/CEventProvider.h"
#include "tests/graphics/RecordingSurface.h"
#include "tests/graphics/ImageFiles.h"
#include "tests/support/StandInFixture.h"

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

const std::string kData = std::string(VELK_TEST_DATA_DIR) + "/graphics/";

// Records redraw requests and size changes of a drawer.
struct CDrawerWatch : Velk::Core::TIArgNotify<const C2DRectangle&>, Velk::Core::INotify
{
    std::vector<C2DRectangle> invalidated;
    int resized = 0;
    I2DGraphics& drawer;

    explicit CDrawerWatch(I2DGraphics& d) : drawer(d)
    {
        drawer.GetInvalidateEvent()->AddListener(static_cast<Velk::Core::TIArgNotify<const C2DRectangle&>*>(this));
        drawer.GetSizeChangedEvent()->AddListener(static_cast<Velk::Core::INotify*>(this));
    }
    ~CDrawerWatch() override
    {
        Velk::Core::TIArgNotify<const C2DRectangle&>* self = this;
        drawer.GetInvalidateEvent()->RemoveListener(self, false);
        Velk::Core::INotify* notify = this;
        drawer.GetSizeChangedEvent()->RemoveListener(notify, false);
    }
    void Notify(const C2DRectangle& r) override { invalidated.push_back(r); }
    void Notify() override { ++resized; }
};

// A resource of a known size that records its calls.
class CFakeResource : public ISharedImageResource
{
public:
    CFakeResource(C2DSize size, bool transparent, const void* identity, std::vector<std::string>* log)
        : m_size(size), m_transparent(transparent), m_identity(identity), m_log(log)
    {
    }
    void Draw(IDrawSurface&) override { Log("Draw"); }
    bool HitTest(const C2DPoint& p) override
    {
        Log("HitTest " + std::to_string(p.x) + " " + std::to_string(p.y));
        return true;
    }
    bool SetOpacity(double) override { return false; }
    C2DSize GetSize() const override { return m_size; }
    ISharedBitmap* GetBitmap(double) override { return nullptr; }
    bool HasTransparency() override { return m_transparent; }
    void SetExtendEdges(bool extend) override { Log(extend ? "Extend" : "NoExtend"); }
    const void* GetNativeBitmap() const override { return m_identity; }

private:
    void Log(const std::string& s)
    {
        if (m_log)
            m_log->push_back(s);
    }
    C2DSize m_size;
    bool m_transparent;
    const void* m_identity;
    std::vector<std::string>* m_log;
};

class DrawersTest : public Velk::Test::StandInTest
{
protected:
    void SetUp() override
    {
        Velk::Test::PrimeProcessWideGraphics();
        m_leaks = Velk::Test::CStandInLeakCheck();
    }
};

TEST_F(DrawersTest, SizesClampAndNotifyOnce)
{
    CColorDrawer drawer(CColor3{1, 2, 3}, true);
    CDrawerWatch watch(drawer);
    drawer.SetSize(C2DSize(-5, 10));
    drawer.SetSize(C2DSize(0, 10));
    C2DSize size;
    drawer.GetSize(size);
    EXPECT_EQ(size, C2DSize(0, 10));
    EXPECT_EQ(watch.resized, 1);
    EXPECT_FALSE(CColorDrawer(CColor3{}, false).HitTest(C2DPoint(1, 1)));
    EXPECT_TRUE(drawer.HitTest(C2DPoint(100, 100)));
}

TEST_F(DrawersTest, OpaqueDrawersCutTheirAreaOutOfTheClip)
{
    CColorDrawer opaque(CColor3{}, true);
    opaque.SetSize(C2DSize(10, 10));
    Velk::Test::CRecordingSurface s;
    s.clipExtents = DoubleRectangle{0, 0, 50, 40};
    opaque.ExcludeOpaqueArea(s, C2DPoint(5, 5), C2DRectangle(0, 0, 8, 8));
    EXPECT_EQ(s.calls, (Calls{"SetFillRule 0", "Clear", "GetClipExtents", "Rectangle 0 0 50 40", "Rectangle 8 5 -3 3",
                              "ClipWithPath"}));
    s.calls.clear();
    opaque.SetOpacity(0.5);
    opaque.ExcludeOpaqueArea(s, C2DPoint(5, 5), C2DRectangle(0, 0, 8, 8));
    EXPECT_TRUE(s.calls.empty()) << "a translucent drawer cuts nothing";

    CDIBBitmap bitmap(C2DSize(20, 20), 32);
    std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface());
    CColorDrawer real(CColor3{}, true);
    real.SetSize(C2DSize(10, 10));
    real.ExcludeOpaqueArea(*surface, C2DPoint(5, 5), C2DRectangle(0, 0, 8, 8));
    EXPECT_FALSE(surface->GetClipping().IsInClip(6, 6));
    EXPECT_TRUE(surface->GetClipping().IsInClip(9, 9));
    EXPECT_TRUE(surface->GetClipping().IsInClip(2, 2));
}

TEST_F(DrawersTest, ImageGraphicsFillModes)
{
    Calls log;
    CImageGraphics drawer;
    drawer.SetImage(new CFakeResource(C2DSize(100, 20), false, nullptr, &log));
    drawer.SetSize(C2DSize(300, 20));
    drawer.SetStretchHorizontally(true);
    EXPECT_TRUE(drawer.IsTransparent()) << "the image is narrower than the drawer";
    Velk::Test::CRecordingSurface s;
    drawer.Draw(s);
    EXPECT_EQ(s.calls, (Calls{"SaveState", "Clear", "Rectangle 0 0 300 20", "ClipWithPath", "GetClipExtents",
                              "Translate 0 0", "Scale 3 1", "RestoreState"}));
    EXPECT_EQ(log, (Calls{"Extend", "Draw", "NoExtend"}));

    CDrawerWatch watch(drawer);
    drawer.SetFillMode(CImageGraphics::kFillAsIs);
    EXPECT_TRUE(watch.invalidated.empty()) << "the same mode changes nothing";
    drawer.SetFillMode(CImageGraphics::kFillRepeat);
    ASSERT_EQ(watch.invalidated.size(), 1u);
    EXPECT_EQ(watch.invalidated[0], C2DRectangle(0, 0, 300, 20));
    EXPECT_TRUE(drawer.SetOpacity(0.5));
    log.clear();
    EXPECT_TRUE(drawer.HitTest(C2DPoint(250, 5)));
    EXPECT_EQ(log, (Calls{}));
}

TEST_F(DrawersTest, SnapAreaMovesMaskedEdgesAtFractionalScales)
{
    CDIBBitmap bitmap(C2DSize(20, 20), 32);
    std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface());
    Velk::Geometry::Rectangle<double> area{1, 1, 3, 3};
    SnapArea(*surface, area, kEdgeLeft);
    EXPECT_EQ(area.x, 1) << "scale 1 needs nothing";
    surface->GetTransform().Scale(1.5, 1.5);
    SnapArea(*surface, area, kEdgeLeft);
    EXPECT_DOUBLE_EQ(area.x, 2 / 1.5) << "the left edge moves to device pixel 2";
    EXPECT_DOUBLE_EQ(area.x + area.width, 4) << "the right edge stays";
}

TEST_F(DrawersTest, ImagesDrawnTiledAndScaledFromTheCache)
{
    CGraphicResourcesManager cache;
    CImageGraphics tiled;
    tiled.SetImage(cache.CreateImageResource((kData + "rgb24.bmp").c_str(), 1.0));
    tiled.SetSize(C2DSize(50, 10));
    tiled.SetFillMode(CImageGraphics::kFillRepeat);
    CDIBBitmap target(C2DSize(50, 20), 32);
    std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
    tiled.Draw(*surface);
    const auto* pixels = static_cast<const uint32_t*>(static_cast<const IBitmap&>(target).GetPixels());
    EXPECT_EQ(pixels[40], 0xFFFFFFFFu) << "the white corner repeats every 20 pixels";
    EXPECT_EQ(pixels[41], 0xFF00A000u);
    EXPECT_EQ(pixels[15 * 50], 0u) << "nothing below the drawer";

    CImageGraphics scaled;
    scaled.SetImage(cache.CreateImageResource((kData + "rgb24.bmp").c_str(), 1.0));
    scaled.SetSize(C2DSize(40, 20));
    scaled.SetFillMode(CImageGraphics::kFillScaled);
    target.Clear();
    scaled.Draw(*surface);
    EXPECT_EQ(pixels[10 * 50 + 45], 0u) << "nothing right of the drawer";
    EXPECT_EQ(pixels[10 * 50 + 30], 0xFF00A000u);
    EXPECT_TRUE(scaled.HitTest(C2DPoint(30, 10)));
    EXPECT_FALSE(scaled.IsTransparent());
}

TEST_F(DrawersTest, FilmStripFramesAndPictures)
{
    Calls log;
    int identity = 0;
    CMultiFilmStripDrawer strip;
    strip.SetElementCount(2);
    strip.SetElement(0, new CFakeResource(C2DSize(40, 160), false, &identity, nullptr),
                     new CFakeResource(C2DSize(40, 160), false, nullptr, &log));
    strip.SetElement(1, new CFakeResource(C2DSize(40, 160), true, &identity, nullptr));
    strip.SetFrameCount(4);
    strip.UpdateSize();
    C2DSize size;
    strip.GetSize(size);
    EXPECT_EQ(size, C2DSize(40, 40));
    CDrawerWatch watch(strip);
    strip.SetFrame(3);
    EXPECT_EQ(watch.invalidated.size(), 1u);
    strip.SetPictureIndex(1);
    EXPECT_EQ(watch.invalidated.size(), 1u) << "the same underlying picture: no redraw";
    EXPECT_TRUE(strip.IsTransparent());
    strip.SetPictureIndex(0);
    EXPECT_TRUE(strip.HitTest(C2DPoint(5, 5)));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "HitTest 5 125");
    EXPECT_FALSE(strip.HitTest(C2DPoint(5, 40)));
    strip.SetFrameCount(0);
    strip.UpdateSize();
    strip.GetSize(size);
    EXPECT_EQ(size, C2DSize(40, 160)) << "a frame count below 1 counts as 1";

    CGraphicResourcesManager cache;
    CMultiFilmStripDrawer real;
    real.SetElement(0, cache.CreateImageResource((kData + "strip.png").c_str(), 1.0),
                    cache.CreateImageResource((kData + "strip.png").c_str(), 1.0));
    real.SetFrameCount(4);
    real.UpdateSize();
    real.SetFrame(3);
    CDIBBitmap target(C2DSize(40, 40), 32);
    std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
    real.Draw(*surface);
    const auto* pixels = static_cast<const uint32_t*>(static_cast<const IBitmap&>(target).GetPixels());
    EXPECT_EQ(pixels[0], 0xFFF0F0F0u) << "frame 3 is grey 240, rows 120 to 159";
    EXPECT_EQ(pixels[5 * 40 + 3], 0xFF000000u) << "its row 125 is black";
    EXPECT_FALSE(real.HitTest(C2DPoint(3, 5))) << "dark pixels miss";
    EXPECT_TRUE(real.HitTest(C2DPoint(3, 6)));
}

TEST_F(DrawersTest, RotatedTextSizesAndCase)
{
    C2DSize size;
    GetRotatedTextSize(size, 10, 4, 90);
    EXPECT_EQ(size, C2DSize(7, 13));
    GetRotatedTextSize(size, 10, 4, 0);
    EXPECT_EQ(size, C2DSize(13, 7));
    GetRotatedTextSize(size, 10, 4, 45);
    EXPECT_EQ(size, C2DSize(14, 14));
    EXPECT_STREQ(ToUpperUTF8("größe ÿ").GetString(), "GRÖßE Ÿ");
    EXPECT_STREQ(ToLowerUTF8("ÉCOLE Łódź").GetString(), "école łódź");
}

class TextValue : public Velk::Core::TValue<const char*, Velk::Core::CEventProvider>
{
};

TEST_F(DrawersTest, TextDrawersFitTruncateAndAlign)
{
    TextValue text;
    text.SetValue("Hello");
    CTextDrawer drawer(&text, true);
    C2DSize fitted;
    drawer.GetSize(fitted);
    DoubleRectangle extents;
    MeasureText(extents, "Hello", GetSystemMessageFont(), nullptr, 1.0);
    EXPECT_EQ(fitted.width, int32_t(extents.width + 3 + 0.5));
    EXPECT_EQ(fitted.height, int32_t(extents.height + 3 + 0.5));
    text.SetValue("Hello, wide world");
    C2DSize wider;
    drawer.GetSize(wider);
    EXPECT_GT(wider.width, fitted.width) << "the text change resizes the drawer";
    TextFormat rotated;
    rotated.angle = 90;
    drawer.SetTextFormat(rotated);
    C2DSize turned;
    drawer.GetSize(turned);
    EXPECT_EQ(turned, C2DSize(wider.height, wider.width));

    EXPECT_FALSE(drawer.SetOpacity(0.5)) << "an opaque text box is never translucent";
    drawer.SetTransparent(true);
    EXPECT_TRUE(drawer.SetOpacity(0.5));
    EXPECT_TRUE(drawer.IsTransparent());

    // Truncation with "...": cut until the text and the dots fit.
    CTextDrawer cut(&text, false);
    cut.SetTextFormat(TextFormat{});
    cut.SetSize(C2DSize(60, 20));
    cut.SetTruncation(CTextDrawer::kTruncateEllipsis);
    cut.SetTextColor(CColor3{255, 255, 255});
    CDIBBitmap target(C2DSize(60, 20), 32);
    std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
    cut.Draw(*surface);
    const auto* pixels = static_cast<const uint32_t*>(static_cast<const IBitmap&>(target).GetPixels());
    EXPECT_EQ(pixels[0], 0xFF000000u) << "the black background";
    int lit = 0, rightmost = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            if ((pixels[y * 60 + x] & 0xFF) > 128) {
                ++lit;
                rightmost = std::max(rightmost, x);
            }
    EXPECT_GT(lit, 20);
    EXPECT_LT(rightmost, 60);
}

TEST_F(DrawersTest, AlignedTextPutsTheInkBox)
{
    CDIBBitmap target(C2DSize(60, 40), 32);
    std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
    surface->GetFont().SelectFont(GetSystemMessageFont());
    surface->GetSource().SetRGB(1, 1, 1);
    const DoubleRectangle e = surface->GetFont().GetTextExtents("Wg", kTextAsTypographicLine);
    auto rows = [&](int& top, int& bottom) {
        top = 40, bottom = -1;
        const auto* p = static_cast<const uint32_t*>(static_cast<const IBitmap&>(target).GetPixels());
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                if (p[y * 60 + x] & 0xFF) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
    };
    TextFormat format;
    int top, bottom;
    format.verticalAlignment = 0;
    DrawAlignedText(*surface, "Wg", DoubleRectangle{0, 0, 60, 40}, format, nullptr);
    rows(top, bottom);
    EXPECT_LE(top, 3) << "top alignment";
    target.Clear();
    format.verticalAlignment = 2;
    DrawAlignedText(*surface, "Wg", DoubleRectangle{0, 0, 60, 40}, format, &e);
    rows(top, bottom);
    EXPECT_GE(bottom, 36) << "bottom alignment";
}

class COrderedAttributes : public Velk::Containers::IConstNamedAttributes
{
public:
    std::vector<std::pair<const char*, const char*>> pairs;

    const char* GetValue(const char* name) const override
    {
        for (const auto& p : pairs)
            if (std::string(p.first) == name)
                return p.second;
        return nullptr;
    }
    Velk::Containers::IConstValueIterator<const char*>* GetNames() const override { return new CIt(pairs, true); }
    Velk::Containers::IConstValueIterator<const char*>* GetValues() const override { return new CIt(pairs, false); }

private:
    struct CIt : Velk::Containers::IConstValueIterator<const char*>
    {
        const std::vector<std::pair<const char*, const char*>>& p;
        bool names;
        size_t i = 0;
        CIt(const std::vector<std::pair<const char*, const char*>>& pairs, bool n) : p(pairs), names(n), i(pairs.size()) {}
        bool IsDone() const override { return i >= p.size(); }
        void Stop() override { i = p.size(); }
        void Start() override { i = 0; }
        void Next() override { ++i; }
        const char* GetValue() const override { return names ? p[i].first : p[i].second; }
    };
};

TEST_F(DrawersTest, SvgSourceDocumentsFollowTheDrawer)
{
    COrderedAttributes attributes;
    attributes.pairs = {{"fill", "#ff0000"}, {"version", "1.1"}};
    CSVGSourceGraphics drawer;
    drawer.SetSource("<rect width=\"100\" height=\"50\"/>", &attributes);
    drawer.SetScale(2);
    drawer.SetSize(C2DSize(200, 100));
    CDIBBitmap target(C2DSize(200, 100), 32);
    std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
    drawer.Draw(*surface);
    EXPECT_EQ(drawer.GetDocument(), "<svg fill=\"#ff0000\" version=\"1.1\" width=\"100.000000\" height=\"50.000000\" "
                                    "viewBox=\"0 0 100.000000 50.000000\">\n<rect width=\"100\" height=\"50\"/></svg>\n");
    EXPECT_EQ(static_cast<const uint32_t*>(static_cast<const IBitmap&>(target).GetPixels())[150 * 1 + 50 * 200],
              0xFFFF0000u);

    attributes.pairs = {{"viewBox", "0 0 10 10"}, {"title", "a \"b\" & <c>"}};
    drawer.SetSource("", &attributes);
    drawer.Draw(*surface);
    EXPECT_NE(drawer.GetDocument().find("title=\"a &quot;b&quot; &amp; &lt;c&gt;\""), std::string::npos);
    EXPECT_EQ(drawer.GetDocument().find("viewBox=\"0 0 100"), std::string::npos) << "the element's own view box stays";

    CSVGSourceGraphics fit;
    attributes.pairs = {{"width", "80"}, {"height", "40"}};
    fit.SetSource("<rect width=\"80\" height=\"40\"/>", &attributes);
    fit.SetHorizontalMargin(10);
    fit.SetVerticalMargin(5);
    fit.FitToContent();
    C2DSize size;
    fit.GetSize(size);
    EXPECT_EQ(size, C2DSize(100, 50));
    fit.SetSize(C2DSize(15, 8));
    EXPECT_FALSE(fit.HitTest(C2DPoint(0, 0))) << "margins leave the inner drawer no size";

    CSVGSourceGraphics broken;
    broken.SetContent("<rect");
    broken.SetSize(C2DSize(10, 10));
    EXPECT_FALSE(broken.HitTest(C2DPoint(5, 5)));
    Velk::Test::CRecordingSurface recording;
    broken.Draw(recording);
    EXPECT_EQ(recording.calls, (Calls{"Translate 0 0"})) << "no image: nothing else is drawn";
}

TEST_F(DrawersTest, SvgGraphicsStretchTheImage)
{
    CSVGGraphics drawer;
    drawer.SetImage(ParseSVGText("<svg width='10' height='5'><circle cx='5' cy='2.5' r='2' fill='#fff'/></svg>", 0),
                    true);
    drawer.FitToImage();
    C2DSize size;
    drawer.GetSize(size);
    EXPECT_EQ(size, C2DSize(10, 5));
    drawer.SetSize(C2DSize(40, 20));
    EXPECT_TRUE(drawer.IsTransparent());
    EXPECT_TRUE(drawer.HitTest(C2DPoint(20, 10)));
    EXPECT_FALSE(drawer.HitTest(C2DPoint(1, 1)));
    EXPECT_FALSE(drawer.SetOpacity(0.5));
    Velk::Test::CRecordingSurface recording;
    drawer.Draw(recording);
    EXPECT_EQ(recording.calls, (Calls{"Scale 4 4"}));
}

} // namespace
