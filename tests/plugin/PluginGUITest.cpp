#include "appengine/factory/ModelLookups.h"
#include "appengine/model/CSkinModel.h"
#include "audio/plugin/core/CAudioPluginDataPath.h"
#include "audio/plugin/core/CAudioPluginInternalsBase.h"
#include "audio/plugin/core/CPresetsManager.h"
#include "appengine/skinui/CSkinUIFactory.h"
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"
#include "audio/plugin/gui/CPluginHostFrame.h"
#include "audio/plugin/hosting/IAudioPlugin.h"
#include "audio/pluginhost/gui/CLoadAudioPluginAction.h"
#include "audio/pluginhost/gui/CLoadAudioPluginActionFactory.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/serialization/IHistoryManager.h"
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/WinUser.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/UserActivation.h"
#include "tests/appengine/actions/DelayedHttpServer.h"
#include "tests/plugin/PluginCoreFixture.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/HostProcess.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

using namespace Velk::Audio::Plugin;
using namespace Velk::DataModel::ModelFaces;
namespace AE = Velk::AppEngine;
namespace StandIn = Velk::Platform::Test;
namespace fs = std::filesystem;

namespace {

// The factory data copied into an installation folder of the test's own,
// with a small factory skin: a 150 x 80 panel, a knob on Send Gain and the
// window's zoom, preset flag and undo.
constexpr const char* kSmallSkin = R"(<?xml version="1.0" encoding="UTF-8"?>
<SKIN author="Velk tests" name="Small">
  <ROW h_margin="10" v_margin="10" spacing="10" back_color="#203040">
    <INVISIBLE_PARAM_KNOB id="knob" param_id="dsp.input1" width="60" height="60" pixel_range="100"/>
    <COLUMN>
      <LAYER_STACK>
        <INVISIBLE_PARAM_KNOB id="zoom" param_id="gui.zoom" width="60" height="40"/>
        <PARAM_TEXT id="modified" param_id="current_preset.modified" width="30" height="20" text_color="#FFFFFF"/>
      </LAYER_STACK>
      <ROW>
        <INVISIBLE_ACTION_BUTTON action_id="Undo" width="20" height="20"/>
        <INVISIBLE_ACTION_BUTTON action_id="OpenMenu" width="20" height="20"/>
      </ROW>
    </COLUMN>
  </ROW>
</SKIN>
)";

class PluginGUIFixture : public VelkPluginTest::PluginCoreFixture
{
protected:
    PluginGUIFixture() : installed(Install(fs::path(temp.Path()) / "install"))
    {
        std::ofstream(FactorySkins() / "Default.xml") << kSmallSkin;
    }

    fs::path FactorySkins() const { return fs::path(temp.Path()) / "install" / "CV Vantrel data" / "Skins"; }

    static AE::CSkinModel& SkinModel(CAudioPluginSkinGUI& gui) { return gui.GetSkinWidget().GetSkinData().GetModel(); }
    template <class T>
    static T* Find(CAudioPluginSkinGUI& gui, const char* id)
    {
        return AE::FindTypedObject<T>(SkinModel(gui).GetObjectsDictionary(), id, false);
    }
    static CAudioPluginSkinGUI& Controller(CAudioPluginInternalsBase& core)
    {
        return dynamic_cast<CAudioPluginSkinGUI&>(*core.CreatePluginGUI());
    }
    static void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            StandIn::PumpMessages();
            StandIn::AdvanceTime(60);
        }
        StandIn::PumpMessages();
    }

private:
    // The data beside the library, copied under `folder`; the core then
    // reads it from there.
    static TestSupport::CScopedEnv Install(const fs::path& folder)
    {
        const fs::path built = CAudioPluginDataPath().GetDataFolder();
        const fs::path target = folder / "CV Vantrel data";
        fs::create_directories(target);
        fs::copy(built, target, fs::copy_options::recursive);
        fs::create_directories(target / "Skins" / "Default");
        return TestSupport::CScopedEnv(CAudioPluginDataPath::kDataEnvironment, target.string() + "/");
    }

protected:
    TestSupport::CScopedEnv installed;
};

} // namespace

TEST_F(PluginGUIFixture, AHostAttachesZoomsAndRestoresTheWindowWithItsState)
{
    auto core = MakeCore();
    CAudioPluginSkinGUI& gui = Controller(*core);
    CPluginHostFrame host(gui);
    ASSERT_TRUE(host.Open("Host"));
    Settle();

    // Only what the skin uses is bound.
    EXPECT_NE(Find<IParam>(gui, "gui.zoom"), nullptr);
    EXPECT_NE(Find<Velk::DataModel::Objects::IConstAction>(gui, "OpenMenu"), nullptr);
    EXPECT_NE(Find<Velk::DataModel::Objects::IConstAction>(gui, "Undo"), nullptr);
    EXPECT_EQ(Find<Velk::DataModel::Objects::IConstAction>(gui, "OpenPresetsMenu"), nullptr);
    EXPECT_EQ(Find<IConstString>(gui, "current_preset.name"), nullptr);
    EXPECT_EQ(gui.GetCreatedActionsCount(), 0);

    EXPECT_EQ(gui.GetSize(), Velk::Core::C2DSize(150, 80));
    EXPECT_EQ(host.GetViewSize(), Velk::Core::C2DSize(150, 80));
    const int loads = gui.GetSkinLoadCount();

    // Two changes before the GUI thread runs: one reload.
    IParam* zoom = Find<IParam>(gui, "gui.zoom");
    ASSERT_NE(zoom, nullptr);
    zoom->SetValue(120);
    zoom = Find<IParam>(gui, "gui.zoom");
    ASSERT_NE(zoom, nullptr);
    zoom->SetValue(150);
    Settle();
    EXPECT_EQ(gui.GetSkinLoadCount(), loads + 1);
    EXPECT_EQ(gui.GetSkinZoom(), 1.5);
    EXPECT_EQ(gui.GetSize(), Velk::Core::C2DSize(225, 120));
    EXPECT_EQ(host.GetViewSize(), Velk::Core::C2DSize(225, 120));

    gui.SetChangedSincePresetLoaded(true, true);
    const std::string state = core->SaveStateText(nullptr);
    EXPECT_NE(state.find("GUI"), std::string::npos) << state;
    EXPECT_NE(state.find("skinZoom"), std::string::npos) << state;
    EXPECT_NE(state.find("1.5"), std::string::npos) << state;
    EXPECT_NE(state.find("useDefault"), std::string::npos) << state;
    EXPECT_NE(state.find("changedSincePresetLoaded"), std::string::npos) << state;
    EXPECT_EQ(state.find("skinFile"), std::string::npos) << state;
    const std::string preset = core->SaveStateText("Preset");
    EXPECT_EQ(preset.find("skinZoom"), std::string::npos) << preset;

    // A fresh core, its window open, takes the state from another thread:
    // for saves at once, in the window (skin, zoom and flag together) on
    // the GUI thread.
    auto fresh = MakeCore();
    CAudioPluginSkinGUI& other = Controller(*fresh);
    CPluginHostFrame otherHost(other);
    ASSERT_TRUE(otherHost.Open("Other"));
    Settle();
    EXPECT_EQ(other.GetSize(), Velk::Core::C2DSize(150, 80));
    // The skin hears of the changed flag on its own thread only.
    struct SThreadRecorder : Velk::Core::ICommand
    {
        std::vector<std::thread::id> threads;
        void Execute() override { threads.push_back(std::this_thread::get_id()); }
    } heard;
    other.GetChangedSincePresetLoadedEvent().AddListener(&heard);
    bool read = false;
    std::thread reader([&] { read = fresh->LoadStateText(state.data(), state.size(), nullptr); });
    reader.join();
    EXPECT_TRUE(read);
    EXPECT_TRUE(heard.threads.empty());
    std::string saved;
    std::thread saver([&] { saved = fresh->SaveStateText(nullptr); });
    saver.join();
    EXPECT_NE(saved.find("1.5"), std::string::npos) << saved;
    EXPECT_EQ(other.GetSize(), Velk::Core::C2DSize(150, 80));
    Settle();
    EXPECT_TRUE(other.IsChangedSincePresetLoaded());
    EXPECT_EQ(other.GetSkinZoom(), 1.5);
    EXPECT_EQ(other.GetSize(), Velk::Core::C2DSize(225, 120));
    EXPECT_EQ(otherHost.GetViewSize(), Velk::Core::C2DSize(225, 120));
    EXPECT_EQ(heard.threads, std::vector<std::thread::id>{std::this_thread::get_id()});
    other.GetChangedSincePresetLoadedEvent().RemoveListener(&heard);
}

