#pragma once

#include "appengine/actions/CBaseCustomAction.h"
#include "audio/dsp/core/IAudioInitConfig.h"
#include "audio/plugin/hosting/IAudioProcessor.h"
#include "audio/pluginhost/core/HostingInterfaces.h"
#include "audio/pluginhost/gui/CFollowedObjects.h"
#include "audio/pluginhost/gui/HostingLookups.h"
#include "audio/pluginhost/maps/HostingTables.h"
#include "core/containers/CCharString.h"
#include "core/events/TCommand.h"
#include "core/geometry/C2DPoint.h"
#include "core/system/CCriticalSection.h"
#include "datamodel/capture/CCaptureString.h"

#include <atomic>
#include <functional>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velk::Core {
class ICommand;
class ILock;
class IMessageLog;
} // namespace Velk::Core

namespace Velk::System {
class IThreadInvoker;
}

namespace Velk::DataModel::Objects {
class CCustomPropertyDelayLoadHandler;
}

namespace Velk::DataModel::GUIWidgets {
class CGUISysStringFineEditDialog;
}

namespace Velk::AppEngine {
class CDirectoryMenuBuilder;
class CObjectDataProvider;
namespace GUIActions {
class CObjectDataReceiver;
}
} // namespace Velk::AppEngine

namespace Velk::Audio::PluginHost {

class CPluginEditorWindow;
class CGenericPluginEditor;
class IForeignPluginEditor;

// Carries one hosted parameter's capture and value events over to the GUI
// thread: the first half runs on whatever thread notifies and only posts,
// the second half runs on the GUI thread.
class CParameterListener
{
public:
    using IPluginParam = Velk::Audio::Plugin::IPluginParam;

    // Listens to param at once; invoker may be null (the second half then
    // runs on the notifying thread).
    CParameterListener(IPluginParam* param, Velk::System::IThreadInvoker* invoker);
    CParameterListener(const CParameterListener&) = delete;
    CParameterListener& operator=(const CParameterListener&) = delete;

    // Stops listening and forgets the parameter.
    virtual void Detach();
    virtual ~CParameterListener();

    // Any thread: post the GUI-thread half when enabled.
    virtual void OnCaptureBegun();
    virtual void OnValueChanged();
    virtual void OnCaptureEnded();
    // GUI thread.
    virtual void CaptureBegunOnGUIThread() {}
    virtual void ValueChangedOnGUIThread() {}
    virtual void CaptureEndedOnGUIThread() {}

    void SetEnabled(bool enabled) { m_enabled.store(enabled); }
    bool IsEnabled() const { return m_enabled.load(); }
    IPluginParam* GetParam() const { return m_param; }

protected:
    void Run(Velk::Core::ICommand& command);

    IPluginParam* m_param;
    std::atomic<bool> m_enabled {true};
    Velk::Core::TCommand<CParameterListener> m_captureBegunCommand;
    Velk::Core::TCommand<CParameterListener> m_valueChangedCommand;
    Velk::Core::TCommand<CParameterListener> m_captureEndedCommand;
    Velk::Core::TCommand<CParameterListener> m_captureBegunGUICommand;
    Velk::Core::TCommand<CParameterListener> m_valueChangedGUICommand;
    Velk::Core::TCommand<CParameterListener> m_captureEndedGUICommand;
    Velk::System::IThreadInvoker* m_invoker;
};

// The skin custom action that places one hosted VST2 or VST3 plug-in in a
// skin: it binds the custom property holding the plug-in to the skin's
// parameters, strings, mapping controls and editor window.
class CLoadAudioPluginAction : public Velk::AppEngine::CBaseCustomAction
{
public:
    using IPluginParam = Velk::Audio::Plugin::IPluginParam;
    using IParam = Velk::DataModel::ModelFaces::IParam;
    using IConstParam = Velk::DataModel::ModelFaces::IConstParam;
    using IString = Velk::DataModel::ModelFaces::IString;
    using ICustom = Velk::DataModel::ModelFaces::ICustom;
    using IConstCustom = Velk::DataModel::ModelFaces::IConstCustom;

