// The graphic resource cache: one load per path and scale, failures cached
// until a full purge, masked images, trimming, resources and skin proxies.
#include "graphics/bitmaps/CBitmap.h"
#include "graphics/images/CCursor.h"
#include "graphics/images/CGraphicResourcesManager.h"
#include "graphics/images/CResourcesManager.h"
#include "graphics/images/CSharedImageResources.h"
#include "graphics/images/SVGImages.h"
#include "graphics/surface/IDrawSurface.h"
#include "tests/graphics/ImageFiles.h"
#include "tests/graphics/RecordingSurface.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"
#include "tests/support/StandInFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Velk::Graphics;
using Velk::Core::C2DPoint;
using Velk::Core::C2DSize;

namespace {

const std::string kData = std::string(VELK_TEST_DATA_DIR) + "/graphics/";

// Counts the file loads (image loads at scale 1) and every loader call.
class CCountingManager : public CGraphicResourcesManager
{
public:
    std::vector<std::string> loads;

protected:
    ISharedBitmap* LoadImage(const ResourceKey& key, bool& hasAlpha) override
    {
        loads.push_back(std::string(key.path.GetString()) + "@" + std::to_string(key.scale));
        return CGraphicResourcesManager::LoadImage(key, hasAlpha);
    }
};

class ResourceCacheTest : public Velk::Test::StandInTest
{
protected:
    Velk::Test::CTempFolder m_folder;

    std::string WritePng(const std::string& name, uint32_t argb)
    {
        Velk::Test::PngSpec spec;
        spec.width = 4;
        spec.height = 2;
        spec.pixels.assign(8, argb);
        const std::string path = m_folder.Path(name);
        Velk::Test::WriteFile(path, Velk::Test::MakePng(spec));
        return path;
    }
};

TEST(ResourceKeyTest, HashCombinesScaleAndPath)
{
    EXPECT_EQ(HashResourceKey(ResourceKey{"a.png", 1.0}), 0x06F9FA86u);
    EXPECT_EQ(HashResourceKey(ResourceKey{"skins/knob.png", 1.5}), 0x3FC34979u);
    EXPECT_EQ(HashResourceKey(ResourceKey{"a.png", -0.0}), HashResourceKey(ResourceKey{"a.png", 0.0}));
    EXPECT_EQ(HashResourceKey(ResourceKey{"a.png", 0.0}), 0xF560DD95u);
    EXPECT_TRUE((ResourceKey{"a", 0.0} == ResourceKey{"a", -0.0}));
    EXPECT_FALSE((ResourceKey{"a", 1.0} == ResourceKey{"A", 1.0}));
}

TEST_F(ResourceCacheTest, EachPathAndScaleIsLoadedOnce)
{
    CCountingManager cache;
    const std::string path = WritePng("a.png", 0xFF112233);
    std::unique_ptr<ISharedBitmap> a(cache.GetImage(path.c_str(), 2.0));
    std::unique_ptr<ISharedBitmap> b(cache.GetImage(path.c_str(), 2.0));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetNativeHandle(), b->GetNativeHandle());
    EXPECT_EQ(a->GetSize(), C2DSize(8, 4));
    std::unique_ptr<ISharedBitmap> c(cache.GetImage(path.c_str(), 1.0));
    EXPECT_EQ(cache.loads, (std::vector<std::string>{path + "@2.000000", path + "@1.000000"}))
        << "the file once, one scaled copy";
    EXPECT_EQ(cache.GetByteTotal(), uint64_t(8 * 4 * 4 + 4 * 2 * 4));
    EXPECT_EQ(cache.GetImage("", 1.0), nullptr);
}

