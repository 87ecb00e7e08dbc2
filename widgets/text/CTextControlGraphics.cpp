#include "widgets/text/CTextControlGraphics.h"

namespace Velk::DataModel::GUIWidgets {

CTextControlGraphics::CTextControlGraphics(const Velk::Core::TIConstValue<const char*>* text, const StateValue& state,
                                           bool fit)
    : TForwardingGraphics(text, fit), m_state(state),
      m_updateCommand(this, &CTextControlGraphics::ApplyStateColour),
      m_sizeCommand(this, &CTextControlGraphics::TakeInnerSize)
{
    m_state.GetValueChangedEventProvider().AddListener(&m_updateCommand);
    // A text fitted to its content resizes the widget.
    m_inner.GetSizeChangedEvent()->AddListener(&m_sizeCommand);
    TakeInnerSize();
}

CTextControlGraphics::~CTextControlGraphics()
{
    m_state.GetValueChangedEventProvider().RemoveListener(&m_updateCommand);
    m_inner.GetSizeChangedEvent()->RemoveListener(&m_sizeCommand);
}

void CTextControlGraphics::SetStateTextColor(int32_t state, const Velk::Graphics::CColor3& colour)
{
    if (state < 0 || state >= PushableWidget::kStateCount || m_colours[state] == colour)
        return;
    m_colours[state] = colour;
    ApplyStateColour();
}

void CTextControlGraphics::ApplyStateColour()
{
    m_inner.SetTextColor(m_colours[m_state.GetValue()]);
}

} // namespace Velk::DataModel::GUIWidgets