    // Moves a skin control while its plug-in parameter moves inside a
    // gesture, over the part [min, max] of the parameter's range.
    class CMappedParameter : public CParameterListener
    {
    public:
        CMappedParameter(IPluginParam* param, IParam* control, double min, double max,
                         Velk::System::IThreadInvoker* invoker);
        void Detach() override;
        void CaptureBegunOnGUIThread() override;
        void ValueChangedOnGUIThread() override;
        void CaptureEndedOnGUIThread() override;
        IParam* GetControl() const { return m_control; }
        // Sets the control (in a capture of its own) to the parameter's
        // position through the range, outside a gesture too.
        void ShowParameter();

    private:
        double ControlValue() const;

        IParam* m_control;
        double m_min;
        double m_max;
        bool m_captured = false;
    };

    // Waits for the user to touch one plug-in parameter and assigns it to
    // the first free mapping slot.
    class CParamLearner : public CParameterListener
    {
    public:
        CParamLearner(CLoadAudioPluginAction& owner, IPluginParam* param, int32_t index,
                      Velk::System::IThreadInvoker* invoker);
        void CaptureBegunOnGUIThread() override { Learn(); }
        void ValueChangedOnGUIThread() override { Learn(); }
        void CaptureEndedOnGUIThread() override { Learn(); }
        void SetLearning(bool learning) { m_learning = learning; }
        bool IsLearning() const { return m_learning; }
        int32_t GetIndex() const { return m_index; }

    private:
        void Learn();

        CLoadAudioPluginAction& m_owner;
        int32_t m_index;
        bool m_learning = true;
    };

    // What the action hands a plug-in property value as its audio set-up.
    using CAudioSetup = Velk::Audio::DSP::CAudioInitSettings;

    // The value that marks an editor position as not stored.
    static constexpr double kNoPosition = 9999999.0;
    // The clipboard types of a copied plug-in's parameter assignments (a
    // list of parameter indexes, "itemCount" and "item0"...) and of its
    // custom name (raw text with its NUL, category "PluginName").
    static constexpr const char* kParamsMapClipboardType = "PluginParamsMap";
    static constexpr const char* kParamsMapRangesClipboardType = "PluginParamsMapRanges";

    // Takes neither service.
    CLoadAudioPluginAction(Velk::Core::ILock* guiLock, Velk::Core::ICommand* stateChangeCommand);
    ~CLoadAudioPluginAction() override;
    CLoadAudioPluginAction(const CLoadAudioPluginAction&) = delete;
    CLoadAudioPluginAction& operator=(const CLoadAudioPluginAction&) = delete;

    // Reads the skin element's attributes (creation); false with a reason
    // for a value that must not make an action.
    bool ReadAttributes(const Velk::Containers::IConstNamedAttributes& attributes, std::string& error);

    // ICustomAction: Execute shows the plug-in's context menu.
    void Execute() override;
    Velk::Core::IMessageLog* SetMessageLog(Velk::Core::IMessageLog* log) override;
    bool Connect(Velk::AppEngine::IAppModelConnect& registry) override;
    void Disconnect() override;

    // Binding the plug-in held in the property (on every change of it).
    void BindPlugin();
    void ReleasePlugin();
    // The bound instance, or null.
    IAudioPlugin* GetPluginInstance() const;
    Velk::Audio::Plugin::IAudioProcessor* GetProcessor() const;
    // The property's value as a hosted plug-in value, or null.
    IAudioPluginPropertyValue* GetPropertyValue() const;
    bool IsValueLoading() const;

    // Parameter mapping and learning.
    void ApplyParamMapping();
    void ReleaseParamMapping();
    bool ToggleParamAssignment(CParamsMappingTable& table, int32_t paramIndex);
    bool ToggleParamAssignmentInProperty(int32_t paramIndex);
    // The table the params-mapping property holds, or null.
    const CParamsMappingTable* GetMappingTable() const;
    void StartLearning();
    void StopLearning();
    void CopyPlugin();

    // Audio set-up of new plug-in values, and the I/O routing command.
    CAudioSetup GetAudioSetup() const;
    // Connects a new value to the property's metadata, the "global" objects
    // and the audio set-up.
    void PrepareNewPropertyValue(Velk::Runtime::IDynamicObject* value) const;
    void EditAudioIO();
    // Replaces the property's value by a new one of the same class, prepared
    // for this place, given the current state, then changed (one capture of
    // the property); false when nothing was replaced.
    bool RecreatePluginValue(const std::function<void(IAudioPluginPropertyValue&)>& change);

