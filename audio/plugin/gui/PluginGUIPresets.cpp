// The preset commands: load, revert, save, the user default, next and
// previous, copy and paste, and the current preset's information.
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"

#include "audio/plugin/core/IAudioPluginDataPath.h"
#include "audio/plugin/core/IPresetsManager.h"
#include "audio/plugin/core/PluginFiles.h"
#include "audio/plugin/gui/dialogs/PresetStateCompare.h"
#include "core/clipboard/CObjectClipboard.h"
#include "core/containers/IConstVector.h"
#include "core/files/CFilePath.h"
#include "core/files/FileSystem.h"
#include "core/serialization/CXmlDataObject.h"
#include "core/serialization/ISerializable.h"
#include "datamodel/capture/TICaptureObject.h"
#include "datamodel/objects/IConstProductInfo.h"
#include "gui/dialogs/CFileDialog.h"
#include "platform/win32/WinUser.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace Velk::Audio::Plugin {

namespace {

constexpr const char* kFileTypeName = "Presets Files (*.preset)";
constexpr const char* kFileTypePattern = "*.preset";
constexpr const char* kFileExtension = ".preset";
constexpr const char* kLoadError = "Load Preset Error";
constexpr const char* kSaveError = "Save Preset Error";
constexpr const char* kCouldNotSave = "Could not save preset file.";

void ShowError(HWND owner, const char* text, const char* title)
{
    std::u16string wideText, wideTitle;
    for (const char* c = text; *c; ++c)
        wideText += char16_t(static_cast<unsigned char>(*c));
    for (const char* c = title; *c; ++c)
        wideTitle += char16_t(static_cast<unsigned char>(*c));
    MessageBoxW(owner, reinterpret_cast<const WCHAR*>(wideText.c_str()),
                reinterpret_cast<const WCHAR*>(wideTitle.c_str()), MB_OK | MB_ICONERROR);
}

// `path` (normalised) below `folder`, or "" when it does not lie inside it.
std::string RelativeTo(const std::string& path, const char* folder)
{
    if (!folder || !*folder || path.empty())
        return std::string();
    Velk::System::CFilePath relative(path.c_str());
    if (!relative.MakeRelativeTo(NormalisedPath(folder).c_str()))
        return std::string();
    return relative.GetString();
}

bool IsInside(const std::string& path, const char* folder)
{
    const std::string relative = RelativeTo(path, folder);
    return !relative.empty() && relative.rfind("../", 0) != 0 && relative != "..";
}

std::string Text(const char* text)
{
    return text ? text : "";
}

bool IsFile(const std::string& path)
{
    return !path.empty() && Velk::System::PathExists(path.c_str()) && !Velk::System::IsDirectory(path.c_str());
}

// A name typed without an extension names the preset "Save As..." would
// have written under it, unless it is a file as typed.
std::string PresetFileTyped(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t name = slash == std::string::npos ? 0 : slash + 1;
    if (name >= path.size() || path.find('.', name) != std::string::npos || IsFile(path))
        return path;
    const std::string completed = path + kFileExtension;
    return IsFile(completed) ? completed : path;
}

} // namespace

std::string CAudioPluginSkinGUI::GetPresetClipboardType() const
{
    if (const IAudioPluginDataPath* data = m_Connections.GetDataPath())
        return "Preset_" + Text(data->GetPluginId());
    const Velk::DataModel::Objects::IConstProductInfo* product = m_Connections.GetProductInfo();
    return "Preset_" + Text(product ? product->GetMakerName() : nullptr) + "_" +
           Text(product ? product->GetName() : nullptr) + "_";
}

bool CAudioPluginSkinGUI::RunPresetLoad(const std::function<bool()>& load)
{
    // A plug-in the host deleted loads nothing more into it.
    if (m_HostCut)
        return false;
    if (m_ChangedSincePresetLoaded)
        SetChangedSincePresetLoaded(false, true);
    m_LoadingPreset = true;
    Velk::Core::ICapture& capture = m_SkinWidget.GetSkinData();
    capture.BeginCapture();
    const bool result = load();
    RunPluginActionDone();
    m_ChangeCountAtPresetLoad = m_SkinLoadCount;
    capture.EndCapture();
    m_LoadingPreset = false;
    // The preset is one step of the edit history: an undo brings back the
    // state it replaced, unsaved edits included.
    RecordHistoryStep();
    return result;
}

bool CAudioPluginSkinGUI::LoadPresetFile(const char* path, const char* context)
{
    IPresetsManager* presets = m_Connections.GetPresetsManager();
    if (!presets)
        return false;
    return RunPresetLoad([&] { return presets->LoadPresetFile(path, context); });
}

