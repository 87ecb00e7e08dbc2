// Font descriptions, GDI fonts made from them, fonts shared through the font
// manager and the default font; font selection on a drawing surface.
#include "graphics/bitmaps/CBitmap.h"
#include "graphics/fonts/CFont.h"
#include "graphics/fonts/CFontManager.h"
#include "graphics/fonts/CSharedFont.h"
#include "graphics/fonts/FontHandles.h"
#include "graphics/fonts/SystemFonts.h"
#include "graphics/surface/IDrawSurface.h"
#include "platform/win32/WinGdi.h"
#include "tests/support/StandInFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

using namespace Velk::Graphics;

namespace {

class FontsTest : public Velk::Test::StandInTest
{
protected:
    void SetUp() override
    {
        // The default font lives for the process: make it before counting.
        GetSystemMessageFont();
        m_leaks = Velk::Test::CStandInLeakCheck();
    }

    static CFontDescription Description(const char* face, int32_t size, int32_t mode = kFontSizeEm)
    {
        CFontDescription d;
        d.SetFaceName(face);
        d.SetSize(size, mode);
        return d;
    }

    static LOGFONTW LogFontOf(HFONT font)
    {
        LOGFONTW lf{};
        GetObjectW(font, sizeof(lf), &lf);
        return lf;
    }
};

TEST_F(FontsTest, SettersNotifyOnlyRealChanges)
{
    CFontDescription d;
    int changes = 0;
    struct Counter : Velk::Core::INotify
    {
        int* n;
        void Notify() override { ++*n; }
    } counter;
    counter.n = &changes;
    d.GetChangeEvent().AddListener(&counter);
    d.SetWeight(400);
    d.SetQuality(1);
    d.SetSize(0, 1);
    d.SetFaceName(nullptr);
    EXPECT_EQ(changes, 0) << "the defaults";
    d.SetSize(12, 0);
    d.SetItalic(true);
    d.SetFaceName("DejaVu Sans");
    EXPECT_EQ(changes, 3);
    CFontDescription copy(d);
    d.Assign(copy);
    EXPECT_EQ(changes, 3) << "assigning an equal description";
    copy.SetFaceName("dejavu sans");
    EXPECT_FALSE(copy == d) << "face names compare byte for byte";
    d.Assign(copy);
    EXPECT_EQ(changes, 4);
    Velk::Core::INotify* listener = &counter;
    d.GetChangeEvent().RemoveListener(listener, false);
}

TEST_F(FontsTest, GdiFontsFollowTheDescription)
{
    CFont em(Description("DejaVu Sans", 12, kFontSizeEm));
    EXPECT_EQ(LogFontOf(em.GetHandle()).lfHeight, -12);
    CFont cell(Description("DejaVu Sans", 12, kFontSizeCell));
    EXPECT_EQ(LogFontOf(cell.GetHandle()).lfHeight, 12);
    const HFONT before = em.GetHandle();
    EXPECT_EQ(em.GetHandle(), before) << "no change, no new font";
    em.GetDescription().SetWeight(700);
    EXPECT_NE(em.GetHandle(), before);
    EXPECT_EQ(LogFontOf(em.GetHandle()).lfWeight, 700);
    EXPECT_EQ(Velk::Platform::Test::LiveObjects(Velk::Platform::Test::EObjectKind::Font), 2 + 1)
        << "the old GDI font was deleted (one more is the default font's)";

    const LOGFONTW cellFont = LogFontOf(cell.GetHandle());
    CFont adopted(CreateFontIndirectW(&cellFont));
    EXPECT_EQ(adopted.GetDescription().GetSize(), 12);
    EXPECT_EQ(adopted.GetDescription().GetSizeMode(), kFontSizeCell);
    LOGFONTW zero{};
    zero.lfQuality = CLEARTYPE_QUALITY;
    zero.lfItalic = 2; // only exactly 1 reads as set
    CFont fromZero(CreateFontIndirectW(&zero));
    EXPECT_EQ(fromZero.GetDescription().GetSize(), 0);
    EXPECT_EQ(fromZero.GetDescription().GetSizeMode(), kFontSizeEm);
    EXPECT_EQ(fromZero.GetDescription().GetQuality(), kFontQualityClearType);
    EXPECT_FALSE(fromZero.GetDescription().IsItalic());
    CFont none(static_cast<HFONT>(nullptr));
    EXPECT_EQ(none.GetHandle(), nullptr) << "a font around no handle stays without one until it changes";
    HFONT detached = em.DetachHandle();
    EXPECT_EQ(em.GetHandle(), nullptr);
    DeleteObject(detached);
}

TEST_F(FontsTest, FaceNamesAreCutToThirtyOneBytesAtACharacterBoundary)
{
    CFont longName(Description("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn", 10)); // 40 bytes
    LOGFONTW lf = LogFontOf(longName.GetHandle());
    EXPECT_EQ(std::u16string(lf.lfFaceName), u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde");
    // 30 ASCII bytes and a two-byte character: the character does not fit whole.
    CFont utf8(Description("ABCDEFGHIJKLMNOPQRSTUVWXYZabcd\xC3\xA9z", 10));
    lf = LogFontOf(utf8.GetHandle());
    EXPECT_EQ(std::u16string(lf.lfFaceName), u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcd");
}

TEST_F(FontsTest, EmHeightFromTheGdiHeight)
{
    CFont em(Description("DejaVu Sans", 12));
    EXPECT_EQ(em.GetEmHeight(nullptr), 12.0) << "without any DC";
    CFont cell(Description("DejaVu Sans", 14, kFontSizeCell));
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(cell.GetEmHeight(dc), 12.0) << "14 less the internal leading of 2";
    DeleteDC(dc);
}

TEST_F(FontsTest, SharedFontsShareOneHandlePerDescription)
{
    CFontManager* manager = CFontManager::GetInstance();
    const size_t entries = manager->GetEntryCount();
    auto* a = new CSharedFont(manager, Description("DejaVu Sans", 11));
    auto* b = new CSharedFont(manager, Description("DejaVu Sans", 11));
    CSharedFont other(manager, Description("DEJAVU SANS", 11));
    const HFONT shared = a->GetHandle();
    EXPECT_EQ(b->GetHandle(), shared);
    EXPECT_NE(other.GetHandle(), shared) << "names that differ in case are different entries";
    EXPECT_EQ(manager->GetEntryCount(), entries + 2);

    b->GetDescription().SetSize(13, kFontSizeEm);
    const HFONT moved = b->GetHandle();
    EXPECT_NE(moved, shared);
    LOGFONTW lf;
    EXPECT_EQ(GetObjectW(shared, sizeof(lf), &lf), int(sizeof(lf))) << "a still holds the old entry";
    delete a;
    EXPECT_EQ(GetObjectW(shared, sizeof(lf), &lf), 0) << "its last user gave it back";
    std::unique_ptr<IFont> clone(b->Clone());
    EXPECT_EQ(clone->GetHandle(), moved);
    delete b;
    EXPECT_NE(GetObjectW(moved, sizeof(lf), &lf), 0);
    clone.reset();
    EXPECT_EQ(GetObjectW(moved, sizeof(lf), &lf), 0);
    manager->ReleaseFont(Description("Nothing", 1)); // ignored
}

TEST_F(FontsTest, TheDefaultFontIsBuiltOnceFromTheMessageFont)
{
    std::vector<IFont*> fonts(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < fonts.size(); ++i)
        threads.emplace_back([&fonts, i] { fonts[i] = GetSystemMessageFont(); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(std::set<IFont*>(fonts.begin(), fonts.end()).size(), 1u);
    const IFontDescription& d = GetSystemMessageFontDescription();
    EXPECT_STREQ(d.GetFaceName(), "DejaVu Sans");
    EXPECT_EQ(d.GetSize(), 12);
    EXPECT_EQ(d.GetSizeMode(), kFontSizeEm);
    HFONT messageFont = CreateMessageBoxFont();
    EXPECT_EQ(LogFontOf(messageFont).lfHeight, -12);
    DeleteObject(messageFont);
}

TEST_F(FontsTest, SurfacesSelectFontsAtTheirEmHeight)
{
    CDIBBitmap bitmap(Velk::Core::C2DSize(60, 30), 32);
    std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface());
    CFont font(Description("DejaVu Sans", 20));
    surface->GetFont().SelectFont(&font);
    const DoubleRectangle line = surface->GetFont().GetTextExtents("x", kTextAsTypographicLine);
    EXPECT_NEAR(line.height, 20 * (1901.0 + 483.0) / 2048.0, 1.0) << "hinted metrics are whole pixels";
    surface->GetFont().SelectNativeFont(font.GetHandle());
    EXPECT_NEAR(surface->GetFont().GetTextExtents("x", kTextAsTypographicLine).height, line.height, 1e-9);
    surface->GetFont().SelectFont(nullptr);
    surface->GetFont().SetFontSize(20);
    EXPECT_NEAR(surface->GetFont().GetTextExtents("x", kTextAsTypographicLine).height, line.height, 0.01)
        << "the default face is DejaVu Sans too";
}

} // namespace
