#pragma once

// What the model-bound widget tests share: pictures that fill their size
// with one colour, the fixture film strips, drawing a drawer into a bitmap to
// probe its pixels, and a watch of a drawer's redraw requests.
#include "core/events/INotify.h"
#include "core/system/ITimerProvider.h"
#include "graphics/bitmaps/CBitmap.h"
#include "graphics/images/CGraphicResourcesManager.h"
#include "graphics/surface/IDrawSurface.h"
#include "gui/core/Events.h"
#include "gui/lightwidgets/CLightWidget.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace VelkWidgetsTest {

inline const std::string kWidgetData = std::string(VELK_TEST_DATA_DIR) + "/widgets/";

// A picture of a size filled with one colour (0xRRGGBB).
class CFillImage : public Velk::Graphics::ISharedImageResource
{
public:
    CFillImage(Velk::Core::C2DSize size, uint32_t colour) : m_size(size), m_colour(colour) {}
    void Draw(Velk::Graphics::IDrawSurface& surface) override
    {
        surface.GetPath().Clear();
        surface.GetPath().Rectangle(0, 0, m_size.width, m_size.height);
        surface.GetSource().SetRGB(((m_colour >> 16) & 0xFF) / 255.0, ((m_colour >> 8) & 0xFF) / 255.0,
                                   (m_colour & 0xFF) / 255.0);
        surface.FillPath();
    }
    bool HitTest(const Velk::Core::C2DPoint&) override { return true; }
    bool SetOpacity(double) override { return false; }
    Velk::Core::C2DSize GetSize() const override { return m_size; }
    Velk::Graphics::ISharedBitmap* GetBitmap(double) override { return nullptr; }
    bool HasTransparency() override { return false; }
    void SetExtendEdges(bool) override {}
    const void* GetNativeBitmap() const override { return this; }

private:
    Velk::Core::C2DSize m_size;
    uint32_t m_colour;
};

// The fixture pictures of tests/data/widgets (make_fixtures.py tells their
// colours), read through one resource cache.
class CFixtureImages
{
public:
    Velk::Graphics::ISharedImageResource* Load(const std::string& name)
    {
        return m_cache.CreateImageResource((kWidgetData + name).c_str(), 1.0);
    }

private:
    Velk::Graphics::CGraphicResourcesManager m_cache;
};

// The drawer drawn alone into a cleared bitmap of its size (or the given
// one); pixels as 0xRRGGBB, 0 where nothing was drawn.
class CDrawnPixels
{
public:
    explicit CDrawnPixels(Velk::Graphics::I2DGraphics& drawer, Velk::Core::C2DSize size = {})
    {
        if (size.width == 0)
            drawer.GetSize(size);
        m_size = size;
        m_bitmap = std::make_unique<Velk::Graphics::CDIBBitmap>(size, 32);
        std::unique_ptr<Velk::Graphics::IDrawSurface> surface(m_bitmap->CreateDrawSurface());
        drawer.Draw(*surface);
        surface->Flush();
    }
    uint32_t At(int x, int y) const
    {
        const auto* pixels =
            static_cast<const uint32_t*>(static_cast<const Velk::Graphics::IBitmap&>(*m_bitmap).GetPixels());
        return pixels[y * m_size.width + x] & 0xFFFFFFu;
    }
    uint32_t Alpha(int x, int y) const
    {
        const auto* pixels =
            static_cast<const uint32_t*>(static_cast<const Velk::Graphics::IBitmap&>(*m_bitmap).GetPixels());
        return pixels[y * m_size.width + x] >> 24;
    }

private:
    Velk::Core::C2DSize m_size;
    std::unique_ptr<Velk::Graphics::CDIBBitmap> m_bitmap;
};

// Counts the redraw requests of a drawer (or of a light widget's area).
class CRedrawWatch : public Velk::Core::TIArgNotify<const Velk::Core::C2DRectangle&>
{
public:
    explicit CRedrawWatch(Velk::Graphics::I2DGraphics& drawer) : m_provider(drawer.GetInvalidateEvent())
    {
        m_provider->AddListener(static_cast<Velk::Core::TIArgNotify<const Velk::Core::C2DRectangle&>*>(this));
    }
    ~CRedrawWatch() override
    {
        Velk::Core::TIArgNotify<const Velk::Core::C2DRectangle&>* self = this;
        m_provider->RemoveListener(self, false);
    }
    CRedrawWatch(const CRedrawWatch&) = delete;
    CRedrawWatch& operator=(const CRedrawWatch&) = delete;

