// The slot's commands that take a file: plug-in modules, preset files and
// relocation of a plug-in that could not be found.
#include "audio/pluginhost/gui/CLoadAudioPluginAction.h"

#include "audio/pluginhost/core/CAudioPluginPropertyValue.h"
#include "audio/pluginhost/core/HostingUtilities.h"
#include "audio/pluginhost/gui/CPluginEditorWindow.h"
#include "audio/pluginhost/vst2/CVSTPluginPropertyValue.h"
#include "audio/pluginhost/vst3/VST3Host.h"
#include "core/files/FileSystem.h"
#include "datamodel/values/CCustomPropertyLoading.h"
#include "datamodel/values/CustomPropertyFiles.h"
#include "gui/dialogs/CFileDialog.h"
#include "gui/windows/GUIUtilities.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Velk::Audio::PluginHost {
namespace {

using Velk::DataModel::Objects::IDynamicPropertyValue;
using Velk::DataModel::Objects::IDynamicPropertyValueLoader;

// Texts name the platform the plug-ins are built for.
constexpr const char* kPlatformSuffix = " (64-bit Linux)";

// Runs a dialog owned by the window of the slot's widget, which takes no
// input while it is up; the chosen path, or empty when cancelled.
std::string RunDialog(Velk::GUI::Dialogs::CFileDialog& dialog, Velk::GUI::IWidget* widget)
{
    char* chosen = nullptr;
    if (!dialog.RunOwnedBy(CAudioPluginPropertyValue::GetModalOwner(widget), chosen) || !chosen)
        return std::string();
    std::string path = chosen;
    delete[] chosen;
    return path;
}

bool IsFile(const std::string& path)
{
    return !path.empty() && Velk::System::PathExists(path.c_str()) && !Velk::System::IsDirectory(path.c_str());
}

} // namespace

