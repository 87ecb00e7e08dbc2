#include "appengine/factory/ModelLookups.h"
#include "appengine/model/CSkinModel.h"
#include "audio/plugin/core/CAudioPluginDataPath.h"
#include "audio/plugin/core/CAudioPluginInternalsBase.h"
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"
#include "audio/plugin/gui/CPluginHostFrame.h"
#include "core/serialization/IHistoryManager.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "platform/win32/StandInTest.h"
#include "tests/plugin/PluginCoreFixture.h"

#include <filesystem>
#include <fstream>
#include <string>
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
        std::ofstream(FactorySkins() / "Default" / "Default.xml") << kSmallSkin;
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
    // the values at once, the reload on the GUI thread.
    auto fresh = MakeCore();
    CAudioPluginSkinGUI& other = Controller(*fresh);
    CPluginHostFrame otherHost(other);
    ASSERT_TRUE(otherHost.Open("Other"));
    Settle();
    EXPECT_EQ(other.GetSize(), Velk::Core::C2DSize(150, 80));
    bool read = false;
    std::thread reader([&] { read = fresh->LoadStateText(state.data(), state.size(), nullptr); });
    reader.join();
    EXPECT_TRUE(read);
    EXPECT_EQ(other.GetSkinZoom(), 1.5);
    EXPECT_EQ(other.GetSize(), Velk::Core::C2DSize(150, 80));
    Settle();
    EXPECT_EQ(other.GetSize(), Velk::Core::C2DSize(225, 120));
    EXPECT_EQ(otherHost.GetViewSize(), Velk::Core::C2DSize(225, 120));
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