TEST_F(PluginGUIFixture, AKnobDragMarksThePresetChangedAndOneUndoRevertsIt)
{
    auto core = MakeCore();
    CAudioPluginSkinGUI& gui = Controller(*core);
    CPluginHostFrame host(gui);
    ASSERT_TRUE(host.Open("Host"));
    Settle();
    IConstParam* modified = Find<IConstParam>(gui, "current_preset.modified");
    ASSERT_NE(modified, nullptr);
    EXPECT_EQ(modified->GetValue(), 0.0);
    const double before = core->GetInputParam(1).GetValue();
    EXPECT_FALSE(core->GetHistoryManager().CanUndo());

    StandIn::MouseMoveTo(host.GetHandle(), 40, 40);
    StandIn::MouseDown();
    StandIn::PumpMessages();
    for (int i = 1; i <= 4; ++i) {
        StandIn::MouseMoveTo(host.GetHandle(), 40, 40 + 10 * i);
        StandIn::PumpMessages();
    }
    StandIn::MouseUp();
    Settle();
    const double after = core->GetInputParam(1).GetValue();
    EXPECT_NE(after, before);
    EXPECT_EQ(modified->GetValue(), 1.0);
    EXPECT_TRUE(gui.IsChangedSincePresetLoaded());
    ASSERT_TRUE(core->GetHistoryManager().CanUndo());

    ASSERT_NE(gui.GetUndoAction(), nullptr);
    gui.GetUndoAction()->Execute();
    Settle();
    EXPECT_EQ(core->GetInputParam(1).GetValue(), before);
    EXPECT_FALSE(core->GetHistoryManager().CanUndo());
    EXPECT_TRUE(core->GetHistoryManager().CanRedo());
}

TEST_F(PluginGUIFixture, ChoosingAPresetIsOneUndoStepThatBringsBackTheUnsavedEdit)
{
    auto core = MakeCore();
    CAudioPluginSkinGUI& gui = Controller(*core);
    CPluginHostFrame host(gui);
    ASSERT_TRUE(host.Open("Host"));
    Settle();
    StandIn::MouseMoveTo(host.GetHandle(), 40, 40);
    StandIn::MouseDown();
    StandIn::PumpMessages();
    StandIn::MouseMoveTo(host.GetHandle(), 40, 10);
    StandIn::PumpMessages();
    StandIn::MouseUp();
    Settle();
    const double edited = core->GetInputParam(1).GetValue();
    ASSERT_NE(edited, -6.0);
    ASSERT_TRUE(gui.IsChangedSincePresetLoaded());
    const std::string name = core->GetPresetsManager().GetCurrentPresetName();

    const fs::path preset = fs::path(core->GetDataPath().GetFactoryPresetsFolder()) / "Send -6 dB.preset";
    ASSERT_TRUE(gui.LoadPresetFile(preset.c_str(), nullptr));
    Settle();
    EXPECT_EQ(core->GetInputParam(1).GetValue(), -6.0);
    EXPECT_FALSE(gui.IsChangedSincePresetLoaded());

    gui.GetUndoAction()->Execute();
    Settle();
    EXPECT_EQ(core->GetInputParam(1).GetValue(), edited);
    EXPECT_EQ(core->GetPresetsManager().GetCurrentPresetName(), name);
    EXPECT_TRUE(gui.IsChangedSincePresetLoaded()) << "the edit was unsaved";
    EXPECT_TRUE(core->GetHistoryManager().CanUndo()) << "the edit itself is the step before";

    gui.GetRedoAction()->Execute();
    Settle();
    EXPECT_EQ(core->GetInputParam(1).GetValue(), -6.0);
    EXPECT_EQ(core->GetPresetsManager().GetCurrentPresetName(), std::string("Send -6 dB"));
    EXPECT_FALSE(gui.IsChangedSincePresetLoaded());
    EXPECT_FALSE(core->GetHistoryManager().CanRedo());
}

namespace {

// Commands posted to it wait until the test runs them.
class CQueueInvoker : public Velk::System::IThreadInvoker
{
public:
    ~CQueueInvoker() override { Drop(); }
    bool Invoke(Velk::Core::ICommand* command, bool owned) override
    {
        command->Execute();
        if (owned)
            delete command;
        return true;
    }
    bool Post(Velk::Core::ICommand* command, bool owned) override
    {
        queue.push_back({command, owned});
        return true;
    }
    bool IsInvokerThread() override { return true; }
    void RunOne()
    {
        auto [command, owned] = queue.front();
        queue.erase(queue.begin());
        command->Execute();
        if (owned)
            delete command;
    }
    void Drop()
    {
        for (auto [command, owned] : queue)
            if (owned)
                delete command;
        queue.clear();
    }
    std::vector<std::pair<Velk::Core::ICommand*, bool>> queue;
};

struct SOwner
{
    int runs = 0;
    void Run() { ++runs; }
};

// Counts its captures, as a skin counts those of its controls.
class CCountedCapture : public Velk::Core::ICapture
{
public:
    void BeginCapture() override { ++m_count; }
    void EndCapture() override { --m_count; }
    Velk::Core::IEventProvider& GetBeginCaptureEventProvider() const override { return m_events; }
    Velk::Core::IEventProvider& GetEndCaptureEventProvider() const override { return m_events; }
    bool IsCaptured() const override { return m_count > 0; }

private:
    int m_count = 0;
    mutable Velk::Core::CEventProvider m_events;
};

struct SCounter : Velk::Core::ICommand
{
    int count = 0;
    void Execute() override { ++count; }
};

} // namespace

TEST(PluginGUIActionWrapper, RunsEachPostedCallOnceKeepsTheGestureOpenAndDropsRunsWhenItDies)
{
    CQueueInvoker invoker;
    SOwner owner;
    CCountedCapture gesture;
    SCounter running;
    auto wrapper = std::make_unique<Velk::DataModel::Objects::TConstAsyncActionWrapper<SOwner>>(
        &owner, &SOwner::Run, &invoker, &gesture);
    wrapper->GetRunningEventProvider().AddListener(&running);

    gesture.BeginCapture();
    wrapper->Execute();
    gesture.EndCapture();
    EXPECT_TRUE(gesture.IsCaptured()) << "the gesture stays open until the run";
    wrapper->Execute();
    EXPECT_TRUE(wrapper->IsRunning());
    EXPECT_EQ(running.count, 1);
    invoker.RunOne();
    EXPECT_TRUE(gesture.IsCaptured()) << "the second run was asked for while the gesture was open";
    EXPECT_TRUE(wrapper->IsRunning()) << "one run still pending";
    EXPECT_EQ(owner.runs, 1);
    invoker.RunOne();
    EXPECT_FALSE(gesture.IsCaptured());
    EXPECT_FALSE(wrapper->IsRunning());
    EXPECT_EQ(running.count, 2);
    EXPECT_EQ(owner.runs, 2);

    // Outside a gesture no capture opens; a run left when the wrapper dies
    // reaches nothing.
    wrapper->Execute();
    EXPECT_FALSE(gesture.IsCaptured());
    wrapper->GetRunningEventProvider().RemoveListener(&running);
    wrapper.reset();
    invoker.RunOne();
    EXPECT_EQ(owner.runs, 2);
}

TEST(PluginGUISkinList, ListsSkinsByNameWithoutExtensionAndFoldsSingleSkinFolders)
{
    VelkTest::CTemporaryFolder folder;
    const fs::path root = folder.Path();
    for (const char* file : {"b.xml", "a.xml", "a2.xml", "Skin.XML", "notes.txt"})
        std::ofstream(root / file) << "<SKIN/>";
    fs::create_directories(root / "single");
    std::ofstream(root / "single" / "Only.xml") << "<SKIN/>";
    fs::create_directories(root / "pair");
    std::ofstream(root / "pair" / "one.xml") << "<SKIN/>";
    std::ofstream(root / "pair" / "two.xml") << "<SKIN/>";

    SkinFolder user;
    EXPECT_EQ(CAudioPluginSkinGUI::ScanSkinFolder(root.c_str(), user, true), 6);
    std::vector<std::string> names;
    for (const SkinFile& skin : user.skins)
        names.push_back(skin.name);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "A2", "B", "Single"}));
    EXPECT_EQ(user.skins[3].path, (root / "single" / "Only.xml").string());
    ASSERT_EQ(user.folders.size(), 1u);
    EXPECT_EQ(user.folders[0].name, "Pair");
    EXPECT_EQ(user.folders[0].skins.size(), 2u);

    SkinFolder factory;
    EXPECT_EQ(CAudioPluginSkinGUI::ScanSkinFolder(root.c_str(), factory, false), 3) << "sub-folders are ignored";
}

