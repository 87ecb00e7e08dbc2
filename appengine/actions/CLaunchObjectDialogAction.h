#pragma once

#include "appengine/actions/CLoadObjectAction.h"
#include "appengine/actions/CSaveObjectAction.h"

#include <memory>
#include <string>

namespace Velk::AppEngine::GUIActions {

// Settings of the object load and save dialogs.
struct SObjectDialogSettings
{
    std::string title;
    std::string defaultPath;
    std::string resultParamId;
    std::string fileTypes = "*";
};

// Chooses a file with the open dialog and loads it into the object.
class CLaunchObjectLoadDialogAction : public CBaseCustomAction
{
public:
    CLaunchObjectLoadDialogAction(const SObjectDialogSettings& dialog, const SObjectFileSettings& object);
    ~CLaunchObjectLoadDialogAction() override = default;

    void Execute() override;
    bool Connect(IAppModelConnect& connection) override;
    void Disconnect() override;
    void SetContentContext(const char* skinFolder, Velk::Core::IMessageLog* runLog) override;

private:
    SObjectDialogSettings m_settings;
    CLoadObjectAction m_load;
    TModelObjectRef<IWritableParam> m_resultParam;
    // The object loaded or saved, looked at before the dialog opens.
    std::string m_objectId;
    TModelObjectRef<Velk::Runtime::IDynamicObject> m_object;
};

// Chooses a file with the save dialog and saves the object there.
class CLaunchObjectSaveDialogAction : public CBaseCustomAction
{
public:
    CLaunchObjectSaveDialogAction(const SObjectDialogSettings& dialog, const SObjectFileSettings& object);
    ~CLaunchObjectSaveDialogAction() override = default;

    void Execute() override;
    bool Connect(IAppModelConnect& connection) override;
    void Disconnect() override;
    void SetContentContext(const char* skinFolder, Velk::Core::IMessageLog* runLog) override;
    const std::string& GetDefaultExtension() const { return m_defaultExtension; }

private:
    SObjectDialogSettings m_settings;
    CSaveObjectAction m_save;
    std::string m_defaultExtension;
    TModelObjectRef<IWritableParam> m_resultParam;
    // The object loaded or saved, looked at before the dialog opens.
    std::string m_objectId;
    TModelObjectRef<Velk::Runtime::IDynamicObject> m_object;
};

class CLaunchObjectLoadDialogActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CLaunchObjectLoadDialogActionFactory(); }
    ICustomAction* CreateAction(const Velk::Containers::IConstNamedAttributes& attributes) override;
};

class CLaunchObjectSaveDialogActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CLaunchObjectSaveDialogActionFactory(); }
    ICustomAction* CreateAction(const Velk::Containers::IConstNamedAttributes& attributes) override;
};

} // namespace Velk::AppEngine::GUIActions
