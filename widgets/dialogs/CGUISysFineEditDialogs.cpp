#include "widgets/dialogs/CGUISysFineEditDialogs.h"

#include "core/system/IThreadInvoker.h"
#include "datamodel/capture/TICaptureObject.h"
#include "datamodel/objects/INamedObjectsFactory.h"
#include "datamodel/objects/IParamInfo.h"
#include "datamodel/runtime/ModelTypeInfo.h"

namespace Velk::DataModel::GUIWidgets {

// Destroys the dialog's window when it runs, if the dialog is still there.
class CPostedClose : public Velk::Core::ICommand
{
public:
    explicit CPostedClose(std::shared_ptr<CGUISysFineEditDialogBase*> dialog) : m_dialog(std::move(dialog)) {}
    void Execute() override
    {
        if (CGUISysFineEditDialogBase* dialog = *m_dialog)
            dialog->ClosePosted();
    }

private:
    std::shared_ptr<CGUISysFineEditDialogBase*> m_dialog;
};

namespace {

constexpr int32_t kEditWidth = 110;

void SetEditWidth(Velk::GUI::Widgets::CTextEditBoxBase& box, int32_t width)
{
    Velk::Core::C2DSize size;
    box.GetSize(size);
    size.width = width;
    box.SetSize(size);
}

// The "display_name" metadata of a description, or null.
Velk::Core::CCharString DisplayName(const Velk::DataModel::IConstObjectInfo& info)
{
    Velk::Core::CCharString name;
    const Velk::Runtime::IClonableNamedObjectsFactory* factory = info.GetMetaDataFactory();
    if (!factory)
        return name;
    const char* id = Velk::Runtime::ModelInterfaceIds::kConstCaptureString;
    if (void* object = factory->CreateObject("display_name", id, nullptr)) {
        const char* text = static_cast<Velk::DataModel::Objects::IConstCaptureStringObject*>(object)->GetValue();
        name = text ? text : "";
        factory->DestroyObject(object, id);
    }
    return name;
}

} // namespace

// The base

CGUISysFineEditDialogBase::CGUISysFineEditDialogBase(Velk::GUI::Widgets::CTextEditBoxBase& editBox)
    : m_editBox(editBox), m_closeWhenUnfocused(this, &CGUISysFineEditDialogBase::CloseWhenUnfocused),
      m_close(this, &CGUISysFineEditDialogBase::Close),
      m_closeWhenBoxUnfocused(this, &CGUISysFineEditDialogBase::CloseWhenBoxUnfocused), m_self(std::make_shared<CGUISysFineEditDialogBase*>(this))
{
    SetInner(CGenericWindow::GetEventsTarget());
    SetCreationFlags(Velk::GUI::kGenericToolWindow);
}

CGUISysFineEditDialogBase::~CGUISysFineEditDialogBase()
{
    *m_self = nullptr;
    Listen(false);
}

void CGUISysFineEditDialogBase::Listen(bool listen)
{
    if (listen == m_listening)
        return;
    m_listening = listen;
    if (listen) {
        m_editBox.GetFocusChangedEvent()->AddListener(&m_closeWhenBoxUnfocused);
        m_editBox.GetReturnEvent()->AddListener(&m_close);
        GetFocusChangedEvent()->AddListener(&m_closeWhenUnfocused);
    } else {
        m_editBox.GetFocusChangedEvent()->RemoveListener(&m_closeWhenBoxUnfocused);
        m_editBox.GetReturnEvent()->RemoveListener(&m_close);
        GetFocusChangedEvent()->RemoveListener(&m_closeWhenUnfocused);
    }
}

bool CGUISysFineEditDialogBase::OnCreate(const Velk::GUI::IWindowCreateEvent& event)
{
    Prepare();
    SetCloseOnEscape(true);
    const bool created = CWidgetEventsTarget::OnCreate(event);
    // Laying the window out moves the focus: nothing may close it meanwhile.
    Listen(false);
    SetTitle(GetTitleText());
    if (!created || !m_editBox.CreateInWindow(this)) {
        Begin();
        Finish();
        return false;
    }
    SetContentWidget(&m_editBox, false);
    m_editBox.SetFocus(true);
    m_editBox.SelectAll();
    Listen(true);
    Begin();
    return true;
}

void CGUISysFineEditDialogBase::OnDestroy(const Velk::GUI::IEvent& event)
{
    m_closing = true;
    *m_self = nullptr;
    Listen(false);
    // Closed itself (Escape, its close box), what was typed is dropped; gone
    // any other way (the window it was opened over closing or destroyed,
    // whatever a window manager does first), it is kept, as Return would.
    if (!IsClosingByUser())
        m_editBox.CommitTyped();
    Finish();
    CWidgetEventsTarget::OnDestroy(event);
}

void CGUISysFineEditDialogBase::DestroySystemObject()
{
    m_closing = true;
    CGenericWindow::DestroySystemObject();
}

void CGUISysFineEditDialogBase::Close()
{
    if (!m_closing)
        DestroySystemObject();
}

void CGUISysFineEditDialogBase::CloseWhenBoxUnfocused()
{
    // The box taking the focus is no reason to go; losing it is.
    if (!m_editBox.HasFocus())
        Close();
}

void CGUISysFineEditDialogBase::ClosePosted()
{
    // Run while the window goes (its invoker forgot it already), or after
    // the focus came back: nothing.
    if (m_invoker.GetWindow() && !HasFocus() && !m_editBox.HasFocus())
        Close();
}

void CGUISysFineEditDialogBase::CloseWhenUnfocused()
{
    if (m_closing || HasFocus())
        return;
    // Not inside the focus notification that brought us here.
    auto* command = new CPostedClose(m_self);
    if (!GetThreadInvoker()->Post(command, true))
        delete command;
}

// The param dialog

CGUISysParamFineEditDialog::CGUISysParamFineEditDialog(Velk::DataModel::Controls::IParamControl* control)
    : CGUISysFineEditDialogBase(m_box), m_box(nullptr), m_reconnect(this, &CGUISysParamFineEditDialog::Reconnect),
      m_control(control)
{
    if (m_control)
        m_control->GetParamConnectionEvent().AddListener(&m_reconnect);
    SetEditWidth(m_box, kEditWidth);
}

CGUISysParamFineEditDialog::~CGUISysParamFineEditDialog()
{
    DestroySystemObject();
    if (m_control)
        m_control->GetParamConnectionEvent().RemoveListener(&m_reconnect);
}

void CGUISysParamFineEditDialog::Prepare()
{
    if (m_control && m_control->GetWritableParam())
        m_box.GetControl().Connect(m_control->GetWritableParam());
}

const char* CGUISysParamFineEditDialog::GetTitleText()
{
    m_title = "";
    const Velk::DataModel::Objects::IConstParamInfo* info = m_control ? m_control->GetParamInfo() : nullptr;
    if (info) {
        m_title = info->GetName();
        const Velk::Core::CCharString display = DisplayName(*info);
        if (!display.IsEmpty())
            m_title = display;
    }
    return m_title.GetString();
}

void CGUISysParamFineEditDialog::Begin()
{
    if (m_control)
        m_control->BeginCapture();
}

void CGUISysParamFineEditDialog::Finish()
{
    // The box's own gesture ends before it lets go of the parameter.
    m_box.GetControl().EndCapture();
    m_box.GetControl().Disconnect();
    if (m_control)
        m_control->EndCapture();
}

void CGUISysParamFineEditDialog::Reconnect()
{
    Velk::DataModel::Objects::ICaptureParamObject* param = m_control ? m_control->GetWritableParam() : nullptr;
    if (param == m_box.GetControl().GetWritableParam())
        return;
    // The box's gesture ends on the parameter it began on, which may be
    // about to go.
    m_box.GetControl().EndCapture();
    if (param)
        m_box.GetControl().Connect(param);
    else
        m_box.GetControl().Disconnect();
}

// The string dialog

CGUISysStringFineEditDialog::CGUISysStringFineEditDialog(Velk::DataModel::Objects::ICaptureStringObject* string)
    : CGUISysFineEditDialogBase(m_box), m_box(string), m_string(string)
{
    ::Velk::DataModel::GUIWidgets::SetEditWidth(m_box, kEditWidth);
}

CGUISysStringFineEditDialog::~CGUISysStringFineEditDialog()
{
    DestroySystemObject();
}

void CGUISysStringFineEditDialog::SetEditWidth(int32_t width)
{
    ::Velk::DataModel::GUIWidgets::SetEditWidth(m_box, width);
}

void CGUISysStringFineEditDialog::Prepare()
{
    if (m_string)
        m_string->BeginCapture();
}

const char* CGUISysStringFineEditDialog::GetTitleText()
{
    return m_string ? m_string->GetInfo().GetName() : "";
}

void CGUISysStringFineEditDialog::Finish()
{
    if (m_string)
        m_string->EndCapture();
}

} // namespace Velk::DataModel::GUIWidgets
