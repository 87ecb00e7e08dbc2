#pragma once

#include "appengine/actions/CBaseCustomAction.h"
#include "appengine/actions/CBaseCustomActionFactory.h"
#include "appengine/actions/TModelObjectRef.h"
#include "datamodel/runtime/ModelTypeInfo.h"

#include <string>
#include <vector>

namespace Velk::AppEngine::ModelActions {

// Places the current values of parameters on the map of an analysis held by
// a custom property, into an x and a y parameter.
class CPCProjectAction : public CBaseCustomAction
{
public:
    CPCProjectAction(std::string propertyId, std::string paramIds, std::string xParamId, std::string yParamId);
    ~CPCProjectAction() override = default;

    void Execute() override;
    // True when the property, x and y were found.
    bool Connect(IAppModelConnect& connection) override;
    void Disconnect() override;

private:
    std::string m_propertyId;
    std::string m_paramIds;
    std::string m_xParamId;
    std::string m_yParamId;
    // Looked up when the action runs (see TModelObjectRef).
    TModelObjectRef<Velk::Runtime::ModelInterfaces::IConstCaptureCustomProperty> m_property;
    TModelObjectRef<Velk::Runtime::ModelInterfaces::ICaptureParam> m_x;
    TModelObjectRef<Velk::Runtime::ModelInterfaces::ICaptureParam> m_y;
    std::vector<TModelObjectRef<Velk::Runtime::ModelInterfaces::ICaptureParam>> m_params;
};

// "PCProject": never fails.
class CPCProjectActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CPCProjectActionFactory(); }
    ICustomAction* CreateAction(const Velk::Containers::IConstNamedAttributes& attributes) override;
};

} // namespace Velk::AppEngine::ModelActions
