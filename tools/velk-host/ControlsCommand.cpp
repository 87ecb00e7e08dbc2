// velk-host controls: builds a window of native controls bound to the
// product-shaped chain's published parameters (and a preset name), drives a
// few scripted inputs through the headless window system, prints the values
// they left and writes the window to a PNG file.
#include "CommandLine.h"
#include "Commands.h"
#include "LiveWindow.h"

#include "audio/dsp/aggregate/CFilterChain.h"
#include "audio/dsp/aggregate/ProductShapedChain.h"
#include "core/events/TCommand.h"
#include "core/win32/CUTF8Converter.h"
#include "datamodel/actions/CAction.h"
#include "datamodel/capture/CCaptureParam.h"
#include "datamodel/capture/CCaptureString.h"
#include "widgets/controls/CParamTextControl.h"
#include "widgets/native/CGUISysControls.h"
#include "graphics/drawers/CTextDrawer.h"
#include "gui/controls/CScrollablePane.h"
#include "gui/controls/CTabWidget.h"
#include "gui/controls/CTooltip.h"
#include "gui/lightwidgets/CGraphicsLightWidget.h"
#include "gui/lightwidgets/CLightWidgetAdapter.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinDpi.h"
#include "platform/win32/WinUser.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Velk::GUI;
using namespace Velk::DataModel::GUIWidgets;
using Velk::Core::C2DPoint;
using Velk::Core::C2DSize;
using Velk::DataModel::Objects::CCaptureParam;
namespace StandIn = Velk::Platform::Test;

namespace {

struct SControlsArguments
{
    std::string output;
    std::string name = "Demo preset";
    std::string send = "-6";
    int choice = 1;
    bool toggle = true;
    int dpi = 96;
    bool show = false;
};

// The desktop as one monitor at the asked DPI, the thread per-monitor aware,
// for the time of the command.
class CDesktopAtDpi
{
public:
    explicit CDesktopAtDpi(int dpi) : m_active(dpi != 96)
    {
        if (!m_active)
            return;
        const StandIn::MonitorSpec monitor{RECT{0, 0, 1920 * dpi / 96, 1080 * dpi / 96}, UINT(dpi)};
        StandIn::SetMonitors(&monitor, 1);
        m_previous = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    }
    ~CDesktopAtDpi()
    {
        if (!m_active)
            return;
        if (m_previous)
            SetThreadDpiAwarenessContext(m_previous);
        StandIn::ResetMonitors();
    }
    CDesktopAtDpi(const CDesktopAtDpi&) = delete;
    CDesktopAtDpi& operator=(const CDesktopAtDpi&) = delete;

private:
    bool m_active;
    DPI_AWARENESS_CONTEXT m_previous = nullptr;
};

// A plain area in one colour, drawn by a light widget that carries text
// labels; native controls go into its window.
class CPanel : public CLightWidgetAdapter
{
public:
    CPanel(const Velk::Graphics::CColor3& color, const C2DSize& size)
        : CLightWidgetAdapter(new LightWidgets::CGraphicsLightWidget(new Velk::Graphics::CColorDrawer(color, true), true),
                              true)
    {
        GetLightWidget()->SetSize(size);
    }
    ~CPanel() override { DestroySystemObject(); }

    ILightWidget* AddLabel(const char* text, int x, int y)
    {
        auto* label = new LightWidgets::CTextLightWidget(true, true);
        label->m_text.SetValue(text);
        label->SetPosition(C2DPoint(x, y));
        GetLightWidget()->AddChild(label, true, nullptr);
        return label;
    }
};

// The chain's published parameters as model parameters at their defaults.
class CPublishedParams
{
public:
    CPublishedParams() : m_chain(5)
    {
        Velk::Audio::DSP::BuildProductShapedChain(m_chain, 2);
        const auto& infos = m_chain.GetParams();
        for (int i = 0; i < infos.GetCount(); ++i) {
            auto param = std::make_unique<CCaptureParam>();
            param->GetWritableInfo().CopyFrom(infos.GetAt(i));
            param->SetValue(infos.GetAt(i)->GetDefault());
            m_params.push_back(std::move(param));
        }
    }

    CCaptureParam& Get(const char* name)
    {
        for (auto& param : m_params)
            if (std::strcmp(param->GetInfo().GetName(), name) == 0)
                return *param;
        std::string names;
        for (auto& param : m_params)
            names += std::string(names.empty() ? "" : ", ") + param->GetInfo().GetName();
        throw VelkHost::CFailure(std::string("the chain publishes no \"") + name + "\" parameter (" + names + ")");
    }
    const std::vector<std::unique_ptr<CCaptureParam>>& All() const { return m_params; }

