#include "widgets/composition/CForwardingGraphics.h"

namespace Velk::DataModel::GUIWidgets {

CRedrawForwarder::CRedrawForwarder(Velk::Graphics::I2DGraphics& source, Velk::Graphics::I2DGraphics& target)
    : m_source(source),
      m_target(dynamic_cast<Velk::Core::TIArgNotify<const Velk::Core::C2DRectangle&>*>(target.GetInvalidateEvent()))
{
    m_source.GetInvalidateEvent()->AddListener(this);
}

CRedrawForwarder::~CRedrawForwarder()
{
    m_source.GetInvalidateEvent()->RemoveListener(this);
}

void CRedrawForwarder::Execute(const Velk::Core::C2DRectangle& area)
{
    if (m_target)
        m_target->Notify(area);
}

} // namespace Velk::DataModel::GUIWidgets
