// Loading one skin file: the constants, the pre-parse, the actions and values
// the skin uses, the plug-in's model, then the load itself.
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"

#include "appengine/access/ActionClasses.h"
#include "appengine/access/CSkinAuthority.h"
#include "appengine/actions/ContentAccess.h"
#include "appengine/wrappers/TCaptureValueWrapper.h"
#include "audio/plugin/core/IAudioPluginDataPath.h"
#include "audio/plugin/core/IAudioPluginModel.h"
#include "audio/plugin/core/IMIDIController.h"
#include "audio/plugin/core/IPresetsManager.h"
#include "audio/plugin/gui/PluginGUIControlMenus.h"
#include "audio/plugin/gui/dialogs/CConstMIDICCMessageTimerProxy.h"
#include "audio/plugin/gui/publishing/PluginConstants.h"
#include "audio/plugin/gui/publishing/PluginModelPublishing.h"
#include "core/files/CFilePath.h"
#include "core/files/ConfinedFiles.h"
#include "core/containers/IVector.h"
#include "core/files/CSearchPathList.h"
#include "datamodel/objects/CParamValueToText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace Velk::Audio::Plugin {

namespace {

using Self = CAudioPluginSkinGUI;
using Velk::DataModel::DefaultGetValueConverter;
using Velk::DataModel::Objects::CParamInfo;
using Velk::DataModel::Objects::CStringInfo;
using Velk::DataModel::Objects::IConstParamInfo;
using Velk::DataModel::Objects::IConstStringInfo;
using StringConverter = DefaultGetValueConverter<const char*, const char*, const char*>;
using ConstString = Velk::DataModel::TConstCaptureValueWrapper<Self, IConstStringInfo, CStringInfo, const char*, StringConverter>;
using String = Velk::DataModel::TCaptureValueWrapper<Self, IConstStringInfo, CStringInfo, const char*, const char*,
                                                     StringConverter>;
using ConstBool =
    Velk::DataModel::TConstCaptureValueWrapper<Self, IConstParamInfo, CParamInfo, bool, DefaultGetValueConverter<bool, double, double>>;
using Double = Velk::DataModel::TCaptureValueWrapper<Self, IConstParamInfo, CParamInfo, double, double,
                                                     DefaultGetValueConverter<double, double, double>>;

// The fixed action identifiers in the order they are bound, with the
// condition of each.
enum class ECondition { Always, Undo, Redo, Presets, ControlSetup };
struct SFixedBinding
{
    const char* id;
    int action; // -1: Undo or Redo
    ECondition condition;
};
constexpr SFixedBinding kFixedBindings[] = {
    {"OpenMenu", Self::kOpenMenu, ECondition::Always},
    {"OpenPresetsMenu", Self::kOpenPresetsMenu, ECondition::Always},
    {"DisplayAbout", Self::kDisplayAbout, ECondition::Always},
    {"OpenManual", Self::kOpenManual, ECondition::Always},
    {"OpenWebsite", Self::kOpenWebsite, ECondition::Always},
    {"OpenPresetSettings", Self::kOpenPresetSettings, ECondition::Always},
    {"OpenGlobalSettings", Self::kOpenGlobalSettings, ECondition::Always},
    {"Undo", -1, ECondition::Undo},
    {"Redo", -1, ECondition::Redo},
    {"LoadPreset", Self::kLoadPreset, ECondition::Presets},
    {"SavePreset", Self::kSavePreset, ECondition::Presets},
    {"SaveCurrentPreset", Self::kSaveCurrentPreset, ECondition::Presets},
    {"RevertCurrentPreset", Self::kRevertCurrentPreset, ECondition::Presets},
    {"SaveAsDefaultPreset", Self::kSaveAsDefaultPreset, ECondition::Presets},
    {"NextPreset", Self::kNextPreset, ECondition::Presets},
    {"PreviousPreset", Self::kPreviousPreset, ECondition::Presets},
};

// What the product's actions that skins bind do, by the identifiers and
// factory names published to skins. Saves, preset loads, undo and the
// settings dialogs change what the user owns: a skin runs them only in
// answer to a click or key given to its window.
std::vector<Velk::AppEngine::SActionClassRow> ProductActionClassRows()
{
    using namespace Velk::AppEngine::ActionClass;
    return {
        {"OpenMenu", kOpensDialog},
        {"OpenPresetsMenu", kOpensDialog},
        {"DisplayAbout", kOpensDialog},
        {"OpenManual", kOpensDocument},
        {"OpenWebsite", kOpensDocument},
        // The settings persist when the dialog ends with "Ok".
        {"OpenPresetSettings", kOpensDialog | kWritesUserFiles},
        {"OpenGlobalSettings", kOpensDialog | kWritesUserFiles},
        // An undo from a timer would take back the user's edits unasked.
        {"Undo", kChangesProductState},
        {"Redo", kChangesProductState},
        {"LoadPreset", kOpensDialog | kChangesProductState},
        {"SavePreset", kOpensDialog | kWritesUserFiles},
        {"SaveCurrentPreset", kWritesUserFiles},
        {"RevertCurrentPreset", kChangesProductState},
        {"SaveAsDefaultPreset", kWritesUserFiles},
        {"NextPreset", kChangesProductState},
        {"PreviousPreset", kChangesProductState},
        {"Show_*_ControlSetup", kOpensDialog | kWritesUserFiles},
        {"Show_AllControls_Setup", kOpensDialog | kWritesUserFiles},
        {"gui.Reload", kMayTakeLong},
        // The product's action factories.
        {"LoadPresetFile", kChangesProductState | kReadsFiles},
        {"load_plugin_action", kOpensDialog},
        {"PluginHost::ShowPluginMenu", kOpensDialog},
        {"PluginHost::LoadPluginPreset", kChangesProductState | kReadsFiles},
        {"PluginHost::ListPluginParameters", 0},
        {"PluginHost::PluginParameterPositionToString", 0},
        {"PluginHost::PluginParameterStringToPosition", 0},
        // They change only which hosted parameter the skin's controls follow.
        {"PluginHost::TogglePluginParamLearn", 0},
        {"PluginHost::TogglePluginParamsAssign", 0},
    };
}

} // namespace

