#include "widgets/composition/CPushableImageWidgetGraphics.h"

namespace Velk::DataModel::GUIWidgets {

CPushableImageWidgetGraphics::CPushableImageWidgetGraphics(const StateValue& state)
    : m_state(state), m_updateCommand(this, &CPushableImageWidgetGraphics::OnStateChanged)
{
    m_inner.GetCatalog().SetElementCount(PushableWidget::kStateCount);
    m_state.GetValueChangedEventProvider().AddListener(&m_updateCommand);
    m_inner.SetImageIndex(m_state.GetValue());
}

CPushableImageWidgetGraphics::~CPushableImageWidgetGraphics()
{
    m_state.GetValueChangedEventProvider().RemoveListener(&m_updateCommand);
}

void CPushableImageWidgetGraphics::SetImage(int32_t state, Velk::Graphics::ISharedImageResource* image,
                                            Velk::Graphics::ISharedImageResource* hitTest)
{
    m_inner.GetCatalog().SetElement(state, image, hitTest);
    // The picture on screen changed.
    if (state == m_inner.GetImageIndex())
        InvalidateAll();
}

void CPushableImageWidgetGraphics::FitSizeToImages()
{
    m_inner.FitSizeToImages();
    TakeInnerSize();
}

void CPushableImageWidgetGraphics::OnStateChanged()
{
    m_inner.SetImageIndex(m_state.GetValue());
}

} // namespace Velk::DataModel::GUIWidgets