    // Names and reports.
    void UpdateNames();
    void ShowEditorOrReport(bool show, bool updateParameter);
    // The text of the load report of the current value (empty when none).
    std::string GetLoadReportText(std::string& caption) const;

    // Editor window.
    // False when the editor failed to open and nothing took its place (the
    // show-editor parameter is then back at 0).
    bool ShowEditor();
    // The generic editor made on first use; null without a generic skin.
    Velk::Audio::Plugin::IPluginEditor* GetGenericEditor(IAudioPlugin& plugin);
    // The plug-in's own editor when the editor window would show it; null
    // when the generic editor takes its place.
    Velk::Audio::Plugin::IPluginEditor* GetOwnEditorToShow(IAudioPlugin& plugin) const;
    void ReportEditorOpenFailure(IAudioPlugin& plugin, bool genericShown);
    void ShowOrHideEditor(bool show, bool updateParameter);
    void PlaceEditor();
    void CenterEditor();
    bool IsEditorShown() const;
    bool IsAlive() const;
    bool IsPositionSet() const;
    CPluginEditorWindow* GetEditorWindow() const { return m_editorWindow.get(); }

    // Undo tracking.
    void ToggleUndoTracking();
    bool IsUndoTracked() const;

    // Read-only views for the commands and tests.
    int32_t GetMappingIndex() const { return m_mappingIndex; }
    bool IsCopyPasteEnabled() const { return m_copyPasteEnabled; }
    const Velk::Core::CCharString& GetNoPluginString() const { return m_noPluginString; }
    const Velk::Core::CCharString& GetSampleRateParamId() const { return m_sampleRateParamId; }
    const Velk::Core::CCharString& GetMaxBlockSizeParamId() const { return m_maxBlockSizeParamId; }
    const Velk::Core::CCharString& GetGenericEditorSkinPath() const { return m_genericEditorSkinPath; }
    void SetGenericEditorSkinPath(const char* path) { m_genericEditorSkinPath = path ? path : ""; }
    // The string the preset folder menu writes its chosen file into.
    Velk::DataModel::Objects::CCaptureString& GetChosenFileString() { return m_chosenFileString; }
    const std::vector<Velk::Core::CCharString>& GetMappingParamIds() const { return m_mappingParamIds; }
    const std::vector<Velk::Core::CCharString>& GetMidiInputPorts() const { return m_midiInputPorts; }
    const std::vector<Velk::Core::CCharString>& GetMidiOutputPorts() const { return m_midiOutputPorts; }
    CPluginHolder* GetBoundHolder() const { return m_holder; }
    size_t GetMappedParameterCount() const { return m_mappedParams.size(); }
    size_t GetLearnerCount() const { return m_learners.size(); }
    const CParamLearner* GetLearner(size_t index) const
    {
        return index < m_learners.size() ? m_learners[index].get() : nullptr;
    }
    bool IsMappingPending() const { return m_mappingPending; }
    // The preset folder menu shared with the actions described alike, or null.
    Velk::AppEngine::CDirectoryMenuBuilder* GetDirectoryMenu() const;
    int32_t GetCaptureCounter() const;
    bool IsLearningOn() const { return m_learningFlag; }
    void SetLearningOn(bool on) { m_learningFlag = on; }

    // User interface: menu, dialogs and commands
    // The context menu: built from the slot's current state each time and
    // shown at the cursor for the skin widget.
    void ShowPluginMenu();
    // The menu as ShowPluginMenu shows it (LoadAudioPluginActionMenu.h); null
    // when the plug-in property or the sample-rate parameter is not bound.
    class CPluginMenu;
    std::unique_ptr<CPluginMenu> BuildPluginMenu();
    // The argument of the MIDI input entries: port -1 is every port, channel
    // 0 all channels.
    struct MIDIInSpec
    {
        int32_t port = -1;
        int32_t channel = 0;
    };
    // Longest preset and parameter lists shown, and the group size beyond 20.
    static constexpr int32_t kMaxMenuEntries = 8000;
    static constexpr int32_t kMenuGroupSize = 20;

