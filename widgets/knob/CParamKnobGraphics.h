#pragma once

// The knob's picture: a frame of the film strip of the current pushable
// state; also the drawer of the image param button.
#include "widgets/composition/CPushableWidgetState.h"
#include "widgets/composition/TParamFilmStripGraphics.h"

namespace Velk::DataModel::GUIWidgets {

class CParamKnobGraphics : public TParamFilmStripGraphics<PushableWidget::EStateValue, PushableWidget::kStateCount>
{
public:
    using TParamFilmStripGraphics::TParamFilmStripGraphics;

    // The viewer gets one position per frame; a count below 1 counts as 1.
    void SetImagesCount(int32_t count)
    {
        m_viewer.SetPositionsCount(count);
        StoreImagesCount(count);
    }
};

} // namespace Velk::DataModel::GUIWidgets
