#pragma once

#include "core/events/CEventProvider.h"
#include "core/system/IEnable.h"

namespace Velk::Core {

// An enabled flag that tells its provider on every change.
class CEnable : public virtual IEnable
{
public:
    explicit CEnable(bool enabled = true) : m_enabled(enabled) {}

    bool IsEnabled() const override { return m_enabled; }
    IEventProvider* GetEnabledEventProvider() override { return &m_changed; }
    void Enable(bool enabled) override { SetEnabled(enabled); }
    void SetEnabled(bool enabled)
    {
        if (enabled == m_enabled)
            return;
        m_enabled = enabled;
        m_changed.Notify();
    }

private:
    bool m_enabled;
    CEventProvider m_changed;
};

} // namespace Velk::Core
