#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/parser/CSkinParser.h"
#include "audio/plugin/gui/publishing/CaptureWrappers.h"
#include "audio/plugin/gui/publishing/PluginConstants.h"
#include "audio/plugin/gui/publishing/PluginModelPublishing.h"

namespace Velk::Audio::Plugin {

bool LoadPluginModelFile(const char* path, Velk::AppEngine::ISkinModel& model, const IPluginGUIConnections& connections,
                         Velk::Core::IMessageLog* log, Velk::Core::ICommand* changeCommandA,
                         Velk::Core::ICommand* changeCommandB, const Velk::AppEngine::ISkinModel* exportA,
                         const Velk::AppEngine::ISkinModel* exportB, const ModelFileHook& hook)
{
    if (!path)
        return false;
    Velk::AppEngine::CSkinParser parser(log);
    bool result = false;
    {
        Velk::AppEngine::CSkinModelFactory factory(log, &parser, &model);
        DefinePluginConstants(connections, factory.GetDefines());
        if (hook)
            hook(factory, path);
        if (factory.PreParseModelFile(path)) {
            const Velk::AppEngine::ISkinModelExposure& uses = factory.GetRequiredIdSet();
            PublishDSPModel(connections, model, &uses, changeCommandA, changeCommandB, nullptr, nullptr, false);
            if (exportA)
                ExportModelObjects(model, *exportA, &uses);
            if (exportB)
                ExportModelObjects(model, *exportB, &uses);
            result = factory.ParseModelFile(path, true);
        }
    }
    return result;
}

} // namespace Velk::Audio::Plugin