void CAudioPluginSkinGUI::RegisterActionClasses()
{
    static const bool registered = [] {
        Velk::AppEngine::RegisterActionClasses(ProductActionClassRows());
        return true;
    }();
    (void)registered;
}

// The objects a skin load makes, by identifier, only for identifiers the
// skin uses; the values go to the skin model, the control set-up actions
// to the created-actions list.
class CAudioPluginSkinGUI::CBindings
{
public:
    CBindings(Self& gui, const Velk::AppEngine::ISkinModelExposure& used) : m_gui(gui), m_used(used) {}

    bool Uses(const char* id) const { return m_used.IsExposed(id); }

    void AddFixedActions()
    {
        const bool presets = m_gui.m_Connections.GetPresetsManager() != nullptr;
        for (const SFixedBinding& row : kFixedBindings) {
            Velk::DataModel::Objects::IConstAction* action = nullptr;
            switch (row.condition) {
            case ECondition::Always:
                action = &m_gui.GetAction(EAction(row.action));
                break;
            case ECondition::Undo:
                action = m_gui.m_Undo.get();
                break;
            case ECondition::Redo:
                action = m_gui.m_Redo.get();
                break;
            case ECondition::Presets:
                action = presets ? &m_gui.GetAction(EAction(row.action)) : nullptr;
                break;
            case ECondition::ControlSetup:
                break;
            }
            if (action && Uses(row.id))
                Bind(row.id, action);
            if (row.action == Self::kPreviousPreset && presets)
                AddPresetValues();
        }
        AddControlSetupGroup();
        AddGUIValues();
    }

    std::vector<SkinActionBinding> bindings;

private:
    Velk::AppEngine::ISkinModel& Model() { return m_gui.m_SkinWidget.GetSkinData().GetModel(); }

