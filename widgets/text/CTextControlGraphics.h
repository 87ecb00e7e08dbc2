#pragma once

// A text whose colour follows the pushable state: one colour per state.
#include "widgets/composition/CForwardingGraphics.h"
#include "widgets/composition/CPushableWidgetState.h"
#include "graphics/drawers/CTextDrawer.h"

namespace Velk::DataModel::GUIWidgets {

class CTextControlGraphics : public TForwardingGraphics<Velk::Graphics::CTextDrawer>
{
public:
    using StateValue = Velk::Core::TIConstValue<PushableWidget::EStateValue>;

    CTextControlGraphics(const Velk::Core::TIConstValue<const char*>* text, const StateValue& state, bool fit);
    ~CTextControlGraphics() override;

    // A state outside 0..4 is ignored.
    void SetStateTextColor(int32_t state, const Velk::Graphics::CColor3& colour);
    const Velk::Graphics::CColor3& GetStateTextColor(int32_t state) const { return m_colours[state]; }
    Velk::Graphics::CTextDrawer& GetTextDrawer() { return m_inner; }

private:
    void ApplyStateColour();

    Velk::Graphics::CColor3 m_colours[PushableWidget::kStateCount];
    const StateValue& m_state;
    Velk::Core::TCommand<CTextControlGraphics> m_updateCommand;
    Velk::Core::TCommand<CTextControlGraphics> m_sizeCommand;
};

} // namespace Velk::DataModel::GUIWidgets
