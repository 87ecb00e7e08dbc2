#pragma once

#include "core/events/TIReturnCommand.h"

namespace Velk::AppEngine {

class CCustomWidgetWrapper;
class CSkinModelFactory;

// The deferred connection of a custom widget to the built model. While it
// connects, the native widget its wrapper lives in is published as
// "velkUI.current_widget", and only then.
class CCustomWidgetConnect : public virtual Velk::Core::TIReturnCommand<bool>
{
public:
    // Neither is owned.
    CCustomWidgetConnect(CSkinModelFactory& factory, CCustomWidgetWrapper& wrapper)
        : m_factory(factory)
        , m_wrapper(wrapper)
    {
    }
    bool Execute() override;

    static constexpr const char* kCurrentWidgetId = "velkUI.current_widget";

private:
    CSkinModelFactory& m_factory;
    CCustomWidgetWrapper& m_wrapper;
};

} // namespace Velk::AppEngine
