#pragma once

// Native "Button" controls: the check box (optionally push-like) and the
// push button that can be a window's default button.
#include "core/containers/CCharString.h"
#include "core/events/CEventProvider.h"
#include "gui/controls/CSystemFontHolder.h"
#include "gui/controls/IButton.h"
#include "gui/core/CWidget.h"

namespace Velk::GUI {

class IButtonEventsHandler
{
public:
    virtual void OnClicked() = 0;
    virtual ~IButtonEventsHandler() = default;
};

} // namespace Velk::GUI

namespace Velk::GUI::Widgets {

class CCheckBoxBase : public CWidget
{
public:
    CCheckBoxBase();
    ~CCheckBoxBase() override;

    // False without window.
    bool IsChecked();
    void SetChecked(bool checked);
    void SetPushLike(bool pushLike);
    bool IsPushLike() const { return m_pushLike; }
    // A caption set before creation shows after the next SetText.
    void SetText(const char* caption);
    const char* GetText() const { return m_caption.GetString(); }
    void SetFont(const Velk::Graphics::IFont* font) { m_fontHolder.SetFont(font, m_window); }
    Velk::Graphics::IFont* GetFont() { return m_fontHolder.GetFont(m_window); }
    Velk::Core::IEventProvider* GetClickedEvent() { return &m_clicked; }

    virtual IButtonEventsHandler* GetButtonEventsHandler() = 0;

    bool CreateUnder(IWidget* parent) override;
    void HandleNativeEvent(INativeEvent& event) override;

protected:
    Velk::Core::CEventProvider m_clicked;
    Velk::Core::CCharString m_caption;
    bool m_pushLike = false;
    CSystemFontHolder m_fontHolder;
};

class CButton : public CWidget, public virtual IButton
{
public:
    CButton();
    ~CButton() override;

    void SetText(const char* caption);
    const char* GetText() const { return m_caption.GetString(); }
    void SetFont(const Velk::Graphics::IFont* font) { m_fontHolder.SetFont(font, m_window); }
    Velk::Graphics::IFont* GetFont() { return m_fontHolder.GetFont(m_window); }
    Velk::Core::IEventProvider* GetClickedEvent() { return &m_clicked; }
    bool IsDefault() const { return m_default; }

    // IButton
    void SetDefault(bool isDefault) override;
    void Click() override;
    // Called at every click, before the clicked event.
    virtual void OnClicked() {}

    bool IsTransparent() override { return true; }
    bool CreateUnder(IWidget* parent) override;
    void HandleNativeEvent(INativeEvent& event) override;

protected:
    Velk::Core::CEventProvider m_clicked;
    Velk::Core::CCharString m_caption;
    bool m_default = false;
    CSystemFontHolder m_fontHolder;
};

} // namespace Velk::GUI::Widgets