    // File dialogs and relocation.
    void LoadVSTPlugin();
    void LoadVST3Plugin();
    void OpenPluginFile(const char* kind, const char* pattern, const char* initialFolder);
    void LoadPresetFile();
    void SavePresetFile();
    void RelocateVSTPlugin();
    void RelocateVST3Plugin();
    // The plug-in folders offered by "Load VST..." (the path string's list,
    // else the default folders), empty entries dropped.
    std::vector<std::string> GetVSTFolderList() const;
    const std::string& GetLastPresetPath() const { return m_lastPresetPath; }
    // "<extension>_file_loader" for a chosen file (lower case, without the
    // dot); empty when the extension has fewer than two characters.
    static std::string PluginLoaderName(const char* path);
    // The save dialog's default extension from a handler's pattern.
    static std::string DefaultExtensionOf(const char* pattern);

    // Settings commands.
    void ToggleBypass();
    void ToggleInfiniteTail();
    void ToggleAutoScaleEditor();
    void SetOversamplingRatio(double ratio);
    void SetOversamplingQuality(int32_t quality);
    void RemovePlugin();
    void RenamePlugin();
    void SelectColor();
    void CutPlugin();
    // The byte a colour parameter's value opens the colour dialog with.
    static int ColorByte(double value);

    // Paste and parameter assignment commands.
    void PastePlugin();
    void PastePluginWithMap();
    void MapAllParams();
    void ToggleParamAssignmentCommand(int32_t paramIndex);
    void ToggleLearnMode();
    // Longest "PluginParamsMap" list taken from a clipboard.
    static constexpr int32_t kMaxPastedParams = 65536;

    // MIDI routing commands.
    void AddMIDIInput(MIDIInSpec spec);
    void RemoveMIDIInput(MIDIInSpec spec);
    void AddMIDIOutput(int32_t port);
    void RemoveMIDIOutput(int32_t port);

private:
    std::string m_lastPresetPath;
    Velk::Core::C2DPoint m_menuPoint;

public:
    // End of the user interface block

private:
    friend class CParamLearner;

    // Member functions of the command table.
    void OnPluginPropertyChanged();
    void OnParamMappingChanged();
    void OnCustomNameChanged();
    void OnTrackUndoParamChanged();
    void OnAliveChanged();
    void OnBypassParamChanged();
    void OnShowEditorParamChanged();
    void OnEditorPositionChanged();
    void OnWidgetWindowChanged();
    void OnWidgetShownChanged();
    void OnWidgetShown();
    void OnWidgetHidden();
    void OnProcessorBypassChanged();
    void ReadBackBypass();
    void OnPluginParamCaptureBegun();
    void OnPluginParamValueChanged();
    void OnPluginParamCaptureEnded();
    void RunStateChangeCommand();
    void SignalEndOfGesture();
    void OnFileChosen();
    void OnValueLoaded();
    void OnEditorClosed();
    void OnEditorMoved();
    void PollBypass();

    // Helpers.
    // Runs a member function now on the GUI thread, else posts it; a post
    // that comes after the action has gone runs nothing.
    enum EPosted { kPostedBypassReadBack, kPostedStateChange, kPostedEndOfGesture, kPostedCount };
    void RunOnGUIThread(EPosted work);
    void RunPosted(EPosted work);
    void CloseEditorWindow();
    void ApplyOrDeferMapping();
    void ApplyAlwaysOnTop();
    void DestroyListener(std::unique_ptr<CParameterListener> listener);
    void SetParamInCapture(IParam* param, double value);
    void SetStringInCapture(IString* string, const char* text);
    void SetMessage(const char* text);
    void RegisterListeners();
    void UnregisterListeners();
    // Follows every object kept (a collection item's may go while the
    // action lives), and what a change told means for the plug-in.
    void FollowObjects(Velk::AppEngine::IAppModelConnect& registry);
    void OnFollowedChanged();
    void SetExtraObject(Velk::Runtime::IDynamicObject* extra);
    // The save-dialog and load actions and the shared folder menu of the
    // "load_save_" attributes.
    void CreateLoadSaveActions(const Velk::Containers::IConstNamedAttributes& attributes);
    // Forgets the process-wide folder menu registered under key.
    static void ReleaseSharedDirectoryMenu(const std::string& key);