    // Content reaches the action only through the window's authority, by
    // the action's classes (an identifier without a row needs the user's
    // input, as the most guarded class).
    void Bind(const std::string& id, Velk::DataModel::Objects::IConstAction* action)
    {
        unsigned classes = Velk::AppEngine::kClassesNeedingUserInput;
        Velk::AppEngine::FindActionClasses(id.c_str(), classes);
        Velk::AppEngine::CGUISkinWidget& widget = m_gui.m_SkinWidget;
        auto classed = std::make_unique<Velk::AppEngine::CClassedAction>(
            *action, id, classes, [&widget] { return widget.GetAuthority(); },
            [&widget] { return widget.GetSkinData().GetModel().GetObjectsDictionary().GetMessageLog(); });
        bindings.emplace_back(id, classed.get());
        m_gui.m_ClassedActions.push_back(std::move(classed));
    }

    void AddPresetValues()
    {
        if (Uses("current_preset.name")) {
            auto* name = new ConstString(&m_gui, [](Self& gui) { return gui.m_PresetName.c_str(); },
                                         &m_gui.m_PresetNameEvents, nullptr);
            name->GetWritableInfo().SetName("Preset Name");
            name->GetWritableInfo().SetDefaultValue("No Name");
            Model().AddConstString("current_preset.name", name, nullptr, true);
        }
        if (Uses("current_preset.absolute_path")) {
            auto* path = new String(
                &m_gui, [](Self& gui) { return gui.m_PresetPath.c_str(); },
                [](Self& gui, const char* value) { gui.SetCurrentPresetAbsolutePath(value); }, &m_gui.m_PresetPathEvents,
                nullptr);
            path->GetWritableInfo().SetName("Preset Path");
            Model().AddString("current_preset.absolute_path", path, nullptr, true);
        }
        if (Uses("current_preset.path")) {
            auto* path = new String(
                &m_gui, [](Self& gui) { return gui.m_RelativePresetPath.c_str(); },
                [](Self& gui, const char* value) { gui.SetCurrentPresetRelativePath(value); },
                &m_gui.m_PresetPathEvents, nullptr);
            path->GetWritableInfo().SetName("Preset Path");
            Model().AddString("current_preset.path", path, nullptr, true);
        }
        if (Uses("current_preset.modified")) {
            auto* modified = new ConstBool(&m_gui, [](Self& gui) { return gui.m_ChangedSincePresetLoaded.load(); },
                                           &m_gui.m_ChangedEvents, nullptr);
            CParamInfo& info = modified->GetWritableInfo();
            info.SetType(Velk::DataModel::Objects::kParamTypeBoolean);
            info.SetMin(0);
            info.SetMax(1);
            info.SetDefault(0);
            info.SetName("Preset Modified");
            Model().AddConstParam("current_preset.modified", modified, nullptr, true);
        }
    }

    void AddControlAction(const std::string& id, Velk::Core::ICommand* command)
    {
        std::unique_ptr<Velk::Core::ICommand> owned(command);
        if (!Uses(id.c_str()))
            return;
        auto action = std::make_unique<Velk::DataModel::Objects::CAction>(owned.release(), true);
        Bind(id, action.get());
        m_gui.m_CreatedActions.push_back(std::move(action));
    }

    // Made only for identifiers the skin uses.
    template <class TMake>
    void AddControlCommand(const std::string& id, TMake make)
    {
        if (Uses(id.c_str()))
            AddControlAction(id, make());
    }