void CAudioPluginSkinGUI::LoadPresetWithDialog()
{
    if (!m_Connections.GetPresetsManager())
        return;
    Velk::GUI::Dialogs::CFileOpenDialog dialog;
    dialog.SetTitle("Load Preset");
    if (const IAudioPluginDataPath* data = m_Connections.GetDataPath()) {
        std::string initial = m_SavePath;
        if (initial.empty()) {
            Velk::System::CFilePath proposed(data->GetUserPresetsFolder());
            proposed.Append("Preset File");
            initial = proposed.GetString();
        }
        dialog.SetFileName(initial.c_str());
    }
    dialog.AddFileType(kFileTypeName, kFileTypePattern);
    // As "Save As..." names a preset typed without its extension.
    dialog.SetDefaultExtension(kFileExtension + 1);
    char* chosen = nullptr;
    if (!dialog.RunOwnedBy(GetDialogOwner(), chosen))
        return;
    const std::unique_ptr<char[]> answer(chosen);
    // Deleted by the host while the dialog was up: its answer is dropped.
    if (m_HostCut)
        return;
    const std::string path = PresetFileTyped(answer.get());
    if (!LoadPresetFile(path.c_str(), nullptr))
        ShowError(GetDialogOwner(), "Could not load preset file. Invalid preset file.", kLoadError);
}

void CAudioPluginSkinGUI::LoadNextPreset()
{
    if (IPresetsManager* presets = m_Connections.GetPresetsManager())
        RunPresetLoad([presets] { return presets->LoadNextPreset(); });
}

void CAudioPluginSkinGUI::LoadPreviousPreset()
{
    if (IPresetsManager* presets = m_Connections.GetPresetsManager())
        RunPresetLoad([presets] { return presets->LoadPreviousPreset(); });
}

void CAudioPluginSkinGUI::RevertCurrentPreset()
{
    IPresetsManager* presets = m_Connections.GetPresetsManager();
    // The file the user loaded or saved, never one a skin only named.
    const std::string path = presets ? presets->GetCurrent().loadedFile : std::string();
    if (path.empty())
        return;
    if (!RunPresetLoad([&] { return presets->LoadPresetFile(path.c_str(), nullptr); }))
        ShowError(GetDialogOwner(), "Could not load preset file.", kLoadError);
}

void CAudioPluginSkinGUI::SaveCurrentPreset()
{
    IPresetsManager* presets = m_Connections.GetPresetsManager();
    if (!presets || m_SavePath.empty())
        return;
    SetChangedSincePresetLoaded(false, true);
    // Only the user's own presets are written over; never a factory one.
    const IAudioPluginDataPath* data = m_Connections.GetDataPath();
    const std::string path = m_SavePath;
    const bool allowed = data && IsInside(path, data->GetUserPresetsFolder()) &&
                         !IsInside(path, data->GetFactoryPresetsFolder());
    if (!allowed || !presets->SavePresetFile(path.c_str(), nullptr))
        ShowError(GetDialogOwner(), kCouldNotSave, kSaveError);
}

void CAudioPluginSkinGUI::SavePresetAs()
{
    IPresetsManager* presets = m_Connections.GetPresetsManager();
    if (!presets)
        return;
    Velk::GUI::Dialogs::CFileSaveDialog dialog;
    dialog.SetTitle("Save Preset As");
    const IAudioPluginDataPath* data = m_Connections.GetDataPath();
    if (data) {
        // A first save: the folder the dialog proposes exists.
        Velk::System::CreateFolderRecursive(data->GetUserPresetsFolder());
        std::string initial = m_SavePath;
        if (initial.empty()) {
            Velk::System::CFilePath proposed(data->GetUserPresetsFolder());
            proposed.Append(m_PresetName.c_str());
            initial = proposed.GetString();
        }
        dialog.SetFileName(initial.c_str());
    }
    dialog.AddFileType(kFileTypeName, kFileTypePattern);
    dialog.SetDefaultExtension(kFileExtension + 1);
    char* chosen = nullptr;
    if (!dialog.RunOwnedBy(GetDialogOwner(), chosen))
        return;
    const std::unique_ptr<char[]> path(chosen);
    SetChangedSincePresetLoaded(false, true);
    const bool factory = data && IsInside(NormalisedPath(path.get()), data->GetFactoryPresetsFolder());
    if (factory || !presets->SavePresetFile(path.get(), nullptr))
        ShowError(GetDialogOwner(), kCouldNotSave, kSaveError);
    PostHistoryStep();
}

void CAudioPluginSkinGUI::SaveAsUserDefault()
{
    IPresetsManager* presets = m_Connections.GetPresetsManager();
    if (!presets)
        return;
    SetChangedSincePresetLoaded(false, true);
    presets->SaveUserDefaultPreset();
    m_SyncActions[kClearUserDefault - kAsyncActionCount]->Enable(presets->HasUserDefaultPreset());
    PostHistoryStep();
}

void CAudioPluginSkinGUI::ClearUserDefault()
{
    if (IPresetsManager* presets = m_Connections.GetPresetsManager()) {
        presets->ClearUserDefaultPreset();
        m_SyncActions[kClearUserDefault - kAsyncActionCount]->Enable(presets->HasUserDefaultPreset());
    }
}

void CAudioPluginSkinGUI::CopyPreset()
{
    const Velk::Serialization::ISerializable* state = m_Connections.GetPluginState();
    if (!state)
        return;
    Velk::Serialization::CObjectClipboard clipboard;
    if (!clipboard.CopyObject(*state, nullptr, GetPresetClipboardType().c_str()))
        ShowError(GetDialogOwner(), "Failed to copy preset to clipboard.", "Copy Preset Error");
}

