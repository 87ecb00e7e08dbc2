#pragma once

#include "appengine/actions/CBaseCustomAction.h"
#include "appengine/actions/CBaseCustomActionFactory.h"
#include "appengine/actions/ObjectExchange.h"
#include "appengine/actions/TModelObjectRef.h"
#include "datamodel/links/IDisconnect.h"
#include "gui/dragdrop/IDragDrop.h"

#include <string>

namespace Velk::AppEngine {

// Offers one model object on a clipboard: as text ("system::text"), as a
// file ("system::filepath") or serialised under its private type.
class CObjectDataProvider : public Velk::GUI::IClipboardDataProvider, public Velk::Core::IDisconnect
{
public:
    CObjectDataProvider(std::string applicativeType, std::string copyContext);
    void SetObject(Velk::Runtime::IDynamicObject* object);
    void Disconnect() override { SetObject(nullptr); }
    const std::string& GetDataType() const { return m_dataType; }

    Velk::GUI::FormatNamesIterator* BuildSupportedTypesIterator() override;
    bool SaveDataForType(Velk::System::IClipboard& clipboard, const char* formatName) override;

private:
    std::string m_copyContext;
    std::string m_applicativeType;
    Velk::Runtime::IDynamicObject* m_object = nullptr;
    std::string m_dataType;
};

// The clipboard format of an object exchanged under an applicative type.
std::string GetObjectClipboardFormat(const std::string& applicativeType, Velk::Runtime::IDynamicObject* object);

} // namespace Velk::AppEngine

namespace Velk::AppEngine::GUIActions {

class CCopyObjectAction : public CBaseCustomAction
{
public:
    CCopyObjectAction(std::string objectId, std::string applicativeType, std::string copyContext);
    ~CCopyObjectAction() override = default;

    void Execute() override;
    bool Connect(IAppModelConnect& connection) override;
    void Disconnect() override;
    const CObjectDataProvider& GetProvider() const { return m_provider; }

private:
    CObjectDataProvider m_provider;
    std::string m_objectId;
    // Looked up when the action runs (see TModelObjectRef).
    TModelObjectRef<Velk::Runtime::IDynamicObject> m_object;
};

class CCopyObjectActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CCopyObjectActionFactory(); }
    ICustomAction* CreateAction(const Velk::Containers::IConstNamedAttributes& attributes) override;
};

} // namespace Velk::AppEngine::GUIActions
