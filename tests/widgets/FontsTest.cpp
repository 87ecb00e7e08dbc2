// The font holder of native controls (DPI scaling of the applied font, fonts
// set by others) and private font files: registration through the
// platform's font set, drawing with a registered face, and the "LOAD_FONT"
// element's rules.
#include "core/attributes/CNamedAttributes.h"
#include "core/serialization/IMessageLog.h"
#include "gui/controls/CSystemFontHolder.h"
#include "widgets/fonts/PrivateFontFiles.h"
#include "graphics/bitmaps/CBitmap.h"
#include "graphics/fonts/CFont.h"
#include "graphics/fonts/SystemFonts.h"
#include "graphics/surface/CairoWin32Binding.h"
#include "graphics/surface/IDrawSurface.h"
#include "gui/windows/CWin32WindowClassManager.h"
#include "platform/win32/WinDpi.h"
#include "platform/win32/WinGdi.h"
#include "platform/win32/WinUser.h"
#include "tests/support/StandInFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Velk::GUI;
using Velk::Graphics::CFont;
using Velk::Graphics::CFontDescription;
namespace StandIn = Velk::Platform::Test;

namespace {

const std::string kFontFolder = VELK_TEST_DATA_DIR "/widgets";
const std::string kFontFile = kFontFolder + "/Inconsolata.otf";
constexpr const char* kFace = "Inconsolata";

// A window that keeps the font it is given, as controls do.
LRESULT ControlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETFONT) {
        SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(wParam));
        return 0;
    }
    if (message == WM_GETFONT)
        return GetWindowLongPtrW(window, GWLP_USERDATA);
    return DefWindowProcW(window, message, wParam, lParam);
}

CFontDescription Description(const char* face, int32_t size)
{
    CFontDescription d;
    d.SetFaceName(face);
    d.SetSize(size, Velk::Graphics::kFontSizeEm);
    return d;
}

LOGFONTW LogFontOf(HFONT font)
{
    LOGFONTW lf{};
    GetObjectW(font, sizeof(lf), &lf);
    return lf;
}

// The width of a text in a new font of that face, 20 pixels high.
int TextWidth(const char* face, const char16_t* text)
{
    HDC dc = CreateCompatibleDC(nullptr);
    CFont font(Description(face, 20));
    HGDIOBJ previous = SelectObject(dc, font.GetHandle());
    SIZE size{};
    GetTextExtentPoint32W(dc, text, int(std::char_traits<char16_t>::length(text)), &size);
    SelectObject(dc, previous);
    DeleteDC(dc);
    return size.cx;
}

// Whether the face resolves to the registered monospaced font (the default
// face it falls back to is proportional).
bool ResolvesToTheTestFont()
{
    return TextWidth(kFace, u"iiii") == TextWidth(kFace, u"MMMM");
}

// The pixels of a text drawn in black on white with a new font of the face.
std::vector<uint32_t> DrawText(const char* face, const std::string& png = std::string())
{
    Velk::Graphics::CDIBBitmap bitmap(Velk::Core::C2DSize(160, 40), 32);
    {
        std::unique_ptr<Velk::Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface());
        surface->GetSource().SetRGB(1, 1, 1);
        surface->Paint();
        CFont font(Description(face, 24));
        surface->GetFont().SelectFont(&font);
        surface->GetSource().SetRGB(0, 0, 0);
        surface->GetPath().MoveTo(4, 28);
        surface->WriteText("Velk 0O1il");
        surface->Flush();
    }
    if (!png.empty())
        Velk::Graphics::WriteBitmapToPNG(bitmap, png.c_str());
    const auto* pixels = static_cast<const uint32_t*>(bitmap.GetPixels());
    return std::vector<uint32_t>(pixels, pixels + 160 * 40);
}

class CRecordingLog : public Velk::Core::IMessageLog
{
public:
    void Log(int type, const char* text, int) override { entries.emplace_back(type, text ? text : ""); }
    std::vector<std::pair<int, std::string>> entries;
};

class FontsTest : public Velk::Test::StandInTest
{
protected:
    void SetUp() override
    {
        static const bool registered = [] {
            WNDCLASSEXA wc{};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = ControlProcedure;
            wc.lpszClassName = "Velk::Test::FontControl";
            return CWin32WindowClassManager::GetInstance().RegisterClass(wc);
        }();
        ASSERT_TRUE(registered);
        // The default font lives for the process.
        Velk::Graphics::GetSystemMessageFont();
        m_leaks = Velk::Test::CStandInLeakCheck();
    }

    void TearDown() override
    {
        StandIn::ResetMonitors();
        StandIn::SetProcessDefaultDpiContext(DPI_AWARENESS_CONTEXT_UNAWARE);
        StandInTest::TearDown();
    }

