// The control context menus, the MIDI learn they start and the set-up
// dialogs they open.
#include "audio/plugin/gui/PluginGUIControlMenus.h"

#include "appengine/access/ActionClasses.h"

#include "appengine/factory/ModelLookups.h"
#include "appengine/model/CSkinModel.h"
#include "audio/plugin/gui/dialogs/IMIDICCSetting.h"
#include "core/events/IEventProvider.h"
#include "datamodel/capture/ICapture.h"
#include "datamodel/capture/TIValue.h"
#include "gui/core/IWidget.h"
#include "gui/windows/CenterWindow.h"
#include "gui/windows/GUIUtilities.h"
#include "gui/windows/Menus.h"
#include "platform/win32/WinUser.h"

namespace Velk::Audio::Plugin {

namespace {

using Self = CAudioPluginSkinGUI;

// One user gesture on the skin for the time of a scope.
class CGesture
{
public:
    explicit CGesture(Velk::Core::ICapture* capture) : m_capture(capture)
    {
        if (m_capture)
            m_capture->BeginCapture();
    }
    ~CGesture()
    {
        if (m_capture)
            m_capture->EndCapture();
    }
    CGesture(const CGesture&) = delete;
    CGesture& operator=(const CGesture&) = delete;

private:
    Velk::Core::ICapture* m_capture;
};

Velk::Core::C2DPoint MousePosition()
{
    return Velk::GUI::GetMouseScreenPosition();
}

// The top-level window of the widget that owns the dialogs.
HWND OwnerWindow(Velk::GUI::IWidget* parent)
{
    HWND window = parent ? parent->GetHandle() : nullptr;
    HWND root = window ? GetAncestor(window, GA_ROOT) : nullptr;
    return root ? root : window;
}

int Track(Velk::GUI::CPopupMenu& menu, Velk::GUI::IWidget* parent, const Velk::Core::C2DPoint& point)
{
    return parent ? menu.TrackFor(parent, point) : menu.Track(nullptr, point);
}

// Creates the native window on first use (or after a close), owned by the
// plug-in window, and brings it up above the others.
template <class TDialog>
void BringUp(TDialog& dialog, Velk::GUI::IWidget* parent)
{
    if (!dialog.IsCreated()) {
        dialog.Show(false);
        dialog.Create(OwnerWindow(parent));
    }
    dialog.SetTopMost();
}

// Shows a dialog and makes it active: one already open comes forward, so
// that the next key (Alt+F4, Escape) is its own.
template <class TDialog>
void ShowActive(TDialog& dialog)
{
    dialog.Show(true);
    if (dialog.IsCreated())
        SetForegroundWindow(dialog.GetHandle());
}

// Shows a dialog at the mouse point its menu opened at, moved inside the
// monitor's work area where it would cross an edge.
template <class TDialog>
void ShowAtMenuPoint(TDialog& dialog, const Velk::Core::C2DPoint& point)
{
    dialog.SetPosition(point);
    if (dialog.IsCreated())
        Velk::GUI::Win32::KeepWindowOnMonitor(dialog.GetHandle());
    ShowActive(dialog);
}

} // namespace

Velk::Core::ICommand* CAudioPluginSkinGUI::GetControlSetupCommand(const char* id) const
{
    auto& gui = const_cast<CAudioPluginSkinGUI&>(*this);
    auto* action = Velk::AppEngine::FindTypedObject<Velk::DataModel::Objects::IConstAction>(
        gui.m_SkinWidget.GetSkinData().GetModel().GetObjectsDictionary(), id, false);
    // The skin reaches it through its class's gate.
    if (auto* classed = dynamic_cast<Velk::AppEngine::CClassedAction*>(action))
        action = &classed->GetAction();
    auto* owned = dynamic_cast<Velk::DataModel::Objects::CAction*>(action);
    return owned ? owned->GetCommand() : nullptr;
}

CAudioPluginSkinGUI::CMIDITriggerSetupDialogCommand*
CAudioPluginSkinGUI::GetMIDINavigationCommand(EMIDINavigation which) const
{
    Velk::DataModel::Objects::CAction* action = m_MIDINavigation[which].get();
    return action ? dynamic_cast<CMIDITriggerSetupDialogCommand*>(action->GetCommand()) : nullptr;
}

// The parameter menu

Self::CMIDIAutomSetupMenuCommand::CMIDIAutomSetupMenuCommand(
    Velk::GUI::IWidget* parent, IMIDICCSetting* setting, const IConstMIDICCMessage* source,
    const Velk::DataModel::Objects::IConstParamInfo* description, Velk::Core::ICapture* capture,
    Velk::Core::ICommand* stateListener, Velk::Core::TIValue<bool>* useGlobal, bool output,
    Velk::Core::ICommand* allControlsCommand, bool automationShown)
    : m_parent(parent)
    , m_setting(setting)
    , m_source(source)
    , m_description(description)
    , m_capture(capture)
    , m_stateListener(stateListener)
    , m_useGlobal(useGlobal)
    , m_output(output)
    , m_allControlsCommand(allControlsCommand)
    , m_gestureListener(this, &CMIDIAutomSetupMenuCommand::OnDialogGesture)
    , m_automationShown(automationShown)
{
    if (m_stateListener) {
        m_setting->GetChangeEventProvider().AddListener(m_stateListener);
        if (m_useGlobal)
            m_useGlobal->GetValueChangedEventProvider().AddListener(m_stateListener);
    }
}

Self::CMIDIAutomSetupMenuCommand::~CMIDIAutomSetupMenuCommand()
{
    if (m_stateListener) {
        m_setting->GetChangeEventProvider().RemoveListener(m_stateListener);
        if (m_useGlobal)
            m_useGlobal->GetValueChangedEventProvider().RemoveListener(m_stateListener);
    }
    m_learner.reset();
    if (m_dialog)
        m_dialog->GetGestureEvents()->RemoveListener(&m_gestureListener);
    m_dialog.reset();
}

void Self::CMIDIAutomSetupMenuCommand::Execute()
{
    CGesture gesture(m_capture);
    Velk::GUI::CPopupMenu menu;
    menu.AddTextItem("MIDI Learn", nullptr);
    menu.AddTextItem("MIDI Unlearn", nullptr);
    if (m_automationShown)
        menu.AddTextItem(m_output ? "Enable Automation Output" : "Enable Automation", nullptr);
    else
        menu.AddSeparator();
    menu.AddTextItem(m_output ? "Control Output Settings..." : "Control Settings...", nullptr);
    if (m_allControlsCommand)
        menu.AddTextItem(m_output ? "All Controls Output Settings..." : "All Controls Settings...", nullptr);
    menu.SetItemChecked(kLearn, m_learner != nullptr);
    if (m_automationShown) {
        menu.SetItemChecked(kAutomation, m_setting->IsAutomationEnabled());
        menu.EnableItem(kAutomation, m_output);
    }
    m_menuPoint = MousePosition();
    Choose(Track(menu, m_parent, m_menuPoint));
}

void Self::CMIDIAutomSetupMenuCommand::Choose(int position)
{
    switch (position) {
    case kLearn:
        if (m_learner) {
            StopLearning();
            break;
        }
        m_learner = std::make_unique<CMIDILearner>(m_source, m_setting, false);
        m_learner->Enable(true);
        if (m_useGlobal)
            m_useGlobal->SetValue(false);
        m_setting->SetMIDIEnabled(true);
        break;
    case kUnlearn:
        StopLearning();
        m_setting->SetMIDIEnabled(false);
        break;
    case kAutomation:
        // A disabled item: inputs show the state only.
        if (!m_automationShown || !m_output)
            break;
        if (m_useGlobal)
            m_useGlobal->SetValue(false);
        m_setting->SetAutomationEnabled(!m_setting->IsAutomationEnabled());
        break;
    case kSettings:
        ShowDialog();
        break;
    case kAllSettings:
        if (m_allControlsCommand)
            m_allControlsCommand->Execute();
        break;
    default:
        break;
    }
}

void Self::CMIDIAutomSetupMenuCommand::ShowDialog()
{
    if (!m_dialog) {
        m_dialog = std::make_unique<CGUIControlSetupDialog>(m_setting, m_source, m_description, m_capture, m_output);
        m_dialog->GetGestureEvents()->AddListener(&m_gestureListener);
    }
    BringUp(*m_dialog, m_parent);
    ShowAtMenuPoint(*m_dialog, m_menuPoint);
}

void Self::CMIDIAutomSetupMenuCommand::OnDialogGesture()
{
    if (!m_useGlobal)
        return;
    CGesture gesture(m_capture);
    m_useGlobal->SetValue(false);
}

// The trigger dialog without a menu

Self::CMIDITriggerSetupDialogCommand::CMIDITriggerSetupDialogCommand(Velk::GUI::IWidget* parent,
                                                                     IMIDIActionTriggerSetting* setting,
                                                                     const IConstMIDICCMessage* source,
                                                                     const char* actionName,
                                                                     Velk::Core::ICapture* capture,
                                                                     Velk::Core::ICommand* stateListener)
    : m_parent(parent)
    , m_setting(setting)
    , m_source(source)
    , m_name(actionName ? actionName : "")
    , m_capture(capture)
    , m_stateListener(stateListener)
{
    if (m_stateListener)
        m_setting->GetChangeEventProvider().AddListener(m_stateListener);
}

Self::CMIDITriggerSetupDialogCommand::~CMIDITriggerSetupDialogCommand()
{
    m_dialog.reset();
    if (m_stateListener)
        m_setting->GetChangeEventProvider().RemoveListener(m_stateListener);
}

CGUIActionTriggerSetupDialog& Self::CMIDITriggerSetupDialogCommand::OpenDialog()
{
    if (!m_dialog)
        m_dialog = std::make_unique<CGUIActionTriggerSetupDialog>(m_setting, m_source, m_name.c_str(), m_capture);
    BringUp(*m_dialog, m_parent);
    return *m_dialog;
}

void Self::CMIDITriggerSetupDialogCommand::Execute()
{
    CGUIActionTriggerSetupDialog& dialog = OpenDialog();
    if (dialog.IsCreated())
        Velk::GUI::Win32::CenterWindow(dialog.GetHandle(), OwnerWindow(m_parent));
    ShowActive(dialog);
}

// The trigger menu

Self::CMIDITriggerSetupMenuCommand::~CMIDITriggerSetupMenuCommand()
{
    m_learner.reset();
}

void Self::CMIDITriggerSetupMenuCommand::Execute()
{
    CGesture gesture(m_capture);
    Velk::GUI::CPopupMenu menu;
    menu.AddTextItem("MIDI Learn", nullptr);
    menu.AddTextItem("MIDI Unlearn", nullptr);
    menu.AddTextItem("Control Settings...", nullptr);
    menu.SetItemChecked(kLearn, m_learner != nullptr);
    m_menuPoint = MousePosition();
    Choose(Track(menu, m_parent, m_menuPoint));
}

void Self::CMIDITriggerSetupMenuCommand::Choose(int position)
{
    switch (position) {
    case kLearn:
        if (m_learner) {
            m_learner.reset();
            break;
        }
        m_learner = std::make_unique<CMIDITriggerLearner>(m_source, m_setting, false);
        m_learner->Enable(true);
        m_setting->SetMIDIEnabled(true);
        break;
    case kUnlearn:
        m_learner.reset();
        m_setting->SetMIDIEnabled(false);
        break;
    case kSettings: {
        ShowAtMenuPoint(OpenDialog(), m_menuPoint);
        break;
    }
    default:
        break;
    }
}

} // namespace Velk::Audio::Plugin
