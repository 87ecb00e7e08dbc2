#pragma once

#include "appengine/actions/CBaseCustomAction.h"
#include "appengine/actions/CBaseCustomActionFactory.h"
#include "appengine/actions/ContentAccess.h"
#include "core/files/CSearchPathList.h"
#include "datamodel/actions/CPostGuard.h"
#include "datamodel/runtime/ModelTypeInfo.h"

#include <string>

namespace Velk::Audio::Plugin {

class CAudioPluginSkinGUI;

// "LoadPresetFile": loads a preset file, named by the skin or by one of its
// strings, through the plug-in window, on the skin's thread. Only a file of
// the factory or the user's preset folders is loaded, reached with no link
// on the way; anything else is refused and logged.
class CLoadPresetAction : public Velk::AppEngine::CBaseCustomAction
{
public:
    explicit CLoadPresetAction(CAudioPluginSkinGUI& gui) : m_gui(gui) {}

    void SetFilePath(const char* path);
    void SetLoadContext(const char* context) { m_loadContext = context ? context : ""; }
    void SetFilePathStringId(const char* id) { m_filePathStringId = id ? id : ""; }
    // ';' separated folders a relative file is looked for in, in order.
    void SetRootFolders(const char* folders);
    const std::string& GetFilePath() const { return m_filePath; }
    const std::string& GetLoadContext() const { return m_loadContext; }
    const Velk::System::CSearchPathList& GetRootFolders() const { return m_rootFolders; }

    // Posts the load; nothing before Connect.
    void Execute() override;
    bool Connect(Velk::AppEngine::IAppModelConnect& connection) override;
    void Disconnect() override;
    // The load itself (the posted work).
    void Run();

private:
    CAudioPluginSkinGUI& m_gui;
    std::string m_filePath;
    std::string m_loadContext = "Preset";
    std::string m_filePathStringId;
    Velk::System::CSearchPathList m_rootFolders;
    const Velk::Runtime::ModelInterfaces::IConstCaptureString* m_string = nullptr;
    Velk::System::IThreadInvoker* m_invoker = nullptr;
    Velk::AppEngine::GUIActions::COnceLog m_refusals;
    // Last: a posted load is withdrawn when the action dies.
    Velk::DataModel::Objects::CPostGuard m_posted;
};

class CLoadPresetActionFactory : public Velk::AppEngine::CBaseCustomActionFactory
{
public:
    explicit CLoadPresetActionFactory(CAudioPluginSkinGUI& gui) : m_gui(gui) {}

    ICustomActionFactory* Clone() const override { return new CLoadPresetActionFactory(m_gui); }
    Velk::AppEngine::ICustomAction* CreateAction(const Velk::Containers::IConstNamedAttributes& attributes) override
    {
        return CreateLoadPresetAction(attributes);
    }
    CLoadPresetAction* CreateLoadPresetAction(const Velk::Containers::IConstNamedAttributes& attributes);

private:
    CAudioPluginSkinGUI& m_gui;
};

} // namespace Velk::Audio::Plugin