    void Notify(const Velk::Core::C2DRectangle& area) override { areas.push_back(area); }
    size_t Count() const { return areas.size(); }
    // The requests so far, then forgotten.
    std::vector<Velk::Core::C2DRectangle> Take() { return std::exchange(areas, {}); }

    std::vector<Velk::Core::C2DRectangle> areas;

private:
    Velk::Graphics::InvalidateEventProvider* m_provider;
};

// Events handed to input targets directly: a position, the modifiers held
// (bits by modifier kind: 1 << kModifierShift, ...), a wheel delta, a key.
class CTestEvent : public virtual Velk::GUI::IEvent
{
public:
    Velk::GUI::INativeEvent& GetNativeEvent() const override { return m_native; }

private:
    mutable Velk::GUI::CWin32NativeEvent m_native{nullptr, 0, 0, 0};
};

inline constexpr int kShift = 1 << Velk::GUI::kModifierShift;
inline constexpr int kAlt = 1 << Velk::GUI::kModifierAlt;
inline constexpr int kCtrl = 1 << Velk::GUI::kModifierCtrl;

class CTestMouseEvent : public CTestEvent, public Velk::GUI::IMouseEvent
{
public:
    CTestMouseEvent(int x, int y, int modifiers = 0) : m_point(x, y), m_modifiers(modifiers) {}
    Velk::Core::C2DPoint GetPosition() const override { return m_point; }
    bool IsModifierDown(int modifier) const override { return (m_modifiers >> modifier) & 1; }
    bool IsButtonDown(int button) const override { return button == 0; }
    bool IsAnyButtonDown() const override { return true; }

private:
    Velk::Core::C2DPoint m_point;
    int m_modifiers;
};

class CTestWheelEvent : public CTestEvent, public Velk::GUI::IMouseWheelEvent
{
public:
    explicit CTestWheelEvent(int32_t delta, int modifiers = 0) : m_delta(delta), m_modifiers(modifiers) {}
    int32_t GetDelta() const override { return m_delta; }
    bool IsModifierDown(int modifier) const override { return (m_modifiers >> modifier) & 1; }

private:
    int32_t m_delta;
    int m_modifiers;
};

class CTestKeyEvent : public CTestEvent, public Velk::GUI::IKeyEvent
{
public:
    // A key code, or 0 with the character.
    CTestKeyEvent(int32_t code, char character = 0, int32_t repeat = 1, int modifiers = 0)
        : m_code(code), m_character(character), m_repeat(repeat), m_modifiers(modifiers)
    {
        m_text[0] = character;
    }
    int32_t GetKeyCode() const override { return m_code; }
    char GetCharacter() const override { return m_character; }
    const char* GetText() const override { return m_code == 0 ? m_text : nullptr; }
    bool IsModifierDown(int modifier) const override { return (m_modifiers >> modifier) & 1; }
    int32_t GetRepeatCount() const override { return m_repeat; }

private:
    int32_t m_code;
    char m_character;
    int32_t m_repeat;
    int m_modifiers;
    char m_text[2] = {0, 0};
};

// Timers that the test ticks by hand: one running command at most matters.
class CManualTimers : public Velk::System::ITimerProvider
{
public:
    ~CManualTimers() override
    {
        for (auto& [command, period] : timers)
            (void)period, delete command;
    }
    void AddTimer(int periodMs, Velk::Core::ICommand* command) override { timers.emplace_back(command, periodMs); }
    void RemoveTimer(Velk::Core::ICommand* command, bool deleteCommand) override
    {
        for (auto it = timers.begin(); it != timers.end(); ++it)
            if (it->first == command) {
                timers.erase(it);
                break;
            }
        if (deleteCommand)
            delete command;
    }
    // One period of every timer.
    void Tick()
    {
        const auto running = timers;
        for (auto& [command, period] : running)
            (void)period, command->Execute();
    }

    std::vector<std::pair<Velk::Core::ICommand*, int>> timers;
};

} // namespace VelkWidgetsTest
