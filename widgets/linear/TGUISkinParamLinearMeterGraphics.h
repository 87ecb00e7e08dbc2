#pragma once

// The picture of linear meters and sliders: a track cut at the viewer's
// position and a thumb riding on it, placed by their anchor points. A value
// change redraws only the old and new thumbs and the band of the track
// between the old and the new value.
#include "core/events/TCommand.h"
#include "datamodel/capture/TIValue.h"
#include "widgets/composition/CMultiImageDrawer.h"
#include "widgets/composition/RedrawRequests.h"
#include "widgets/controls/IParamViewer.h"
#include "widgets/linear/CMultiBitmapLinearDrawer.h"
#include "graphics/surface/IDrawSurface.h"

#include <algorithm>

namespace Velk::DataModel::GUIWidgets {

template <class TImageIndex, int32_t kImages, class TStateValue>
class TGUISkinParamLinearMeterGraphics : public Velk::Graphics::C2DGraphicsBase
{
public:
    using Point = Velk::Core::C2DPoint;
    using Rect = Velk::Core::C2DRectangle;
    using Size = Velk::Core::C2DSize;
    using StateValue = Velk::Core::TIConstValue<TStateValue>;

    TGUISkinParamLinearMeterGraphics(Velk::DataModel::Controls::IParamViewer& viewer, const StateValue& state)
        : m_viewer(viewer), m_state(state), m_valueFollower(this, &TGUISkinParamLinearMeterGraphics::FollowValue),
          m_stateFollower(this, &TGUISkinParamLinearMeterGraphics::FollowState)
    {
        m_track.GetEmptyImages().SetElementCount(kImages);
        m_track.GetFullImages().SetElementCount(kImages);
        m_thumb.GetCatalog().SetElementCount(kImages);
        m_viewer.GetPositionChangedEvent().AddListener(&m_valueFollower);
        m_viewer.GetReverseChangedEvent().AddListener(&m_valueFollower);
        m_state.GetValueChangedEventProvider().AddListener(&m_stateFollower);
    }
    ~TGUISkinParamLinearMeterGraphics() override
    {
        m_state.GetValueChangedEventProvider().RemoveListener(&m_stateFollower);
        m_viewer.GetReverseChangedEvent().RemoveListener(&m_valueFollower);
        m_viewer.GetPositionChangedEvent().RemoveListener(&m_valueFollower);
    }

    // The image index of a widget state.
    virtual int32_t MapState(TStateValue state) const = 0;

    Velk::Graphics::CMultiBitmapLinearDrawer& GetTrack() { return m_track; }
    Velk::Graphics::CMultiImageDrawer& GetThumb() { return m_thumb; }
    // -1 in a coordinate: the middle of the track (of the thumb).
    void SetTrackAnchor(const Point& anchor) { m_trackAnchor = anchor; }
    void SetThumbAnchor(const Point& anchor) { m_thumbAnchor = anchor; }

    Point GetTrackAnchor() const
    {
        const Size track = m_track.GetCurrentSize();
        return Point(m_trackAnchor.x == -1 ? (track.width - 1) / 2 : m_trackAnchor.x,
                     m_trackAnchor.y == -1 ? (track.height - 1) / 2 : m_trackAnchor.y);
    }
    Point GetThumbAnchor() const
    {
        const Size thumb = m_thumb.GetCurrentSize();
        return Point(m_thumbAnchor.x == -1 ? (thumb.width - 1) / 2 : m_thumbAnchor.x,
                     m_thumbAnchor.y == -1 ? (thumb.height - 1) / 2 : m_thumbAnchor.y);
    }
    Point GetTrackOrigin() const
    {
        const Point t = GetTrackAnchor();
        const Point a = GetThumbAnchor();
        if (m_track.IsHorizontal())
            return Point(std::max(0, a.x - m_track.GetStartMargin()), std::max(a.y, t.y) - t.y);
        return Point(std::max(a.x, t.x) - t.x, std::max(0, a.y - m_track.GetEndMargin()));
    }
    Point GetThumbPosition() const
    {
        const Size track = m_track.GetCurrentSize();
        const Point t = GetTrackAnchor();
        const Point a = GetThumbAnchor();
        const Point o = GetTrackOrigin();
        const int32_t s = m_track.GetStartMargin();
        const int32_t e = m_track.GetEndMargin();
        const double v = m_track.GetValue();
        if (m_track.IsHorizontal())
            return Point(int32_t((track.width - e - s - 1) * v + 0.5) + s + o.x - a.x, std::max(a.y, t.y) - a.y);
        return Point(std::max(a.x, t.x) - a.x, int32_t((track.height - s - e - 1) * (1.0 - v) + 0.5) + e + o.y - a.y);
    }
    Size GetNaturalSize() const
    {
        Size size = m_track.GetCurrentSize();
        const Size thumb = m_thumb.GetCurrentSize();
        const Point t = GetTrackAnchor();
        const Point a = GetThumbAnchor();
        if (m_track.IsHorizontal()) {
            size.height = std::max(size.height - t.y, thumb.height - a.y) + std::max(t.y, a.y);
            if (thumb.width > 0)
                size.width += StartOverhang() + EndOverhang();
        } else {
            size.width = std::max(size.width - t.x, thumb.width - a.x) + std::max(t.x, a.x);
            if (thumb.height > 0)
                size.height += StartOverhang() + EndOverhang();
        }
        return size;
    }