TEST_F(ResourceCacheTest, FailuresAreCachedUntilAFullPurge)
{
    CCountingManager cache;
    const std::string path = m_folder.Path("late.png");
    EXPECT_EQ(cache.GetImage(path.c_str(), 1.0), nullptr);
    WritePng("late.png", 0xFF000000);
    EXPECT_EQ(cache.GetImage(path.c_str(), 1.0), nullptr) << "not read again";
    EXPECT_EQ(cache.loads.size(), 1u);
    cache.Purge(false);
    EXPECT_EQ(cache.GetImage(path.c_str(), 1.0), nullptr) << "a partial purge keeps failures";
    cache.Purge(true);
    std::unique_ptr<ISharedBitmap> now(cache.GetImage(path.c_str(), 1.0));
    EXPECT_TRUE(now);
    EXPECT_EQ(cache.loads.size(), 2u);
}

TEST_F(ResourceCacheTest, MaskedImagesWithAndWithoutTheirMask)
{
    CGraphicResourcesManager cache;
    const std::string image = WritePng("image.png", 0xFFC86432);
    const std::string white = WritePng("mask.png", 0xFFFFFFFF);
    bool hasAlpha = false;
    std::unique_ptr<ISharedBitmap> masked(cache.GetMaskedImage(image.c_str(), white.c_str(), 1.0, &hasAlpha));
    ASSERT_TRUE(masked);
    EXPECT_TRUE(hasAlpha);
    EXPECT_EQ(static_cast<const uint32_t*>(static_cast<const IBitmap*>(masked.get())->GetPixels())[0], 0xFFC86432u);
    const size_t entries = cache.GetEntryCount();
    const std::string missing = m_folder.Path("nomask.png");
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<ISharedBitmap> plain(cache.GetMaskedImage(image.c_str(), missing.c_str(), 1.0, &hasAlpha));
        ASSERT_TRUE(plain) << "the plain image every time";
        EXPECT_FALSE(hasAlpha);
    }
    EXPECT_EQ(cache.GetEntryCount(), entries + 1) << "only the missing mask's own failure is cached";
}

TEST_F(ResourceCacheTest, TrimDropsWhatNobodyHolds)
{
    CGraphicResourcesManager cache;
    const std::string a = WritePng("a.png", 0xFF000000);
    const std::string b = WritePng("b.png", 0xFF000000);
    std::unique_ptr<ISharedBitmap> held(cache.GetImage(a.c_str(), 1.0));
    delete cache.GetImage(b.c_str(), 1.0);
    delete cache.GetBitmapCopy(b.c_str(), 1.0);
    std::unique_ptr<ISharedBitmap> mask(cache.GetAlphaMask(a.c_str(), 1.0));
    EXPECT_EQ(mask, nullptr) << "an opaque image has no alpha mask";
    cache.SetMemoryLimit(1 << 20);
    cache.Trim();
    EXPECT_EQ(cache.GetEntryCount(), 4u) << "under the limit nothing goes";
    cache.SetMemoryLimit(0);
    cache.Trim();
    EXPECT_EQ(cache.GetEntryCount(), 2u) << "a, held by the test, and the failed alpha mask stay";
    EXPECT_EQ(cache.GetByteTotal(), uint64_t(4 * 2 * 4));
    held.reset();
    cache.Purge(false);
    EXPECT_EQ(cache.GetEntryCount(), 1u);
}

TEST_F(ResourceCacheTest, SvgResourcesDrawVectorsAndCopiesRasters)
{
    CGraphicResourcesManager cache;
    const std::string svg = kData + "icon.svg";
    std::unique_ptr<ISharedImageResource> vectors(cache.CreateImageResource(svg.c_str(), 2.0));
    ASSERT_TRUE(vectors);
    EXPECT_EQ(vectors->GetSize(), C2DSize(40, 20));
    Velk::Test::CRecordingSurface recording;
    vectors->Draw(recording);
    EXPECT_EQ(recording.calls, (std::vector<std::string>{"Scale 2 2"}));
    EXPECT_FALSE(vectors->HasTransparency());
    EXPECT_TRUE(vectors->HitTest(C2DPoint(20, 10))) << "blue is bright enough: (0 + 0 + 255) / 4 above 0.2";

    std::unique_ptr<ISharedImageResource> copy(cache.CreateBitmapCopyResource(svg.c_str(), 2.0));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetSize(), C2DSize(40, 20)) << "rasterised at 2 and drawn 1:1";
    std::unique_ptr<ISharedBitmap> bitmap(copy->GetBitmap(1.0));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->GetSize(), C2DSize(40, 20));
    EXPECT_NE(copy->GetNativeBitmap(), vectors->GetNativeBitmap());
}