    // 1. Configuration.
    Velk::Core::CCharString m_pluginPropertyId;
    Velk::Core::CCharString m_sampleRateParamId;
    Velk::Core::CCharString m_maxBlockSizeParamId;
    Velk::Core::CCharString m_nameStringId;
    Velk::Core::CCharString m_customNameStringId;
    Velk::Core::CCharString m_errorParamId;
    Velk::Core::CCharString m_bypassParamId;
    Velk::Core::CCharString m_showEditorParamId;
    Velk::Core::CCharString m_editorHPositionParamId;
    Velk::Core::CCharString m_editorVPositionParamId;
    Velk::Core::CCharString m_loadedParamId;
    Velk::Core::CCharString m_trackUndoParamId;
    Velk::Core::CCharString m_colorId;
    Velk::Core::CCharString m_alwaysOnTopParamId;
    Velk::Core::CCharString m_vstPathStringId;
    Velk::Core::CCharString m_messageStringId;
    Velk::Core::CCharString m_paramMappingPropertyId;
    Velk::Core::CCharString m_midiRoutingPropertyId;
    Velk::Core::CCharString m_copyPasteExtraObjectId;
    Velk::Core::CCharString m_noPluginString;
    int32_t m_mappingIndex = -1;
    bool m_copyPasteEnabled = true;
    Velk::Core::CCharString m_genericEditorSkinPath;
    Velk::Core::CCharString m_displayPrefix;
    std::vector<Velk::Core::CCharString> m_mappingParamIds;
    std::vector<Velk::Core::CCharString> m_mappingNameStringIds;
    std::vector<Velk::Core::CCharString> m_mappingEnableParamIds;
    std::vector<Velk::Core::CCharString> m_midiInputPorts;
    std::vector<Velk::Core::CCharString> m_midiOutputPorts;

    // 2. Services.
    Velk::Core::ILock* m_guiLock;
    Velk::Core::ICommand* m_stateChangeCommand;
    Velk::System::IThreadInvoker* m_invoker = nullptr;

    // 3. Bound model objects.
    ICustom* m_pluginProperty = nullptr;
    IConstCustom* m_constPluginProperty = nullptr;
    IString* m_nameString = nullptr;
    IString* m_customNameString = nullptr;
    IParam* m_errorParam = nullptr;
    IParam* m_loadedParam = nullptr;
    IParam* m_bypassParam = nullptr;
    IParam* m_showEditorParam = nullptr;
    IParam* m_editorHPositionParam = nullptr;
    IParam* m_editorVPositionParam = nullptr;
    IParam* m_trackUndoParam = nullptr;
    IConstParam* m_alwaysOnTopParam = nullptr;
    IString* m_vstPathString = nullptr;
    IString* m_messageString = nullptr;
    IParam* m_colorParams[3] = {nullptr, nullptr, nullptr};
    ICustom* m_paramMappingProperty = nullptr;
    ICustom* m_midiRoutingProperty = nullptr;
    IConstParam* m_sampleRateParam = nullptr;
    IConstParam* m_maxBlockSizeParam = nullptr;
    IConstParam* m_connectedInputsParam = nullptr;
    IConstParam* m_connectedOutputsParam = nullptr;
    IConstParam* m_inputBussesParam = nullptr;
    IConstParam* m_outputBussesParam = nullptr;
    IConstParam* m_aliveParam = nullptr;
    IConstParam* m_zoomParam = nullptr;
    Velk::GUI::IWidget* m_widget = nullptr;
    Velk::Runtime::INamedObjectsFactory* m_globalFactory = nullptr;
    // What "global" offers new plug-in values as their preferences.
    Velk::Audio::Plugin::IPreferences* m_globalPreferences = nullptr;
    std::vector<IParam*> m_mappingParams;
    std::vector<IParam*> m_mappingEnableParams;
    std::vector<IString*> m_mappingNameStrings;

    // 4. Hosted plug-in state.
    CPluginHolder* m_holder = nullptr;
    std::unique_ptr<CPluginEditorWindow> m_editorWindow;
    std::unique_ptr<CGenericPluginEditor> m_genericEditor;
    // The plug-in's own editor failed to open: the generic one stands in.
    bool m_ownEditorFailed = false;
    Velk::Core::ICommand* m_bypassPollTimer = nullptr;
    int32_t m_captureCounter = 0;
    bool m_changedDuringCapture = false;
    bool m_trackUndo = true;
    bool m_mappingPending = false;
    bool m_learningFlag = false;
    bool m_followShowEditor = true;
    std::unique_ptr<Velk::DataModel::GUIWidgets::CGUISysStringFineEditDialog> m_customNameDialog;
    Velk::Core::C2DPoint m_customNameDialogPosition;
    Velk::Core::CCharString m_messageBuffer;
    bool m_ignorePositionChanges = false;
    bool m_widgetShown = false;
    // What a change of the followed objects asks for once it is told.
    bool m_followedPlugin = false;
    bool m_followedMapping = false;