TEST_F(PluginGUIFixture, WindowOperationsAnswerAsTheHostExpects)
{
    auto core = MakeCore();
    CAudioPluginSkinGUI& gui = Controller(*core);
    EXPECT_STREQ(gui.GetName(), "");
    EXPECT_FALSE(gui.AttachToParentWindow(nullptr));
    EXPECT_EQ(gui.GetSkinLoadCount(), 0);
    EXPECT_EQ(gui.GetSize(), Velk::Core::C2DSize());
    CPluginHostFrame host(gui);
    ASSERT_TRUE(host.Open("Host"));
    Settle();
    const int loads = gui.GetSkinLoadCount();
    EXPECT_EQ(loads, 1);

    // A second attachment re-parents the window; nothing reloads.
    Velk::GUI::CFrameWindow other;
    ASSERT_TRUE(other.Create(nullptr));
    EXPECT_TRUE(gui.AttachToParentWindow(other.GetHandle()));
    EXPECT_EQ(GetParent(gui.GetWindowHandle()), other.GetHandle());
    EXPECT_TRUE(gui.AttachToParentWindow(host.GetHandle()));
    Settle();
    EXPECT_EQ(gui.GetSkinLoadCount(), loads);

    // The same zoom changes nothing; the skin's zoom clamps typed text.
    EXPECT_TRUE(gui.SetHostZoom(1.0));
    IParam* zoom = Find<IParam>(gui, "gui.zoom");
    ASSERT_NE(zoom, nullptr);
    zoom->SetValue(100);
    Settle();
    EXPECT_EQ(gui.GetSkinLoadCount(), loads);
    EXPECT_FALSE(core->GetHistoryManager().CanUndo()) << "no history step for the same zoom";
    zoom->SetValueFromText("300");
    Settle();
    EXPECT_EQ(gui.GetSkinZoom(), 2.0);
    EXPECT_EQ(gui.GetSkinLoadCount(), loads + 1);
    zoom = Find<IParam>(gui, "gui.zoom");
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->GetValue(), 200.0);
    zoom->SetValueFromText("big");
    EXPECT_EQ(gui.GetSkinZoom(), 2.0);

    // Host zooms multiply the skin's.
    EXPECT_TRUE(gui.SetHostZoom(0.5));
    EXPECT_TRUE(gui.SetHostZoom(0.75));
    Settle();
    EXPECT_EQ(gui.GetSkinLoadCount(), loads + 2);
    EXPECT_EQ(gui.GetSize(), Velk::Core::C2DSize(225, 120));
    other.DestroySystemObject();
}

TEST_F(PluginGUIFixture, ConnectionRegistersTheNineFactoryNamesAndDisconnectionRemovesThem)
{
    auto core = MakeCore();
    CAudioPluginSkinGUI& gui = Controller(*core);
    const auto& registry = gui.GetSkinWidget().GetLoader().GetModelFactory().GetApplicationActionFactories();
    const char* names[] = {"load_plugin_action",
                           "PluginHost::ShowPluginMenu",
                           "PluginHost::LoadPluginPreset",
                           "PluginHost::ListPluginParameters",
                           "PluginHost::PluginParameterPositionToString",
                           "PluginHost::PluginParameterStringToPosition",
                           "PluginHost::TogglePluginParamLearn",
                           "PluginHost::TogglePluginParamsAssign"};
    for (const char* name : names)
        EXPECT_NE(gui.GetSkinWidget().GetLoader().GetModelFactory().FindActionFactory(name), nullptr) << name;
    EXPECT_GE(registry.size(), 8u);
    ASSERT_NE(gui.GetUndoAction(), nullptr);
    EXPECT_STREQ(gui.GetUndoAction()->GetInfo().GetName(), "Undo");
    ASSERT_NE(gui.GetMIDINavigationAction(CAudioPluginSkinGUI::kNextBankMIDI), nullptr);
    EXPECT_STREQ(gui.GetMIDINavigationAction(CAudioPluginSkinGUI::kNextBankMIDI)->GetInfo().GetName(),
                 "Next Bank MIDI Settings...");

    gui.SetConnections(nullptr);
    for (const char* name : names)
        EXPECT_EQ(gui.GetSkinWidget().GetLoader().GetModelFactory().FindActionFactory(name), nullptr) << name;
    EXPECT_EQ(gui.GetUndoAction(), nullptr);
    EXPECT_EQ(gui.GetLastMIDIMessageProxy(), nullptr);
    gui.SetConnections(&core->GetConnections());
    EXPECT_NE(gui.GetSkinWidget().GetLoader().GetModelFactory().FindActionFactory(names[0]), nullptr);
}

TEST_F(PluginGUIFixture, AStateKeepsFactorySkinsPortableAndRefusesSkinFilesOutsideTheSkinsFolders)
{
    fs::create_directories(FactorySkins() / "Other");
    std::ofstream(FactorySkins() / "Other" / "Other.xml") << kSmallSkin;
    std::string state;
    {
        auto core = MakeCore();
        CAudioPluginSkinGUI& gui = Controller(*core);
        CPluginHostFrame host(gui);
        ASSERT_TRUE(host.Open("Host"));
        ASSERT_TRUE(gui.SelectListedSkin((FactorySkins() / "Other" / "Other.xml").c_str()));
        EXPECT_TRUE(gui.IsChangedSincePresetLoaded());
        state = core->SaveStateText(nullptr);
    }
    const std::string portable = "%FACTORY_SKINS_PATH%/Other/Other.xml";
    ASSERT_NE(state.find(portable), std::string::npos) << state;

    // Another machine, another installation folder.
    const fs::path second = fs::path(temp.Path()) / "second" / "CV Vantrel data";
    fs::create_directories(second.parent_path());
    fs::copy(fs::path(temp.Path()) / "install" / "CV Vantrel data", second, fs::copy_options::recursive);
    TestSupport::CScopedEnv moved(CAudioPluginDataPath::kDataEnvironment, second.string() + "/");
    auto core = MakeCore();
    CAudioPluginSkinGUI& gui = Controller(*core);
    ASSERT_TRUE(core->LoadStateText(state.data(), state.size(), nullptr));
    EXPECT_FALSE(gui.GetUseGlobalSkin());
    EXPECT_EQ(gui.GetSkinFilePath(), (second / "Skins" / "Other" / "Other.xml").string());

    // Presets come from anyone: a skin file outside the skins folders is
    // ignored with a warning, and the rest of the state still applies.
    std::ofstream(fs::path(temp.Path()) / "Outside.xml") << kSmallSkin;
    const std::string hostile[] = {(fs::path(temp.Path()) / "Outside.xml").string(), "/etc/passwd",
                                   "%FACTORY_SKINS_PATH%/../../Outside.xml", "%USER_SKINS_PATH%/../../../Outside.xml",
                                   "../../Outside.xml"};
    for (const std::string& file : hostile) {
        std::string text = state;
        text.replace(text.find(portable), portable.size(), file);
        auto target = MakeCore();
        CAudioPluginSkinGUI& window = Controller(*target);
        window.ClearStateWarnings();
        ASSERT_TRUE(target->LoadStateText(text.data(), text.size(), nullptr)) << file;
        EXPECT_TRUE(window.GetUseGlobalSkin()) << file;
        EXPECT_EQ(window.GetSkinFilePath(), (second / "Skins" / "Default.xml").string()) << file;
        ASSERT_EQ(window.GetStateWarnings().size(), 1u) << file;
        EXPECT_NE(window.GetStateWarnings()[0].find("outside the skins folders"), std::string::npos);
        EXPECT_TRUE(window.IsChangedSincePresetLoaded()) << "the other values are read";
    }
}

TEST_F(PluginGUIFixture, TheFactorySkinNamedAtItsFormerPlaceIsTheFactorySkinWhereItLiesNow)
{
    fs::create_directories(FactorySkins() / "Other");
    const std::string other = (FactorySkins() / "Other" / "Other.xml").string();
    std::ofstream(other) << kSmallSkin;
    const std::string factory = (FactorySkins() / "Default.xml").string();
    const std::string former = (FactorySkins() / "Default" / "Default.xml").string();
    // A state of the previous layout: the preset's own skin is the factory
    // skin in a folder of its own.
    std::string state;
    {
        auto core = MakeCore();
        CAudioPluginSkinGUI& gui = Controller(*core);
        CPluginHostFrame host(gui);
        ASSERT_TRUE(host.Open("Host"));
        ASSERT_TRUE(gui.SelectListedSkin(factory.c_str()));
        state = core->SaveStateText(nullptr);
        const std::string now = "\"%FACTORY_SKINS_PATH%/Default.xml\"";
        ASSERT_NE(state.find(now), std::string::npos) << state;
        state.replace(state.find(now), now.size(), "\"%FACTORY_SKINS_PATH%/Default/Default.xml\"");
        // The global settings of then named it too; the global skin is another.
        core->GetDefaultSettings().SetSkinFile(former.c_str());
        ASSERT_TRUE(core->GetDefaultSettings().Save());
    }
    {
        auto core = MakeCore();
        Velk::Core::CCharString global;
        core->GetDefaultSettings().GetSkinFile(global);
        EXPECT_EQ(std::string(global.GetString()), factory);
        core->GetDefaultSettings().SetSkinFile(other.c_str());
        CAudioPluginSkinGUI& gui = Controller(*core);
        CPluginHostFrame host(gui);
        ASSERT_TRUE(host.Open("Host"));
        Settle();
        ASSERT_TRUE(core->LoadStateText(state.data(), state.size(), nullptr));
        Settle();
        EXPECT_FALSE(gui.GetUseGlobalSkin());
        EXPECT_EQ(gui.GetSkinFilePath(), factory);
        EXPECT_STREQ(gui.GetSkinWidget().GetLoadedPath(), factory.c_str());
        EXPECT_TRUE(gui.GetStateWarnings().empty());
    }
    // A skin that lies at the old place is that skin.
    std::ofstream(former) << kSmallSkin;
    auto core = MakeCore();
    CAudioPluginSkinGUI& gui = Controller(*core);
    ASSERT_TRUE(core->LoadStateText(state.data(), state.size(), nullptr));
    EXPECT_EQ(gui.GetSkinFilePath(), former);
}