TEST_F(ResourceCacheTest, BitmapResourcesKeepTheirDeviceBitmap)
{
    CCountingManager cache;
    const std::string path = WritePng("r.png", 0xFF808080);
    std::unique_ptr<ISharedImageResource> resource(cache.CreateImageResource(path.c_str(), 1.0));
    ASSERT_TRUE(resource);
    CDIBBitmap target(C2DSize(12, 6), 32);
    std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
    surface->GetTransform().Scale(1.5, 1.5);
    resource->Draw(*surface);
    resource->Draw(*surface);
    EXPECT_EQ(cache.loads, (std::vector<std::string>{path + "@1.000000"}));
    std::unique_ptr<ISharedBitmap> scaled(cache.GetScaledBitmap(path.c_str(), 1.5, false));
    ASSERT_TRUE(scaled) << "the corrected scale was asked for once and cached";
    EXPECT_EQ(scaled->GetSize(), C2DSize(6, 3));
    EXPECT_EQ(static_cast<const uint32_t*>(static_cast<const IBitmap&>(target).GetPixels())[2 * 12 + 5],
              0xFF808080u);
    EXPECT_TRUE(resource->HitTest(C2DPoint(1, 1)));
    EXPECT_FALSE(resource->HitTest(C2DPoint(4, 0)));
}

TEST_F(ResourceCacheTest, SkinsShareTheProcessCacheThroughTheirProxies)
{
    Velk::GUI::CResourcesManager shared;
    const std::string path = WritePng("shared.png", 0xFF000000);
    auto* first = new Velk::GUI::CResourcesManagerProxy(&shared);
    auto* second = new Velk::GUI::CResourcesManagerProxy(&shared);
    std::unique_ptr<ISharedBitmap> one(first->GetGraphicResourcesManager()->GetImage(path.c_str(), 1.0));
    std::unique_ptr<ISharedBitmap> two(second->GetGraphicResourcesManager()->GetImage(path.c_str(), 1.0));
    EXPECT_EQ(one->GetNativeHandle(), two->GetNativeHandle()) << "one decoded bitmap";
    one.reset();
    two.reset();
    delete first;
    EXPECT_EQ(shared.GetGraphicCache().GetEntryCount(), 1u) << "the second skin still shows it";
    delete second;
    EXPECT_EQ(shared.GetGraphicCache().GetEntryCount(), 0u);
}

TEST_F(ResourceCacheTest, AlphaMasksAndMaskedResources)
{
    CGraphicResourcesManager cache;
    const std::string translucent = WritePng("t.png", 0x80FFFFFF);
    std::unique_ptr<ISharedImageResource> mask(cache.CreateAlphaMaskResource(translucent.c_str(), 2.0));
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->GetSize(), C2DSize(8, 4)) << "loaded at 1, drawn at 2";
    std::unique_ptr<ISharedBitmap> bits(cache.GetAlphaMask(translucent.c_str(), 1.0));
    ASSERT_TRUE(bits);
    EXPECT_EQ(bits->GetBitsPerPixel(), 8);
    EXPECT_EQ(static_cast<const uint8_t*>(static_cast<const IBitmap*>(bits.get())->GetPixels())[0], 0x80);
    const std::string white = WritePng("w.png", 0xFFFFFFFF);
    std::unique_ptr<ISharedImageResource> masked(
        cache.CreateMaskedImageResource(translucent.c_str(), white.c_str(), 1.0));
    ASSERT_TRUE(masked);
    EXPECT_TRUE(masked->HasTransparency()) << "a combined image reports alpha";
    std::unique_ptr<ISharedBitmap> again(masked->GetBitmap(1.0));
    ASSERT_TRUE(again) << "found under the combined key";
    std::unique_ptr<ISharedImageResource> plain(cache.CreateMaskedImageResource(white.c_str(), "", 1.0));
    EXPECT_FALSE(plain->HasTransparency()) << "no mask path: the plain image";
}

