#pragma once

// A single-line native edit box over a text value of the data model: it
// shows the value, writes what the user types (at every change, or at Return
// and focus loss) and follows changes made elsewhere, which replace typed
// text that was not written yet.
#include "core/containers/CCharString.h"
#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "datamodel/capture/TICaptureObject.h"
#include "gui/controls/CSystemFontHolder.h"
#include "graphics/surface/DrawingUtilities.h"
#include "gui/core/CWidget.h"

namespace Velk::GUI::Widgets {

using EditValue = Velk::DataModel::TICaptureValue<const char*>;

class CTextEditBoxBase : public CWidget
{
public:
    // The value is not owned.
    explicit CTextEditBoxBase(EditValue* value);
    ~CTextEditBoxBase() override;

    void SetTextColor(const Velk::Graphics::CColor3& color);
    void SetBackgroundColor(const Velk::Graphics::CColor3& color);
    void SetEditBackgroundColor(const Velk::Graphics::CColor3& color);
    const Velk::Graphics::CColor3& GetTextColor() const { return m_textColor; }
    const Velk::Graphics::CColor3& GetBackgroundColor() const { return m_backgroundColor; }
    const Velk::Graphics::CColor3& GetEditBackgroundColor() const { return m_editBackgroundColor; }
    bool IsShowingEdges() const { return m_showEdges; }
    void SetChangeOnType(bool changeOnType) { m_changeOnType = changeOnType; }
    bool IsChangeOnType() const { return m_changeOnType; }
    // Takes effect at the next creation of the window.
    void SetShowEdges(bool showEdges) { m_showEdges = showEdges; }
    void SetFont(const Velk::Graphics::IFont* font) { m_fontHolder.SetFont(font, m_window); }
    Velk::Graphics::IFont* GetFont() { return m_fontHolder.GetFont(m_window); }
    // The window's text as UTF-8; valid until the next call ("" without window).
    const char* GetText();
    void SelectAll();
    EditValue* GetTextValue() const { return m_value; }
    // Told when the user presses Return.
    Velk::Core::IEventProvider* GetReturnEvent() { return &m_returnEvent; }
    // Writes what was typed and not written yet, as Return would (for a box
    // that goes with the window it was opened over).
    void CommitTyped();

    bool CreateUnder(IWidget* parent) override;
    void HandleNativeEvent(INativeEvent& event) override;
    void InvalidateAll() override;

private:
    void WriteValue();
    void OnValueChanged();
    LRESULT AnswerColors(INativeEvent& event);

    EditValue* m_value;
    Velk::Core::TCommand<CTextEditBoxBase> m_valueCommand;
    Velk::Core::CCharString m_text;
    bool m_updating = false;
    bool m_changeOnType = true;
    bool m_modified = false;
    Velk::Core::CEventProvider m_returnEvent;
    Velk::Graphics::CColor3 m_textColor;
    Velk::Graphics::CColor3 m_backgroundColor;
    Velk::Graphics::CColor3 m_editBackgroundColor;
    HBRUSH m_brush = nullptr;
    CSystemFontHolder m_fontHolder;
    bool m_showEdges = true;
};

} // namespace Velk::GUI::Widgets
