// "PluginHost::LoadPluginPreset" over a plug-in that has a presets manager
// (as the framework's own plug-ins do): a property value, plug-in and
// manager made for the test.
#include "audio/pluginhost/gui/CLoadPluginPresetAction.h"
#include "appengine/model/CSkinModel.h"
#include "audio/pluginhost/maps/CProcessorIOMap.h"
#include "core/events/CEventProvider.h"
#include "tests/pluginhost/FakeHostedPlugin.h"
#include "datamodel/capture/CCaptureCustomProperty.h"
#include "datamodel/capture/CCaptureString.h"
#include "gui/core/ThreadInvokers.h"
#include "platform/win32/StandInTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace Velk::Audio;
using namespace Velk::Audio::PluginHost;

namespace {

using VelkTest::CFakePlugin;
using VelkTest::CFakeValue;
using VelkTest::CHolder;

class CRegistry : public Velk::AppEngine::IAppModelConnect
{
public:
    Velk::Runtime::IDynamicObject* GetObject(const char* id) override
    {
        return model.GetObjectsDictionary().GetObject(id);
    }
    Velk::System::IThreadInvoker* GetThreadInvoker() override { return &invoker; }
    Velk::System::ITimerProvider* GetTimerProvider() override { return nullptr; }
    Velk::AppEngine::CSkinModel model {nullptr, nullptr};
    Velk::GUI::CMainThreadInvoker invoker;
};

} // namespace

TEST(PluginPresetAction, LoadsTheNamedFileAndKeepsThePathInStep)
{
    CFakePlugin first;
    CFakePlugin second;
    CHolder firstHolder(&first);
    CHolder secondHolder(&second);
    CRegistry registry;
    registry.invoker.ResetOnCurrentThread();
    auto* property = new Velk::DataModel::Objects::CCaptureCustomProperty();
    property->SetValue(CFakeValue(&firstHolder));
    registry.model.AddCustomProperty("dsp.input_property0", property, nullptr, true);
    auto* path = new Velk::DataModel::Objects::CCaptureString("");
    registry.model.AddString("path", path, nullptr, true);
    first.presets.current = "/presets/start.preset";
    {
        CLoadPluginPresetAction action("dsp.input_property0", "path", true);
        ASSERT_TRUE(action.Connect(registry));
        EXPECT_STREQ(path->GetValue(), "/presets/start.preset") << "synced at connection";
        EXPECT_EQ(firstHolder.count, 2) << "one reference held";

        action.Execute();
        ASSERT_EQ(first.presets.loads.size(), 1u);
        EXPECT_EQ(first.presets.loads[0], "/presets/start.preset");
        EXPECT_EQ(first.presets.contexts[0], "(none)") << "the manager picks its own context";

        // The plug-in changes its preset: the path follows on the GUI thread.
        first.presets.LoadPresetFile("/presets/other.preset", "Preset");
        EXPECT_STREQ(path->GetValue(), "/presets/start.preset");
        Velk::Platform::Test::PumpMessages();
        EXPECT_STREQ(path->GetValue(), "/presets/other.preset");

        // Another plug-in in the property: the reference moves to it.
        property->SetValue(CFakeValue(&secondHolder));
        EXPECT_EQ(firstHolder.count, 1);
        EXPECT_EQ(secondHolder.count, 2);
        first.presets.LoadPresetFile("/presets/stale.preset", "Preset");
        Velk::Platform::Test::PumpMessages();
        EXPECT_STREQ(path->GetValue(), "/presets/other.preset") << "the old plug-in is no longer followed";

        path->SetValue("");
        action.Execute();
        EXPECT_TRUE(second.presets.loads.empty()) << "an empty path loads nothing";
        // A change posted just before the action goes is dropped with it.
        second.presets.LoadPresetFile("/presets/late.preset", "Preset");
    }
    Velk::Platform::Test::PumpMessages();
    EXPECT_STREQ(path->GetValue(), "");
    EXPECT_EQ(secondHolder.count, 1);
}
