#pragma once

// The state by which pressable widgets pick their look: the light widget's
// own state (enabled, focused, mouse over) folded with the widget's pressed
// flag into one observable value.
#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "datamodel/capture/TValue.h"
#include "widgets/controls/IUpdate.h"

#include <cstdint>

namespace Velk::GUI {
class ILightWidget;
}

namespace Velk::DataModel::GUIWidgets {

namespace PushableWidget {
// Also the index of the state's image.
enum EStateValue : int32_t { Disabled = 0, Normal = 1, Focused = 2, MouseOver = 3, Pushed = 4 };
inline constexpr int32_t kStateCount = 5;
} // namespace PushableWidget

class CPushableWidgetState
    : public Velk::Core::TValue<PushableWidget::EStateValue, Velk::Core::CEventProvider,
                                Velk::Core::DefaultEqualFunctor<PushableWidget::EStateValue>>,
      public virtual Velk::Core::IUpdate
{
public:
    explicit CPushableWidgetState(Velk::GUI::ILightWidget& widget);
    ~CPushableWidgetState() override;

    // Disabled wins over pushed, pushed over mouse over, mouse over over
    // focused.
    void Update() override;
    // Told after the state was updated, only on a real change.
    void SetPushed(bool pushed);
    bool IsPushed() const { return m_pushed; }
    Velk::Core::IEventProvider& GetPushedChangedEvent() { return m_pushedChanged; }

private:
    Velk::GUI::ILightWidget& m_widget;
    bool m_pushed = false;
    Velk::Core::TCommand<CPushableWidgetState> m_updateCommand;
    Velk::Core::CEventProvider m_pushedChanged;
};

} // namespace Velk::DataModel::GUIWidgets