    void SetSize(const Size& size) override
    {
        const Size stored(std::max(size.width, 0), std::max(size.height, 0));
        C2DGraphicsBase::SetSize(stored);
        Size track = m_track.GetCurrentSize();
        const int32_t overhangs = StartOverhang() + EndOverhang();
        if (m_track.IsHorizontal())
            track.width = std::max(0, stored.width - overhangs);
        else
            track.height = std::max(0, stored.height - overhangs);
        m_track.SetSize(track);
    }

    void Draw(Velk::Graphics::IDrawSurface& surface) override
    {
        const Point origin = GetTrackOrigin();
        surface.GetTransform().Translate(origin.x, origin.y);
        m_track.Draw(surface);
        surface.GetTransform().Translate(-origin.x, -origin.y);
        const Point thumb = GetThumbPosition();
        surface.GetTransform().Translate(thumb.x, thumb.y);
        m_thumb.Draw(surface);
        surface.GetTransform().Translate(-thumb.x, -thumb.y);
    }
    bool HitTest(const Point& point) override
    {
        const Point origin = GetTrackOrigin();
        if (m_track.HitTest(Point(point.x - origin.x, point.y - origin.y)))
            return true;
        return HitThumb(point);
    }
    // The point in the graphics' coordinates.
    bool HitThumb(const Point& point)
    {
        const Point thumb = GetThumbPosition();
        return m_thumb.HitTest(Point(point.x - thumb.x, point.y - thumb.y));
    }
    // Drawn through an offscreen bitmap at an opacity.
    bool SetOpacity(double) override { return false; }
    bool IsTransparent() override
    {
        const Size natural = GetNaturalSize();
        const Size track = m_track.GetCurrentSize();
        return m_track.IsTransparent() || natural.width > track.width || natural.height > track.height;
    }

protected:
    // The derived constructor's last step: the mapping of states is its own.
    void Start()
    {
        FollowValue();
        FollowState();
    }
    void FollowValue()
    {
        InvalidateThumb();
        const Rect oldRect = m_track.GetValueRect();
        const bool oldReverse = m_track.IsReverse();
        m_track.SetValue(float(m_viewer.GetPosition()));
        m_track.SetReverse(m_viewer.IsReversed());
        InvalidateThumb();
        const Rect newRect = m_track.GetValueRect();
        const Point origin = GetTrackOrigin();
        if (oldReverse != m_track.IsReverse()) {
            Invalidate(Rect(origin, m_track.GetCurrentSize()));
            return;
        }
        // Nested rectangles with one common end: the band between them.
        const bool horizontal = m_track.IsHorizontal();
        const int32_t a0 = horizontal ? oldRect.x : oldRect.y;
        const int32_t a1 = a0 + (horizontal ? oldRect.width : oldRect.height);
        const int32_t b0 = horizontal ? newRect.x : newRect.y;
        const int32_t b1 = b0 + (horizontal ? newRect.width : newRect.height);
        const int32_t lo = a0 == b0 ? std::min(a1, b1) : std::min(a0, b0);
        const int32_t hi = a0 == b0 ? std::max(a1, b1) : std::max(a0, b0);
        if (hi <= lo)
            return;
        const Size track = m_track.GetCurrentSize();
        Invalidate(horizontal ? Rect(origin.x + lo, origin.y, hi - lo, track.height)
                              : Rect(origin.x, origin.y + lo, track.width, hi - lo));
    }
    void FollowState()
    {
        const int32_t index = MapState(m_state.GetValue());
        m_track.SetImageIndex(index);
        m_thumb.SetImageIndex(index);
        InvalidateThumb();
        Invalidate(Rect(GetTrackOrigin(), m_track.GetCurrentSize()));
    }

private:
    // What the thumb sticks out beyond the margin at either end.
    int32_t StartOverhang() const
    {
        const Point a = GetThumbAnchor();
        return m_track.IsHorizontal() ? std::max(0, a.x - m_track.GetStartMargin())
                                      : std::max(0, a.y - m_track.GetEndMargin());
    }
    int32_t EndOverhang() const
    {
        const Size thumb = m_thumb.GetCurrentSize();
        const Point a = GetThumbAnchor();
        return m_track.IsHorizontal() ? std::max(0, thumb.width - 1 - a.x - m_track.GetEndMargin())
                                      : std::max(0, thumb.height - 1 - a.y - m_track.GetStartMargin());
    }
    void InvalidateThumb() { Invalidate(Rect(GetThumbPosition(), m_thumb.GetCurrentSize())); }
    void Invalidate(const Rect& area) { RequestRedraw(*this, area); }

    Point m_trackAnchor{-1, -1};
    Point m_thumbAnchor{-1, -1};
    Velk::Graphics::CMultiBitmapLinearDrawer m_track;
    Velk::Graphics::CMultiImageDrawer m_thumb;
    Velk::DataModel::Controls::IParamViewer& m_viewer;
    const StateValue& m_state;
    Velk::Core::TCommand<TGUISkinParamLinearMeterGraphics> m_valueFollower;
    Velk::Core::TCommand<TGUISkinParamLinearMeterGraphics> m_stateFollower;
};

} // namespace Velk::DataModel::GUIWidgets
