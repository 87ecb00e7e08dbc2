#pragma once

#include "appengine/actions/CBaseCustomAction.h"
#include "appengine/actions/CBaseCustomActionFactory.h"
#include "appengine/actions/ObjectExchange.h"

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
                        Velk::Runtime::ModelInterfaces::IConstCaptureString*& pathString,
                        const std::string& rootIndexParamId,
                        Velk::Runtime::ModelInterfaces::IConstCaptureParam*& rootIndexParam);

// Loads a file into a model object; a failure shows "Could not load data
// from file.".
class CLoadObjectAction : public CBaseCustomAction
{
public:
    explicit CLoadObjectAction(const SObjectFileSettings& settings);
    ~CLoadObjectAction() override = default;

    void Execute() override;
    bool Connect(IAppModelConnect& connection) override;
    void Disconnect() override;
    void SetFilePath(const char* path) { m_filePath = NormalizedPath(Velk::CoreUtilities::NonNull(path)); }

private:
    std::string m_filePath;
    std::string m_rootIndexParamId;
    Velk::System::CSearchPathList m_roots;
    CObjectFileLoader m_loader;
    Velk::Runtime::ModelInterfaces::IConstCaptureString* m_pathString = nullptr;
    Velk::Runtime::ModelInterfaces::IConstCaptureParam* m_rootIndexParam = nullptr;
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
