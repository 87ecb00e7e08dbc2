#include "appengine/model/ISkinModel.h"
#include "appengine/model/ISkinModelExposure.h"
#include "audio/plugin/gui/publishing/CaptureWrappers.h"
#include "audio/plugin/gui/publishing/PluginModelPublishing.h"
#include "core/ownership/TOwnership.h"
#include "core/runtime/CDynamicObject.h"
#include "core/system/IRefreshTime.h"
#include "datamodel/actions/IAction.h"
#include "datamodel/objects/CEnumToText.h"

namespace Velk::Audio::Plugin {

using Velk::AppEngine::ISkinModel;
using Velk::AppEngine::ISkinModelExposure;
using namespace Velk::DataModel::Objects;

bool SetUpSkinModel(ISkinModel& model, const IPluginGUIConnections& connections, const ISkinModelExposure* exposure,
                    const std::vector<ISkinModel*>& subModels, const std::vector<NamedRefreshTime>* namedObjects,
                    const std::vector<SkinActionBinding>& bindings, Velk::Core::ICommand* changeCommandA,
                    Velk::Core::ICommand* changeCommandB, Velk::Core::ICommand* midiInputCommand,
                    Velk::Core::ICommand* midiOutputCommand, bool pollValues)
{
    PublishDSPModel(connections, model, exposure, changeCommandA, changeCommandB, midiInputCommand, midiOutputCommand,
                    pollValues);
    for (const SkinActionBinding& binding : bindings) {
        IConstAction* action = binding.second;
        if (!action)
            continue;
        model.AddAction(binding.first.c_str(), action, exposure, false);
        const std::string enabledId = binding.first + ".enabled";
        if (exposure && !exposure->IsExposed(enabledId.c_str()))
            continue;
        CParamInfo info(kParamTypeBoolean, 0.0, 1.0, action->IsEnabled() ? 1.0 : 0.0, enabledId.c_str());
        info.SetValueToText(new CEnumToText("disabled;enabled", 0), true);
        using E = Velk::Core::IConstEnable;
        model.AddConstParam(enabledId.c_str(),
                            CreateConstValueWrapper<E, bool>(action, info, [](const E& e) { return e.IsEnabled(); },
                                                             action->GetEnabledEventProvider()),
                            exposure, true);
    }
    if (namedObjects)
        for (const NamedRefreshTime& named : *namedObjects) {
            if (!named.second)
                continue;
            auto* holder = new Velk::Runtime::CDynamicObject();
            holder->AddMember(new Velk::Core::TOwnership<Velk::Core::IRefreshTime>(named.second, false),
                              Velk::AppEngine::kRefreshTimeInterfaceId);
            model.GetObjectsDictionary().AddObject(named.first.c_str(), holder, true);
        }
    for (ISkinModel* subModel : subModels)
        if (subModel)
            ExposeModel(model, *subModel, exposure);
    return true;
}

} // namespace Velk::Audio::Plugin
