#pragma once

#include "appengine/actions/CBaseCustomAction.h"
#include "appengine/actions/CBaseCustomActionFactory.h"
#include "appengine/actions/ContentAccess.h"
#include "appengine/actions/GUIActionSupport.h"
#include "appengine/actions/TModelObjectRef.h"

#include <string>
#include <vector>

namespace Velk::AppEngine::GUIActions {

// Whether a file location may be handed to the desktop's opener: resolved
// against the roots (must exist), an existing file (a folder when folders is
// set) inside one of them, reached down from one of readable (the product's
// folders) with no link followed, the roots' own components included, that
// nobody can execute and that is a document the desktop shows rather than
// runs (by name and by content). The location becomes the path where the
// file really is.
bool ResolveOpenableFile(const Velk::System::CSearchPathList& roots, const std::vector<std::string>& readable,
                         std::string& location, int preferred, bool folders);

// True, spending it, when the message being handled is the user's own click
// or key on the skin window of authority (or an action the user named) not
// answered yet; otherwise reports what was not opened and why.
bool AnswersTheUser(CSkinAuthority& authority, Velk::Core::IMessageLog* log, const std::string& what);

// Opens a web address or a document with the desktop's opener, only in
// answer to the user's click or key, once per input. The skin may name an
// application to open it with: that program runs only when the user agrees
// in a message box that names it and the file (closing the box, or no
// answer, declines; a program declined is not asked about again for that
// skin).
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
    // The web address or the document to open ("" when refused, reported).
    std::string OpenableTarget();
    bool UserAgrees(const std::string& application, const std::string& target);

    std::string m_url;
    std::string m_application;
    std::string m_urlStringId;
    std::string m_applicationStringId;
    std::string m_rootIndexParamId;
    std::string m_rootPath;
    // Looked up when the action runs (see TModelObjectRef).
    TModelObjectRef<Velk::Runtime::ModelInterfaces::IConstCaptureString> m_urlString;
    TModelObjectRef<Velk::Runtime::ModelInterfaces::IConstCaptureString> m_applicationString;
    TModelObjectRef<Velk::Runtime::ModelInterfaces::IConstCaptureParam> m_rootIndexParam;
    COnceLog m_refusals;
    CContentFolders m_folders;
};

// Shows a folder (or the folder of a file) in the file browser, only in
// answer to the user's click or key, once per input.
class COpenDirectoryAction : public CBaseCustomAction
{
public:
    COpenDirectoryAction(std::string location, std::string locationStringId, const std::string& rootPath);
    ~COpenDirectoryAction() override = default;

    void Execute() override;
    bool Connect(IAppModelConnect& connection) override;
    void Disconnect() override;
    // The folder the last Execute gave the desktop's opener when no program
    // took it ("" otherwise), for the product's menu to tell.
    const std::string& GetNotOpened() const { return m_notOpened; }

private:
    std::string m_location;
    std::string m_notOpened;
    std::string m_locationStringId;
    std::string m_rootPath;
    TModelObjectRef<Velk::Runtime::ModelInterfaces::IConstCaptureString> m_locationString;
    COnceLog m_refusals;
    CContentFolders m_folders;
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
