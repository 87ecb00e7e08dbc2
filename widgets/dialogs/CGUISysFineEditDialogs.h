#pragma once

// Small windows holding one edit box in which the user types an exact value:
// they open where asked, take the focus, commit what was typed and go as
// soon as Return is pressed or the focus leaves them.
#include "core/events/TCommand.h"
#include "widgets/native/CGUISysControls.h"
#include "gui/windows/WindowClasses.h"

#include <memory>

namespace Velk::DataModel::GUIWidgets {

class CPostedClose;

// What both dialogs share: the events of their window, the close commands
// and the layout of the edit box.
class CGUISysFineEditDialogBase : public Velk::GUI::CGenericWindow, public Velk::GUI::CWidgetEventsTarget
{
public:
    ~CGUISysFineEditDialogBase() override;

    Velk::GUI::IWidgetEventsTarget* GetEventsTarget() override { return this; }
    void DestroySystemObject() override;
    bool OnCreate(const Velk::GUI::IWindowCreateEvent& event) override;
    void OnDestroy(const Velk::GUI::IEvent& event) override;

    Velk::GUI::Widgets::CTextEditBoxBase& GetEditBox() { return m_editBox; }

protected:
    explicit CGUISysFineEditDialogBase(Velk::GUI::Widgets::CTextEditBoxBase& editBox);

    // Before the window shows: connect the box (false: nothing to edit).
    virtual void Prepare() = 0;
    virtual const char* GetTitleText() = 0;
    // The edit ends.
    virtual void Finish() = 0;
    // The window is laid out and listening: the dialog's own capture begins.
    virtual void Begin() {}

private:
    friend class CPostedClose;

    void Close();
    // The box's focus went elsewhere.
    void CloseWhenBoxUnfocused();
    // Posts the window's destruction when the dialog lost the focus.
    void CloseWhenUnfocused();
    // The posted close: nothing once the window is going.
    void ClosePosted();
    void Listen(bool listen);

    Velk::GUI::Widgets::CTextEditBoxBase& m_editBox;
    Velk::Core::TCommand<CGUISysFineEditDialogBase> m_closeWhenUnfocused;
    Velk::Core::TCommand<CGUISysFineEditDialogBase> m_close;
    Velk::Core::TCommand<CGUISysFineEditDialogBase> m_closeWhenBoxUnfocused;
    // Shared with the posted close command: cleared when the dialog goes, so
    // that a command still queued then touches nothing.
    std::shared_ptr<CGUISysFineEditDialogBase*> m_self;
    bool m_listening = false;
    bool m_closing = false;
};

class CGUISysParamFineEditDialog : public CGUISysFineEditDialogBase
{
public:
    explicit CGUISysParamFineEditDialog(Velk::DataModel::Controls::IParamControl* control);
    ~CGUISysParamFineEditDialog() override;

    CGUISysParamTextEditBox& GetParamEditBox() { return m_box; }

private:
    void Prepare() override;
    const char* GetTitleText() override;
    void Begin() override;
    void Finish() override;
    // The control was connected to another parameter.
    void Reconnect();

    CGUISysParamTextEditBox m_box;
    Velk::Core::TCommand<CGUISysParamFineEditDialog> m_reconnect;
    Velk::DataModel::Controls::IParamControl* m_control;
    Velk::Core::CCharString m_title;
};

class CGUISysStringFineEditDialog : public CGUISysFineEditDialogBase
{
public:
    explicit CGUISysStringFineEditDialog(Velk::DataModel::Objects::ICaptureStringObject* string);
    ~CGUISysStringFineEditDialog() override;

    // Keeps the height.
    void SetEditWidth(int32_t width);

private:
    void Prepare() override;
    const char* GetTitleText() override;
    void Finish() override;

    CGUISysStringEditBox m_box;
    Velk::DataModel::Objects::ICaptureStringObject* m_string;
};

} // namespace Velk::DataModel::GUIWidgets
