#pragma once

#include "appengine/actions/CBaseCustomAction.h"
#include "appengine/actions/CBaseCustomActionFactory.h"
#include "appengine/actions/GUIActionSupport.h"
#include "appengine/actions/TModelObjectRef.h"

#include <string>

namespace Velk::GUI::Dialogs {
class CFileDialog;
}

namespace Velk::AppEngine::GUIActions {

// The file open and save actions: the chosen path goes into a path string
// (relative to the root folder that holds it), its name into a name string,
// the root's index and the outcome into parameters.
class CLaunchFileDialogAction : public CBaseCustomAction
{
public:
    struct SSettings
    {
        std::string title;
        std::string rootPath;
        std::string defaultPath;
        std::string pathStringId;
        std::string fileNameStringId;
        std::string resultParamId;
        std::string rootIndexParamId;
        std::string fileTypes = "*";
    };

    explicit CLaunchFileDialogAction(const SSettings& settings);
    ~CLaunchFileDialogAction() override = default;

    bool Connect(IAppModelConnect& connection) override;
    void Disconnect() override;

protected:
    void Run(Velk::GUI::Dialogs::CFileDialog& dialog);

    std::string m_fileTypes;
    bool m_fileMustExist = false;

private:
    std::string m_title;
    Velk::System::CSearchPathList m_roots;
    std::string m_defaultPath;
    std::string m_fileNameStringId;
    std::string m_resultParamId;
    std::string m_rootIndexParamId;
    // Looked up when used, also after the dialog (see TModelObjectRef).
    TModelObjectRef<IWritableString> m_pathString;
    TModelObjectRef<IWritableString> m_fileNameString;
    TModelObjectRef<IWritableParam> m_resultParam;
    TModelObjectRef<IWritableParam> m_rootIndexParam;
    std::string m_pathStringId;
};

class CLaunchFileOpenDialogAction : public CLaunchFileDialogAction
{
public:
    using CLaunchFileDialogAction::CLaunchFileDialogAction;
    void Execute() override;
};

class CLaunchFileSaveDialogAction : public CLaunchFileDialogAction
{
public:
    using CLaunchFileDialogAction::CLaunchFileDialogAction;
    void Execute() override;
    bool Connect(IAppModelConnect& connection) override;
    const std::string& GetDefaultExtension() const { return m_defaultExtension; }

private:
    std::string m_defaultExtension;
};

class CLaunchFileDialogActionFactory : public CBaseCustomActionFactory
{
public:
    static CLaunchFileDialogAction::SSettings ReadSettings(const Velk::Containers::IConstNamedAttributes& attributes);
};

class CLaunchFileOpenDialogActionFactory : public CLaunchFileDialogActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CLaunchFileOpenDialogActionFactory(); }
    ICustomAction* CreateAction(const Velk::Containers::IConstNamedAttributes& attributes) override;
};

class CLaunchFileSaveDialogActionFactory : public CLaunchFileDialogActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CLaunchFileSaveDialogActionFactory(); }
    ICustomAction* CreateAction(const Velk::Containers::IConstNamedAttributes& attributes) override;
};

} // namespace Velk::AppEngine::GUIActions