    void AddControlSetupGroup()
    {
        IMIDIController* midi = m_gui.m_Connections.GetMIDIController();
        if (!midi || !m_gui.m_LastMIDIMessage)
            return;
        Velk::GUI::IWidget* parent = &m_gui.m_SkinWidget;
        Velk::Core::ICapture* capture = &m_gui.m_SkinWidget.GetSkinData();
        const IConstMIDICCMessage* source = m_gui.m_LastMIDIMessage.get();
        Velk::Core::ICommand* refresh = &m_gui.m_PluginActionDoneCommand;
        const auto* inputParams = m_gui.m_Connections.GetInputParams();
        const auto* outputParams = m_gui.m_Connections.GetOutputParams();
        auto& inputs = midi->GetInputCCSettings();
        for (int i = 0; i < inputs.GetCount(); ++i) {
            AddControlCommand("Show_dsp.input" + std::to_string(i) + "_ControlSetup", [&] {
                const IConstParamInfo* info =
                    inputParams && i < inputParams->GetCount() ? &inputParams->GetAt(i)->GetInfo() : nullptr;
                return new CMIDIAutomSetupMenuCommand(parent, inputs.GetAt(i), source, info, capture, refresh,
                                                      m_gui.m_Connections.GetUseGlobalInputCCSettings(), false,
                                                      &m_gui.m_OpenInputSettingsCommand);
            });
        }
        auto& outputs = midi->GetOutputCCSettings();
        for (int i = 0; i < outputs.GetCount(); ++i) {
            AddControlCommand("Show_dsp.output" + std::to_string(i) + "_ControlSetup", [&] {
                const IConstParamInfo* info =
                    outputParams && i < outputParams->GetCount() ? &outputParams->GetAt(i)->GetInfo() : nullptr;
                return new CMIDIAutomSetupMenuCommand(parent, outputs.GetAt(i), source, info, capture, refresh,
                                                      m_gui.m_Connections.GetUseGlobalOutputCCSettings(), true,
                                                      &m_gui.m_OpenOutputSettingsCommand);
            });
        }
        if (Uses("Show_AllControls_Setup")) {
            auto action = std::make_unique<Velk::DataModel::Objects::CAction>(&m_gui.m_OpenInputSettingsCommand, false);
            action->GetWritableInfo().SetName("Control Settings Window...");
            Bind("Show_AllControls_Setup", action.get());
            m_gui.m_CreatedActions.push_back(std::move(action));
        }
        AddControlCommand("Show_NextPreset_ControlSetup", [&] {
            return new CMIDITriggerSetupMenuCommand(parent, &midi->GetNextPresetTrigger(), source, "Next Preset",
                                                    capture, refresh);
        });
        AddControlCommand("Show_PreviousPreset_ControlSetup", [&] {
            return new CMIDITriggerSetupMenuCommand(parent, &midi->GetPreviousPresetTrigger(), source,
                                                    "Previous Preset", capture, refresh);
        });
        // The engine control offers no MIDI setting for tap tempo, rewind,
        // play or record: their identifiers stay unbound.
        if (Uses("gui.Reload"))
            Bind("gui.Reload", &m_gui.GetAction(Self::kReloadSkin));
    }

    void AddGUIValues()
    {
        if (Uses("gui.zoom")) {
            auto* zoom = new Double(
                &m_gui, [](Self& gui) { return gui.GetSkinZoom() * 100; },
                [](Self& gui, double value) { gui.SetSkinZoomFromSkin(value); }, nullptr, nullptr);
            CParamInfo& info = zoom->GetWritableInfo();
            info.SetType(Velk::DataModel::Objects::kParamTypeContinuous);
            info.SetMin(70);
            info.SetMax(200);
            info.SetDefault(100);
            info.SetUnit("%");
            info.SetName("Zoom");
            info.SetValueToText(new Velk::DataModel::Objects::CParamValueToText("%.0f", false, "{value}"), true);
            Model().AddParam("gui.zoom", zoom, nullptr, true);
        }
        if (Uses("gui.skin_file")) {
            auto* file = new String(
                &m_gui, [](Self& gui) { return gui.m_SkinFilePath.c_str(); },
                [](Self& gui, const char* value) { gui.SetSkinFileFromSkin(value); }, nullptr, nullptr);
            file->GetWritableInfo().SetName("Skin File");
            std::string global;
            m_gui.GetGlobalSkinPath(global);
            file->GetWritableInfo().SetDefaultValue(global.c_str());
            Model().AddString("gui.skin_file", file, nullptr, true);
        }
    }

