#pragma once

#include "core/events/CEventProvider.h"
#include "datamodel/capture/ICapture.h"

namespace Velk::DataModel::Controls {

// The capture that a binding object makes for its widget's gesture: a flag
// with its begin and end events, passed on to the bound model object so that
// the host sees the gesture as one edit.
class CControlCapture
{
public:
    CControlCapture() = default;
    CControlCapture(const CControlCapture&) = delete;
    CControlCapture& operator=(const CControlCapture&) = delete;

    Velk::Core::IEventProvider& GetBeginEvent() const { return m_begin; }
    Velk::Core::IEventProvider& GetEndEvent() const { return m_end; }
    bool IsCaptured() const { return m_captured; }

    // Nothing while captured; else sets the flag, tells the begin event,
    // then begins capture on the target (when there is one).
    void Begin(Velk::Core::ICapture* target)
    {
        if (m_captured)
            return;
        m_captured = true;
        m_begin.Notify();
        if (target)
            target->BeginCapture();
    }

    // Nothing unless captured; else clears the flag, ends capture on the
    // target, then tells the end event.
    void End(Velk::Core::ICapture* target)
    {
        if (!m_captured)
            return;
        m_captured = false;
        if (target)
            target->EndCapture();
        m_end.Notify();
    }

private:
    mutable Velk::Core::CEventProvider m_begin;
    mutable Velk::Core::CEventProvider m_end;
    bool m_captured = false;
};

// Registration of a binding object's listener on an event of an object that
// may be missing.
inline void AddListenerTo(Velk::Core::IEventProvider* provider, Velk::Core::ICommand* command)
{
    if (provider)
        provider->AddListener(command);
}

inline void RemoveListenerFrom(Velk::Core::IEventProvider* provider, Velk::Core::ICommand* command)
{
    if (provider)
        provider->RemoveListener(command);
}

} // namespace Velk::DataModel::Controls
