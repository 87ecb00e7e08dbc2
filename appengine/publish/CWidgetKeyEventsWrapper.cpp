#include "appengine/publish/CWidgetKeyEventsWrapper.h"

#include "core/utilities/StringFunctions.h"
#include "platform/win32/WinUser.h"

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
    if (!m_filter && (!keyList || std::strcmp(keyList, "all") != 0))
        m_filter = std::make_unique<CKeysFilter>(keyList);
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

namespace {

// The characters that named keys type (Enter, Space, Tab, Esc, Backspace):
// their key-down has been published already.
bool IsTypedByNamedKey(const Velk::GUI::IKeyEvent& event)
{
    const char* text = event.GetText();
    const char c = text && text[0] && !text[1] ? text[0] : 0;
    return c == '\r' || c == ' ' || c == '\t' || c == 0x1B || c == 0x08;
}

// The key-down of a key without a name whose character is queued already
// (translated from it before it was dispatched): the character publishes it.
bool TypesACharacter(int32_t key)
{
    MSG next {};
    return key == kKeyUnknown && PeekMessageW(&next, nullptr, WM_CHAR, WM_CHAR, PM_NOREMOVE);
}

} // namespace

void CWidgetKeyEventsWrapper::OnKeyEvent(const Velk::GUI::IKeyEvent& event)
{
    const int32_t key = event.GetKeyCode();
    // One key pressed is one key-down: a key without a name that types a
    // character is published by that character, and the character a named
    // key types is not published again.
    if (m_pressKeys && (TypesACharacter(key) || (key == kKeyCharacter && IsTypedByNamedKey(event))))
        return;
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
    m_pressKeys = true;
    Listen(widget.GetKeyDownEvents(GetKeyFilter(GetHandledKeys())));
}

CWidgetKeyUpEventsWrapper::CWidgetKeyUpEventsWrapper(Velk::GUI::IWidgetBase& widget, const char* handledKeys)
    : CWidgetKeyEventsWrapper(widget, handledKeys)
{
    Listen(widget.GetKeyUpEvents(GetKeyFilter(GetHandledKeys())));
}

} // namespace Velk::AppEngine
