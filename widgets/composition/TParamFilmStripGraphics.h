#pragma once

// A parameter shown as a frame of a film strip, one strip per widget state:
// the frame follows the viewer's position, the strip the state value. Knobs,
// buttons and meters draw through it.
#include "core/events/TCommand.h"
#include "widgets/composition/CForwardingGraphics.h"
#include "widgets/controls/IParamViewer.h"
#include "graphics/drawers/CImageGraphics.h"

#include <algorithm>

namespace Velk::DataModel::GUIWidgets {

// The frame shown at a normalised position among n frames.
inline int32_t FilmStripFrame(double position, int32_t frames)
{
    return int32_t(position * double(frames - 1) + 0.5);
}

template <class TStateValue, int32_t kStates>
class TParamFilmStripGraphics : public TForwardingGraphics<Velk::Graphics::CMultiFilmStripDrawer>
{
public:
    using StateValue = Velk::Core::TIConstValue<TStateValue>;

    TParamFilmStripGraphics(Velk::DataModel::Controls::IParamViewer& viewer, const StateValue& state)
        : m_viewer(viewer), m_state(state), m_updateCommand(this, &TParamFilmStripGraphics::Update)
    {
        m_inner.SetElementCount(kStates);
        m_inner.SetFrameCount(m_imagesCount);
        m_viewer.GetPositionChangedEvent().AddListener(&m_updateCommand);
        m_state.GetValueChangedEventProvider().AddListener(&m_updateCommand);
        Update();
    }
    ~TParamFilmStripGraphics() override
    {
        m_viewer.GetPositionChangedEvent().RemoveListener(&m_updateCommand);
        m_state.GetValueChangedEventProvider().RemoveListener(&m_updateCommand);
    }

    int32_t GetImagesCount() const { return m_imagesCount; }
    // Takes both resources; a state outside the strips destroys them.
    void SetImage(int32_t state, Velk::Graphics::ISharedImageResource* image,
                  Velk::Graphics::ISharedImageResource* mask = nullptr)
    {
        if (state < 0 || state >= kStates) {
            delete image;
            delete mask;
            return;
        }
        m_inner.SetElement(state, image, mask);
        if (state == int32_t(m_state.GetValue()))
            InvalidateAll();
    }
    // True stacks the frames vertically.
    void SetImageOrientation(bool vertical) { m_inner.SetVertical(vertical); }
    // The largest strip, its stacking side divided by the frame count.
    void FitSizeToFrames()
    {
        m_inner.UpdateSize();
        TakeInnerSize();
    }
    int32_t GetFrame() const { return m_frame; }

protected:
    // At least one frame: the frame and fitting computations divide by it.
    void StoreImagesCount(int32_t count)
    {
        m_imagesCount = std::max(count, 1);
        m_inner.SetFrameCount(m_imagesCount);
        // A new count moves the frame even where the position stays.
        Update();
    }

    void Update()
    {
        m_frame = FilmStripFrame(m_viewer.GetPosition(), m_imagesCount);
        m_inner.SetFrame(m_frame);
        m_inner.SetPictureIndex(int32_t(m_state.GetValue()));
    }

    Velk::DataModel::Controls::IParamViewer& m_viewer;

private:
    const StateValue& m_state;
    int32_t m_imagesCount = 2;
    int32_t m_frame = 0;
    Velk::Core::TCommand<TParamFilmStripGraphics> m_updateCommand;
};

} // namespace Velk::DataModel::GUIWidgets