    // 5. Parameter mapping state.
    std::vector<std::unique_ptr<CMappedParameter>> m_mappedParams;
    std::vector<std::unique_ptr<CParamLearner>> m_learners;

    // 6. Owned sub-objects.
    mutable Velk::System::CCriticalSection m_counterSection {Velk::System::ELockKind::PluginHosting};
    std::unique_ptr<Velk::DataModel::Objects::CCustomPropertyDelayLoadHandler> m_delayLoadHandler;
    Velk::DataModel::Objects::CCaptureString m_chosenFileString;
    std::unique_ptr<Velk::AppEngine::ICustomAction> m_saveDialogAction;
    std::unique_ptr<Velk::AppEngine::ICustomAction> m_loadAction;
    std::string m_directoryMenuKey;
    Velk::Core::IRefCountItem<Velk::AppEngine::CDirectoryMenuBuilder*>* m_directoryMenu = nullptr;
    std::string m_directoryMenuFolder;
    std::unique_ptr<Velk::AppEngine::CObjectDataProvider> m_extraDataProvider;
    std::unique_ptr<Velk::AppEngine::GUIActions::CObjectDataReceiver> m_extraDataReceiver;

    // What posted runs reach the action through (outlives it until the
    // invoker has run every earlier post).
    struct SPostTarget;
    SPostTarget* m_postTarget;
    Velk::System::IThreadInvoker* m_postInvoker = nullptr;

    // 7. Member commands.
    using Command = Velk::Core::TCommand<CLoadAudioPluginAction>;
    Command m_pluginPropertyChangedCommand {this, &CLoadAudioPluginAction::OnPluginPropertyChanged};
    Command m_paramMappingChangedCommand {this, &CLoadAudioPluginAction::OnParamMappingChanged};
    Command m_customNameChangedCommand {this, &CLoadAudioPluginAction::OnCustomNameChanged};
    Command m_trackUndoChangedCommand {this, &CLoadAudioPluginAction::OnTrackUndoParamChanged};
    Command m_aliveChangedCommand {this, &CLoadAudioPluginAction::OnAliveChanged};
    Command m_bypassParamChangedCommand {this, &CLoadAudioPluginAction::OnBypassParamChanged};
    Command m_showEditorChangedCommand {this, &CLoadAudioPluginAction::OnShowEditorParamChanged};
    Command m_editorPositionChangedCommand {this, &CLoadAudioPluginAction::OnEditorPositionChanged};
    Command m_widgetWindowChangedCommand {this, &CLoadAudioPluginAction::OnWidgetWindowChanged};
    Command m_widgetShownChangedCommand {this, &CLoadAudioPluginAction::OnWidgetShownChanged};
    Command m_processorBypassChangedCommand {this, &CLoadAudioPluginAction::OnProcessorBypassChanged};
    Command m_readBackBypassCommand {this, &CLoadAudioPluginAction::ReadBackBypass};
    Command m_paramCaptureBegunCommand {this, &CLoadAudioPluginAction::OnPluginParamCaptureBegun};
    Command m_paramValueChangedCommand {this, &CLoadAudioPluginAction::OnPluginParamValueChanged};
    Command m_paramCaptureEndedCommand {this, &CLoadAudioPluginAction::OnPluginParamCaptureEnded};
    Command m_stateChangeRunCommand {this, &CLoadAudioPluginAction::RunStateChangeCommand};
    Command m_endOfGestureCommand {this, &CLoadAudioPluginAction::SignalEndOfGesture};
    Command m_fileChosenCommand {this, &CLoadAudioPluginAction::OnFileChosen};
    Command m_valueLoadedCommand {this, &CLoadAudioPluginAction::OnValueLoaded};
    Command m_editorClosedCommand {this, &CLoadAudioPluginAction::OnEditorClosed};
    Command m_editorMovedCommand {this, &CLoadAudioPluginAction::OnEditorMoved};
    Command m_bypassPollCommand {this, &CLoadAudioPluginAction::PollBypass};

    // 8. Last: stopped before the commands go.
    CFollowedObjects m_followed;
};

} // namespace Velk::Audio::PluginHost