    void ResetAll()
    {
        for (auto& param : m_params)
            param->SetValue(param->GetInfo().GetDefault());
    }

private:
    Velk::Audio::DSP::CFilterChain m_chain;
    std::vector<std::unique_ptr<CCaptureParam>> m_params;
};

void Pump()
{
    StandIn::PumpMessages();
}

void ClickOn(IWidget& widget)
{
    StandIn::Click(widget.GetHandle(), 4, 4);
    Pump();
}

int RunControls(const SControlsArguments& arguments)
{
    // A display has its own DPI (Xft.dpi): a second one would put its
    // monitors out of step with it.
    if (arguments.show && arguments.dpi != 96)
        throw VelkHost::CUsageError("--dpi sets the picture's screen: with --show the display's own DPI applies");
    if (arguments.show)
        VelkHost::ConnectDisplay();
    else if (arguments.output.empty())
        throw VelkHost::CUsageError("output is required (the PNG file to write) unless --show is given");
    CDesktopAtDpi desktop(arguments.dpi);
    CPublishedParams params;
    Velk::DataModel::Objects::CCaptureString presetName("Untitled");
    Velk::Core::TCommand<CPublishedParams> reset(&params, &CPublishedParams::ResetAll);
    Velk::DataModel::Objects::CAction resetAction(&reset);
    resetAction.GetWritableInfo().SetName("Reset");

    // The content outlives the window that shows it.
    CPanel content({236, 236, 236}, C2DSize(440, 330));
    CFrameWindow window;
    window.SetTitle("Velk controls");
    if (!window.Create(nullptr))
        throw VelkHost::CFailure("the window could not be created");
    // Its controls stand where they are put: the window is not to be sized.
    SetWindowLongPtrW(window.GetHandle(), GWL_STYLE,
                      GetWindowLongPtrW(window.GetHandle(), GWL_STYLE) & ~LONG_PTR(WS_THICKFRAME | WS_MAXIMIZEBOX));
    SetWindowPos(window.GetHandle(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    if (!content.CreateInWindow(&window))
        throw VelkHost::CFailure("the window could not be created");

    auto place = [&](CWidget& widget, IWidget& parent, int x, int y, int width, int height) {
        widget.SetPosition(C2DPoint(x, y));
        widget.SetSize(C2DSize(width, height));
        if (!widget.CreateUnder(&parent))
            throw VelkHost::CFailure("a control could not be created");
    };

    // Labels carry tips: the preset's name and the parameters' texts.
    Velk::DataModel::Controls::CParamTextControl sendText(&params.Get("Send Gain"));
    Velk::DataModel::Controls::CParamTextControl outText(&params.Get("Out Gain"));
    Widgets::CTooltip tip(0);
    tip.GetText().SetValue("Preset name");
    ILightWidget* nameLabel = content.AddLabel("Preset", 10, 14);
    ILightWidget* sendLabel = content.AddLabel("Send", 250, 14);
    ILightWidget* outLabel = content.AddLabel("Out", 250, 48);
    CGUISysStringEditBox nameBox(&presetName);
    place(nameBox, content, 60, 10, 180, 23);
    CGUISysParamTextEditBox sendBox(&params.Get("Send Gain"));
    place(sendBox, content, 290, 10, 110, 23);
    CGUISysParamCheckBox thruBox(&params.Get("Thru Level"));
    place(thruBox, content, 10, 46, 70, 20);
    thruBox.SetText("Thru");
    CGUISysActionButton resetButton(&resetAction);
    place(resetButton, content, 160, 44, 80, 24);
    CGUISysParamDropDownList outList(&params.Get("Out Gain"), true);
    outList.GetControl().SetPositionsCount(5);
    place(outList, content, 290, 44, 110, 23);
    if (!tip.CreateInLightWidget(nameLabel) || !tip.AddArea(sendLabel, &sendText, false) ||
        !tip.AddArea(outLabel, &outText, false))
        throw VelkHost::CFailure("the tooltip could not be created");

    // Tabs: every parameter as text in a scrolling page, and an empty page.
    Widgets::CTabWidget tabs;
    place(tabs, content, 10, 80, 420, 240);
    Widgets::CScrollablePane pane;
    pane.SetPosition(C2DPoint(6, 28));
    pane.SetSize(C2DSize(406, 200));
    pane.SetVerticalScrollBar(true);
    pane.SetVerticalStep(20);
    const int rows = int(params.All().size());
    CPanel list({250, 250, 250}, C2DSize(380, 12 + rows * 60));
    std::vector<std::unique_ptr<CGUISysParamTextEditBox>> boxes;
    CPanel other({220, 230, 245}, C2DSize(406, 200));
    other.SetPosition(C2DPoint(6, 28));
    other.AddLabel("Native controls over the chain's published parameters.", 10, 10);
    tabs.AddPage(&pane, "Parameters", false);
    tabs.AddPage(&other, "About", false);
    if (!pane.IsCreated() || !list.CreateUnder(&pane))
        throw VelkHost::CFailure("the parameter page could not be created");
    for (int i = 0; i < rows; ++i) {
        boxes.push_back(std::make_unique<CGUISysParamTextEditBox>(params.All()[size_t(i)].get()));
        list.AddLabel(params.All()[size_t(i)]->GetInfo().GetName(), 10, 14 + i * 60);
        place(*boxes.back(), list, 120, 10 + i * 60, 200, 23);
    }
    pane.SetContent(&list, false);
    Pump();
    if (arguments.show) {
        // A person instead of the scripted user; the values they left are printed.
        const std::string lost = VelkHost::RunUntilClosed(window.GetHandle());
        std::printf("controls: preset name \"%s\"\n", presetName.GetValue());
        for (const auto& param : params.All()) {
            Velk::DataModel::Controls::CParamTextControl text(param.get());
            std::printf("  %s = %s\n", param->GetInfo().GetName(), text.GetValue());
        }
        for (auto& box : boxes)
            box->DestroySystemObject();
        pane.SetContent(nullptr, false);
        tip.DestroySystemObject();
        window.DestroySystemObject();
        Pump();
        if (!lost.empty())
            throw VelkHost::CFailure(lost);
        return VelkHost::kExitSuccess;
    }

    // The scripted user.
    ClickOn(nameBox);
    nameBox.SelectAll();
    StandIn::TypeText(std::u16string(arguments.name.begin(), arguments.name.end()));
    Pump();
    ClickOn(sendBox);
    sendBox.SelectAll();
    StandIn::TypeText(std::u16string(arguments.send.begin(), arguments.send.end()));
    StandIn::PressKey(VK_RETURN);
    Pump();
    if (arguments.toggle)
        ClickOn(thruBox);
    if (arguments.choice >= 0 && !StandIn::ChooseComboItem(outList.GetHandle(), arguments.choice))
        throw VelkHost::CUsageError("--choice: the list has " + std::to_string(outList.GetCount()) + " items");
    Pump();
    pane.ScrollVertically(1);
    Pump();
    // The mouse rests on the send label: its tip shows the new value.
    const C2DPoint over = sendLabel->GetPositionInRoot();
    StandIn::MouseMoveTo(content.GetHandle(), over.x + 4, over.y + 4);
    Pump();
    StandIn::AdvanceTime(GetDoubleClickTime());
    Pump();
    StandIn::TooltipState shown;
    const bool tipShown = StandIn::GetTooltipState(tip.GetHandle(), shown) && shown.showing;

    const bool written = StandIn::CaptureWindow(window.GetHandle(), arguments.output.c_str());
    std::printf("controls: preset name \"%s\"\n", presetName.GetValue());
    for (const auto& param : params.All()) {
        Velk::DataModel::Controls::CParamTextControl text(param.get());
        std::printf("  %s = %s\n", param->GetInfo().GetName(), text.GetValue());
    }
    if (tipShown) {
        Velk::System::CUTF8Converter converter;
        const char* text = converter.ToUTF8(shown.shownText.c_str());
        std::printf("  tip over \"Send\": %s\n", text ? text : "");
    }
    for (auto& box : boxes)
        box->DestroySystemObject();
    pane.SetContent(nullptr, false);
    tip.DestroySystemObject();
    window.DestroySystemObject();
    Pump();
    if (!written)
        throw VelkHost::CFailure("the window could not be written to " + arguments.output);
    std::printf("  window written to %s (%d DPI)\n", arguments.output.c_str(), arguments.dpi);
    return VelkHost::kExitSuccess;
}

} // namespace

namespace VelkHost {

void RegisterControlsCommand(CLI::App& tool)
{
    auto arguments = std::make_shared<SControlsArguments>();
    CCommand& command = AddCommand(tool, "controls",
                                   "Build a window of native controls bound to the product chain's parameters, drive "
                                   "scripted input through it and write the window as a PNG file.");
    command.add_option("output", arguments->output, "the PNG file to write (not with --show)")->check(WritableOutput());
    command.add_option("--name", arguments->name, "the preset name typed into the first edit box");
    command.add_option("--send", arguments->send, "the text typed into the send gain box, then Return (default -6)");
    command.add_option("--choice", arguments->choice, "the item chosen in the output gain list (default 1, -1: none)")
        ->check(CLI::Range(-1, 4));
    command.add_flag("!--no-toggle", arguments->toggle, "leave the Thru check box alone");
    command.add_option("--dpi", arguments->dpi,
                       "the DPI of the screen the window is shown on (default 96; with --show the display's)")
        ->check(CLI::Range(48, 480));
    command.add_flag("--show", arguments->show,
                     "show the window on the X display ($DISPLAY) and run it live until it is closed, then print the "
                     "values");
    command.SetRun([arguments] { return RunControls(*arguments); });
}

} // namespace VelkHost
