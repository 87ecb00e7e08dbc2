#pragma once

#include "appengine/actions/CBaseCustomAction.h"
#include "appengine/actions/CBaseCustomActionFactory.h"
#include "appengine/actions/TModelObjectRef.h"
#include "core/events/TCommand.h"
#include "datamodel/runtime/ModelTypeInfo.h"

#include <string>
#include <vector>

namespace Velk::AppEngine::ModelActions {

// Sets parameters from a point (an x and a y parameter) of the map of an
// analysis held by a custom property, and reports the nearest analysed item.
// A gesture on x or y becomes one gesture on every parameter it drives.
class CPCSynthesizeAction : public CBaseCustomAction
{
public:
    struct SSettings
    {
        std::string propertyId;
        std::string xParamId;
        std::string yParamId;
        std::string paramIds;
        std::string closestItemParamId;
        bool ignoreLockedParams = false;
    };

    explicit CPCSynthesizeAction(SSettings settings);
    ~CPCSynthesizeAction() override;

    void Execute() override;
    // True when the property, x and y were found.
    bool Connect(IAppModelConnect& connection) override;
    void Disconnect() override;

private:
    void BeginCaptures();
    void EndCaptures();
    bool IsLocked(const Velk::Runtime::ModelInterfaces::ICaptureParam& param) const;
    void DetachRelays();

    SSettings m_settings;
    Velk::Core::TCommand<CPCSynthesizeAction> m_beginRelay;
    Velk::Core::TCommand<CPCSynthesizeAction> m_endRelay;
    int m_captureDepth = 0;
    // Looked up when used (see TModelObjectRef).
    TModelObjectRef<Velk::Runtime::ModelInterfaces::IConstCaptureCustomProperty> m_property;
    TModelObjectRef<Velk::Runtime::ModelInterfaces::IConstCaptureParam> m_x;
    TModelObjectRef<Velk::Runtime::ModelInterfaces::IConstCaptureParam> m_y;
    // The axes the relays listen to, left only while they are still there.
    Velk::Runtime::ModelInterfaces::IConstCaptureParam* m_listened[2] = {};
    std::vector<TModelObjectRef<Velk::Runtime::ModelInterfaces::ICaptureParam>> m_params;
    TModelObjectRef<Velk::Runtime::ModelInterfaces::ICaptureParam> m_closestItem;
};

// "PCSynthesize": never fails; "ignore_locked_params" holds only for "true".
class CPCSynthesizeActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CPCSynthesizeActionFactory(); }
    ICustomAction* CreateAction(const Velk::Containers::IConstNamedAttributes& attributes) override;
};

} // namespace Velk::AppEngine::ModelActions
