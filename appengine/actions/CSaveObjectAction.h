#pragma once

#include "appengine/actions/CLoadObjectAction.h"

namespace Velk::AppEngine::GUIActions {

// Saves a model object to a file; a value too long to be saved is told,
// other failures are silent unless they are a refusal. A skin's path
// writes only below the skin's own data folder ("root_path" may only narrow
// it; a relative path is the data folder's), unless it names a file the
// user chose to save to in a dialog.
class CSaveObjectAction : public CBaseCustomAction
{
public:
    explicit CSaveObjectAction(const SObjectFileSettings& settings);
    ~CSaveObjectAction() override = default;

    void Execute() override;
    bool Connect(IAppModelConnect& connection) override;
    void Disconnect() override;
    void SetFilePath(const char* path, EPathOrigin origin = EPathOrigin::Content)
    {
        m_filePath = NormalizedPath(Velk::CoreUtilities::NonNull(path));
        m_origin = origin;
    }

private:
    // Tells why the object was not saved to path, when that is known.
    void TellUnsaved(const std::string& path);

    std::string m_applicativeType;
    std::string m_saveContext;
    std::string m_filePath;
    std::string m_rootPath;
    EPathOrigin m_origin = EPathOrigin::Content;
    COnceLog m_refusals;
    CContentFolders m_folders;
    std::string m_rootIndexParamId;
    // Looked up when the action runs (see TModelObjectRef).
    TModelObjectRef<Velk::Runtime::IDynamicObject> m_object;
    TModelObjectRef<Velk::Runtime::ModelInterfaces::IConstCaptureString> m_pathString;
    TModelObjectRef<Velk::Runtime::ModelInterfaces::IConstCaptureParam> m_rootIndexParam;
    std::string m_objectId;
    std::string m_pathStringId;
};

class CSaveObjectActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CSaveObjectActionFactory(); }
    ICustomAction* CreateAction(const Velk::Containers::IConstNamedAttributes& attributes) override;
};

} // namespace Velk::AppEngine::GUIActions