TEST_F(PluginGUIFixture, AFailedSkinFallsBackWithThreeErrorBoxesAndOnlyAPickedSkinBecomesGlobal)
{
    // The window's own boxes; the skin widget's load reports come too.
    std::vector<std::pair<std::u16string, std::u16string>> boxes;
    auto previousBoxes = StandIn::SetMessageBoxResponder([&](const std::u16string& text, const std::u16string& caption, UINT) {
        if (text.rfind(u"There were errors", 0) != 0)
            boxes.emplace_back(text, caption);
        return IDOK;
    });
    std::vector<std::string> answers;
    std::vector<std::u16string> titles;
    auto previousFiles = StandIn::SetFileDialogResponder([&](const StandIn::FileDialogRequest& request) {
        titles.push_back(request.title);
        StandIn::FileDialogAnswer answer;
        if (!answers.empty()) {
            answer.kind = StandIn::FileDialogAnswer::EKind::Choose;
            answer.path = std::u16string(answers.front().begin(), answers.front().end());
            answers.erase(answers.begin());
        }
        return answer;
    });
    const std::string broken = (fs::path(temp.Path()) / "Broken.xml").string();
    const std::string picked = (fs::path(temp.Path()) / "Picked.xml").string();
    std::ofstream(broken) << "<SKIN><ROW>";
    std::ofstream(picked) << kSmallSkin;
    const auto text = [](const std::u16string& wide) { return std::string(wide.begin(), wide.end()); };
    const std::string failed = "Could not load skin. Please choose a valid skin file or cancel to load default.";

    {   // The global skin fails, the user cancels: the factory skin shows and is not saved as global.
        auto core = MakeCore();
        core->GetDefaultSettings().SetSkinFile(broken.c_str());
        CAudioPluginSkinGUI& gui = Controller(*core);
        CPluginHostFrame host(gui);
        ASSERT_TRUE(host.Open("Host"));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(text(boxes[0].first), failed);
        EXPECT_EQ(text(boxes[0].second), "Error");
        EXPECT_EQ(text(titles.at(0)), "Choose global skin");
        EXPECT_EQ(gui.GetSkinFilePath(), (FactorySkins() / "Default.xml").string());
        EXPECT_EQ(gui.GetFailedSkinLoadCount(), 1);
        Velk::Core::CCharString global;
        core->GetDefaultSettings().GetSkinFile(global);
        EXPECT_EQ(std::string(global.GetString()), broken);
    }
    boxes.clear();
    {   // The user picks a skin that loads: it becomes the global skin.
        auto core = MakeCore();
        core->GetDefaultSettings().SetSkinFile(broken.c_str());
        CAudioPluginSkinGUI& gui = Controller(*core);
        CPluginHostFrame host(gui);
        answers = {picked};
        ASSERT_TRUE(host.Open("Host"));
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_EQ(gui.GetSkinFilePath(), picked);
        Velk::Core::CCharString global;
        core->GetDefaultSettings().GetSkinFile(global);
        EXPECT_EQ(std::string(global.GetString()), picked);
    }
    boxes.clear();
    {   // Every fall-back fails: the three texts, the window stays empty.
        std::ofstream(FactorySkins() / "Default.xml") << "<SKIN><ROW>";
        auto core = MakeCore();
        core->GetDefaultSettings().SetSkinFile(broken.c_str());
        CAudioPluginSkinGUI& gui = Controller(*core);
        CPluginHostFrame host(gui);
        answers = {broken};
        host.Open("Host");
        ASSERT_EQ(boxes.size(), 3u);
        EXPECT_EQ(text(boxes[0].first), failed);
        EXPECT_EQ(text(boxes[1].first), "Could not load skin. Please choose a valid skin file or cancel.");
        EXPECT_EQ(text(boxes[2].first), "Could not load factory default skin. Please reinstall the software.");
        for (const auto& box : boxes)
            EXPECT_EQ(text(box.second), "Error");
        EXPECT_EQ(gui.GetFailedSkinLoadCount(), 3) << "the global skin, the picked one, the factory default";
    }
    StandIn::SetMessageBoxResponder(previousBoxes);
    StandIn::SetFileDialogResponder(previousFiles);
}

TEST_F(PluginGUIFixture, APresetPathFromASkinResolvesInTheFactoryFolderFirstAndStaysInThePresetsFolders)
{
    auto core = MakeCore();
    CAudioPluginSkinGUI& gui = Controller(*core);
    const fs::path factory = core->GetDataPath().GetFactoryPresetsFolder();
    const fs::path user = core->GetDataPath().GetUserPresetsFolder();
    fs::create_directories(user);
    std::ofstream(user / "Both.preset") << "<Preset/>";
    std::ofstream(factory / "Both.preset") << "<Preset/>";
    std::ofstream(user / "Mine.preset") << "<Preset/>";

    gui.SetCurrentPresetRelativePath("Both.preset");
    EXPECT_EQ(gui.GetPresetPath(), (factory / "Both.preset").string());
    gui.SetCurrentPresetRelativePath("Mine.preset");
    EXPECT_EQ(gui.GetPresetPath(), (user / "Mine.preset").string());
    EXPECT_TRUE(gui.GetAction(CAudioPluginSkinGUI::kRevertCurrentPreset).IsEnabled());

    gui.ClearStateWarnings();
    for (const std::string& refused : {std::string("Nowhere.preset"), std::string("/etc/passwd"),
                                      (user / ".." / "x.preset").string(), (user / "Mine.txt").string()}) {
        gui.SetCurrentPresetAbsolutePath(refused.c_str());
        EXPECT_EQ(gui.GetPresetPath(), (user / "Mine.preset").string()) << refused;
    }
    EXPECT_EQ(gui.GetStateWarnings().size(), 4u);
}

