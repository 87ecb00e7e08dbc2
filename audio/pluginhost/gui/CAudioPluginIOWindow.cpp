#include "audio/pluginhost/gui/CAudioPluginIOWindow.h"

#include "audio/dsp/io/IIOConfiguration.h"
#include "audio/plugin/hosting/IAudioProcessor.h"
#include "datamodel/capture/CCaptureText.h"
#include "graphics/drawers/CTextDrawer.h"
#include "gui/lightwidgets/CGraphicsLightWidget.h"
#include "gui/core/IWidget.h"
#include "gui/windows/CenterWindow.h"
#include "gui/windows/Win32Windows.h"
#include "widgets/native/CGUISysControls.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace Velk::Audio::PluginHost {

using Velk::Core::C2DPoint;
using Velk::Core::C2DSize;
using Velk::DataModel::GUIWidgets::CGUISysParamCheckBox;
using Velk::DataModel::GUIWidgets::CGUISysParamDropDownList;

namespace {

constexpr int kMarginX = 15;
constexpr int kMarginY = 10;
constexpr int kRowSpacing = 4;
constexpr int kColumnSpacing = 8;
constexpr int kLabelWidth = 120;
constexpr int kListWidth = 140;
constexpr int kNumberWidth = 30;
constexpr int kChannelListHeight = 420;

// Runs the window's selector handler for one row.
class CSelectorCommand : public Velk::Core::ICommand
{
public:
    CSelectorCommand(std::function<void()> run) : m_run(std::move(run)) {}
    void Execute() override { m_run(); }

private:
    std::function<void()> m_run;
};

int32_t CountOf(const Velk::Containers::IConstVector<Velk::Audio::DSP::IInputInfo>& v)
{
    return v.GetCount();
}
int32_t CountOf(const Velk::Containers::IConstVector<Velk::Audio::DSP::IOutputInfo>& v)
{
    return v.GetCount();
}

std::string Format(const char* format, int value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

} // namespace

// A line of text that sizes itself to fit.
class CAudioPluginIOWindow::CLabel : public Velk::GUI::CWidget
{
public:
    explicit CLabel(const char* text) : m_drawer(&m_text, true)
    {
        m_drawer.SetTransparent(true);
        Velk::Graphics::TextFormat format;
        format.horizontalAlignment = 0;
        m_drawer.SetTextFormat(format);
        m_text.SetValue(text);
    }
    ~CLabel() override { DestroySystemObject(); }

