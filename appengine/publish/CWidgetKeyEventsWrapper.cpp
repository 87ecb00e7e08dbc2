#include "appengine/publish/CWidgetKeyEventsWrapper.h"

#include "core/utilities/StringFunctions.h"

#include <cstring>

namespace Velk::AppEngine {

bool CWidgetKeyEventsWrapper::CKeysFilter::Accepts(const Velk::GUI::IKeyEvent& event) const
{
    if (m_keys == "all")
        return true;
    return Velk::CoreUtilities::ContainsToken(GetKeyName(event, m_buffer), m_keys.c_str(), ';');
}

CWidgetKeyEventsWrapper::CWidgetKeyEventsWrapper(Velk::GUI::IWidgetBase& widget, const char* handledKeys)
    : m_listener(this, &CWidgetKeyEventsWrapper::OnKeyEvent)
    , m_widget(&widget)
    , m_handledKeys(handledKeys ? handledKeys : "")
{
}

Velk::GUI::IKeyEventFilter* CWidgetKeyEventsWrapper::GetKeyFilter(const char* keyList)
{
    if (!m_filterChosen) {
        m_filterChosen = true;
        if (!keyList || std::strcmp(keyList, "all") != 0)
            m_filter = std::make_unique<CKeysFilter>(keyList);
    }
    return m_filter.get();
}

void CWidgetKeyEventsWrapper::Listen(Velk::GUI::KeyArgProvider* provider)
{
    m_provider = provider;
    if (m_provider)
        m_provider->AddListener(&m_listener);
}

void CWidgetKeyEventsWrapper::Stop()
{
    if (m_provider)
        m_provider->RemoveListener(&m_listener);
    m_provider = nullptr;
    m_widget = nullptr;
}

void CWidgetKeyEventsWrapper::OnKeyEvent(const Velk::GUI::IKeyEvent& event)
{
    const int32_t key = event.GetKeyCode();
    std::string characters;
    if (key == kKeyCharacter) {
        if (const char* text = event.GetText())
            characters = text;
        else if (event.GetCharacter())
            characters.assign(1, event.GetCharacter());
    }
    const bool keyChanged = key != m_key;
    const bool charactersChanged = characters != m_characters;
    m_key = key;
    m_characters.swap(characters);
    if (keyChanged)
        m_keyChanged.Notify();
    if (charactersChanged)
        m_charactersChanged.Notify();
    for (int32_t i = 0; i < event.GetRepeatCount(); ++i)
        m_event.Notify();
}

CWidgetKeyDownEventsWrapper::CWidgetKeyDownEventsWrapper(Velk::GUI::IWidgetBase& widget, const char* handledKeys)
    : CWidgetKeyEventsWrapper(widget, handledKeys)
{
    Listen(widget.GetKeyDownEvents(GetKeyFilter(GetHandledKeys())));
}

CWidgetKeyUpEventsWrapper::CWidgetKeyUpEventsWrapper(Velk::GUI::IWidgetBase& widget, const char* handledKeys)
    : CWidgetKeyEventsWrapper(widget, handledKeys)
{
    Listen(widget.GetKeyUpEvents(GetKeyFilter(GetHandledKeys())));
}

} // namespace Velk::AppEngine
