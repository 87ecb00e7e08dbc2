// The custom widget wrapper: drawing with GDI through the surface's device
// context, sizes handed to the drawer, input asked of the custom widget
// first, and redraws only on request.
#include "graphics/bitmaps/CBitmap.h"
#include "graphics/surface/CairoDrawSurface.h"
#include "graphics/surface/CairoWin32Binding.h"
#include "gui/core/Win32Events.h"
#include "gui/custom/CCustomWidgetWrapper.h"
#include "tests/gui/LightTestWidgets.h"
#include "tests/gui/TestCustomWidget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

using namespace Velk::AppEngine;
using Velk::Core::C2DPoint;
using Velk::Core::C2DRectangle;
using Velk::Core::C2DSize;
namespace StandIn = Velk::Platform::Test;


namespace {

using Velk::Test::CLog;
using Velk::Test::CTestCustomWidget;

// A surface on a bitmap that hides its cairo context.
class CContextlessSurface : public Velk::Graphics::CairoDrawSurface
{
public:
    using CairoDrawSurface::CairoDrawSurface;
    void* GetInterface(const char* id) override
    {
        if (std::string_view(id) == Velk::Graphics::kCairoContextInterfaceId)
            return nullptr;
        return CairoDrawSurface::GetInterface(id);
    }
};

class CKeyWanter : public Velk::GUI::CKeyboardTarget
{
public:
    explicit CKeyWanter(CLog* log) : m_log(log) {}
    bool WantsKey(const Velk::GUI::IKeyEvent&) override { return true; }
    bool OnKeyDown(const Velk::GUI::IKeyEvent&) override
    {
        m_log->push_back("widget down");
        return true;
    }
    bool OnSetFocus(const Velk::GUI::IEvent&) override
    {
        m_log->push_back("widget setfocus");
        return true;
    }

private:
    CLog* m_log;
};

class CustomWidgetTest : public Velk::Test::GuiTest
{
protected:
    // The light widget's own forwarding targets, behind the wrapper's.
    static Velk::GUI::CMouseTarget& LightMouse(CCustomWidgetWrapper& w)
    {
        return static_cast<Velk::GUI::CMouseTarget&>(w.CLightWidget::GetUserMouseTarget());
    }
    static Velk::GUI::CKeyboardTarget& LightKeys(CCustomWidgetWrapper& w)
    {
        return static_cast<Velk::GUI::CKeyboardTarget&>(w.CLightWidget::GetUserKeyboardTarget());
    }

    CLog log;
};

Velk::GUI::CWin32NativeEvent NoMessage()
{
    return Velk::GUI::CWin32NativeEvent(nullptr, 0, 0, 0);
}

} // namespace

TEST_F(CustomWidgetTest, WithoutDrawerNothingIsDrawnHitOrSized)
{
    CCustomWidgetWrapper wrapper(new CTestCustomWidget(&log, false, false, false));
    wrapper.SetSize(C2DSize(30, 20));
    Velk::Graphics::CDIBBitmap bitmap(C2DSize(30, 20), 32);
    std::unique_ptr<Velk::Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface());
    wrapper.GetGraphics()->Draw(*surface);
    surface->Flush();
    EXPECT_EQ(StandIn::GetBitmapPixel(bitmap.GetNativeHandle(), 5, 5), 0u);
    EXPECT_FALSE(wrapper.GetGraphics()->HitTest(C2DPoint(1, 1)));
    EXPECT_TRUE(wrapper.IsTransparent());
    wrapper.UpdateSize();
    C2DSize size;
    wrapper.GetSize(size);
    EXPECT_EQ(size, C2DSize(30, 20));
}

TEST_F(CustomWidgetTest, DrawsWithGdiWhereTheSurfaceIsAndHandsOverTheScale)
{
    auto* custom = new CTestCustomWidget(&log, true, false, false);
    CCustomWidgetWrapper wrapper(custom);
    wrapper.SetSize(C2DSize(10, 8));
    EXPECT_EQ(custom->drawer.size, C2DSize(10, 8)) << "the size reaches the drawer";
    Velk::Graphics::CDIBBitmap bitmap(C2DSize(60, 40), 32);
    std::unique_ptr<Velk::Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface());
    surface->GetTransform().Translate(5, 4);
    surface->GetTransform().Scale(2, 2);
    wrapper.GetGraphics()->Draw(*surface);
    EXPECT_EQ(custom->drawer.scaleX, 2.0);
    EXPECT_EQ(custom->drawer.scaleY, 2.0);
    const auto pixel = [&](int x, int y) { return StandIn::GetBitmapPixel(bitmap.GetNativeHandle(), x, y) & 0xFFFFFF; };
    EXPECT_EQ(pixel(10, 10), 0x14A03Cu) << "at the surface's translation, in device pixels";
    EXPECT_EQ(pixel(24, 19), 0x14A03Cu);
    EXPECT_EQ(pixel(25, 10), 0u);
    EXPECT_EQ(pixel(4, 10), 0u);
    EXPECT_TRUE(wrapper.HitTest(C2DPoint(2, 2)));
    EXPECT_FALSE(wrapper.HitTest(C2DPoint(7, 2))) << "the drawer's own hit test";

    // Without a cairo context the scale is 1.
    cairo_surface_t* target = Velk::Graphics::CreateCairoSurfaceForBitmap(bitmap);
    cairo_t* context = cairo_create(target);
    {
        CContextlessSurface plain(context);
        wrapper.GetGraphics()->Draw(plain);
    }
    cairo_destroy(context);
    cairo_surface_destroy(target);
    EXPECT_EQ(custom->drawer.draws, 2);
    EXPECT_EQ(custom->drawer.scaleX, 1.0);
}