    bool CreateUnder(Velk::GUI::IWidget* parent) override
    {
        SetSize(TextSize());
        return CreateChildWindow(parent ? parent->GetHandle() : nullptr, false, false, 0);
    }
    Velk::Graphics::I2DGraphics* GetHostedGraphics() override { return &m_drawer; }
    bool IsTransparent() override { return true; }
    C2DSize TextSize() const
    {
        C2DSize size;
        m_drawer.GetSize(size);
        return size;
    }
    const char* GetText() const { return m_text.GetValue(); }

private:
    Velk::DataModel::CCaptureText m_text;
    Velk::Graphics::CTextDrawer m_drawer;
};

CAudioPluginIOWindow::CAudioPluginIOWindow(Velk::Audio::DSP::CProcessorIOMap& map,
                                           Velk::Audio::Plugin::IAudioProcessor& processor, int32_t hostInputs,
                                           int32_t hostOutputs)
    : m_map(map), m_processor(processor), m_hostInputs(std::clamp(hostInputs, 0, DSP::CProcessorIOMap::kMaxChannels)),
      m_hostOutputs(std::clamp(hostOutputs, 0, DSP::CProcessorIOMap::kMaxChannels)), m_eventsTarget(*this)
{
    using Map = Velk::Audio::DSP::CProcessorIOMap;
    m_eventsTarget.SetInner(CWindow::GetEventsTarget());
    const Velk::Audio::DSP::IProcessInfo& offered = m_processor.GetProcessInfo();
    m_maxInputs = std::clamp(CountOf(offered.GetInputs()), 0, Map::kMaxChannels);
    m_maxOutputs = std::clamp(CountOf(offered.GetOutputs()), 0, Map::kMaxChannels);

    auto describe = [](Velk::DataModel::Objects::CParamInfo& info, double max) {
        info.SetType(Velk::DataModel::Objects::kParamTypeInteger);
        info.SetMin(-1.0);
        info.SetMax(max);
        info.SetDefault(-1.0);
    };
    m_inputsCount = std::make_unique<CountValue>(
        &m_map, [](Map& m) { return m.GetInputsCount(); }, [](Map& m, int32_t n) { m.SetInputsCount(n); }, nullptr,
        nullptr);
    describe(m_inputsCount->GetWritableInfo(), m_maxInputs);
    m_outputsCount = std::make_unique<CountValue>(
        &m_map, [](Map& m) { return m.GetOutputsCount(); }, [](Map& m, int32_t n) { m.SetOutputsCount(n); }, nullptr,
        nullptr);
    describe(m_outputsCount->GetWritableInfo(), m_maxOutputs);
    m_mute = std::make_unique<FlagValue>(
        &m_map, [](Map& m) { return m.GetMuteUnusedChannels(); },
        [](Map& m, bool mute) { m.SetMuteUnusedChannels(mute); }, nullptr, nullptr);
    m_mute->GetWritableInfo().SetType(Velk::DataModel::Objects::kParamTypeBoolean);
    m_mute->GetWritableInfo().SetMax(1.0);
    m_inputsCount->GetValueChangedEventProvider().AddListener(&m_countCommand);
    m_outputsCount->GetValueChangedEventProvider().AddListener(&m_countCommand);

    m_inputsList = std::make_unique<CGUISysParamDropDownList>(m_inputsCount.get(), false);
    m_outputsList = std::make_unique<CGUISysParamDropDownList>(m_outputsCount.get(), false);
    m_muteBox = std::make_unique<CGUISysParamCheckBox>(m_mute.get());
    for (auto* rows : {&m_inputRows, &m_outputRows}) {
        const bool input = rows == &m_inputRows;
        const int32_t count = input ? m_maxInputs : m_maxOutputs;
        rows->resize(size_t(count));
        for (int32_t r = 0; r < count; ++r) {
            SChannelRow& row = (*rows)[size_t(r)];
            row.label = std::make_unique<CLabel>(Format("%02d.", r + 1).c_str());
            row.selector = std::make_unique<Velk::GUI::Widgets::CDropDownList>();
            row.command = std::make_unique<CSelectorCommand>([this, input, r] { OnSelectorChanged(input, r); });
            row.selector->GetSelectionChangedEvent()->AddListener(row.command.get());
        }
    }
    m_defaultButtons.SetDefaultButton(&m_cancel);
    m_defaultButtons.SetDefaultButton(&m_ok);
    SetCloseOnEscape(true);
}

CAudioPluginIOWindow::~CAudioPluginIOWindow()
{
    m_posted.Withdraw();
    DestroySystemObject();
    TearDown();
    m_inputsCount->GetValueChangedEventProvider().RemoveListener(&m_countCommand);
    m_outputsCount->GetValueChangedEventProvider().RemoveListener(&m_countCommand);
    for (auto* rows : {&m_inputRows, &m_outputRows})
        for (SChannelRow& row : *rows)
            row.selector->GetSelectionChangedEvent()->RemoveListener(row.command.get());
    m_defaultButtons.Clear();
}

bool CAudioPluginIOWindow::Create(HWND parent)
{
    return CreateWithClass(parent, "::_Velk_GUI_DialogWindowClass64_", 0, GetSysColorBrush(COLOR_BTNFACE),
                           WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | (IsEnabled() ? 0 : WS_DISABLED),
                           0);
}

bool CAudioPluginIOWindow::ShowModal(Velk::GUI::IWidget* owner)
{
    m_accepted = false;
    HWND ownerWindow = owner && owner->GetHandle() ? Velk::GUI::Win32::GetTopLevelWindow(owner->GetHandle()) : nullptr;
    if (!Create(ownerWindow))
        return false;
    Velk::GUI::Win32::CenterWindow(m_window, ownerWindow);
    Show(true);
    BringToFront();
    RunModal(true);
    return m_accepted;
}

bool CAudioPluginIOWindow::CEventsTarget::OnCreate(const Velk::GUI::IWindowCreateEvent& event)
{
    if (!m_window.Build())
        return false;
    return CWidgetEventsTarget::OnCreate(event);
}

void CAudioPluginIOWindow::CEventsTarget::OnDestroy(const Velk::GUI::IEvent& event)
{
    m_window.TearDown();
    CWidgetEventsTarget::OnDestroy(event);
}

bool CAudioPluginIOWindow::Build()
{
    Velk::GUI::IWidget* content = GetContentWidget();
    if (!content)
        return false;
    m_labels.clear();
    auto label = [&](const char* text) {
        m_labels.push_back(std::make_unique<CLabel>(text));
        m_labels.back()->CreateUnder(content);
        return m_labels.back().get();
    };
    int y = kMarginY;
    int width = 0;
    // The two count rows.
    const int32_t inputsNow = CountOf(m_processor.GetIOConfiguration().GetInputs());
    const int32_t outputsNow = CountOf(m_processor.GetIOConfiguration().GetOutputs());
    struct CountRow
    {
        const char* title;
        CGUISysParamDropDownList* list;
        int32_t maximum;
        int32_t current;
        int32_t value;
        const char* noun;
    } countRows[] = {{"Audio Inputs:", m_inputsList.get(), m_maxInputs, inputsNow, m_map.GetInputsCount(), "Inputs"},
                     {"Audio Outputs:", m_outputsList.get(), m_maxOutputs, outputsNow, m_map.GetOutputsCount(),
                      "Outputs"}};
    for (CountRow& row : countRows) {
        CLabel* title = label(row.title);
        row.list->CreateUnder(content);
        FillCountItems(*row.list, row.value, row.maximum, row.current, row.noun);
        C2DSize listSize;
        row.list->GetSize(listSize);
        row.list->SetSize(C2DSize(kListWidth, listSize.height));
        const int height = std::max(listSize.height, title->TextSize().height);
        title->SetPosition(C2DPoint(kMarginX, y + (height - title->TextSize().height) / 2));
        row.list->SetPosition(C2DPoint(kMarginX + kLabelWidth, y));
        y += height + kRowSpacing;
        width = std::max(width, kLabelWidth + kListWidth);
    }

    // The channel columns: their titles, then every row in a pane that
    // scrolls when the rows outgrow the columns' height.
    y += kRowSpacing;
    const int columnWidth = kNumberWidth + kListWidth;
    const int columnsWidth = 2 * columnWidth + kColumnSpacing;
    int titleHeight = 0;
    int x = kMarginX;
    for (auto* rows : {&m_inputRows, &m_outputRows}) {
        CLabel* title = label(rows == &m_inputRows ? "Input Channels" : "Output Channels");
        (rows == &m_inputRows ? m_inputsTitle : m_outputsTitle) = title;
        title->SetPosition(C2DPoint(x, y));
        titleHeight = std::max(titleHeight, title->TextSize().height);
        x += columnWidth + kColumnSpacing;
    }
    y += titleHeight + kRowSpacing;
    const DWORD face = GetSysColor(COLOR_BTNFACE);
    m_channelHost = std::make_unique<Velk::GUI::CLightWidgetAdapter>(
        new Velk::GUI::LightWidgets::CGraphicsLightWidget(
            new Velk::Graphics::CColorDrawer(
                Velk::Graphics::CColor3 {uint8_t(face & 0xFF), uint8_t((face >> 8) & 0xFF), uint8_t((face >> 16) & 0xFF)},
                false),
            true),
        true);
    m_channelPane.SetPosition(C2DPoint(kMarginX, y));
    m_channelPane.SetSize(C2DSize(columnsWidth, 1));
    m_channelPane.CreateUnder(content);
    m_channelHost->CreateUnder(&m_channelPane);
    int rowsHeight = 0;
    x = 0;
    for (auto* rows : {&m_inputRows, &m_outputRows}) {
        int rowY = 0;
        for (SChannelRow& row : *rows) {
            row.label->CreateUnder(m_channelHost.get());
            row.selector->CreateUnder(m_channelHost.get());
            C2DSize size;
            row.selector->GetSize(size);
            row.selector->SetSize(C2DSize(kListWidth, size.height));
            row.label->SetPosition(C2DPoint(x, rowY + (size.height - row.label->TextSize().height) / 2));
            row.selector->SetPosition(C2DPoint(x + kNumberWidth, rowY));
            row.label->Show(true);
            row.selector->Show(true);
            rowY += size.height + kRowSpacing;
        }
        rowsHeight = std::max(rowsHeight, rowY);
        x += columnWidth + kColumnSpacing;
    }
    m_channelHost->SetSize(C2DSize(columnsWidth, std::max(rowsHeight, 1)));
    m_channelPane.SetContent(m_channelHost.get(), false);
    m_channelPane.SetVerticalStep(20);
    const C2DSize paneSize = m_channelPane.FitToContent(C2DSize(columnsWidth, kChannelListHeight));
    m_channelHost->Show(true);
    m_channelPane.Show(true);
    width = std::max(width, paneSize.width);
    y += paneSize.height + kRowSpacing;

    // Mute, then the buttons.
    m_muteBox->CreateUnder(content);
    m_muteBox->SetText("Mute unused channels");
    m_muteBox->SetChecked(m_map.GetMuteUnusedChannels());
    C2DSize muteSize;
    m_muteBox->GetSize(muteSize);
    m_muteBox->SetSize(C2DSize(std::max(muteSize.width, 200), muteSize.height));
    m_muteBox->SetPosition(C2DPoint(kMarginX, y));
    y += muteSize.height + 2 * kRowSpacing;
    m_ok.CreateUnder(content);
    m_cancel.CreateUnder(content);
    m_ok.SetText("Ok");
    m_cancel.SetText("Cancel");
    C2DSize ok, cancel;
    m_ok.GetSize(ok);
    m_cancel.GetSize(cancel);
    const int rowX = kMarginX + width - (ok.width + kRowSpacing + cancel.width);
    m_ok.SetPosition(C2DPoint(rowX, y));
    m_cancel.SetPosition(C2DPoint(rowX + ok.width + kRowSpacing, y));
    y += std::max(ok.height, cancel.height) + kMarginY;
    m_ok.GetClickedEvent()->AddListener(&m_okCommand);
    m_cancel.GetClickedEvent()->AddListener(&m_cancelCommand);
    m_defaultButtons.SetDefaultButton(&m_ok);
    Velk::GUI::Win32::SetSize(m_window, C2DSize(width + 2 * kMarginX, y));
    m_built = true;
    UpdateEnabling();
    Fill();
    return true;
}

void CAudioPluginIOWindow::TearDown()
{
    if (!m_built)
        return;
    m_built = false;
    m_ok.GetClickedEvent()->RemoveListener(&m_okCommand);
    m_cancel.GetClickedEvent()->RemoveListener(&m_cancelCommand);
    for (auto* rows : {&m_inputRows, &m_outputRows})
        for (SChannelRow& row : *rows) {
            row.selector->DestroySystemObject();
            row.label->DestroySystemObject();
        }
    m_inputsList->DestroySystemObject();
    m_outputsList->DestroySystemObject();
    m_channelPane.SetContent(nullptr, false);
    if (m_channelHost)
        m_channelHost->DestroySystemObject();
    m_channelPane.DestroySystemObject();
    m_channelHost.reset();
    m_muteBox->DestroySystemObject();
    m_ok.DestroySystemObject();
    m_cancel.DestroySystemObject();
    m_inputsTitle = nullptr;
    m_outputsTitle = nullptr;
    m_labels.clear();
}

void CAudioPluginIOWindow::FillCountItems(CGUISysParamDropDownList& list, int32_t value, int32_t maximum,
                                          int32_t current, const char* noun)
{
    list.Clear();
    list.InitStorage(maximum + 2, 32);
    list.AddItem(value < 0 ? Format("Automatic (%d)", current).c_str() : "Automatic");
    for (int32_t n = 0; n <= maximum; ++n) {
        std::string item = Format((std::string("%d ") + noun).c_str(), n);
        if (n == 1)
            item.pop_back(); // the singular
        list.AddItem(item.c_str());
    }
    list.SetSelection(std::clamp(value, -1, maximum) + 1);
}

void CAudioPluginIOWindow::Fill()
{
    if (!m_built)
        return;
    m_filling = true;
    for (auto* rows : {&m_inputRows, &m_outputRows}) {
        const bool input = rows == &m_inputRows;
        const int32_t hostCount = input ? m_hostInputs : m_hostOutputs;
        for (int32_t r = 0; r < int32_t(rows->size()); ++r) {
            Velk::GUI::Widgets::CDropDownList& selector = *(*rows)[size_t(r)].selector;
            selector.Clear();
            selector.InitStorage(hostCount + 1, 16);
            selector.AddItem("None");
            for (int32_t c = 1; c <= hostCount; ++c)
                selector.AddItem(Format("Channel %d", c).c_str());
            const int32_t channel = input ? m_map.GetInputChannel(r) : m_map.GetOutputChannel(r);
            const int32_t item = channel + 1;
            selector.SetSelection(item >= 0 && item < selector.GetCount() ? item : 0);
        }
    }
    m_filling = false;
}

void CAudioPluginIOWindow::UpdateEnabling()
{
    if (!m_built)
        return;
    const int32_t inputs = m_map.GetInputsCount();
    const int32_t outputs = m_map.GetOutputsCount();
    if (m_inputsTitle)
        m_inputsTitle->Enable(inputs > 0);
    if (m_outputsTitle)
        m_outputsTitle->Enable(outputs > 0);
    for (int32_t r = 0; r < int32_t(m_inputRows.size()); ++r) {
        m_inputRows[size_t(r)].selector->Enable(r < inputs);
        m_inputRows[size_t(r)].label->Enable(r < inputs);
    }
    for (int32_t r = 0; r < int32_t(m_outputRows.size()); ++r) {
        m_outputRows[size_t(r)].selector->Enable(r < outputs);
        m_outputRows[size_t(r)].label->Enable(r < outputs);
    }
}

void CAudioPluginIOWindow::OnCountChanged()
{
    UpdateEnabling();
    Fill();
}

void CAudioPluginIOWindow::OnSelectorChanged(bool input, int row)
{
    if (m_filling)
        return;
    Velk::GUI::Widgets::CDropDownList& selector = *(input ? m_inputRows : m_outputRows)[size_t(row)].selector;
    const int32_t channel = selector.GetSelection() - 1;
    if (input)
        m_map.SetInputMapping(row, channel);
    else
        m_map.SetOutputMapping(row, channel);
}

void CAudioPluginIOWindow::OnOk()
{
    Finish(true);
}

void CAudioPluginIOWindow::OnCancel()
{
    Finish(false);
}

void CAudioPluginIOWindow::Finish(bool accepted)
{
    auto run = [this, accepted] {
        m_accepted = accepted;
        DestroySystemObject();
    };
    Velk::System::IThreadInvoker* invoker = GetThreadInvoker();
    if (!invoker || !m_posted.Post(*invoker, run))
        run();
}

} // namespace Velk::Audio::PluginHost
