#pragma once

#include "appengine/publish/AttributeVocabularies.h"
#include "core/events/CEventProvider.h"
#include "core/events/TArgCommand.h"
#include "gui/core/Events.h"
#include "gui/core/IWidget.h"

#include <memory>
#include <string>

namespace Velk::AppEngine {

// Publishes a widget's key events (down or up, by the derived class): an
// event per accepted key and its repetitions, the last key's index in
// kKeyNameList and the characters it typed. The widget is not owned: Stop
// must run while both live before either goes (the widget would call a
// dead listener, or a stop would reach a dead widget).
class CWidgetKeyEventsWrapper
{
public:
    // Accepts the keys whose names are items of a ';' list; "all" accepts
    // every key, an empty list none.
    class CKeysFilter : public Velk::GUI::IKeyEventFilter
    {
    public:
        explicit CKeysFilter(const char* keyList) : m_keys(keyList ? keyList : "") {}
        bool Accepts(const Velk::GUI::IKeyEvent& event) const override;
        const char* GetKeyList() const { return m_keys.c_str(); }

    private:
        std::string m_keys;
        mutable char m_buffer[kKeyNameBufferSize] = {};
    };

    CWidgetKeyEventsWrapper(const CWidgetKeyEventsWrapper&) = delete;
    CWidgetKeyEventsWrapper& operator=(const CWidgetKeyEventsWrapper&) = delete;
    ~CWidgetKeyEventsWrapper() = default;

    // The wrapper's filter once it has one (the first list wins); else none
    // for "all" (every key), else a new CKeysFilter the wrapper owns.
    Velk::GUI::IKeyEventFilter* GetKeyFilter(const char* keyList);

    Velk::Core::IEventProvider& GetEventProvider() { return m_event; }
    Velk::Core::IEventProvider& GetKeyChangedProvider() { return m_keyChanged; }
    Velk::Core::IEventProvider& GetCharactersChangedProvider() { return m_charactersChanged; }
    int32_t GetKey() const { return m_key; }
    const char* GetCharacters() const { return m_characters.c_str(); }
    Velk::GUI::IWidgetBase* GetWidget() const { return m_widget; }

    // Leaves the widget's key events and forgets the widget; again does
    // nothing.
    void Stop();

protected:
    // handledKeys: the element's "handled_keys" (null counts as empty).
    CWidgetKeyEventsWrapper(Velk::GUI::IWidgetBase& widget, const char* handledKeys);
    void Listen(Velk::GUI::KeyArgProvider* provider);
    const char* GetHandledKeys() const { return m_handledKeys.c_str(); }

private:
    void OnKeyEvent(const Velk::GUI::IKeyEvent& event);

    Velk::Core::CEventProvider m_event;
    Velk::Core::CEventProvider m_keyChanged;
    Velk::Core::CEventProvider m_charactersChanged;
    Velk::Core::TArgCommand<CWidgetKeyEventsWrapper, const Velk::GUI::IKeyEvent&> m_listener;
    std::string m_characters;
    int32_t m_key = kKeyUnknown;
    Velk::GUI::IWidgetBase* m_widget;
    std::string m_handledKeys;
    std::unique_ptr<CKeysFilter> m_filter;
    Velk::GUI::KeyArgProvider* m_provider = nullptr;
protected:
    // Key-downs, whose provider also brings the characters the keys type.
    bool m_pressKeys = false;
};

class CWidgetKeyDownEventsWrapper : public CWidgetKeyEventsWrapper
{
public:
    CWidgetKeyDownEventsWrapper(Velk::GUI::IWidgetBase& widget, const char* handledKeys);
};

class CWidgetKeyUpEventsWrapper : public CWidgetKeyEventsWrapper
{
public:
    CWidgetKeyUpEventsWrapper(Velk::GUI::IWidgetBase& widget, const char* handledKeys);
};

} // namespace Velk::AppEngine