TEST_F(PluginGUIFixture, VelkHostGuiPlaysAScriptAndReportsBadLinesAndFailedSkins)
{
    const std::string skin = (FactorySkins() / "Default.xml").string();
    const std::string script = temp / "tour.txt";
    const std::string frame = temp / "frame.png";
    std::ofstream(script) << "# a knob turned, then the zoom\nprint gui.zoom\ndrag 40,40 0,30\naudio 0.2\n"
                             "print current_preset.modified\nshot "
                          << frame << "\nwait 100\nprint no.such.id\n";
    const auto played = VelkTest::RunHost({"gui", temp / "out.png", "--tone", "--script", script});
    EXPECT_EQ(played.exitCode, 1) << "an unknown identifier printed\n" << played.out << played.err;
    EXPECT_NE(played.out.find("skin loaded: " + skin), std::string::npos) << played.out;
    EXPECT_NE(played.out.find("author: Velk tests"), std::string::npos) << played.out;
    EXPECT_NE(played.out.find("gui.zoom = 100"), std::string::npos) << played.out;
    EXPECT_NE(played.out.find("current_preset.modified = 1"), std::string::npos) << played.out;
    EXPECT_NE(played.out.find("error: no.such.id: Unknown identifier"), std::string::npos) << played.out;
    EXPECT_NE(played.out.find("Send Gain = -"), std::string::npos) << "the drag lowered it\n" << played.out;
    EXPECT_TRUE(fs::exists(frame));
    EXPECT_TRUE(fs::exists(temp / "out.png"));

    // The about box a menu opens is a modal window: answered with a picture,
    // or closed without an answer, and the script goes on.
    const std::string box = temp / "about.png";
    std::ofstream(temp / "about.txt") << "menu About\nmodal " << box
                                      << "\nclick 115,60\nmenu About\nclick 115,60\nprint gui.zoom\n";
    const auto about = VelkTest::RunHost({"gui", temp / "about-out.png", "--script", temp / "about.txt"});
    EXPECT_EQ(about.exitCode, 0) << about.out << about.err;
    size_t closed = about.out.find("modal window \"About Corvanel's Vantrel\" closed");
    ASSERT_NE(closed, std::string::npos) << about.out;
    EXPECT_NE(about.out.find("modal window \"About Corvanel's Vantrel\" closed", closed + 1), std::string::npos)
        << about.out;
    EXPECT_NE(about.out.find("gui.zoom = 100", closed), std::string::npos) << about.out;
    EXPECT_GT(fs::file_size(box), 1000u);

    const auto zoomed = VelkTest::RunHost({"gui", temp / "zoomed.png", "--zoom", "150"});
    EXPECT_EQ(zoomed.exitCode, 0) << zoomed.out << zoomed.err;
    EXPECT_NE(zoomed.out.find("window 225x120"), std::string::npos) << zoomed.out;

    std::ofstream(temp / "bad.txt") << "click 1,2\nwheel 3,4 many\n";
    const auto bad = VelkTest::RunHost({"gui", temp / "bad.png", "--script", temp / "bad.txt"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("line 2 'wheel 3,4 many'"), std::string::npos) << bad.err;
    EXPECT_FALSE(fs::exists(temp / "bad.png"));

    std::ofstream(temp / "Broken.xml") << "<SKIN><ROW>";
    const auto broken = VelkTest::RunHost({"gui", temp / "broken.png", "--skin", temp / "Broken.xml"});
    EXPECT_EQ(broken.exitCode, 1) << broken.out << broken.err;
    EXPECT_NE(broken.out.find("message box \"Error\": Could not load skin."), std::string::npos) << broken.out;
    EXPECT_NE(broken.out.find("fall-backs shown"), std::string::npos) << broken.out;
    // The failed skin's report comes first, then the fallback's.
    const size_t report = broken.out.find("There were errors while loading Broken.xml:");
    ASSERT_NE(report, std::string::npos) << broken.out;
    const size_t error = broken.out.find("error: ", report);
    EXPECT_LT(error, broken.out.find("Could not load skin.")) << broken.out;
    EXPECT_LT(report, broken.out.find("skin loaded: ")) << broken.out;

    // Every menu shown is printed as a tree.
    std::ofstream(temp / "menu.txt") << "menu About\nclick 115,60\n";
    const auto menu = VelkTest::RunHost({"gui", temp / "menu.png", "--script", temp / "menu.txt"});
    EXPECT_NE(menu.out.find("menu tree:\n"), std::string::npos) << menu.out;

    // `skin` on the product's skin says which command it is made for.
    const auto other = VelkTest::RunHost({"skin", skin, temp / "other.png"});
    EXPECT_EQ(other.exitCode, 1) << other.out << other.err;
    EXPECT_NE(other.out.find("this skin is made for another command: velk-host gui OUT.png --skin " + skin),
              std::string::npos)
        << other.out;
}

// velk-host gui: a click on a skin's Sequence "load;box" whose LoadURL is asked
// with threaded="false" and answered after 300 ms. The script's next step
// came before the answer, the box (then without the click's right) was
// refused, and the process died at its end now and then (SIGSEGV; under the
// sanitizers, a leak of the request thread's). The click's step waits for the
// Sequence now: its box opens, the next steps are played in it. A request
// still running at the end (past the time-out the step waits for) is stopped
// and waited for: every run ends cleanly.
TEST_F(PluginGUIFixture, VelkHostGuiWaitsForAClicksSequenceAndEndsCleanlyWithARequestRunning)
{
    TestSupport::CScopedEnv loopback {"VELK_TEST_ALLOW_LOOPBACK_HTTP", "1"};
    VelkTest::CDelayedHttpServer server;
    const auto skin = [&](const std::string& name, int delay, const char* timeout) {
        const std::string path = temp / name;
        std::ofstream(path) << "<SKIN width=\"200\" height=\"40\"><STRING id=\"url\" default=\"" << server.Url(delay)
                            << "\"/><STRING id=\"body\"/>"
                               "<ACTION type=\"LoadURL\" id=\"load\" url_string_id=\"url\" "
                               "response_body_string_id=\"body\" threaded=\"false\" timeout_seconds=\""
                            << timeout
                            << "\"/><ACTION type=\"DisplayMessageBox\" id=\"box\" title=\"Loaded\" message=\"done\"/>"
                               "<ACTION type=\"Sequence\" id=\"go\" action_ids=\"load;box\"/>"
                               "<INVISIBLE_ACTION_BUTTON action_id=\"go\" width=\"200\" height=\"40\"/></SKIN>";
        return path;
    };
    const std::string script = temp / "seqbox.txt";
    std::ofstream(script) << "wait 200\nclick 100,20\nwait 3000\nprint body\n";
    const std::string answered = skin("seqbox.xml", 300, "10");
    const std::string pending = skin("pending.xml", 4000, "1");
    for (int i = 0; i < 2; ++i) {
        const auto run = VelkTest::RunHost({"gui", temp / "seqbox.png", "--skin", answered, "--script", script});
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        // The steps after the click are played in its box, which closes after them.
        EXPECT_NE(run.out.find("body = \"after 300\"\nmodal window \"Loaded\" closed"), std::string::npos) << run.out;
    }
    {
        const auto left = VelkTest::RunHost({"gui", temp / "pending.png", "--skin", pending, "--script", script});
        EXPECT_EQ(left.exitCode, 0) << left.out << left.err;
        EXPECT_NE(left.out.find("note: a sequence still waits for an answer"), std::string::npos) << left.out;
        EXPECT_EQ(left.out.find("modal window"), std::string::npos) << left.out;
    }
}

// A skin's timer runs a Sequence whose threaded="false" LoadURL asks a server
// that answers in 15 minutes, with a 900 s time-out: each step of the script
// waited for it as for the step's own, up to 900 s. A step waits only for
// what its own input started (the click's Sequence, answered in 0.3 s).
TEST_F(PluginGUIFixture, VelkHostGuiStepsDoNotWaitForATimersRequest)
{
    TestSupport::CScopedEnv loopback {"VELK_TEST_ALLOW_LOOPBACK_HTTP", "1"};
    VelkTest::CDelayedHttpServer server;
    const std::string skin = temp / "timerload.xml";
    std::ofstream(skin) << "<SKIN width=\"200\" height=\"40\"><STRING id=\"slowurl\" default=\"" << server.Url(900000)
                        << "\"/><STRING id=\"url\" default=\"" << server.Url(300)
                        << "\"/><STRING id=\"slowbody\"/><STRING id=\"body\"/><STRING id=\"clicked\"/>"
                           "<ACTION type=\"LoadURL\" id=\"slow\" url_string_id=\"slowurl\" "
                           "response_body_string_id=\"slowbody\" threaded=\"false\" timeout_seconds=\"900\"/>"
                           "<ACTION type=\"Script\" id=\"after\" requires=\"slowbody\" script=\"slowbody = &quot;answered&quot;;\"/>"
                           "<ACTION type=\"Sequence\" id=\"poll\" action_ids=\"slow;after\"/>"
                           "<TIMER id=\"t\" refresh_time_ms=\"100\"/>"
                           "<ACTION_TRIGGER event_id=\"t.elapsed\" action_id=\"poll\"/>"
                           "<ACTION type=\"LoadURL\" id=\"load\" url_string_id=\"url\" response_body_string_id=\"body\" "
                           "threaded=\"false\" timeout_seconds=\"10\"/>"
                           "<ACTION type=\"Script\" id=\"mark\" requires=\"body;clicked\" "
                           "script=\"clicked = &quot;got &quot;; clicked += body;\"/>"
                           "<ACTION type=\"Sequence\" id=\"go\" action_ids=\"load;mark\"/>"
                           "<INVISIBLE_ACTION_BUTTON action_id=\"go\" width=\"200\" height=\"40\"/></SKIN>";
    const std::string script = temp / "timerload.txt";
    std::ofstream(script) << "wait 500\nclick 100,20\nprint clicked\nclick 100,20\nprint slowbody\n";
    // Waiting for the timer's request would take 15 minutes: the child's
    // bound ends the run long before, and fails the test.
    const auto run = VelkTest::RunHost({"gui", temp / "timerload.png", "--skin", skin, "--script", script});
    EXPECT_EQ(run.signal, 0) << run.out << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    // The click's own Sequence ran whole before the next step.
    EXPECT_NE(run.out.find("clicked = \"got after 300\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("slowbody = \"\""), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("note: a sequence still waits"), std::string::npos) << run.out;
}

// A shot shows what the user sees, the fine-edit box over the window; an open
// dialog takes no file that does not exist, as the desktop's refuses it.
TEST_F(PluginGUIFixture, VelkHostGuiShotsTheFineEditBoxAndOpensNoMissingFile)
{
    const std::string shot = temp / "edit.png";
    const std::string missing = temp / "missing.preset";
    std::ofstream(temp / "edit.txt") << "click 40,40\nkey E\ntype -2,5\nshot " << shot << "\nkey return\n"
                                     << "menu Presets/Load...\nfile " << missing << "\nclick 115,60\n";
    const auto run = VelkTest::RunHost({"gui", temp / "out.png", "--script", temp / "edit.txt"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("window written to " + shot + ", \"Send Gain\" over it\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Send Gain = -2.50 dB"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("file dialog \"Load Preset\": " + missing + " does not exist, cancelled"), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("message box"), std::string::npos) << run.out;
}

// A box the skin opens on purpose, titled "Error" like the window's own, is
// no fall-back: the window's load result says so, not a box's title.
TEST_F(PluginGUIFixture, VelkHostGuiTellsASkinsOwnErrorBoxFromAFallBack)
{
    // The box opens on the user's click, as soon as the window shows.
    const std::string skin = temp / "Oops.xml";
    std::ofstream(skin) << R"(<SKIN>
  <ACTION type="DisplayMessageBox" id="oops" title="Error" message="The skin says so."/>
  <INVISIBLE_ACTION_BUTTON action_id="oops" width="60" height="40"/>
</SKIN>)";
    std::ofstream(temp / "oops.txt") << "click 30,20\nmodal close\n";
    const auto run = VelkTest::RunHost({"gui", temp / "oops.png", "--skin", skin, "--script", temp / "oops.txt"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("modal window \"Error\" closed"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("skin loaded: " + skin), std::string::npos) << run.out;
    for (const char* wrong : {"skin failed", "There were errors while loading", "fall-backs shown"})
        EXPECT_EQ(run.out.find(wrong), std::string::npos) << wrong << "\n" << run.out;
}

// velk-host about fills what the product's about box fills: the product's
// texts and the window skin's name, author and engine version. The about
// skin here includes a file named by them, so its size shows they came.
TEST_F(PluginGUIFixture, VelkHostAboutFillsTheWindowSkinsNameAuthorAndEngineVersion)
{
    const fs::path folder = temp / "about";
    fs::create_directories(folder);
    std::ofstream(folder / "tiny.xml") << "<SKIN name=\"Tiny\" author=\"Me\"><WIDGET width=\"50\" height=\"30\"/></SKIN>\n";
    const std::string engine = Velk::AppEngine::CSkinUIFactory::kEngineVersion;
    std::ofstream(folder / ("Tiny-Me-" + engine + ".xml"))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<INCLUDED><WIDGET width=\"123\" height=\"45\"/></INCLUDED>\n";
    std::ofstream(folder / "about.xml")
        << "<SKIN><INCLUDE file=\"$_DIR_$$SKIN_NAME$-$SKIN_AUTHOR$-$SKIN_ENGINE_VERSION$.xml\"/></SKIN>\n";
    const auto run =
        VelkTest::RunHost({"about", (folder / "about.xml").string(), temp / "about.png", "--skin", (folder / "tiny.xml").string()});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("\"About Corvanel's Vantrel\": 123x45 written to"), std::string::npos) << run.out;
}

TEST_F(PluginGUIFixture, TheAudioThreadAllocatesNothingWhileTheWindowTicksAndIsDragged)
{
    auto core = MakeCore();
    CAudioPluginSkinGUI& gui = Controller(*core);
    CPluginHostFrame host(gui);
    ASSERT_TRUE(host.Open("Host"));
    Settle();
    std::atomic<int> blocks {0};
    uint64_t audioAllocations = 0;
    std::thread audio([&] {
        RunBlock(*core);
        VelkTest::CAllocationScope scope;
        for (int i = 0; i < 1000; ++i) {
            RunBlock(*core);
            blocks = i + 1;
            std::this_thread::yield();
        }
        audioAllocations = scope.Count();
    });
    // The GUI thread meanwhile: the clock ticks (meters, idle) and a hand
    // turns the knob up and down.
    for (int step = 0; blocks < 1000; ++step) {
        const int y = 40 + (step % 8 < 4 ? step % 4 : 4 - step % 4) * 5;
        if (step % 8 == 0) {
            StandIn::MouseMoveTo(host.GetHandle(), 40, 40);
            StandIn::MouseDown();
        }
        StandIn::MouseMoveTo(host.GetHandle(), 40, y);
        if (step % 8 == 7)
            StandIn::MouseUp();
        StandIn::AdvanceTime(10);
        StandIn::PumpMessages();
    }
    audio.join();
    StandIn::MouseUp();
    Settle();
    EXPECT_EQ(audioAllocations, 0u);
    EXPECT_TRUE(core->GetHistoryManager().CanUndo()) << "the drags were edits";
}

TEST_F(PluginGUIFixture, HundredOpenCloseRoundsLeaveTheWindowSystemAsItWas)
{
    auto core = MakeCore();
    CAudioPluginSkinGUI& gui = Controller(*core);
    // The first rounds fill the process's font and image caches.
    for (int round = 0; round < 2; ++round) {
        CPluginHostFrame host(gui);
        ASSERT_TRUE(host.Open("Host"));
        StandIn::PumpMessages();
        host.Close();
        StandIn::PumpMessages();
    }
    const int objects = StandIn::LiveObjects();
    for (int round = 0; round < 100; ++round) {
        CPluginHostFrame host(gui);
        ASSERT_TRUE(host.Open("Host"));
        StandIn::PumpMessages();
        host.Close();
        StandIn::PumpMessages();
    }
    Settle();
    EXPECT_EQ(StandIn::LiveObjects(), objects) << StandIn::DescribeLiveObjects();
    EXPECT_EQ(gui.GetSkinLoadCount(), 1) << "the skin stays loaded between openings";
}

TEST_F(PluginGUIFixture, WorkPostedByAWindowThatDiesIsWithdrawnAndHostedSkinFilesCompareNormalised)
{
    Velk::GUI::CFrameWindow parent;
    ASSERT_TRUE(parent.Create(nullptr));
    {
        auto core = MakeCore();
        CAudioPluginSkinGUI& gui = Controller(*core);
        ASSERT_TRUE(gui.AttachToParentWindow(parent.GetHandle()));
        Settle();
        EXPECT_TRUE(gui.SetHostZoom(1.5));
        gui.PostHistoryStep();
        gui.GetAction(CAudioPluginSkinGUI::kOpenMenu).Execute();
        EXPECT_TRUE(gui.GetAction(CAudioPluginSkinGUI::kOpenMenu).IsRunning());
    }
    // The reload, the history step and the menu would reach a dead window.
    Settle();
    parent.DestroySystemObject();

    auto core = MakeCore();
    CAudioPluginSkinGUI& gui = Controller(*core);
    gui.SetHostedSkinFile("skins/a/b.xml");
    EXPECT_FALSE(gui.GetUseGlobalSkin());
    EXPECT_TRUE(gui.IsChangedSincePresetLoaded());
    EXPECT_TRUE(core->GetHistoryManager().CanUndo() || core->GetHistoryManager().GetSnapshotCount() == 1);
    gui.SetHostedSkinFile("skins\\a\\b.xml");
    EXPECT_EQ(gui.GetSkinFilePath(), "skins/a/b.xml") << "the same file, written with the other separator";
}

TEST_F(PluginGUIFixture, ControlSetupIdentifiersAreBoundOnlyWhenTheSkinUsesThemAndReloadForcesALoad)
{
    fs::create_directories(FactorySkins() / "Setup");
    const std::string skin = (FactorySkins() / "Setup" / "Setup.xml").string();
    std::ofstream(skin) << R"(<SKIN><ROW>
  <INVISIBLE_ACTION_BUTTON action_id="Show_dsp.input0_ControlSetup" width="10" height="10"/>
  <INVISIBLE_ACTION_BUTTON action_id="Show_dsp.input2_ControlSetup" width="10" height="10"/>
  <INVISIBLE_ACTION_BUTTON action_id="Show_AllControls_Setup" width="10" height="10"/>
  <INVISIBLE_ACTION_BUTTON action_id="gui.Reload" width="10" height="10"/>
</ROW></SKIN>)";
    auto core = MakeCore();
    CAudioPluginSkinGUI& gui = Controller(*core);
    CPluginHostFrame host(gui);
    ASSERT_TRUE(host.Open("Host"));
    ASSERT_TRUE(gui.SelectListedSkin(skin.c_str()));
    Settle();
    using Velk::DataModel::Objects::IConstAction;
    for (const char* id : {"Show_dsp.input0_ControlSetup", "Show_dsp.input2_ControlSetup", "Show_AllControls_Setup",
                           "gui.Reload"})
        EXPECT_NE(Find<IConstAction>(gui, id), nullptr) << id;
    EXPECT_EQ(Find<IConstAction>(gui, "Show_dsp.input1_ControlSetup"), nullptr);
    EXPECT_EQ(gui.GetCreatedActionsCount(), 3);
    EXPECT_STREQ(Find<IConstAction>(gui, "Show_AllControls_Setup")->GetInfo().GetName(), "Control Settings Window...");

    const int loads = gui.GetSkinLoadCount();
    Find<IConstAction>(gui, "gui.Reload")->Execute();
    Settle();
    EXPECT_EQ(gui.GetSkinLoadCount(), loads + 1) << "the same file at the same zoom, loaded again";
    EXPECT_EQ(gui.GetCreatedActionsCount(), 3);
}

TEST_F(PluginGUIFixture, HostileZoomsAreRefusedOrKeptInRange)
{
    auto core = MakeCore();
    CAudioPluginSkinGUI& gui = Controller(*core);
    for (double zoom : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(gui.SetHostZoom(zoom)) << zoom;
    EXPECT_EQ(gui.GetHostZoom(), 1.0);
    const std::string state = core->SaveStateText(nullptr);
    const size_t at = state.find("skinZoom");
    ASSERT_NE(at, std::string::npos) << state;
    const struct
    {
        const char* written;
        double read;
    } cases[] = {{"1e9", 2.0}, {"0.0001", 0.7}, {"-3", 0.7}, {"nan", 1.0}, {"1.25", 1.25}};
    for (const auto& c : cases) {
        // The value follows the key in the state text: replace the number.
        std::string text = state;
        const size_t start = text.find_first_of("-0123456789", at);
        const size_t end = text.find_first_not_of("-+.0123456789e", start);
        text.replace(start, end - start, c.written);
        auto target = MakeCore();
        CAudioPluginSkinGUI& window = Controller(*target);
        target->LoadStateText(text.data(), text.size(), nullptr);
        EXPECT_EQ(window.GetSkinZoom(), c.read) << c.written;
    }
}

TEST_F(PluginGUIFixture, APresetChangeShowsAtOnceAndABurstShowsOncePerRefreshTick)
{
    std::ofstream(FactorySkins() / "Default.xml") << R"(<?xml version="1.0" encoding="UTF-8"?>
<SKIN author="Velk tests" name="Names">
  <TEXT id="name" string_id="current_preset.name" width="120" height="20" text_color="#FFFFFF"/>
</SKIN>
)";
    auto core = MakeCore();
    CAudioPluginSkinGUI& gui = Controller(*core);
    CPluginHostFrame host(gui);
    ASSERT_TRUE(host.Open("Host"));
    Settle();
    IConstString* name = Find<IConstString>(gui, "current_preset.name");
    ASSERT_NE(name, nullptr);
    SCounter shown;
    name->GetValueChangedEventProvider().AddListener(&shown);
    CPresetsManager& presets = core->GetPresetsManager();
    constexpr uint32_t kTick = 50;

    // After a quiet tick the first change shows at once; the rest of the
    // burst shows once, at the next tick.
    presets.SetCurrent("A", "");
    EXPECT_STREQ(name->GetValue(), "A");
    presets.SetCurrent("B", "");
    presets.SetCurrent("C", "");
    StandIn::PumpMessages();
    EXPECT_STREQ(name->GetValue(), "A");
    StandIn::AdvanceTime(kTick);
    StandIn::PumpMessages();
    EXPECT_STREQ(name->GetValue(), "C");
    EXPECT_EQ(shown.count, 2);

    // Quiet ticks refresh nothing, and the next change shows at once again.
    Settle();
    EXPECT_EQ(shown.count, 2);
    presets.SetCurrent("D", "");
    EXPECT_STREQ(name->GetValue(), "D");
    EXPECT_EQ(shown.count, 3);

    // Changes told on another thread reach the window on its own thread.
    std::thread other([&presets] {
        for (const char* preset : {"E", "F", "G"})
            presets.SetCurrent(preset, "");
    });
    other.join();
    EXPECT_STREQ(name->GetValue(), "D");
    Settle();
    EXPECT_STREQ(name->GetValue(), "G");
    EXPECT_EQ(shown.count, 4);
    name->GetValueChangedEventProvider().RemoveListener(&shown);
}

TEST_F(PluginGUIFixture, HostingActionsFindTheGlobalObjectsAndTheirSignalIsOneUndoStep)
{
    auto core = MakeCore();
    CAudioPluginSkinGUI& gui = Controller(*core);
    CPluginHostFrame host(gui);
    ASSERT_TRUE(host.Open("Host"));
    Settle();
    Velk::Runtime::IDynamicObject* global = SkinModel(gui).GetObjectsDictionary().GetObject("global");
    ASSERT_NE(global, nullptr);
    EXPECT_NE(global->GetInterface("{DAAB4E88-C323-49DE-A272-A0BB8AD91134}"), nullptr);
    EXPECT_NE(global->GetInterface(Velk::Audio::Plugin::IPreferences::InterfaceId), nullptr);

    auto* factory = dynamic_cast<const Velk::Audio::PluginHost::CLoadAudioPluginActionFactory*>(
        gui.GetSkinWidget().GetLoader().GetModelFactory().FindActionFactory("load_plugin_action"));
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->GetLock(), &gui.GetLock());
    ASSERT_NE(factory->GetStateChangeCommand(), nullptr);
    {   // A relative generic editor skin is read from the window's skin folder.
        std::unique_ptr<Velk::AppEngine::ICustomActionFactory> maker(factory->Clone());
        Velk::Containers::CNamedAttributes named;
        named.SetValue("generic_editor_skin_path", "Generic/Editor.xml");
        std::unique_ptr<Velk::AppEngine::ICustomAction> made(maker->CreateAction(named));
        auto* action = dynamic_cast<Velk::Audio::PluginHost::CLoadAudioPluginAction*>(made.get());
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(fs::path(action->GetGenericEditorSkinPath().GetString()),
                  fs::path(gui.GetSkinFilePath()).parent_path() / "Generic" / "Editor.xml");
    }
    EXPECT_FALSE(core->GetHistoryManager().CanUndo());
    core->GetInputParam(1).SetValue(core->GetInputParam(1).GetInfo().GetMax());
    factory->GetStateChangeCommand()->Execute();
    Settle();
    EXPECT_TRUE(gui.IsChangedSincePresetLoaded());
    EXPECT_TRUE(core->GetHistoryManager().CanUndo());
}

namespace {

// A skin that writes its own zoom and skin file, as a skin's timer would.
constexpr const char* kRequestSkin = R"(<SKIN>
  <LAYER_STACK>
    <INVISIBLE_PARAM_KNOB id="zoom" param_id="gui.zoom" width="150" height="60"/>
    <TEXT string_id="gui.skin_file" width="150" height="20" font_face="DejaVu Sans" font_size="8"/>
  </LAYER_STACK>
</SKIN>
)";

class SkinRequestsTest : public PluginGUIFixture
{
protected:
    SkinRequestsTest()
    {
        std::ofstream(FactorySkins() / "Default.xml") << kRequestSkin;
        previousBoxes = StandIn::SetMessageBoxResponder([this](const std::u16string& text, const std::u16string&, UINT) {
            boxes.emplace_back(text.begin(), text.end());
            return IDOK;
        });
        previousFiles = StandIn::SetFileDialogResponder([this](const StandIn::FileDialogRequest& request) {
            dialogs.emplace_back(request.title.begin(), request.title.end());
            return StandIn::FileDialogAnswer();
        });
    }
    ~SkinRequestsTest() override
    {
        StandIn::SetMessageBoxResponder(previousBoxes);
        StandIn::SetFileDialogResponder(previousFiles);
    }
    // What a skin's timer does: no click or key is being answered.
    static void WriteFile(CAudioPluginSkinGUI& gui, const std::string& path)
    {
        IString* file = Find<IString>(gui, "gui.skin_file");
        ASSERT_NE(file, nullptr);
        file->SetValue(path.c_str());
        Settle();
    }
    static void WriteZoom(CAudioPluginSkinGUI& gui, double percent)
    {
        IParam* zoom = Find<IParam>(gui, "gui.zoom");
        ASSERT_NE(zoom, nullptr);
        zoom->SetValue(percent);
        Settle();
    }
    static int CountRunMessages(CAudioPluginSkinGUI& gui, const std::string& part)
    {
        int found = 0;
        for (const auto& [type, text] : gui.GetSkinWidget().TakeRunMessages())
            found += text.find(part) != std::string::npos;
        return found;
    }

    StandIn::MessageBoxResponder previousBoxes;
    StandIn::FileDialogResponder previousFiles;
    std::vector<std::string> boxes;
    std::vector<std::string> dialogs;
};

} // namespace