    // A per-monitor-aware thread, a 144-DPI monitor on the left and a 96-DPI one on the right.
    static void UseTwoMonitors()
    {
        const StandIn::MonitorSpec monitors[] = {{RECT{0, 0, 1920, 1080}, 144}, {RECT{1920, 0, 3840, 1080}, 96}};
        StandIn::SetMonitors(monitors, 2);
        SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    }

    static HWND CreateControl(int x)
    {
        return CreateWindowExW(0, u"Velk::Test::FontControl", u"", WS_POPUP, x, 100, 80, 20, nullptr, nullptr,
                               nullptr, nullptr);
    }

    static HFONT WindowFont(HWND window) { return reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)); }
};

TEST_F(FontsTest, TheAppliedFontFollowsTheWindowDpi)
{
    UseTwoMonitors();
    struct Case
    {
        int x;
        LONG appliedHeight;
        bool scaled;
    } cases[] = {{300, -18, true}, {2000, -12, false}};
    for (const Case& c : cases) {
        HWND control = CreateControl(c.x);
        CFont twelve(Description("DejaVu Sans", 12));
        CSystemFontHolder holder;
        holder.SetFont(&twelve, control);
        EXPECT_EQ(LogFontOf(WindowFont(control)).lfHeight, c.appliedHeight) << "at x " << c.x;
        Velk::Graphics::IFont* nominal = holder.GetFont(control);
        ASSERT_NE(nominal, nullptr);
        EXPECT_EQ(nominal->GetDescription().GetSize(), 12) << "the nominal font, at x " << c.x;
        EXPECT_EQ(nominal == holder.GetFont(control), true) << "asked again: the same font";
        EXPECT_EQ(WindowFont(control) == nominal->GetHandle(), !c.scaled) << "without scaling the nominal font itself";
        DestroyWindow(control);
    }
}

