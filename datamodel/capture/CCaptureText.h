#pragma once

#include "core/containers/CCharString.h"
#include "core/events/CEventProvider.h"
#include "datamodel/capture/TICaptureObject.h"

namespace Velk::DataModel {

// A free-standing observable text with capture support. It never holds null
// (null stores the empty text), and every set notifies, changed or not.
class CCaptureText : public virtual TICaptureValue<const char*>
{
public:
    explicit CCaptureText(const char* text = nullptr);
    CCaptureText(const CCaptureText&) = delete;
    CCaptureText& operator=(const CCaptureText&) = delete;
    ~CCaptureText() override = default;

    const char* GetValue() const override { return m_text.GetString(); }
    void SetValue(const char* text) override;
    Velk::Core::IEventProvider& GetValueChangedEventProvider() const override { return m_valueChangedEvents; }

    Velk::Core::IEventProvider& GetBeginCaptureEventProvider() const override { return m_beginCaptureEvents; }
    Velk::Core::IEventProvider& GetEndCaptureEventProvider() const override { return m_endCaptureEvents; }
    bool IsCaptured() const override { return m_captured; }
    void BeginCapture() override;
    void EndCapture() override;

private:
    Velk::Core::CCharString m_text;
    mutable Velk::Core::CEventProvider m_valueChangedEvents;
    mutable Velk::Core::CEventProvider m_beginCaptureEvents;
    mutable Velk::Core::CEventProvider m_endCaptureEvents;
    bool m_captured = false;
};

} // namespace Velk::DataModel