// Two skins naming each other from a timer took a snapshot of the whole state
// (its persistent values) on every switch, up to the history's length, and
// enabled Undo with steps the user never made. The user's own click on the
// skin's zoom is a step, as the product's menus are.
TEST_F(SkinRequestsTest, ASkinsZoomAndSkinFileAreAnUndoStepOnlyWhenTheyAnswerTheUser)
{
    std::ofstream(FactorySkins() / "Other.xml") << kRequestSkin;
    auto core = MakeCore();
    CAudioPluginSkinGUI& gui = Controller(*core);
    CPluginHostFrame host(gui);
    ASSERT_TRUE(host.Open("Host"));
    Settle();
    Velk::Serialization::IHistoryManager& history = core->GetHistoryManager();
    ASSERT_FALSE(history.CanUndo());
    for (int i = 0; i < 4; ++i) {
        WriteFile(gui, (FactorySkins() / (i % 2 ? "Default.xml" : "Other.xml")).string());
        WriteZoom(gui, 110 + 10 * i);
    }
    EXPECT_EQ(gui.GetSkinZoom(), 1.4);
    EXPECT_FALSE(history.CanUndo()) << "a timer's writes made undo steps";
    {
        const Velk::Platform::CUserInputScope click(Velk::Platform::EUserInput::Start);
        Find<IParam>(gui, "gui.zoom")->SetValue(160);
    }
    Settle();
    EXPECT_TRUE(history.CanUndo());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A skin names only a skin of the skins folders, as a state does; anything
// else is refused with one line, and a skin there that does not load gives
// back the skin shown, without a box or the skin file dialog. Its zoom stays
// in the range of "gui.zoom".
TEST_F(SkinRequestsTest, ASkinNamesOnlyASkinOfTheSkinsFoldersAndAZoomInRange)
{
    const fs::path outside = fs::path(temp.Path()) / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "s2.xml") << kRequestSkin;
    std::ofstream(FactorySkins() / "Broken.xml") << "<SKIN><ROW>";
    auto core = MakeCore();
    CAudioPluginSkinGUI& gui = Controller(*core);
    CPluginHostFrame host(gui);
    ASSERT_TRUE(host.Open("Host"));
    Settle();
    // The preset's own skin, as the skins menu picks it: a skin's request is taken then.
    const std::string shown = (FactorySkins() / "Default.xml").string();
    ASSERT_TRUE(gui.SelectListedSkin(shown.c_str()));
    Settle();
    gui.GetSkinWidget().TakeRunMessages();
    const std::string refusals[] = {
        "/etc/passwd",
        "/proc/self/environ",
        "/dev/zero",
        (outside / "s2.xml").string(),
        FactorySkins().string() + "/../../../outside/s2.xml",
        "../../../outside/s2.xml",
        FactorySkins().string(),
    };
    for (const std::string& path : refusals) {
        WriteFile(gui, path);
        EXPECT_EQ(gui.GetSkinFilePath(), shown) << path;
        EXPECT_EQ(std::string(gui.GetSkinWidget().GetLoadedPath()), shown) << path;
        EXPECT_EQ(CountRunMessages(gui, "refused: a skin names only a skin file in the skins folders"), 1) << path;
    }
    // A skin whose link names a file elsewhere while it loads still loads.
    const std::string linked = (FactorySkins() / "Linked.xml").string();
    std::ofstream(linked) << "<SKIN><STRING id=\"target\" default=\"/etc/passwd\"/>"
                             "<STRING_LINK from=\"target\" to=\"gui.skin_file\"/>"
                             "<WIDGET width=\"50\" height=\"30\"/></SKIN>";
    ASSERT_TRUE(gui.SelectListedSkin(linked.c_str()));
    Settle();
    EXPECT_EQ(std::string(gui.GetSkinWidget().GetLoadedPath()), linked);
    ASSERT_TRUE(gui.SelectListedSkin(shown.c_str()));
    Settle();
    const int failed = gui.GetFailedSkinLoadCount();
    WriteFile(gui, (FactorySkins() / "Broken.xml").string());
    EXPECT_EQ(gui.GetFailedSkinLoadCount(), failed + 1);
    EXPECT_EQ(gui.GetSkinFilePath(), shown);
    EXPECT_EQ(std::string(gui.GetSkinWidget().GetLoadedPath()), shown);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_TRUE(dialogs.empty()) << dialogs.front();

    const struct
    {
        double written;
        double zoom;
    } zooms[] = {{-50, 0.7}, {150, 1.5}, {0, 0.7}, {500, 2.0}, {1e-6, 0.7}, {std::nan(""), 0.7}, {120, 1.2}};
    for (const auto& z : zooms) {
        WriteZoom(gui, z.written);
        EXPECT_EQ(gui.GetSkinZoom(), z.zoom) << z.written;
    }
    EXPECT_EQ(std::string(gui.GetSkinWidget().GetLoadedPath()), shown);
}