// A masked image in a zoomed skin is made from the pictures drawn at twice the
// density beside the image and its mask: their colours and their finer mask
// edge show, not an upscale of the 1x combination.
TEST_F(ResourceCacheTest, AZoomedMaskedImageTakesTheDenserPicturesBesideIt)
{
    const std::string image = WritePng("logo.png", 0xFF102030);
    const std::string mask = WritePng("mask.png", 0xFFFFFFFF);
    Velk::Test::PngSpec dense;
    dense.width = 8;
    dense.height = 4;
    dense.pixels.assign(32, 0xFFC86432);
    Velk::Test::WriteFile(m_folder.Path("logo@2x.png"), Velk::Test::MakePng(dense));
    // The dense mask cuts the left two columns away, which the 1x one cannot.
    for (int i = 0; i < 32; ++i)
        dense.pixels[i] = i % 8 < 2 ? 0xFF000000 : 0xFFFFFFFF;
    Velk::Test::WriteFile(m_folder.Path("mask@2x.png"), Velk::Test::MakePng(dense));
    struct Case
    {
        double scale;
        uint32_t colour;
        bool leftCut;
    } cases[] = {{1, 0xFF102030, false}, {1.5, 0xFFC86432, true}, {2, 0xFFC86432, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale);
        CGraphicResourcesManager cache;
        std::unique_ptr<ISharedImageResource> resource(
            cache.CreateMaskedImageResource(image.c_str(), mask.c_str(), c.scale));
        ASSERT_TRUE(resource);
        std::unique_ptr<ISharedBitmap> drawn(resource->GetBitmap(1.0));
        ASSERT_TRUE(drawn);
        const IBitmap& bitmap = *drawn;
        const C2DSize size = bitmap.GetSize();
        ASSERT_EQ(size, C2DSize(int(4 * c.scale), int(2 * c.scale)));
        const auto* pixels = static_cast<const uint32_t*>(bitmap.GetPixels());
        ASSERT_TRUE(pixels);
        EXPECT_EQ(pixels[size.width - 1], c.colour) << std::hex << pixels[size.width - 1];
        EXPECT_EQ(pixels[0] >> 24 < 0x80, c.leftCut) << std::hex << pixels[0];
    }
}

TEST_F(ResourceCacheTest, CursorsFromFilesAreLoadedOncePerPath)
{
    Velk::GUI::CResourcesManager shared;
    const std::string path = m_folder.Path("hand.cur");
    Velk::Test::WriteFile(path, Velk::Test::MakeCursor(32, 32, 32, 3, 3, 0xFF000000));
    std::unique_ptr<Velk::GUI::ICursor> first(shared.GetFileCursor(path.c_str()));
    std::unique_ptr<Velk::GUI::ICursor> second(shared.GetFileCursor(path.c_str()));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetHandle(), second->GetHandle());
    EXPECT_EQ(shared.GetFileCursor(m_folder.Path("none.cur").c_str()), nullptr);
    EXPECT_EQ(shared.GetFileCursor(""), nullptr);
    HCURSOR handle = first->GetHandle();
    first.reset();
    second.reset();
    shared.Purge(true);
    // The last holder gone and the cache purged, the file's cursor is
    // destroyed: a skin loaded again reads it anew without leaving one behind.
    int width = 0, height = 0;
    POINT hot{};
    EXPECT_FALSE(Velk::Platform::Test::GetCursorImage(handle, width, height, hot));
    // A system cursor is shared: its holders never destroy it.
    std::unique_ptr<Velk::GUI::ICursor> arrow(Velk::GUI::CreateStandardCursor(0));
    ASSERT_TRUE(arrow);
    HCURSOR system = arrow->GetHandle();
    arrow.reset();
    EXPECT_TRUE(Velk::Platform::Test::GetCursorImage(system, width, height, hot));
}

} // namespace
