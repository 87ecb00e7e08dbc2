#pragma once
// What the load-plug-in action's tests share: a skin model as custom actions
// see it, a plain widget, and a fixture that owns a temporary plug-in folder,
// the skin and the actions made.
#include "audio/pluginhost/gui/CLoadAudioPluginAction.h"

#include "audio/pluginhost/core/HostingUtilities.h"
#include "audio/pluginhost/vst2/CVSTPluginPropertyValue.h"
#include "core/runtime/CoreInterfaceIds.h"
#include "datamodel/capture/CCaptureCustomProperty.h"
#include "datamodel/capture/CCaptureParam.h"
#include "datamodel/capture/CCaptureString.h"
#include "gui/core/CWidget.h"
#include "tests/gui/GuiFixture.h"
#include "tests/pluginhost/HostingTestSupport.h"
#include "tests/support/QueuedInvoker.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace VelkTest::LoadAction {

using namespace Velk::Audio::PluginHost;
using Velk::Audio::VSTHost::CVSTPluginPropertyValue;
using Velk::DataModel::Objects::CCaptureCustomProperty;
using Velk::DataModel::Objects::CCaptureParam;
using Velk::DataModel::Objects::CCaptureString;

// A model object answering the faces it was given.
class CFaces : public Velk::Runtime::IDynamicObject
{
public:
    void* GetInterface(const char* id) override
    {
        auto found = faces.find(id ? id : "");
        return found == faces.end() ? nullptr : found->second;
    }
    const void* GetConstInterface(const char* id) const override
    {
        auto found = faces.find(id ? id : "");
        return found == faces.end() ? nullptr : found->second;
    }
    std::map<std::string, void*> faces;
};

class CPlainWidget : public Velk::GUI::CWidget
{
public:
    ~CPlainWidget() override { DestroySystemObject(); }
    bool CreateUnder(Velk::GUI::IWidget* parent) override
    {
        return CreateChildWindow(parent ? parent->GetHandle() : nullptr, false, false, 0);
    }
    bool CreateIn(HWND parent) { return CreateChildWindow(parent, false, false, 0); }
};

// The skin model as custom actions see it: named parameters, strings and
// custom properties, the GUI thread's invoker and an optional widget.
class CTestSkin : public Velk::AppEngine::IAppModelConnect
{
public:
    Velk::Runtime::IDynamicObject* GetObject(const char* id) override
    {
        auto found = objects.find(id ? id : "");
        return found == objects.end() ? nullptr : found->second.get();
    }
    Velk::System::IThreadInvoker* GetThreadInvoker() override
    {
        return fromOtherThread ? static_cast<Velk::System::IThreadInvoker*>(&otherThread) : &invoker;
    }
    Velk::System::ITimerProvider* GetTimerProvider() override { return nullptr; }

    CCaptureParam& Param(const std::string& id, double value = 0.0, double min = 0.0, double max = 1.0)
    {
        namespace Ids = Velk::Runtime::ModelInterfaceIds;
        auto param = std::make_unique<CCaptureParam>();
        param->GetWritableInfo().SetName(id.c_str());
        param->GetWritableInfo().SetMin(min);
        param->GetWritableInfo().SetMax(max);
        param->GetWritableInfo().SetDefault(value);
        param->SetValue(value);
        auto& faces = Add(id);
        faces.faces[Ids::kCaptureParam] = static_cast<CLoadAudioPluginAction::IParam*>(param.get());
        faces.faces[Ids::kConstCaptureParam] = static_cast<CLoadAudioPluginAction::IConstParam*>(param.get());
        params[id] = std::move(param);
        return *params[id];
    }
    CCaptureString& String(const std::string& id, const char* defaultValue = "")
    {
        namespace Ids = Velk::Runtime::ModelInterfaceIds;
        auto string = std::make_unique<CCaptureString>(defaultValue);
        string->GetWritableInfo().SetDefaultValue(defaultValue);
        auto& faces = Add(id);
        faces.faces[Ids::kCaptureString] = static_cast<CLoadAudioPluginAction::IString*>(string.get());
        faces.faces[Ids::kConstCaptureString] = static_cast<Velk::DataModel::ModelFaces::IConstString*>(string.get());
        strings[id] = std::move(string);
        return *strings[id];
    }
    CCaptureCustomProperty& Custom(const std::string& id)
    {
        namespace Ids = Velk::Runtime::ModelInterfaceIds;
        auto custom = std::make_unique<CCaptureCustomProperty>();
        auto& faces = Add(id);
        faces.faces[Ids::kCaptureCustomProperty] = static_cast<CLoadAudioPluginAction::ICustom*>(custom.get());
        faces.faces[Ids::kConstCaptureCustomProperty] =
            static_cast<CLoadAudioPluginAction::IConstCustom*>(custom.get());
        customs[id] = std::move(custom);
        return *customs[id];
    }
    void Widget(Velk::GUI::IWidget* widget) { Add("velkUI.widget").faces[Lookups::kWidgetInterfaceId] = widget; }
    CFaces& Add(const std::string& id)
    {
        objects[id] = std::make_unique<CFaces>();
        return *objects[id];
    }
    double Value(const std::string& id) { return params[id]->GetValue(); }
    std::string Text(const std::string& id) { return strings[id]->GetValue(); }

