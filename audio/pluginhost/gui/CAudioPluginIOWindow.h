#pragma once

#include "appengine/wrappers/TCaptureValueWrapper.h"
#include "audio/pluginhost/maps/CProcessorIOMap.h"
#include "core/events/TCommand.h"
#include "datamodel/actions/CPostGuard.h"
#include "gui/controls/CButtons.h"
#include "gui/controls/CDropDownList.h"
#include "gui/controls/CScrollablePane.h"
#include "gui/lightwidgets/CLightWidgetAdapter.h"
#include "gui/windows/CWindow.h"

#include <memory>
#include <vector>

namespace Velk::Audio::Plugin {
class IAudioProcessor;
}
namespace Velk::DataModel::GUIWidgets {
class CGUISysParamCheckBox;
class CGUISysParamDropDownList;
} // namespace Velk::DataModel::GUIWidgets

namespace Velk::Audio::PluginHost {

// The modal dialog in which the user wires a hosted plug-in's audio inputs
// and outputs to the host's channels. It edits the map it is given in place
// and tells whether the user pressed "Ok"; the caller applies the map.
class CAudioPluginIOWindow : public Velk::GUI::CWindow
{
public:
    using CountValue =
        Velk::DataModel::TCaptureValueWrapper<Velk::Audio::DSP::CProcessorIOMap,
                                              Velk::DataModel::Objects::IConstParamInfo,
                                              Velk::DataModel::Objects::CParamInfo, int32_t, int32_t,
                                              Velk::DataModel::DefaultGetValueConverter<int32_t, double, int32_t>>;
    using FlagValue =
        Velk::DataModel::TCaptureValueWrapper<Velk::Audio::DSP::CProcessorIOMap,
                                              Velk::DataModel::Objects::IConstParamInfo,
                                              Velk::DataModel::Objects::CParamInfo, bool, bool,
                                              Velk::DataModel::DefaultGetValueConverter<bool, double, bool>>;

    CAudioPluginIOWindow(Velk::Audio::DSP::CProcessorIOMap& map, Velk::Audio::Plugin::IAudioProcessor& processor,
                         int32_t hostInputs, int32_t hostOutputs);
    ~CAudioPluginIOWindow() override;

    // Runs until the window goes; whether "Ok" ended it.
    bool ShowModal(Velk::GUI::IWidget* owner);
    bool Create(HWND parent) override;
    Velk::GUI::IWidgetEventsTarget* GetEventsTarget() override { return &m_eventsTarget; }

    // The published values and widgets, for callers that look while it runs.
    CountValue& GetInputsCountValue() { return *m_inputsCount; }
    CountValue& GetOutputsCountValue() { return *m_outputsCount; }
    FlagValue& GetMuteValue() { return *m_mute; }
    Velk::DataModel::GUIWidgets::CGUISysParamDropDownList& GetInputsCountList() { return *m_inputsList; }
    Velk::DataModel::GUIWidgets::CGUISysParamDropDownList& GetOutputsCountList() { return *m_outputsList; }
    Velk::GUI::Widgets::CDropDownList& GetInputSelector(int row) { return *m_inputRows[size_t(row)].selector; }
    Velk::GUI::Widgets::CScrollablePane& GetChannelPane() { return m_channelPane; }
    Velk::GUI::Widgets::CDropDownList& GetOutputSelector(int row) { return *m_outputRows[size_t(row)].selector; }
    int GetInputRowCount() const { return int(m_inputRows.size()); }
    int GetOutputRowCount() const { return int(m_outputRows.size()); }
    Velk::GUI::Widgets::CButton& GetOkButton() { return m_ok; }
    Velk::GUI::Widgets::CButton& GetCancelButton() { return m_cancel; }
    bool IsAccepted() const { return m_accepted; }

    class CLabel;

private:
    class CEventsTarget : public Velk::GUI::CWidgetEventsTarget
    {
    public:
        explicit CEventsTarget(CAudioPluginIOWindow& window) : m_window(window) {}
        bool OnCreate(const Velk::GUI::IWindowCreateEvent& event) override;
        void OnDestroy(const Velk::GUI::IEvent& event) override;

    private:
        CAudioPluginIOWindow& m_window;
    };

    // One plug-in channel: its number and the host channel chosen for it.
    struct SChannelRow
    {
        std::unique_ptr<CLabel> label;
        std::unique_ptr<Velk::GUI::Widgets::CDropDownList> selector;
        std::unique_ptr<Velk::Core::ICommand> command;
    };

    bool Build();
    void TearDown();
    void Fill();
    void UpdateEnabling();
    void OnCountChanged();
    void OnSelectorChanged(bool input, int row);
    void OnOk();
    void OnCancel();
    void Finish(bool accepted);
    void FillCountItems(Velk::DataModel::GUIWidgets::CGUISysParamDropDownList& list, int32_t count, int32_t maximum,
                        int32_t current, const char* noun);

    Velk::Audio::DSP::CProcessorIOMap& m_map;
    Velk::Audio::Plugin::IAudioProcessor& m_processor;
    int32_t m_hostInputs;
    int32_t m_hostOutputs;
    int32_t m_maxInputs = 0;
    int32_t m_maxOutputs = 0;
    CEventsTarget m_eventsTarget;
    std::unique_ptr<CountValue> m_inputsCount;
    std::unique_ptr<CountValue> m_outputsCount;
    std::unique_ptr<FlagValue> m_mute;
    std::unique_ptr<Velk::DataModel::GUIWidgets::CGUISysParamDropDownList> m_inputsList;
    std::unique_ptr<Velk::DataModel::GUIWidgets::CGUISysParamDropDownList> m_outputsList;
    std::unique_ptr<Velk::DataModel::GUIWidgets::CGUISysParamCheckBox> m_muteBox;
    std::vector<SChannelRow> m_inputRows;
    std::vector<SChannelRow> m_outputRows;
    // The channel rows scroll in a pane of their own when they outgrow the
    // columns' height.
    Velk::GUI::Widgets::CScrollablePane m_channelPane;
    std::unique_ptr<Velk::GUI::CLightWidgetAdapter> m_channelHost;
    std::vector<std::unique_ptr<CLabel>> m_labels;
    CLabel* m_inputsTitle = nullptr;
    CLabel* m_outputsTitle = nullptr;
    Velk::GUI::Widgets::CButton m_ok;
    Velk::GUI::Widgets::CButton m_cancel;
    Velk::Core::TCommand<CAudioPluginIOWindow> m_okCommand {this, &CAudioPluginIOWindow::OnOk};
    Velk::Core::TCommand<CAudioPluginIOWindow> m_cancelCommand {this, &CAudioPluginIOWindow::OnCancel};
    Velk::Core::TCommand<CAudioPluginIOWindow> m_countCommand {this, &CAudioPluginIOWindow::OnCountChanged};
    bool m_accepted = false;
    bool m_filling = false;
    bool m_built = false;
    // Last: posted button work is withdrawn when the window dies.
    Velk::DataModel::Objects::CPostGuard m_posted;
};

} // namespace Velk::Audio::PluginHost
