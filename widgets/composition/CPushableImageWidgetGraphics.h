#pragma once

// The image of the current pushable state, out of five.
#include "widgets/composition/CForwardingGraphics.h"
#include "widgets/composition/CMultiImageDrawer.h"
#include "widgets/composition/CPushableWidgetState.h"

namespace Velk::DataModel::GUIWidgets {

class CPushableImageWidgetGraphics : public TForwardingGraphics<Velk::Graphics::CMultiImageDrawer>
{
public:
    using StateValue = Velk::Core::TIConstValue<PushableWidget::EStateValue>;

    explicit CPushableImageWidgetGraphics(const StateValue& state);
    ~CPushableImageWidgetGraphics() override;

    // Takes both resources; a state outside 0..4 destroys them.
    void SetImage(int32_t state, Velk::Graphics::ISharedImageResource* image,
                  Velk::Graphics::ISharedImageResource* hitTest = nullptr);
    void FitSizeToImages();

private:
    void OnStateChanged();

    const StateValue& m_state;
    Velk::Core::TCommand<CPushableImageWidgetGraphics> m_updateCommand;
};

} // namespace Velk::DataModel::GUIWidgets
