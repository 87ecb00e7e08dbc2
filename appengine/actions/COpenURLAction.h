#pragma once

#include "appengine/actions/CBaseCustomAction.h"
#include "appengine/actions/CBaseCustomActionFactory.h"
#include "appengine/actions/GUIActionSupport.h"

#include <string>

namespace Velk::AppEngine::GUIActions {

// Whether a location may be handed to the shell: an http, https or mailto
// address, or an existing file (a folder when folders is set) inside one of
// the root folders that nobody can execute. A file location is resolved
// against the roots (must exist) first.
bool IsOpenableWebAddress(const std::string& location);
bool ResolveOpenableFile(const Velk::System::CSearchPathList& roots, std::string& location, int preferred,
                         bool folders);

// Opens an address, a document or a file with the shell, or with the
// application the skin names.
class COpenURLAction : public CBaseCustomAction
{
public:
    struct SSettings
    {
        std::string url;
        std::string application;
        std::string urlStringId;
        std::string applicationStringId;
        std::string rootIndexParamId;
        std::string rootPath;
    };

    explicit COpenURLAction(const SSettings& settings);
    ~COpenURLAction() override = default;

    void Execute() override;
    // Always true.
    bool Connect(IAppModelConnect& connection) override;
    void Disconnect() override;

private:
    std::string m_url;
    std::string m_application;
    std::string m_urlStringId;
    std::string m_rootIndexParamId;
    Velk::System::CSearchPathList m_roots;
    Velk::Runtime::ModelInterfaces::IConstCaptureString* m_urlString = nullptr;
    Velk::Runtime::ModelInterfaces::IConstCaptureParam* m_rootIndexParam = nullptr;
};

// Shows a folder (or the folder of a file) in the file browser.
class COpenDirectoryAction : public CBaseCustomAction
{
public:
    COpenDirectoryAction(std::string location, std::string locationStringId, const std::string& rootPath);
    ~COpenDirectoryAction() override = default;

    void Execute() override;
    bool Connect(IAppModelConnect& connection) override;
    void Disconnect() override;

private:
    std::string m_location;
    std::string m_locationStringId;
    Velk::System::CSearchPathList m_roots;
    Velk::Runtime::ModelInterfaces::IConstCaptureString* m_locationString = nullptr;
};

class COpenURLActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new COpenURLActionFactory(); }
    ICustomAction* CreateAction(const Velk::Containers::IConstNamedAttributes& attributes) override;
};

class COpenDirectoryActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new COpenDirectoryActionFactory(); }
    ICustomAction* CreateAction(const Velk::Containers::IConstNamedAttributes& attributes) override;
};

} // namespace Velk::AppEngine::GUIActions
