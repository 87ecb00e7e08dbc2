#pragma once

// A pad whose thumb picture sits at the point (x, y) of two parameters,
// inside margins; its drag ranges follow the thumb's travel so that the
// thumb follows the pointer.
#include "core/events/TCommand.h"
#include "widgets/pads/CParamScratchPad.h"
#include "graphics/drawers/ImageCatalog.h"

namespace Velk::DataModel::GUIWidgets {

class CImageJoystickGraphics : public Velk::Graphics::C2DGraphicsBase
{
public:
    CImageJoystickGraphics(const CPushableWidgetState& state, Velk::DataModel::Controls::IParamControl& x,
                           Velk::DataModel::Controls::IParamControl& y);
    ~CImageJoystickGraphics() override;

    // Takes both resources; a state outside 0..4 destroys them.
    void SetThumbImage(int32_t state, Velk::Graphics::ISharedImageResource* image,
                       Velk::Graphics::ISharedImageResource* mask = nullptr);
    void SetXMargin(int32_t margin);
    void SetYMargin(int32_t margin);
    int32_t GetXMargin() const { return m_xMargin; }
    int32_t GetYMargin() const { return m_yMargin; }
    // -1 in a coordinate: the normal picture's size.
    void SetThumbSize(int32_t width, int32_t height);
    Velk::Core::C2DSize GetEffectiveThumbSize() const;
    // The thumb's top-left corner.
    Velk::Core::C2DPoint GetThumbPosition() const;
    Velk::Core::IEventProvider& GetMarginsChangedEvent() { return m_marginsChanged; }

    void Draw(Velk::Graphics::IDrawSurface& surface) override;
    bool HitTest(const Velk::Core::C2DPoint& point) override;
    bool SetOpacity(double opacity) override;
    bool IsTransparent() override { return true; }

private:
    Velk::Core::C2DSize NormalImageSize() const;
    void FollowPosition();
    void FollowState();

    Velk::Core::C2DPoint m_lastThumb;
    Velk::Core::C2DPoint m_thumbAnchor{-1, -1};
    Velk::Graphics::CDynamicImageCatalog m_thumbs;
    Velk::DataModel::Controls::IParamControl& m_x;
    Velk::DataModel::Controls::IParamControl& m_y;
    const CPushableWidgetState& m_state;
    int32_t m_xMargin = 0;
    int32_t m_yMargin = 0;
    Velk::Core::TCommand<CImageJoystickGraphics> m_positionFollower;
    Velk::Core::TCommand<CImageJoystickGraphics> m_stateFollower;
    Velk::Core::CEventProvider m_marginsChanged;
    Velk::Core::C2DSize m_thumbSize{-1, -1};
};

class CGUIImageParamJoystick : public TXYZParamPad<CImageJoystickGraphics, CScratchPadMouseControl>
{
public:
    explicit CGUIImageParamJoystick(Param* x = nullptr, Param* y = nullptr, Param* z = nullptr,
                                    Velk::System::ITimerProvider* timers = nullptr);
    ~CGUIImageParamJoystick() override;

    CImageJoystickGraphics& GetJoystickGraphics() { return m_drawer; }

private:
    void UpdatePixelRanges();

    Velk::Core::TCommand<CGUIImageParamJoystick> m_rangeFollower;
};

} // namespace Velk::DataModel::GUIWidgets