    // Declared before the objects: actions release their listeners first.
    VelkTestSupport::CQueuedInvoker invoker {true};
    // The GUI thread's invoker seen from another thread: everything posts.
    VelkTestSupport::CQueuedInvoker otherThread {false};
    bool fromOtherThread = false;
    std::map<std::string, std::unique_ptr<CCaptureParam>> params;
    std::map<std::string, std::unique_ptr<CCaptureString>> strings;
    std::map<std::string, std::unique_ptr<CCaptureCustomProperty>> customs;
    std::map<std::string, std::unique_ptr<CFaces>> objects;
};

using Attributes = std::vector<std::pair<const char*, const char*>>;

// A folder of plug-ins on the plug-in path, the skin and the actions made
// (disconnected at the end); the tests' fixtures add the rest.
class CLoadActionTest : public Velk::Test::GuiTest
{
protected:
    // The test effect in the plug-in folder; the stream's rate, block size and channels.
    void SetUp() override
    {
        GuiTest::SetUp();
        std::filesystem::create_directories(m_folder / "plugins");
        std::filesystem::copy_file(VelkTest::TestVSTPath("VelkTestEffect"), m_folder / "plugins/VelkTestEffect.so");
        skin.Param("dsp.sample_rate", 44100.0, 0.0, 1e6);
        skin.Param("dsp.max_block_size", 512.0, 0.0, 1e6);
        skin.Param("dsp.connected_inputs_count", 2.0, 0.0, 64.0);
        skin.Param("dsp.connected_outputs_count", 2.0, 0.0, 64.0);
    }
    void TearDown() override
    {
        DisconnectActions();
        GuiTest::TearDown();
    }
    void DisconnectActions()
    {
        for (auto& action : m_actions)
            action->Disconnect();
        m_actions.clear();
        skin.invoker.RunAll();
    }

    std::unique_ptr<CVSTPluginPropertyValue> LoadEffect()
    {
        Velk::Audio::VSTHost::CVSTPluginPropertyLoader loader;
        auto* value = loader.Load((m_folder / "plugins/VelkTestEffect.so").c_str());
        return std::unique_ptr<CVSTPluginPropertyValue>(dynamic_cast<CVSTPluginPropertyValue*>(value));
    }
    void Host(const Velk::DataModel::Objects::IDynamicPropertyValue& value)
    {
        skin.customs["dsp.input_property2"]->SetValue(value);
        skin.invoker.RunAll();
    }
    void Map(const std::vector<std::vector<CParamsMappingTable::PluginParamIndex>>& entries)
    {
        CParamsMappingTable table(entries.size());
        for (size_t s = 0; s < entries.size(); ++s)
            table.GetMap()[s].entries = entries[s];
        skin.customs["map"]->SetValue(table);
        skin.invoker.RunAll();
    }

    VelkTest::CTempFolder m_folder;
    VelkTest::CScopedEnv m_env {kVSTPathVariable, m_folder / "plugins"};
    CTestSkin skin;
    std::vector<std::unique_ptr<CLoadAudioPluginAction>> m_actions;
};

} // namespace VelkTest::LoadAction