std::string CLoadAudioPluginAction::PluginLoaderName(const char* path)
{
    if (!path)
        return std::string();
    const char* dot = std::strrchr(path, '.');
    if (!dot || std::strlen(dot) < 2)
        return std::string();
    std::string name(dot + 1);
    for (char& c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return name + "_file_loader";
}

std::string CLoadAudioPluginAction::DefaultExtensionOf(const char* pattern)
{
    std::string first = pattern ? pattern : "";
    first = first.substr(0, first.find(';'));
    if (first.compare(0, 2, "*.") == 0)
        first.erase(0, 2);
    return first;
}

std::vector<std::string> CLoadAudioPluginAction::GetVSTFolderList() const
{
    std::vector<std::string> folders;
    if (!m_vstPathString)
        return GetDefaultVSTFolders();
    const std::string list = m_vstPathString->GetValue() ? m_vstPathString->GetValue() : "";
    size_t start = 0;
    while (start <= list.size()) {
        const size_t end = std::min(list.find(';', start), list.size());
        if (end > start)
            folders.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

void CLoadAudioPluginAction::LoadVSTPlugin()
{
    const std::vector<std::string> folders = GetVSTFolderList();
    // VST2 modules of this platform are shared objects.
    OpenPluginFile("VST", "*.so", folders.empty() ? nullptr : folders.front().c_str());
}

void CLoadAudioPluginAction::LoadVST3Plugin()
{
    const std::vector<std::string> folders = GetDefaultVST3Folders();
    OpenPluginFile("VST3", "*.vst3", folders.empty() ? nullptr : folders.front().c_str());
}

void CLoadAudioPluginAction::OpenPluginFile(const char* kind, const char* pattern, const char* initialFolder)
{
    if (!m_pluginProperty)
        return;
    Velk::GUI::Dialogs::CFileOpenDialog dialog;
    dialog.SetTitle((std::string("Open ") + kind + kPlatformSuffix).c_str());
    dialog.SetFileMustExist(true);
    if (initialFolder)
        dialog.SetDefaultPath(initialFolder);
    dialog.AddFileType((std::string(kind) + " Plug-In").c_str(), pattern);
    // A VST3 plug-in is a bundle folder: the bundle, or a file inside it,
    // names it whichever dialog chose it.
    const std::string path = Velk::Audio::VST3Host::VST3BundleOf(RunDialog(dialog, m_widget).c_str());
    if (path.empty())
        return;
    const std::string name = PluginLoaderName(path.c_str());
    if (name.empty())
        return;
    const Velk::Runtime::INamedObjectsFactory* metadata = m_pluginProperty->GetInfo().GetMetaDataFactory();
    if (!metadata)
        return;
    const char* loaderName = name.c_str();
    void* object = metadata->CreateObject(loaderName, IDynamicPropertyValueLoader::InterfaceId, nullptr);
    if (!object) {
        loaderName = "ANY_file_loader";
        object = metadata->CreateObject(loaderName, IDynamicPropertyValueLoader::InterfaceId, nullptr);
    }
    if (!object)
        return;
    auto* loader = static_cast<IDynamicPropertyValueLoader*>(object);
    std::unique_ptr<IDynamicPropertyValue> value(loader->Load(path.c_str()));
    metadata->DestroyObject(object, IDynamicPropertyValueLoader::InterfaceId);
    if (!value || value->IsEqual(&m_pluginProperty->GetValue()))
        return;
    if (m_delayLoadHandler)
        m_delayLoadHandler->Attach(value.get());
    ToggleParamAssignmentInProperty(-1);
    if (m_bypassParam && IsAlive())
        SetParamInCapture(m_bypassParam, 0.0);
    if (m_customNameString)
        SetStringInCapture(m_customNameString, "");
    for (IParam* param : m_colorParams)
        if (param)
            SetParamInCapture(param, param->GetInfo().GetDefault());
    m_pluginProperty->BeginCapture();
    m_pluginProperty->SetValue(*value);
    m_pluginProperty->EndCapture();
    const bool pending = m_delayLoadHandler && m_delayLoadHandler->IsRegistered();
    if (!pending && !(m_editorWindow && m_editorWindow->IsVisible()))
        ShowEditorOrReport(true, true);
}

void CLoadAudioPluginAction::LoadPresetFile()
{
    IAudioPlugin* plugin = GetPluginInstance();
    Velk::System::IFileLoader* loader = plugin ? plugin->GetPresetLoader() : nullptr;
    if (!loader)
        return;
    Velk::GUI::Dialogs::CFileOpenDialog dialog;
    dialog.SetTitle("Open Preset File");
    dialog.SetFileMustExist(true);
    if (IsFile(m_lastPresetPath))
        dialog.SetFileName(m_lastPresetPath.c_str());
    else if (loader->GetDefaultFolder())
        dialog.SetDefaultPath(loader->GetDefaultFolder());
    if (const char* pattern = loader->GetFileFilter())
        dialog.AddFileType(pattern, pattern);
    const std::string path = RunDialog(dialog, m_widget);
    if (path.empty())
        return;
    loader->LoadFile(path.c_str());
    m_lastPresetPath = path;
}

void CLoadAudioPluginAction::SavePresetFile()
{
    IAudioPlugin* plugin = GetPluginInstance();
    Velk::System::IFileSaver* saver = plugin ? plugin->GetPresetSaver() : nullptr;
    if (!saver)
        return;
    Velk::GUI::Dialogs::CFileSaveDialog dialog;
    dialog.SetTitle("Save Preset File");
    const char* pattern = saver->GetFileFilter();
    const std::string extension = DefaultExtensionOf(pattern);
    dialog.SetDefaultExtension(extension.c_str());
    if (IsFile(m_lastPresetPath)) {
        dialog.SetFileName(m_lastPresetPath.c_str());
    } else {
        // A file named after the plug-in, in the presets' folder.
        const IAudioPluginPropertyValue* hosted = GetPropertyValue();
        std::string name = hosted ? hosted->GetPluginName().GetString() : "";
        for (char& c : name)
            if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
                c = '_';
        if (name.empty() || name == "." || name == "..")
            name = "Preset";
        if (!extension.empty() && extension.find_first_of("*?") == std::string::npos)
            name += "." + extension;
        const char* folder = saver->GetDefaultFolder();
        dialog.SetFileName(folder && *folder ? (std::string(folder) + "/" + name).c_str() : name.c_str());
    }
    if (pattern)
        dialog.AddFileType(pattern, pattern);
    const std::string path = RunDialog(dialog, m_widget);
    if (path.empty())
        return;
    saver->SaveFile(path.c_str());
    m_lastPresetPath = path;
}

namespace {

// The relocation loop of both formats: the dialog again until the file
// holds the plug-in or the user cancels.
template <class TValue>
void Relocate(Velk::DataModel::ModelFaces::ICustom* property, Velk::GUI::IWidget* widget, const char* kind,
              const char* pattern, const char* initialFolder)
{
    if (!property)
        return;
    std::unique_ptr<IDynamicPropertyValue> copy(property->GetValue().Clone());
    auto* local = dynamic_cast<TValue*>(copy.get());
    if (!local)
        return;
    const std::string name = std::string(local->GetPluginName().GetString()) + kPlatformSuffix;
    for (;;) {
        Velk::GUI::Dialogs::CFileOpenDialog dialog;
        dialog.SetTitle(("Locate " + name).c_str());
        dialog.SetFileMustExist(true);
        if (initialFolder)
            dialog.SetDefaultPath(initialFolder);
        dialog.AddFileType((std::string(kind) + " Plug-In" + kPlatformSuffix).c_str(), pattern);
        const std::string path = Velk::Audio::VST3Host::VST3BundleOf(RunDialog(dialog, widget).c_str());
        if (path.empty())
            return;
        if (local->Relocate(path.c_str())) {
            property->BeginCapture();
            property->SetValue(*local);
            property->EndCapture();
            return;
        }
        if (widget)
            Velk::GUI::ShowErrorMessage(CAudioPluginPropertyValue::GetModalOwner(widget),
                                        ("Could not reload \"" + name +
                                         "\" from this file.\n\nPlease select a compatible plug-in.")
                                            .c_str(),
                                        "Error Relocating the Plug-In");
    }
}

} // namespace

void CLoadAudioPluginAction::RelocateVSTPlugin()
{
    const std::vector<std::string> folders = GetVSTFolderList();
    Relocate<Velk::Audio::VSTHost::CVSTPluginPropertyValue>(m_pluginProperty, m_widget, "VST", "*.so",
                                                            folders.empty() ? nullptr : folders.front().c_str());
}

void CLoadAudioPluginAction::RelocateVST3Plugin()
{
    const std::vector<std::string> folders = GetDefaultVST3Folders();
    Relocate<Velk::Audio::VST3Host::CVST3PluginPropertyValue>(m_pluginProperty, m_widget, "VST3", "*.vst3",
                                                              folders.empty() ? nullptr : folders.front().c_str());
}

} // namespace Velk::Audio::PluginHost