    Self& m_gui;
    const Velk::AppEngine::ISkinModelExposure& m_used;
};

bool CAudioPluginSkinGUI::AnswersUserInput() const
{
    const std::shared_ptr<Velk::AppEngine::CSkinAuthority> authority = m_SkinWidget.GetAuthority();
    return authority && authority->HasUserInput();
}

// A skin's zoom and skin file are the skin's requests: kept in the range and
// folders a state is held to, a step of the edit history only when they
// answer the user's click or key (a timer's would fill the history with
// snapshots and push the user's own steps out), and undone by the skin shown
// before when they do not load.
void CAudioPluginSkinGUI::SetSkinZoomFromSkin(double percent)
{
    if (!std::isfinite(percent))
        return;
    {
        CLockedSection lock(m_Lock);
        const double zoom = std::clamp(percent, 70.0, 200.0) / 100;
        if (zoom == m_SkinZoom)
            return;
        if (!m_ShownBeforeContentRequest)
            m_ShownBeforeContentRequest = SShownSkin {m_SkinFilePath, m_SkinZoom, m_UseGlobalSkin};
        m_SkinZoom = zoom;
    }
    RequestContentReload();
    if (AnswersUserInput()) {
        // The user's choice: newer than a restore the window has not taken.
        PublishState(true);
        PostHistoryStep();
    } else {
        RequestPublish();
    }
}

void CAudioPluginSkinGUI::SetSkinFileFromSkin(const char* path)
{
    const std::string text = path ? path : "";
    {
        CLockedSection lock(m_Lock);
        if (text == m_SkinFilePath)
            return;
    }
    const std::string file = SkinFileInSkinsFolders(text);
    if (file.empty()) {
        if (Velk::Core::IMessageLog* log = m_SkinWidget.GetSkinData().GetModel().GetObjectsDictionary().GetMessageLog())
            // A warning: a skin whose link writes the value while it loads
            // still loads.
            m_ContentRefusals.To(log)->Log(
                1,
                ("'gui.skin_file': \"" + Velk::System::PrintablePath(text.substr(0, 256)) +
                 (text.size() > 256 ? "..." : "") + "\" refused: a skin names only a skin file in the skins folders.")
                    .c_str(),
                0);
        return;
    }
    {
        CLockedSection lock(m_Lock);
        if (file == m_SkinFilePath)
            return;
        if (!m_ShownBeforeContentRequest)
            m_ShownBeforeContentRequest = SShownSkin {m_SkinFilePath, m_SkinZoom, m_UseGlobalSkin};
        m_SkinFilePath = file;
    }
    RequestContentReload();
    if (AnswersUserInput()) {
        // The user's choice: newer than a restore the window has not taken.
        PublishState(true);
        PostHistoryStep();
    } else {
        RequestPublish();
    }
}

void CAudioPluginSkinGUI::SetCurrentPresetAbsolutePath(const char* path)
{
    Velk::System::CFilePath normalised(path ? path : "");
    normalised.Normalize();
    const std::string text = normalised.GetString();
    // Skins run scripts: only a preset file inside the presets folders.
    const IAudioPluginDataPath* data = m_Connections.GetDataPath();
    const auto inside = [&text](const char* folder) {
        std::string base = folder ? folder : "";
        if (base.empty())
            return false;
        if (base.back() != '/')
            base += '/';
        return text.size() > base.size() && text.compare(0, base.size(), base) == 0;
    };
    const bool preset = text.size() > 7 && text.compare(text.size() - 7, 7, ".preset") == 0;
    if (!data || !preset || !(inside(data->GetFactoryPresetsFolder()) || inside(data->GetUserPresetsFolder()))) {
        Warn("The preset path \"" + text + "\" is not a preset file in the presets folders: refused.");
        return;
    }
    m_PresetPath = text;
    if (IPresetsManager* presets = m_Connections.GetPresetsManager())
        presets->SetCurrentFile(m_PresetPath.c_str());
    m_ChangedSincePresetLoaded = true;
    AsyncAction& revert = *m_AsyncActions[kRevertCurrentPreset];
    if (revert.SetStoredEnable(true))
        revert.NotifyEnableChanged();
}