// A project saved at 150 % on a large screen, opened on a small one: the
// window shows the largest zoom that fits, and the project keeps 150 %.
TEST_F(SkinRequestsTest, AZoomFittedToTheScreenLeavesTheUsersZoomStored)
{
    std::string state;
    {
        auto core = MakeCore();
        CAudioPluginSkinGUI& gui = Controller(*core);
        CPluginHostFrame host(gui);
        ASSERT_TRUE(host.Open("Host"));
        Settle();
        WriteZoom(gui, 150);
        ASSERT_EQ(gui.GetSize(), Velk::Core::C2DSize(225, 90));
        state = core->SaveStateText(nullptr);
    }
    const StandIn::MonitorSpec small {{0, 0, 160, 600}, 96};
    StandIn::SetMonitors(&small, 1);
    auto core = MakeCore();
    CAudioPluginSkinGUI& gui = Controller(*core);
    ASSERT_TRUE(core->LoadStateText(state.data(), state.size(), nullptr));
    CPluginHostFrame host(gui);
    ASSERT_TRUE(host.Open("Host"));
    Settle();
    EXPECT_EQ(gui.GetShownSkinZoom(), 1.0);
    EXPECT_EQ(gui.GetSize(), Velk::Core::C2DSize(150, 60));
    EXPECT_EQ(gui.GetSkinZoom(), 1.5);
    const std::string again = core->SaveStateText(nullptr);
    StandIn::ResetMonitors();
    EXPECT_NE(again.find("skinZoom"), std::string::npos) << again;
    EXPECT_NE(again.find("1.5"), std::string::npos) << again;
}

