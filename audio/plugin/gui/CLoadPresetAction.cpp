#include "audio/plugin/gui/CLoadPresetAction.h"

#include "appengine/actions/ContentAccess.h"
#include "appengine/actions/FindObjectOfType.h"
#include "audio/plugin/core/IAudioPluginDataPath.h"
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"
#include "core/attributes/INamedAttributes.h"
#include "core/files/CFilePath.h"
#include "core/files/ConfinedFiles.h"
#include "core/system/IThreadInvoker.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace Velk::Audio::Plugin {

namespace {

std::string Normalised(const char* path)
{
    Velk::System::CFilePath normalised(path ? path : "");
    normalised.Normalize();
    return normalised.GetString();
}

} // namespace

void CLoadPresetAction::SetFilePath(const char* path)
{
    m_filePath = Normalised(path);
}

void CLoadPresetAction::SetRootFolders(const char* folders)
{
    const std::string all = Normalised(folders);
    size_t start = 0;
    while (start <= all.size()) {
        const size_t end = std::min(all.find(';', start), all.size());
        const std::string folder = Normalised(all.substr(start, end - start).c_str());
        if (!folder.empty())
            m_rootFolders.AddPaths(folder.c_str(), '\n');
        start = end + 1;
    }
}

bool CLoadPresetAction::Connect(Velk::AppEngine::IAppModelConnect& connection)
{
    bool found = true;
    if (!m_filePathStringId.empty()) {
        m_string = Velk::AppEngine::FindObjectOfType<const Velk::Runtime::ModelInterfaces::IConstCaptureString>(
            connection, m_filePathStringId.c_str(), GetMessageLog(),
            Velk::Runtime::ModelInterfaceIds::kConstCaptureString, "object");
        found = m_string != nullptr;
    }
    m_invoker = connection.GetThreadInvoker();
    return found;
}

void CLoadPresetAction::Disconnect()
{
    m_posted.Withdraw();
    m_string = nullptr;
    m_invoker = nullptr;
}

void CLoadPresetAction::Execute()
{
    if (m_invoker)
        m_posted.Post(*m_invoker, [this] { Run(); });
}

void CLoadPresetAction::Run()
{
    const char* value = m_string ? m_string->GetValue() : nullptr;
    Velk::Core::CCharString path(Normalised(m_string ? value : m_filePath.c_str()).c_str());
    if (!m_rootFolders.IsEmpty())
        m_rootFolders.ResolvePath(path, true);
    // A skin loads presets only from the preset folders: a relative name is
    // looked for in the user's, then in the factory's.
    std::vector<std::string> folders;
    if (const IAudioPluginDataPath* data = m_gui.GetConnections().GetDataPath())
        for (const char* folder : {data->GetUserPresetsFolder(), data->GetFactoryPresetsFolder()})
            if (folder && *folder)
                folders.push_back(Normalised(folder));
    Velk::System::CSearchPathList presets;
    for (const std::string& folder : folders)
        presets.AddPaths(folder.c_str(), '\n');
    presets.ResolvePath(path, true);
    const std::string file = path.GetString();
    // A confined open answers only for a regular file there.
    int opened = -1;
    if (Velk::System::IsAcceptablePathText(file) && Velk::System::CFilePath(file.c_str()).IsAbsolute())
        opened = Velk::System::OpenConfinedFile(file, std::string(), folders, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (opened < 0) {
        Velk::AppEngine::GUIActions::ReportRefusal(
            m_refusals.To(GetRunLog()), file,
            "refused to load, a skin loads presets only from the factory and user preset folders.");
        return;
    }
    ::close(opened);
    m_gui.LoadPresetFile(file.c_str(), m_loadContext.c_str());
}

CLoadPresetAction* CLoadPresetActionFactory::CreateLoadPresetAction(
    const Velk::Containers::IConstNamedAttributes& attributes)
{
    auto* action = new CLoadPresetAction(m_gui);
    action->SetFilePathStringId(attributes.GetValue("file_path_string_id"));
    const char* context = attributes.GetValue("load_context");
    action->SetLoadContext(context ? context : "Preset");
    action->SetRootFolders(attributes.GetValue("root_path"));
    action->SetFilePath(attributes.GetValue("file_path"));
    return action;
}


} // namespace Velk::Audio::Plugin

namespace Velk::Audio::Plugin {

Velk::AppEngine::ICustomActionFactory* CAudioPluginSkinGUI::NewLoadPresetActionFactory()
{
    return new CLoadPresetActionFactory(*this);
}

} // namespace Velk::Audio::Plugin