void CAudioPluginSkinGUI::SetCurrentPresetRelativePath(const char* path)
{
    const IAudioPluginDataPath* data = m_Connections.GetDataPath();
    if (!data)
        return;
    Velk::Core::CCharString resolved(path ? path : "");
    {
        Velk::System::CFilePath normalised(resolved);
        normalised.Normalize();
        resolved = normalised;
    }
    Velk::System::CSearchPathList folders;
    folders.AddPaths(data->GetFactoryPresetsFolder(), '\n');
    folders.AddPaths(data->GetUserPresetsFolder(), '\n');
    folders.ResolvePath(resolved, true);
    SetCurrentPresetAbsolutePath(resolved.GetString());
}

bool CAudioPluginSkinGUI::LoadSkin(HWND parent)
{
    m_SizeNotificationsEnabled = false;
    bool result = true;
    const double zoom = GetHostZoom() * GetShownSkinZoom();
    bool reload;
    {
        CLockedSection lock(m_Lock);
        reload = m_ReloadRequested || !m_SkinWidget.IsSameSkin(m_SkinFilePath.c_str(), zoom);
        if (reload)
            m_ReloadRequested = false;
    }
    bool attach = true;
    if (reload && !m_SkinWidget.UnloadSkin()) {
        // A menu or dialog of the skin runs its loop: the skin stays as it is.
        Warn("The skin cannot be loaded again while one of its menus or dialogs is open.");
        reload = false;
    }
    if (reload) {
        result = false;
        attach = false;
        m_CreatedActions.clear();
        m_ClassedActions.clear();
        Velk::Containers::INamedAttributes& constants = m_SkinWidget.GetLoader().GetModelFactory().GetDefines();
        DefinePluginConstants(m_Connections, constants);
        std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> names(m_Attributes.GetNames());
        std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> values(m_Attributes.GetValues());
        for (names->Start(), values->Start(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
            constants.SetValue(names->GetValue(), values->GetValue());
        const Velk::AppEngine::ISkinModelExposure* used = m_SkinWidget.PreParseSkin(m_SkinFilePath.c_str());
        if (used) {
            CBindings bindings(*this, *used);
            bindings.AddFixedActions();
            std::vector<Velk::AppEngine::ISkinModel*> subModels;
            if (IAudioPluginModel* model = m_Connections.GetPluginModel()) {
                for (Velk::AppEngine::ISkinModel* sub : {model->GetModel(), model->GetExportModelA(), model->GetExportModelB()})
                    if (sub)
                        subModels.push_back(sub);
            }
            SetUpSkinModel(m_SkinWidget.GetSkinData().GetModel(), m_Connections, used, subModels, nullptr,
                           bindings.bindings, &m_PluginActionDoneCommand, nullptr, &m_UseGlobalInputsOffCommand,
                           &m_UseGlobalOutputsOffCommand, m_PollValues);
            AddGlobalObjects(m_SkinWidget.GetSkinData().GetModel());
            // The skin is built in 96-DPI units: its native widgets are sized
            // and drawn at their window's DPI by the toolkit already, so a
            // screen scale here would scale it a second time.
            m_SkinWidget.SetSystemScaleFactor(1.0);
            result = m_SkinWidget.LoadSkin(m_SkinFilePath.c_str(), zoom);
            ++m_SkinLoadCount;
            attach = result;
        }
        if (!result) {
            ++m_FailedSkinLoadCount;
            TellHost(m_SkinLoadFailed);
        }
    }
    if (attach && !m_SkinWidget.IsCreated())
        result = m_SkinWidget.Create(parent);
    m_SizeNotificationsEnabled = true;
    ReportSizeChange();
    // The skin choice and the skin's state as the hosts' threads save them.
    RequestPublish();
    return result;
}

} // namespace Velk::Audio::Plugin
