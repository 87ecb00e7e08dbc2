// Opening the product's window as a host does (attach, show, size: the
// skin loaded with the plug-in's bindings) and closing it, against loading
// the same skin into a bare skin widget in a frame as `velk-host skin` does.
// Counters (BenchRatio.h): ns one open and close of the window (its skin
// stays loaded between openings, as the window keeps it), base_ns one load
// and unload of the skin alone, x_base their ratio; the fresh_ counters the
// same for a new window each time (made, connected, opened, closed, gone),
// which loads the skin every time.
#include "appengine/skinwidget/CGUISkinWidget.h"
#include "audio/dsp/aggregate/CFilterChain.h"
#include "audio/dsp/aggregate/ProductShapedChain.h"
#include "audio/plugin/core/CAudioPluginInternalsBase.h"
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"
#include "audio/plugin/gui/CPluginHostFrame.h"
#include "bench/BenchRatio.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInTest.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace Plugin = Velk::Audio::Plugin;
namespace StandIn = Velk::Platform::Test;

namespace {

// A small skin of the product's controls, used while the factory skin is missing.
constexpr const char* kSkin = R"(<SKIN author="Velk bench" name="Bench">
  <ROW h_margin="10" v_margin="10" spacing="10">
    <INVISIBLE_PARAM_KNOB param_id="dsp.input1" width="60" height="60"/>
    <INVISIBLE_PARAM_KNOB param_id="dsp.input2" width="60" height="60"/>
    <PARAM_TEXT param_id="gui.zoom" width="60" height="20"/>
    <INVISIBLE_ACTION_BUTTON action_id="OpenMenu" width="20" height="20"/>
  </ROW>
</SKIN>
)";

// User folders under a temporary folder, never the real home.
std::string PrepareFolders()
{
    std::string folder = (std::filesystem::temp_directory_path() / "velk-bench-XXXXXX").string();
    if (!mkdtemp(folder.data()))
        return std::string();
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (folder + "/documents").c_str(), 1);
    return folder;
}

void BM_OpenAndCloseTheWindow(benchmark::State& state)
{
    const std::string folder = PrepareFolders();
    auto* chain = new Velk::Audio::DSP::CFilterChain(5);
    Velk::Audio::DSP::BuildProductShapedChain(*chain, 2);
    Plugin::CAudioPluginInternalsBase core(chain, 48000.0, 512);
    std::string skin = std::string(core.GetDataPath().GetFactorySkinsFolder()) + "Default.xml";
    if (!std::filesystem::exists(skin)) {
        skin = folder + "/Bench.xml";
        std::ofstream(skin) << kSkin;
        core.GetDefaultSettings().SetSkinFile(skin.c_str());
    }
    auto& gui = dynamic_cast<Plugin::CAudioPluginSkinGUI&>(*core.CreatePluginGUI());
    gui.GetSkinWidget().GetSkinHost().SetShowMessages(false);
    auto open = [&gui] {
        Plugin::CPluginHostFrame host(gui);
        host.Open("Bench");
        StandIn::PumpMessages();
        host.Close();
        StandIn::PumpMessages();
    };
    auto alone = [&skin] {
        Velk::GUI::CFrameWindow frame;
        frame.Create(nullptr);
        {
            Velk::AppEngine::CGUISkinWidget widget;
            widget.GetSkinHost().SetShowMessages(false);
            widget.Create(frame.GetHandle());
            if (widget.PreParseSkin(skin.c_str()))
                widget.LoadSkin(skin.c_str(), 1.0);
            StandIn::PumpMessages();
            widget.UnloadSkin();
        }
        frame.DestroySystemObject();
        StandIn::PumpMessages();
    };
    auto fresh = [&core] {
        Plugin::CAudioPluginSkinGUI window;
        window.GetSkinWidget().GetSkinHost().SetShowMessages(false);
        window.SetConnections(&core.GetConnections());
        Plugin::CPluginHostFrame host(window);
        host.Open("Bench");
        StandIn::PumpMessages();
        host.Close();
        StandIn::PumpMessages();
    };
    if (state.range(0) == 0)
        VelkBench::MeasureAgainst(state, open, alone);
    else
        VelkBench::MeasureAgainst(state, fresh, alone, "fresh_");
    state.SetLabel(skin);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_OpenAndCloseTheWindow)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