TEST_F(FontsTest, ADpiChangeAppliesTheFontAgain)
{
    UseTwoMonitors();
    HWND control = CreateControl(300);
    CSystemFontHolder holder;
    holder.ApplyFont(control);
    const Velk::Graphics::IFontDescription& system = Velk::Graphics::GetSystemMessageFontDescription();
    ASSERT_NE(holder.GetFont(control), nullptr) << "the system message font by default";
    EXPECT_STREQ(holder.GetFont(control)->GetDescription().GetFaceName(), system.GetFaceName());
    EXPECT_EQ(holder.GetFont(control)->GetDescription().GetSize(), system.GetSize());
    EXPECT_EQ(LogFontOf(WindowFont(control)).lfHeight, -18);

    SetWindowPos(control, nullptr, 2000, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    holder.ApplyFont(control);
    EXPECT_EQ(LogFontOf(WindowFont(control)).lfHeight, -12);
    EXPECT_EQ(WindowFont(control), holder.GetFont(control)->GetHandle());

    holder.ApplyFont(nullptr); // nothing to apply to
    holder.SetFont(nullptr, nullptr);
    EXPECT_EQ(holder.GetFont(nullptr), nullptr) << "the font was let go; no window was told";
    holder.Release();
    DestroyWindow(control);
}

TEST_F(FontsTest, AFontSetByOthersBecomesTheNominalFont)
{
    UseTwoMonitors();
    HWND control = CreateControl(300);
    CSystemFontHolder holder;
    CFont twelve(Description("DejaVu Sans", 12));
    holder.SetFont(&twelve, control);
    {
        CFont other(Description("DejaVu Serif", 30));
        SendMessageW(control, WM_SETFONT, WPARAM(other.GetHandle()), TRUE);
        Velk::Graphics::IFont* nominal = holder.GetFont(control);
        ASSERT_NE(nominal, nullptr);
        EXPECT_STREQ(nominal->GetDescription().GetFaceName(), "DejaVu Serif");
        EXPECT_EQ(nominal->GetDescription().GetSize(), 20) << "30 pixels at 144 DPI";
        EXPECT_EQ(holder.GetFont(control), nominal) << "taken over once";
    }
    // The window's font is gone with its owner; the holder kept copies.
    Velk::Graphics::IFont* nominal = holder.GetFont(control);
    EXPECT_EQ(nominal->GetDescription().GetSize(), 20);
    holder.ApplyFont(control);
    EXPECT_EQ(LogFontOf(WindowFont(control)).lfHeight, -30);
    EXPECT_EQ(holder.GetFont(control), nominal);
    DestroyWindow(control);
}

TEST_F(FontsTest, APrivateFontFileServesItsFacesUntilRemoved)
{
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "velk-widgets-fonts";
    std::filesystem::create_directories(folder);
    ASSERT_FALSE(ResolvesToTheTestFont()) << "not a face of the system";
    const std::vector<uint32_t> fallback = DrawText(kFace);

    ASSERT_TRUE(AddPrivateFontFile(kFontFile.c_str()));
    EXPECT_TRUE(ResolvesToTheTestFont());
    EXPECT_EQ(TextWidth(kFace, u"iiii"), 40) << "half an em per character";
    const std::vector<uint32_t> registered = DrawText(kFace, (folder / "inconsolata.png").string());
    EXPECT_NE(registered, fallback) << "drawn with the file's glyphs";
    EXPECT_NE(registered, DrawText("DejaVu Sans Mono")) << "not another monospaced face";

    // Registered twice: it takes two removals.
    ASSERT_TRUE(AddPrivateFontFile(kFontFile.c_str()));
    EXPECT_NE(RemovePrivateFontFile(kFontFile.c_str()), 0);
    EXPECT_TRUE(ResolvesToTheTestFont());
    EXPECT_NE(RemovePrivateFontFile(kFontFile.c_str()), 0);
    EXPECT_FALSE(ResolvesToTheTestFont());
    EXPECT_EQ(DrawText(kFace), fallback);
    EXPECT_EQ(RemovePrivateFontFile(kFontFile.c_str()), 0) << "nothing left to remove";

    // Files without fonts register nothing.
    const std::string notAFont = kFontFolder + "/Inconsolata-copyright.txt";
    for (const std::string& path : {std::string("/nonexistent/font.ttf"), notAFont, kFontFolder})
        EXPECT_FALSE(AddPrivateFontFile(path.c_str())) << path;
    EXPECT_FALSE(AddPrivateFontFile(nullptr));
    EXPECT_EQ(RemovePrivateFontFile(nullptr), 0);
    EXPECT_EQ(AddFontResourceExW(u"x", FR_PRIVATE, this), 0) << "reserved must be null";
}

TEST_F(FontsTest, LoadFontElementsRegisterAndRecordTheirFiles)
{
    const std::string missing = kFontFolder + "/missing.ttf";
    const std::string unnormalised = kFontFolder + "/./Inconsolata.otf";
    struct Case
    {
        std::vector<std::pair<const char*, const char*>> attributes;
        bool succeeds;
        const char* recorded; // null: nothing
        std::string error;    // empty: none
    } cases[] = {
        {{}, false, nullptr, "Cannot load font. \"file\" attribute missing."},
        {{{"file", "Inconsolata.otf"}}, true, "Inconsolata.otf", ""},
        {{{"file", "missing.ttf"}}, false, "missing.ttf", "Could not load font " + missing},
        {{{"file", "missing.ttf"}, {"ignore_missing", "true"}}, true, "missing.ttf", ""},
        {{{"file", "missing.ttf"}, {"ignore_missing", "TRUE"}}, false, "missing.ttf", "Could not load font " + missing},
        {{{"file", "missing.ttf"}, {"ignore_missing", "1"}}, false, "missing.ttf", "Could not load font " + missing},
        {{{"file", unnormalised.c_str()}}, true, "Inconsolata.otf", ""},
    };
    for (const Case& c : cases) {
        Velk::Containers::CNamedAttributes element;
        for (auto [name, value] : c.attributes)
            element.SetValue(name, value);
        CRecordingLog log;
        CPrivateFontFiles files;
        EXPECT_EQ(files.Load(element, kFontFolder.c_str(), &log), c.succeeds);
        if (c.recorded) {
            ASSERT_EQ(files.GetPaths().size(), 1u);
            EXPECT_EQ(files.GetPaths()[0], kFontFolder + "/" + c.recorded) << "relative to the skin's folder";
        } else {
            EXPECT_TRUE(files.GetPaths().empty());
        }
        if (c.error.empty()) {
            EXPECT_TRUE(log.entries.empty());
        } else {
            ASSERT_EQ(log.entries.size(), 1u);
            EXPECT_EQ(log.entries[0], std::make_pair(0, c.error)) << "an error";
        }
        EXPECT_EQ(ResolvesToTheTestFont(), c.succeeds && std::strcmp(c.recorded, "Inconsolata.otf") == 0);
        files.Release();
        EXPECT_TRUE(files.GetPaths().empty());
        EXPECT_FALSE(ResolvesToTheTestFont()) << "released with the skin";
    }
}

TEST_F(FontsTest, TwoElementsNamingOneFileRecordItTwice)
{
    Velk::Containers::CNamedAttributes element;
    element.SetValue("file", "Inconsolata.otf");
    {
        CPrivateFontFiles files;
        EXPECT_TRUE(files.Load(element, kFontFolder.c_str(), nullptr));
        EXPECT_TRUE(files.Load(element, kFontFolder.c_str(), nullptr));
        EXPECT_EQ(files.GetPaths().size(), 2u);
        EXPECT_TRUE(ResolvesToTheTestFont());
    }
    EXPECT_FALSE(ResolvesToTheTestFont()) << "a skin that goes leaves nothing registered";
    EXPECT_EQ(RemovePrivateFontFile(kFontFile.c_str()), 0);
}

} // namespace
