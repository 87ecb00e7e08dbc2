#pragma once

// The context menus of the MIDI-controllable parameters and triggerable
// actions, and the command that opens a trigger's set-up dialog directly.
// GUI thread only; each menu choice is one gesture on the skin.
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"
#include "audio/plugin/gui/dialogs/CGUIActionTriggerSetupDialog.h"
#include "audio/plugin/gui/dialogs/CGUIControlSetupDialog.h"
#include "audio/plugin/gui/dialogs/CMIDILearner.h"
#include "audio/plugin/gui/dialogs/CMIDITriggerLearner.h"
#include "core/events/ICommand.h"
#include "core/events/TCommand.h"

#include <memory>
#include <string>

namespace Velk::Core {
class ICapture;
template <class T>
class TIValue;
} // namespace Velk::Core
namespace Velk::GUI {
class IWidget;
}
namespace Velk::DataModel::Objects {
class IConstParamInfo;
}

namespace Velk::Audio::Plugin {

// The menu of one parameter: "MIDI Learn", "MIDI Unlearn", automation (or a
// separator), "Control Settings..." and, when there is an "all controls"
// command, "All Controls Settings...".
class CAudioPluginSkinGUI::CMIDIAutomSetupMenuCommand : public Velk::Core::ICommand
{
public:
    // Menu positions.
    enum EItem { kLearn, kUnlearn, kAutomation, kSettings, kAllSettings };

    // Nothing is owned; everything must outlive the command. The state
    // listener and the use-global flag may be null.
    CMIDIAutomSetupMenuCommand(Velk::GUI::IWidget* parent, IMIDICCSetting* setting, const IConstMIDICCMessage* source,
                               const Velk::DataModel::Objects::IConstParamInfo* description,
                               Velk::Core::ICapture* capture, Velk::Core::ICommand* stateListener,
                               Velk::Core::TIValue<bool>* useGlobal, bool output,
                               Velk::Core::ICommand* allControlsCommand, bool automationShown = true);
    ~CMIDIAutomSetupMenuCommand() override;
    CMIDIAutomSetupMenuCommand(const CMIDIAutomSetupMenuCommand&) = delete;
    CMIDIAutomSetupMenuCommand& operator=(const CMIDIAutomSetupMenuCommand&) = delete;

    void Execute() override;
    // What choosing a position does (the menu's answer).
    void Choose(int position);

    bool IsLearning() const { return m_learner != nullptr; }
    CGUIControlSetupDialog* GetDialog() const { return m_dialog.get(); }
    IMIDICCSetting* GetSetting() const { return m_setting; }

private:
    void StopLearning() { m_learner.reset(); }
    void ClearUseGlobal();
    void OnDialogGesture();
    void ShowDialog();

    Velk::GUI::IWidget* m_parent;
    IMIDICCSetting* m_setting;
    const IConstMIDICCMessage* m_source;
    const Velk::DataModel::Objects::IConstParamInfo* m_description;
    Velk::Core::ICapture* m_capture;
    Velk::Core::ICommand* m_stateListener;
    Velk::Core::TIValue<bool>* m_useGlobal;
    bool m_output;
    std::unique_ptr<CMIDILearner> m_learner;
    std::unique_ptr<CGUIControlSetupDialog> m_dialog;
    Velk::Core::ICommand* m_allControlsCommand;
    Velk::Core::TCommand<CMIDIAutomSetupMenuCommand> m_gestureListener;
    bool m_automationShown;
    // Where the menu opened: the dialog shows there.
    Velk::Core::C2DPoint m_menuPoint;
};

// Opens a trigger's set-up dialog centred over the window, without a menu;
// the trigger's menu below adds learning and opens the same dialog.
class CAudioPluginSkinGUI::CMIDITriggerSetupDialogCommand : public Velk::Core::ICommand
{
public:
    CMIDITriggerSetupDialogCommand(Velk::GUI::IWidget* parent, IMIDIActionTriggerSetting* setting,
                                   const IConstMIDICCMessage* source, const char* actionName,
                                   Velk::Core::ICapture* capture, Velk::Core::ICommand* stateListener);
    ~CMIDITriggerSetupDialogCommand() override;
    CMIDITriggerSetupDialogCommand(const CMIDITriggerSetupDialogCommand&) = delete;
    CMIDITriggerSetupDialogCommand& operator=(const CMIDITriggerSetupDialogCommand&) = delete;

    void Execute() override;

    CGUIActionTriggerSetupDialog* GetDialog() const { return m_dialog.get(); }

protected:
    // The dialog, made on first use, with its native window owned by the parent.
    CGUIActionTriggerSetupDialog& OpenDialog();

    Velk::GUI::IWidget* m_parent;
    IMIDIActionTriggerSetting* m_setting;
    const IConstMIDICCMessage* m_source;
    std::string m_name;
    Velk::Core::ICapture* m_capture;
    std::unique_ptr<CGUIActionTriggerSetupDialog> m_dialog;
    Velk::Core::ICommand* m_stateListener;
};

// The menu of one triggerable action: "MIDI Learn", "MIDI Unlearn",
// "Control Settings...".
class CAudioPluginSkinGUI::CMIDITriggerSetupMenuCommand : public CAudioPluginSkinGUI::CMIDITriggerSetupDialogCommand
{
public:
    enum EItem { kLearn, kUnlearn, kSettings };

    using CMIDITriggerSetupDialogCommand::CMIDITriggerSetupDialogCommand;
    ~CMIDITriggerSetupMenuCommand() override;

    void Execute() override;
    void Choose(int position);

    bool IsLearning() const { return m_learner != nullptr; }

private:
    std::unique_ptr<CMIDITriggerLearner> m_learner;
    Velk::Core::C2DPoint m_menuPoint;
};

} // namespace Velk::Audio::Plugin