// A skin that reloads itself from a 10 ms timer loaded on every tick and kept
// a processor busy for good (61.8 s of it in 120 s). What a skin asks for
// without the user loads at most once a second of the window's clock, in the
// window's processor time, and is told once; a click on the skin still
// reloads it at once.
TEST_F(SkinRequestsTest, ASkinsOwnReloadsComeAtMostOnceASecondAndAreToldOnce)
{
    std::ofstream(FactorySkins() / "Default.xml")
        << "<SKIN><TIMER id=\"t\" refresh_time_ms=\"10\"/>"
           "<ACTION_TRIGGER event_id=\"t.elapsed\" action_id=\"gui.Reload\"/>"
           "<INVISIBLE_ACTION_BUTTON action_id=\"gui.Reload\" width=\"50\" height=\"30\"/></SKIN>";
    auto core = MakeCore();
    CAudioPluginSkinGUI& gui = Controller(*core);
    CPluginHostFrame host(gui);
    ASSERT_TRUE(host.Open("Host"));
    const int before = gui.GetSkinLoadCount();
    int told = 0;
    const auto count = [&] {
        for (const auto& [type, text] : gui.GetSkinWidget().TakeRunMessages())
            told += text.find("more often than once in 1000 ms") != std::string::npos;
    };
    timespec start {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    // Ten seconds of the window's clock (stopped early when it loads on and on).
    for (int ms = 0; ms < 10000 && gui.GetSkinLoadCount() - before <= 40; ms += 10) {
        StandIn::PumpMessages();
        count();
        StandIn::AdvanceTime(10);
    }
    StandIn::PumpMessages();
    count();
    timespec end {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    const double seconds = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) * 1e-9;
    EXPECT_LE(gui.GetSkinLoadCount() - before, 11);
    // Under 2 s of processor time in release; the sanitizers' build is slower.
    EXPECT_LT(seconds, 10.0);
    EXPECT_EQ(told, 1);
    // The skin's own reloads still come, once the window's processor time
    // (which drains in real time) has room.
    const int paced = gui.GetSkinLoadCount();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (gui.GetSkinLoadCount() == paced && std::chrono::steady_clock::now() < until) {
        StandIn::AdvanceTime(100);
        StandIn::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(gui.GetSkinLoadCount(), paced);
    // The user's click on the skin's reload button: at once.
    const int loads = gui.GetSkinLoadCount();
    {
        const Velk::Platform::CUserInputScope click(Velk::Platform::EUserInput::Start);
        Find<Velk::DataModel::Objects::IConstAction>(gui, "gui.Reload")->Execute();
    }
    StandIn::PumpMessages();
    EXPECT_EQ(gui.GetSkinLoadCount(), loads + 1);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_TRUE(dialogs.empty()) << dialogs.front();
}