void CAudioPluginSkinGUI::PastePreset()
{
    Velk::Serialization::ISerializable* state = m_Connections.GetPluginState();
    if (!state)
        return;
    // The pasted state is marked changed as it differs from the preset file
    // it names, whatever the instance it was copied from showed: what that
    // file does not hold, Revert would not bring back either.
    class CPasted : public Velk::Serialization::IDeSerialize
    {
    public:
        explicit CPasted(Velk::Serialization::ISerializable& state) : m_state(state) {}
        bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override
        {
            const auto* data = dynamic_cast<const Velk::Serialization::CXmlBaseDataObject*>(&stream);
            const EPresetFileMatch match = data ? MatchPresetFile(*data) : EPresetFileMatch::Unknown;
            const auto copy = match != EPresetFileMatch::Unknown ? CopyState(*data) : nullptr;
            if (!copy)
                return m_state.DeSerializeFrom(stream);
            SetPresetChangedFlag(*copy, match == EPresetFileMatch::Differs);
            return m_state.DeSerializeFrom(*copy);
        }

    private:
        Velk::Serialization::ISerializable& m_state;
    } pasted(*state);
    // Only this plug-in's presets match the type; the state reads all or nothing.
    Velk::Serialization::CObjectClipboard clipboard;
    if (!clipboard.PasteObject(pasted, nullptr, GetPresetClipboardType().c_str()))
        ShowError(GetDialogOwner(), "Could not paste preset from clipboard.", "Paste Preset Error");
    PostHistoryStep();
}

bool CAudioPluginSkinGUI::CanPaste() const
{
    if (!m_Connections.GetPluginState())
        return false;
    Velk::Serialization::CObjectClipboard clipboard;
    return clipboard.CanPaste(nullptr, GetPresetClipboardType().c_str());
}

bool CAudioPluginSkinGUI::CanRevert() const
{
    const IPresetsManager* presets = m_Connections.GetPresetsManager();
    if (!presets)
        return false;
    const SCurrentPreset current = presets->GetCurrent();
    const std::string& loaded = current.loadedFile;
    if (loaded.empty() || !Velk::System::PathExists(loaded.c_str()) || Velk::System::IsDirectory(loaded.c_str()))
        return false;
    if (m_ChangedSincePresetLoaded)
        return true;
    // The values against the file's as the load recorded them.
    const auto* params = m_Connections.GetInputParams();
    if (!params || !current.loadedValues)
        return false;
    const std::vector<double>& values = *current.loadedValues;
    if (int(values.size()) != params->GetCount())
        return true;
    for (int i = 0; i < params->GetCount(); ++i) {
        const double live = params->GetAt(i)->GetValue();
        if (std::fabs(live - values[size_t(i)]) > 1e-9 * std::max({1.0, std::fabs(live), std::fabs(values[size_t(i)])}))
            return true;
    }
    return false;
}

void CAudioPluginSkinGUI::RefreshPresetInfo()
{
    IPresetsManager* presets = m_Connections.GetPresetsManager();
    if (!presets)
        return;
    // A host's thread may restore meanwhile: one copy, taken whole.
    const SCurrentPreset current = presets->GetCurrent();
    m_SavePath.clear();
    m_PresetPath.clear();
    m_RelativePresetPath.clear();
    m_PresetPath = current.file;
    const IAudioPluginDataPath* data = m_Connections.GetDataPath();
    const char* factory = data ? data->GetFactoryPresetsFolder() : nullptr;
    const char* user = data ? data->GetUserPresetsFolder() : nullptr;
    if (!m_PresetPath.empty()) {
        const std::string path = NormalisedPath(m_PresetPath.c_str());
        if (IsInside(path, factory))
            m_RelativePresetPath = RelativeTo(path, factory);
        else if (IsInside(path, user))
            m_RelativePresetPath = RelativeTo(path, user);
        else
            m_RelativePresetPath = m_PresetPath;
    }
    // "Save" writes only the user's own preset that the product loaded or
    // saved last: a path a skin wrote into the published strings is shown,
    // never written.
    const std::string& loaded = current.loadedFile;
    if (!loaded.empty() && IsInside(NormalisedPath(loaded.c_str()), user) &&
        !IsInside(NormalisedPath(loaded.c_str()), factory))
        m_SavePath = loaded;
    m_SyncActions[kSaveCurrentPreset - kAsyncActionCount]->Enable(m_Connections.GetOptions().PresetFilesWritable &&
                                                                  !m_SavePath.empty());
    // Revert's enable is asked of CanRevert: those who show it hear that it may differ.
    m_AsyncActions[kRevertCurrentPreset]->NotifyEnableChanged();
    const std::string& name = current.name;
    if (name != m_PresetName) {
        m_PresetName = name;
        m_PresetNameEvents.Notify();
    }
    m_PresetPathEvents.Notify();
}

} // namespace Velk::Audio::Plugin
