#pragma once

#include "appengine/actions/CBaseCustomAction.h"
#include "appengine/actions/CBaseCustomActionFactory.h"
#include "appengine/actions/ContentAccess.h"
#include "appengine/actions/ObjectExchange.h"
#include "appengine/actions/TModelObjectRef.h"

#include <string>

namespace Velk::AppEngine::GUIActions {

// Settings of the object load and save actions.
struct SObjectFileSettings
{
    std::string objectId;
    std::string applicativeType;
    std::string context;
    std::string filePath;
    std::string pathStringId;
    std::string rootPath;
    std::string rootIndexParamId;
};

// Finds the string that gives the path and the parameter that picks the
// root folder, where their identifiers are given; false when one is missing.
bool ConnectPathSources(IAppModelConnect& connection, Velk::Core::IMessageLog* log, const std::string& pathStringId,
                        TModelObjectRef<Velk::Runtime::ModelInterfaces::IConstCaptureString>& pathString,
                        const std::string& rootIndexParamId,
                        TModelObjectRef<Velk::Runtime::ModelInterfaces::IConstCaptureParam>& rootIndexParam);

// Loads a file into a model object; a failure shows "Could not load data
// from file.". A skin's path reads only below the folders the product gives
// the skin ("root_path" may only narrow them; a relative path without one is
// the skin folder's), and never loads code.
class CLoadObjectAction : public CBaseCustomAction
{
public:
    explicit CLoadObjectAction(const SObjectFileSettings& settings);
    ~CLoadObjectAction() override = default;

    void Execute() override;
    bool Connect(IAppModelConnect& connection) override;
    void Disconnect() override;
    // The file loaded from now on, and where its path comes from.
    void SetFilePath(const char* path, EPathOrigin origin = EPathOrigin::Content)
    {
        m_filePath = NormalizedPath(Velk::CoreUtilities::NonNull(path));
        m_origin = origin;
    }

private:
    std::string m_filePath;
    std::string m_rootIndexParamId;
    std::string m_rootPath;
    EPathOrigin m_origin = EPathOrigin::Content;
    CObjectFileLoader m_loader;
    COnceLog m_refusals;
    CContentFolders m_folders;
    COnceErrorBox m_errorBox;
    // Looked up when the action runs (see TModelObjectRef).
    TModelObjectRef<Velk::Runtime::IDynamicObject> m_object;
    TModelObjectRef<IWritableParam> m_alive;
    TModelObjectRef<Velk::Runtime::ModelInterfaces::IConstCaptureString> m_pathString;
    TModelObjectRef<Velk::Runtime::ModelInterfaces::IConstCaptureParam> m_rootIndexParam;
    std::string m_objectId;
    std::string m_pathStringId;
};

class CLoadObjectActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CLoadObjectActionFactory(); }
    ICustomAction* CreateAction(const Velk::Containers::IConstNamedAttributes& attributes) override;
    // The settings of a load ("load_context") or save ("save_context") element.
    static SObjectFileSettings ReadSettings(const Velk::Containers::IConstNamedAttributes& attributes,
                                            const char* contextName);
};

} // namespace Velk::AppEngine::GUIActions