TEST_F(CustomWidgetTest, UpdateSizeTakesThePreferredSizeOrKeepsTheCurrentOne)
{
    auto* custom = new CTestCustomWidget(&log, true, false, false);
    CCustomWidgetWrapper wrapper(custom);
    Velk::Test::CCountingCommand sizeEvents;
    wrapper.GetSizeChangedEvent()->AddListener(&sizeEvents);
    wrapper.SetSize(C2DSize(40, 30));
    custom->drawer.preferred = C2DSize(-1, 12);
    wrapper.UpdateSize();
    C2DSize size;
    wrapper.GetSize(size);
    EXPECT_EQ(size, C2DSize(40, 12)) << "a width of -1 keeps the current one";
    EXPECT_EQ(custom->drawer.size, C2DSize(40, 12));
    EXPECT_EQ(sizeEvents.runs, 0) << "the wrapper does not listen to its graphics";
    wrapper.GetSizeChangedEvent()->RemoveListener(&sizeEvents);
}

TEST_F(CustomWidgetTest, MouseInputAsksTheCustomWidgetFirst)
{
    CCustomWidgetWrapper plain(new CTestCustomWidget(&log, true, false, false));
    Velk::Test::CNamedMouseTarget fallback("light", &log);
    LightMouse(plain).SetInner(&fallback);
    plain.GetUserMouseTarget().OnButtonDown(Velk::Test::MouseAt(1, 2));
    EXPECT_EQ(log, (CLog{"light down 1,2"})) << "without a mouse target the light widget's answers";

    log.clear();
    CCustomWidgetWrapper handled(new CTestCustomWidget(&log, true, false, true));
    LightMouse(handled).SetInner(&fallback);
    handled.GetUserMouseTarget().OnButtonDown(Velk::Test::MouseAt(1, 2));
    handled.GetUserMouseTarget().OnButtonUp(Velk::Test::MouseAt(1, 2));
    EXPECT_EQ(log, (CLog{"custom down 1,2", "custom up 1,2", "light up 1,2"})) << "false lets the call go on";
}

TEST_F(CustomWidgetTest, KeysAskTheHandlerWhichAloneDecidesWhatItWants)
{
    CKeyWanter light(&log);
    auto* custom = new CTestCustomWidget(&log, true, true, false);
    CCustomWidgetWrapper wrapper(custom);
    LightKeys(wrapper).SetInner(&light);
    Velk::GUI::CWin32NativeEvent native = NoMessage();
    const Velk::GUI::CWin32KeyEvent key(native);
    EXPECT_FALSE(wrapper.GetUserKeyboardTarget().WantsKey(key)) << "the handler's false stands";
    custom->keys.wants = true;
    EXPECT_TRUE(wrapper.GetUserKeyboardTarget().WantsKey(key));
    wrapper.GetUserKeyboardTarget().OnKeyDown(key);
    custom->keys.handles = true;
    wrapper.GetUserKeyboardTarget().OnKeyDown(key);
    wrapper.GetUserKeyboardTarget().OnSetFocus(key);
    EXPECT_EQ(log, (CLog{"custom down", "widget down", "custom down", "custom setfocus", "widget setfocus"}));

    CCustomWidgetWrapper keyless(new CTestCustomWidget(&log, true, false, false));
    LightKeys(keyless).SetInner(&light);
    EXPECT_TRUE(keyless.GetUserKeyboardTarget().WantsKey(key)) << "without a handler the light widget answers";
}

TEST_F(CustomWidgetTest, RedrawsAndDisconnectionComeFromTheCustomWidget)
{
    bool destroyed = false;
    auto* custom = new CTestCustomWidget(&log, true, false, false, &destroyed);
    {
        CCustomWidgetWrapper wrapper(custom);
        wrapper.SetSize(C2DSize(20, 20));
        Velk::Test::CCountingCommand redraws;
        wrapper.GetRedrawEvent()->AddListener(&redraws);
        IAppGuiNotifier& notifier = wrapper;
        notifier.Invalidate(2, 3, 4, 5);
        EXPECT_EQ(redraws.runs, 1);
        wrapper.GetRedrawEvent()->RemoveListener(&redraws);
        static_cast<Velk::Core::IDisconnect&>(wrapper).Disconnect();
        EXPECT_EQ(custom->disconnects, 1);
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed) << "the wrapper owns the custom widget";
}
