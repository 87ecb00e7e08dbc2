#pragma once

// The state by which display-only widgets pick their look: whether the
// widget is enabled.
#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "datamodel/capture/TValue.h"
#include "widgets/controls/IUpdate.h"

#include <cstdint>

namespace Velk::GUI {
class ILightWidget;
}

namespace Velk::DataModel::GUIWidgets {

namespace InactiveWidget {
enum EStateValue : int32_t { Inactive = 0, Active = 1 };
inline constexpr int32_t kStateCount = 2;
} // namespace InactiveWidget

class CInactiveWidgetState
    : public Velk::Core::TValue<InactiveWidget::EStateValue, Velk::Core::CEventProvider,
                                Velk::Core::DefaultEqualFunctor<InactiveWidget::EStateValue>>,
      public virtual Velk::Core::IUpdate
{
public:
    explicit CInactiveWidgetState(Velk::GUI::ILightWidget& widget);
    ~CInactiveWidgetState() override;

    void Update() override;

private:
    Velk::GUI::ILightWidget& m_widget;
    Velk::Core::TCommand<CInactiveWidgetState> m_updateCommand;
};

} // namespace Velk::DataModel::GUIWidgets
